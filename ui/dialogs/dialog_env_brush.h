#pragma once
// File > Brush Environment Settings: where strokes take their positions
// from, which pen events the canvas listens to, what the right button does,
// a tablet quirk, and the pen-pressure curve. Like the environment dialog it
// neither reads nor writes a setting: its opener shows its values, runs it
// and takes them back after OK.
#include "ui/dialogs/placed_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class WidgetBrushGamma;

// The values the dialog edits, with the program's defaults.
struct BrushEnvPreferences {
    int brushCoord = 0;                // env/brushCoord: 0 tablet, 1 mouse positions
    bool enableNativePressure = true;  // env/enableNativePressure
    bool triggerMouseOnTablet = false; // env/triggerMouseOnTablet
    bool ignoreTabletEvent = false;    // env/IgnoreTabletEvent
    bool rightSpoit = true;            // env/rightSpoit: the right button picks colour
    bool huion = false;                // env/huion
    double pressureGamma = 1.0;        // env/brushPressureGamma, 0.2 .. 4
};

class DialogEnvBrush : public PlacedDialog {
    Q_OBJECT
public:
    explicit DialogEnvBrush(QWidget* parent = nullptr);

    void showPreferences(const BrushEnvPreferences& values);
    // The curve's exponent comes back within 0.2 .. 4.
    BrushEnvPreferences preferences() const;

    QSize sizeHint() const override;

    QLabel* coordLabel = nullptr;
    QComboBox* coordCombo = nullptr;
    QCheckBox* nativePressureCheck = nullptr;
    QCheckBox* mouseOnTabletCheck = nullptr;
    QCheckBox* ignoreTabletCheck = nullptr;
    QLabel* rightButtonLabel = nullptr;
    QComboBox* rightButtonCombo = nullptr;
    QLabel* penTabletLabel = nullptr;
    QCheckBox* huionCheck = nullptr;
    WidgetBrushGamma* gamma = nullptr;
};
