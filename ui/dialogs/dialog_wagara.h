#pragma once
// Japanese patterns: one of seventeen traditional patterns, its size, angle
// and (polka dots) density, drawn in the fore colour on the back colour or
// on transparency; the colours can be exchanged or replaced by random ones.
// The canvas shows the pattern tiled over the visible area; OK tiles it over
// the layer (inside the selection) as one undo step. Pattern, size and
// density are kept for the next opening, the angle is not.
#include "engine/image/tiled_image.h"
#include "engine/support/pixel_types.h"
#include "ui/dialogs/filter_dialog_support.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

class DialogWagara : public QDialog {
    Q_OBJECT
public:
    explicit DialogWagara(QWidget* parent = nullptr);

    void applyFilter();
    void updatePreview();
    // The filter OK applies and the preview shows.
    vorn::TPatternFilter filterValue() const;
    // One repeat tile of the chosen pattern; false when it cannot be made.
    bool renderPattern(vorn::TiledImage32& tile) const;
    bool isPolkaDot() const;
    double rotationRadians() const;
    QSize sizeHint() const override;

    QComboBox* typeCombo = nullptr;
    QSlider* sizeSlider = nullptr;
    QLabel* sizeLabel = nullptr;
    QSlider* angleSlider = nullptr;
    QLabel* angleLabel = nullptr;
    QLabel* densityText = nullptr;
    QSlider* densitySlider = nullptr;
    QLabel* densityLabel = nullptr;
    QCheckBox* transparentCheck = nullptr;
    QPushButton* exchangeButton = nullptr;
    QPushButton* randomButton = nullptr;
    vorn::TBpp32 patternColor = 0xff000000u;
    vorn::TBpp32 backgroundColor = 0xffffffffu;

    static int lastType;
    static int lastSize;
    static int lastDensity;
    static RememberedDialogPosition lastPosition;

public slots:
    // Applies the filter once, then closes.
    void accept() override;
    void onSizeChange(int value);
    void onRotChange(int value);
    void onDensityChange(int value);
    void onComboType(int index);
    void onCheckTransparent(bool checked);
    void onButtonExchange(bool checked);
    void onButtonRandom(bool checked);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void updateLabels();
    void enableDensity();

    bool timerWanted = false;
    filter_dialog::StillnessTimer stillness;
};
