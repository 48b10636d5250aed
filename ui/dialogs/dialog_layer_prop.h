#pragma once
// The layer property dialog: name, draft flag, the drawing colour of a 1-bit
// or 8-bit layer and the watercolour edge of a 32-bit layer. Colour, effect,
// width and strength are tried on the layer while the dialog is open so the
// canvas shows them at once; the caller keeps a copy of the layer's
// properties and puts it back afterwards. The choice handed back holds the
// layer's values as they were at opening for everything the user did not
// touch, so an untouched layer comes back bit for bit.
#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/placed_dialog.h"
#include "ui/dialogs/layer_properties_choice.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class WidgetColorLayer;

namespace vorn {
class CImage32;
class CMangaLayer;
} // namespace vorn

class DialogLayerProp : public PlacedDialog {
    Q_OBJECT
public:
    // `refresh` redraws the canvas after a live change; may be empty.
    DialogLayerProp(const vorn::CImage32& preview, vorn::CMangaLayer& layer, std::function<void()> refresh,
                    QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // What OK writes back (see the header comment).
    LayerPropertiesChoice choice() const;

    // The colour under the chooser's marker, opaque; opaque black without a
    // colour row.
    vorn::TBpp32 color() const;
    // Puts the chooser's markers on the active layer's colour.
    void syncColorFromLayer();

    // The edge strength in percent as the strength row shows it.
    static int strengthPercent(int edgeAlpha);
    // The edge alpha a strength percentage applies (rounded up, at most 255).
    static int edgeAlphaOfPercent(int percent);

    QLineEdit* nameEdit = nullptr;
    QCheckBox* draftBox = nullptr;
    // Kinds 0 and 1 that are not masks. It writes each pick into the active
    // layer as the user drags, which is the layer this dialog edits.
    WidgetColorLayer* colourChooser = nullptr;
    QComboBox* effectCombo = nullptr;    // kind 2 only, likewise the rest
    QSlider* edgeWidthBar = nullptr;
    QLabel* edgeWidthLabel = nullptr;
    QSlider* strengthSlider = nullptr;
    QLineEdit* strengthEdit = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void onComboEffect(int index);
    void onEdgeWidthReleased();
    void onEdgeWidthMoved(int value);
    void onStrengthSliderChanged(int value);
    void onStrengthTextEdited(const QString& text);

private:
    void updateEdgeWidthRow();
    void updateEdgeAlphaRow();
    void applyStrength(int percent);
    void liveChanged();

    vorn::CMangaLayer& layer_;
    std::function<void()> refresh_;
    LayerPropertiesChoice original_;
    bool effectEdited_ = false;
    bool widthEdited_ = false;
    bool strengthEdited_ = false;
};

// Runs the dialog for the layer list's hook: refreshes the active canvas
// window after each live change.
bool runLayerPropertiesDialog(QWidget* parent, const vorn::CImage32& preview, vorn::CMangaLayer& layer,
                              LayerPropertiesChoice& choice);
