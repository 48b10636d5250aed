#pragma once
// The frame of the filter dialogs with a live canvas preview: bound at
// construction to the active canvas window and its layer, it collects
// control changes, previews once they have rested for debounceMs, and on
// OK runs the filter over the whole layer under the selection as one undo
// step with an empty name. It lays out the subclass's contentWidget above
// an OK/Cancel row at the first show and keeps, for the program's run, where
// each dialog class was. The command that runs it starts and ends the
// canvas's filter preview; the dialog never ends it.
#include "engine/filter/filter_context.h"
#include "ui/dialogs/dialog_settings_presets.h"
#include "ui/dialogs/filter_dialog_support.h"

#include <QHash>
#include <QString>

class DocumentWindow;

namespace vorn {
class CMangaLayer;
}

class DialogFilterBase : public DialogSettingRestorableBase {
    Q_OBJECT
public:
    explicit DialogFilterBase(QWidget* parent = nullptr);
    ~DialogFilterBase() override;

    QString settingsKey() const override;
    QJsonObject toJson() const override { return QJsonObject(); }
    void fromJson(const QJsonObject&) override {}

    // For subclasses, after every change of a value the filter uses.
    void markDirty();
    void refreshPreviewNow();
    void applyFilter();

    // Where each dialog class last was; forgotten when the program exits.
    static QHash<QString, RememberedDialogPosition> windowPositions;

public slots:
    void accept() override;
    void reject() override;

protected:
    // A document window and a layer; subclasses add their kind rule.
    virtual bool canApply() const;
    virtual int previewMargin() const { return 32; }
    virtual void previewFilter(vorn::TFilterContext& context) = 0;
    // The filter with the dialog's full-size values, as the engine applies it.
    virtual vorn::TFilterValue filterValue() const = 0;

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

    QWidget* contentWidget = nullptr;
    DocumentWindow* documentWindow = nullptr;
    vorn::CMangaLayer* layer = nullptr;
    int debounceMs = 200;
    // The preview image of the layer's kind while previewFilter runs.
    vorn::TiledImage32* preview32 = nullptr;
    vorn::TiledImage8* preview8 = nullptr;

private:
    void refreshPreview();
    void buildLayout();

    bool layoutPending = true;
    filter_dialog::StillnessTimer stillness;
    QString positionKey;
};
