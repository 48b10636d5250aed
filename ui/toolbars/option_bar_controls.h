#pragma once
// The tool option bars below the menu bar and every control on them, one
// record the main window holds. One bar is visible at a time, the bar of the
// current tool; the controls keep their values while hidden. The controls do
// not write the engine themselves: the main window copies all of them into
// the tool settings (copyOptionBars) whenever one of them changes.
#include <QSlider>

#include <array>
#include <memory>

class AppContext;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMainWindow;
class QPushButton;
class QSpinBox;
class QToolBar;

namespace vorn {
class CToolSettings;
}

// The option bars' slider: a plain horizontal slider that asks for little
// room, so that a bar fits beside the undo bar.
class QSliderAlpha : public QSlider {
public:
    QSliderAlpha();
    QSize sizeHint() const override;
};

// The nine snap buttons shown on the brush, dot and selection-pen bars: one
// action object each, so their checks agree on every bar.
constexpr int kSnapActionCount = 9;
using SnapActionRow = std::array<QAction*, kSnapActionCount>;

struct OptionBarControls {
    static constexpr int kBarCount = 12;

    // In creation order, which is also the order of their object names
    // "BrushBar" ... "NullBar".
    QToolBar* brushBar = nullptr;
    QToolBar* dotBar = nullptr;
    QToolBar* fillBar = nullptr;
    QToolBar* bucketBar = nullptr;
    QToolBar* wandBar = nullptr;
    QToolBar* gradBar = nullptr;
    QToolBar* moveBar = nullptr;
    QToolBar* divideBar = nullptr;
    QToolBar* selectBar = nullptr;
    QToolBar* selectPenBar = nullptr;
    QToolBar* textBar = nullptr;
    QToolBar* nullBar = nullptr;

    // Brush bar.
    QComboBox* brushTypeCombo = nullptr;
    QCheckBox* brushAACheck = nullptr;
    QComboBox* brushCorrectionCombo = nullptr;
    QCheckBox* eraserEdgeCheck = nullptr;
    // Dot bar.
    QComboBox* dotTypeCombo = nullptr;
    QComboBox* dotPixelCombo = nullptr;
    // Fill bar.
    QComboBox* fillTypeCombo = nullptr;
    QCheckBox* fillSnapCheck = nullptr;
    QCheckBox* fillAACheck = nullptr;
    QCheckBox* fillRoundCheck = nullptr;
    QComboBox* fillRoundCombo = nullptr;
    QCheckBox* fillCenterCheck = nullptr;
    QCheckBox* fillConstrainCheck = nullptr;
    QSliderAlpha* fillAlphaSlider = nullptr;
    QLabel* fillAlphaLabel = nullptr;
    // Bucket bar.
    QComboBox* bucketReferenceCombo = nullptr;
    QSliderAlpha* bucketToleranceSlider = nullptr;
    QLabel* bucketToleranceLabel = nullptr;
    QCheckBox* bucketAACheck = nullptr;
    QComboBox* bucketExtendCombo = nullptr;
    QCheckBox* bucketLeakCheck = nullptr;
    QComboBox* bucketLeakCombo = nullptr;
    // Magic-wand bar.
    QComboBox* wandReferenceCombo = nullptr;
    QSliderAlpha* wandToleranceSlider = nullptr;
    QLabel* wandToleranceLabel = nullptr;
    QCheckBox* wandAACheck = nullptr;
    QComboBox* wandExtendCombo = nullptr;
    QCheckBox* wandLeakCheck = nullptr;
    QComboBox* wandLeakCombo = nullptr;
    QPushButton* wandDeselectButton = nullptr;
    // Gradient bar; the edge combo box sits on no bar and is owned here.
    QComboBox* gradTypeCombo = nullptr;
    QComboBox* gradShapeCombo = nullptr;
    std::unique_ptr<QComboBox> gradEdgeCombo;
    QCheckBox* gradSnapCheck = nullptr;
    // Move bar.
    QCheckBox* movePickLayerCheck = nullptr;
    // Divide bar.
    QSpinBox* divideXSpin = nullptr;
    QComboBox* divideUnitXCombo = nullptr;
    QSpinBox* divideYSpin = nullptr;
    QComboBox* divideUnitYCombo = nullptr;
    // Select bar.
    QComboBox* selectTypeCombo = nullptr;
    QCheckBox* selectSnapCheck = nullptr;
    QCheckBox* selectAACheck = nullptr;
    QCheckBox* selectRoundCheck = nullptr;
    QComboBox* selectRoundCombo = nullptr;
    QCheckBox* selectCenterCheck = nullptr;
    QCheckBox* selectConstrainCheck = nullptr;
    QPushButton* selectDeselectButton = nullptr;
    // Selection-pen bar.
    QCheckBox* selectPenAACheck = nullptr;
    QPushButton* selectPenDeselectButton = nullptr;
    // Text bar.
    QCheckBox* textAACheck = nullptr;
    // Empty bar.
    QLabel* nullBarLabel = nullptr;

    OptionBarControls();
    ~OptionBarControls();
    OptionBarControls(const OptionBarControls&) = delete;
    OptionBarControls& operator=(const OptionBarControls&) = delete;

    // The twelve bars in creation order.
    std::array<QToolBar*, kBarCount> bars() const;
};

// Builds the twelve bars into the window's top area, each filled before it
// is added; only the brush bar is visible. Texts are the common texts of the
// context's interface language, read once.
void buildOptionBars(QMainWindow& window, const AppContext* context, const SnapActionRow& snapActions,
                     OptionBarControls& out);

// --- Value conversions of the copy ------------------------------------------------------

// The gap closing of "Fill in Gaps": 0 when unchecked, else 2, 4, 8, 12 or
// 15 for the combo indexes 0..4; any other index gives 2.
int gapLevelOf(bool checked, int comboIndex);
// The corner rounding of a percentage box: its integer value / 100; a text
// that is not a base-10 integer gives 0. No range check: "150" gives 1.5.
double roundRateOf(const QString& text);
// Grid snapping (the snap settings' mode) for the tool of this index: 1 when
// the tool's family has its "Snap to grid" box checked.
int gridSnapModeOf(int toolIndex, bool fillSnap, bool selectSnap, bool gradSnap);

// Copies every bar value into the tool settings (check boxes by their check
// state whether enabled or not) and clears the bucket's black-point test.
void copyOptionBars(const OptionBarControls& bars, vorn::CToolSettings& settings);
