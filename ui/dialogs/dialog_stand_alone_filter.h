#pragma once
// The frame of the filter dialogs with their own controls and Ok/Cancel row:
// OK applies the filter once, then closes the dialog. The frame keeps
// the dialog class's window position for the program's run, previews on
// the canvas once the controls have rested (or at once, for dialogs without
// a stillness timer), and applies to the whole current layer under the
// selection as one undo step with an empty name. A concrete dialog supplies
// its controls and the two filter runs.
#include "engine/filter/filter_context.h"
#include "ui/dialogs/dialog_settings_presets.h"
#include "ui/dialogs/filter_dialog_support.h"

class QBoxLayout;
class QCheckBox;

namespace vorn {
class CMangaLayer;
}

class DialogStandAloneFilter : public DialogSettingRestorableBase {
    Q_OBJECT
public:
    enum class ApplyCursor { Wait, DialogWait };

    struct Options {
        // The preview waits until the controls rested longer than this; 0
        // runs no timer (the dialog calls updatePreview when it wants one).
        unsigned stillMs = 0;
        bool previewAtShow = false;
        // 8-bit grey layers as well as 32-bit colour ones.
        bool filtersGrey = false;
        ApplyCursor cursor = ApplyCursor::DialogWait;
        // The busy indicator with its progress during the apply.
        bool busyIndicator = false;
    };
    // The radius filters' frame: grey layers as well, the preview after half
    // a second at rest and at the opening, the wait cursor and the busy
    // indicator while the whole layer is filtered.
    static Options radiusFilterOptions();

    // The filter on the active layer with the dialog's values, one undo step;
    // nothing for a layer kind the dialog does not filter.
    void applyFilter();
    // The preview pass: the canvas shows the filtered layer around the
    // visible area (the unfiltered one when previewWanted is false).
    void updatePreview();

    // No presets unless the dialog keeps some.
    QJsonObject toJson() const override { return QJsonObject(); }
    void fromJson(const QJsonObject&) override {}

    // The "Preview" check box of the dialogs that have one, else null.
    QCheckBox* previewCheck = nullptr;

public slots:
    void accept() override;

protected:
    // position: the class's own, kept for the program's run.
    DialogStandAloneFilter(RememberedDialogPosition& position, const Options& options, QWidget* parent);

    // The Ok/Cancel row at the bottom of the dialog's layout.
    void addButtonRow(QBoxLayout& layout);
    // The "Preview" check box under the controls: unchecked, the canvas
    // shows the layer as it is; each change previews again at once.
    void addPreviewCheck(QBoxLayout& layout, const QString& text, bool checked);

    // For subclasses, after every change of a value the filter uses.
    void markChanged() { stillness.changed(); }

    // Called only for a filtered kind; sizes in document pixels are to be
    // multiplied by target.scale.
    virtual void previewFilter(filter_dialog::PreviewTarget& target) = 0;
    // The filter with the dialog's full-size values, as the engine applies it.
    virtual vorn::TFilterValue filterValue() const = 0;
    virtual bool previewWanted() const;
    // False: OK leaves the layer and the history alone (values that do nothing).
    virtual bool applyWanted() const { return true; }

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

    bool filtersKind(int kind) const;

    const Options options;

private:
    RememberedDialogPosition& position;
    filter_dialog::StillnessTimer stillness;
};
