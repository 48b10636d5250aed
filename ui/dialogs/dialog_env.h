#pragma once
// File > Environment Settings: how the canvas answers the wheel, the view
// rotation step, zooming by dragging, the edit mode, anti-aliasing at
// start-up, the navigator's rotation bar, text rendering, full paths in the
// canvas titles and auto-save. The dialog neither reads nor writes a setting:
// its opener shows the values it holds (showPreferences), runs it, and after
// OK takes them back (preferences) and makes them act.
#include "ui/dialogs/placed_dialog.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;

// The values the dialog edits, with the program's defaults.
struct EnvPreferences {
    bool invertWheel = false; // env/wheel
    int rotateStep = 30;      // env/rotate, degrees
    int zoomType = 1;         // env/zoomType: 0 preset steps, 1 smooth
    int zoomDir = 0;          // env/zoomDir: 0 up and down, 1 left and right
    bool proMode = false;     // env/pro
    bool initAA = true;       // env/initAA
    bool showNaviRot = false; // env/showNaviRot
    bool nativeText = true;   // env/nativeText
    bool fullPath = false;    // env/fullPath
    bool autoSave = true;     // env/autoSave
};

// One row of a preference dialog: the label (stretch 10) beside the control
// (stretch 20); the row is added to `rows` and returned.
QHBoxLayout* addPreferenceRow(QBoxLayout* rows, QWidget* label, QWidget* control);

// Lines the rows of `rows` up in two columns, once every row is added: each
// row's first widget is at least as wide as the widest of them, and the
// control of each label-and-control row as wide as the widest control, so
// that the rows, alike in their least widths and stretches, divide the
// dialog's width alike. A control too long for its third of the width (a
// check box of two lines) no longer pushes its row's control column left.
void alignPreferenceRows(QBoxLayout* rows);

class DialogEnv : public PlacedDialog {
    Q_OBJECT
public:
    explicit DialogEnv(QWidget* parent = nullptr);

    // The rotation combo box offers 90, 45, 30 and 15 degrees; a step it
    // does not offer shows as 90.
    static int rotationIndexOf(int degrees);
    static int rotationDegreesAt(int index);

    void showPreferences(const EnvPreferences& values);
    EnvPreferences preferences() const;

    QSize sizeHint() const override;

    QCheckBox* invertCheck = nullptr;
    QComboBox* rotationCombo = nullptr;
    QComboBox* zoomTypeCombo = nullptr;
    QComboBox* zoomDirCombo = nullptr;
    QLabel* editModeLabel = nullptr;
    QComboBox* editModeCombo = nullptr;
    QLabel* antiAliasLabel = nullptr;
    QCheckBox* antiAliasCheck = nullptr;
    QLabel* naviLabel = nullptr;
    QCheckBox* naviCheck = nullptr;
    // Always checked and disabled: documents keep their text layouts only
    // with the native text engine.
    QCheckBox* nativeTextCheck = nullptr;
    QLabel* pathLabel = nullptr;
    QCheckBox* fullPathCheck = nullptr;
    QCheckBox* autoSaveCheck = nullptr;
};
