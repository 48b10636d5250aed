#pragma once
// The two small dialogs of the Select menu that ask for a width: drawing a
// band along the selection's edge, and growing or shrinking the selection.
// Each presets itself from the values of its last use in this run. The
// caller runs the engine operation; the dialogs change no document.
#include "ui/dialogs/placed_dialog.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

// What the border dialog shows when it next opens.
struct BorderDialogValues {
    int position = 2; // on the boundary
    int width = 2;
    bool roundCorners = true;
};

// What the expand / contract dialog shows when it next opens; shared by both.
struct ExpandDialogValues {
    int width = 1;
    bool roundCorners = false;
};

class DialogBorder : public PlacedDialog {
    Q_OBJECT
public:
    explicit DialogBorder(QWidget* parent = nullptr);

    // Process-wide; the caller stores what it applied.
    static BorderDialogValues& lastValues();
    static void storeLastValues(int position, int width, bool roundCorners);

    // Inside 0, outside 1, on the boundary 2 (the engine's position codes).
    int position() const;
    int width() const;
    bool roundCorners() const;

    QComboBox* positionList = nullptr;
    QSpinBox* widthSpin = nullptr;
    QCheckBox* roundCheck = nullptr;
};

class DialogExpand : public PlacedDialog {
    Q_OBJECT
public:
    explicit DialogExpand(QWidget* parent = nullptr);

    // Process-wide; every hide stores the fields, accepted or not.
    static ExpandDialogValues& lastValues();

    int width() const;
    bool roundCorners() const;

    QSpinBox* widthSpin = nullptr;
    QCheckBox* roundCheck = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};
