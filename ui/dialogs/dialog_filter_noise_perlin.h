#pragma once
// Fractal Perlin noise over a colour or grey layer, on the filter dialog
// frame. The noise parameters live in one record for the program's run,
// so the dialog reopens with the values last used. While it is open the
// dialog edits the layer's blend mode, opacity and (on grey layers) colour
// directly, so the canvas shows how the noise composes with the layers
// below: Cancel puts them back, OK records them in the same undo step as
// the new pixels. The whole state travels as one JSON object: presets,
// the built-in looks and the clipboard.
#include "engine/edit/layer_look_step.h"
#include "engine/filter/perlin_kernel.h"
#include "ui/dialogs/dialog_filter_base.h"

#include <QRgb>

class QCheckBox;
class QComboBox;
class QGroupBox;
class WidgetColorButton;
class WidgetDoubleSpinSlider;
class WidgetSpinSlider;

class DialogFilterNoisePerlin : public DialogFilterBase {
    Q_OBJECT
public:
    explicit DialogFilterNoisePerlin(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    QString settingsKey() const override;
    QString defaultPresetNote() const override;
    QJsonObject toJson() const override;
    void fromJson(const QJsonObject& object) override;

    static vorn::TPerlinParams currentParams();
    // The built-in looks by their item data (100..111); empty for others.
    static QString builtInPreset(int id);
    // The JSON object of a clipboard text: the text from its first "{" to
    // its last "}"; false when there is none or it is not a JSON object.
    static bool parseClipboardText(const QString& text, QJsonObject& object);

    QComboBox* presetCombo = nullptr;
    WidgetSpinSlider* zoomXSlider = nullptr;
    WidgetSpinSlider* zoomYSlider = nullptr;
    WidgetSpinSlider* rotateSlider = nullptr;
    WidgetSpinSlider* octaveSlider = nullptr;
    WidgetSpinSlider* persistenceSlider = nullptr;
    WidgetSpinSlider* cutOffSlider = nullptr;
    WidgetDoubleSpinSlider* gammaSlider = nullptr;
    WidgetSpinSlider* offsetSlider = nullptr;
    WidgetDoubleSpinSlider* variationSlider = nullptr;
    QComboBox* blendCombo = nullptr;
    WidgetColorButton* foreColorButton = nullptr;
    WidgetColorButton* bgColorButton = nullptr;
    WidgetSpinSlider* opacitySlider = nullptr;
    WidgetSpinSlider* posterizeStepSlider = nullptr;
    QCheckBox* posterizeCheck = nullptr;
    QGroupBox* detailGroup = nullptr;

public slots:
    void accept() override;
    void reject() override;
    void toClipboard();
    void fromClipboard();
    void RandomGen();

protected:
    bool canApply() const override;
    void previewFilter(vorn::TFilterContext& context) override;
    vorn::TFilterValue filterValue() const override;

private slots:
    void onBlendChanged();
    void onLayerAlphaChanged();
    void onBGColorChanged(QRgb colour);
    void onBGColorChanging(QRgb colour);
    void onColorChanged(QRgb colour);
    void onColorChanging(QRgb colour);
    void onPresetChanged();
    void onValueChanged();
    void onShowDetailChanged(bool on);

private:
    bool colourLayer() const;
    // The layer panel and the canvas show the layer's new properties.
    void layerPropertiesChanged();
    void runNoise(vorn::TiledImage32* image32, vorn::TiledImage8* image8, const vorn::TFilterContext& context);

    // The layer's look when the dialog opened.
    vorn::TLayerLook initial;
};
