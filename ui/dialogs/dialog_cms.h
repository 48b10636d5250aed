#pragma once
// The colour-management settings of the active document, edited live: every
// change goes into the document's colour manager at once and the document
// window and panels are redrawn, so the effect shows while the dialog is
// open. runColorManagementDialog keeps a copy of the manager and puts it
// back on Cancel.
//
// The dialog reaches the main window only through a DialogCMSTarget that
// its opener fills (the active document's manager, the profile files found
// at start, the profile folder, and how to redraw), so it is built and
// tested without a main window. Application thread only.
#include "ui/dialogs/placed_dialog.h"

#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace vorn {
class CColorManager;
class CIccProfileList;
}

struct DialogCMSTarget {
    // The active document's manager; null without an active document window.
    vorn::CColorManager* manager = nullptr;
    // The RGB and CMYK profile files found at start; may be null.
    const vorn::CIccProfileList* profiles = nullptr;
    // The program's own profile folder, opened by the folder button.
    QString profileFolder;
    // Lays out and redraws the document window, then the navigator, colour
    // and palette panels.
    std::function<void()> redraw;
};

class DialogCMS : public PlacedDialog {
    Q_OBJECT
public:
    explicit DialogCMS(QWidget* parent = nullptr);

    // Which document the slots act on; the combo boxes list the target's
    // profiles.
    void setTarget(const DialogCMSTarget& target);
    // Shows the manager's state; the combo boxes' selection stays.
    void loadSettings(vorn::CColorManager* manager);

    QSize sizeHint() const override;

public slots:
    void onEnabled(bool on);
    void onProof(bool on);
    void onComboRGB(int index);
    void onComboCMYK(int index);
    void onCheckMonitor(bool on);
    void onComboIntent(int index);
    void onBlackPoint(bool on);
    void onICCFolder(bool checked);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildUi();
    void fillProfileCombos();
    void redraw();
    // Loads the profile at index - 2 of a path list, or clears the slot for
    // index 1; index 0 (the prompt) does nothing.
    void chooseProfile(int index, bool cmyk);

    QCheckBox* enableCheck_ = nullptr;
    QCheckBox* proofCheck_ = nullptr;
    QGroupBox* rgbGroup_ = nullptr;
    QGroupBox* cmykGroup_ = nullptr;
    QGroupBox* displayGroup_ = nullptr;
    QLabel* rgbName_ = nullptr;
    QLabel* cmykName_ = nullptr;
    QLabel* displayName_ = nullptr;
    QComboBox* rgbCombo_ = nullptr;
    QComboBox* cmykCombo_ = nullptr;
    QCheckBox* monitorCheck_ = nullptr;
    QPushButton* folderButton_ = nullptr;
    QLabel* intentLabel_ = nullptr;
    QComboBox* intentCombo_ = nullptr;
    QCheckBox* blackPointCheck_ = nullptr;

    DialogCMSTarget target_;
};

// Runs the dialog modally on the target: a copy of the manager's profiles
// and settings is taken first and put back (and the document redrawn) when
// the dialog is cancelled. True when it was accepted; the caller then marks
// the document changed and remembers the monitor choice
// (CColorManager::GetUseOutputProfile) for windows opened later. Nothing
// happens, and false, without a manager.
bool runColorManagementDialog(const DialogCMSTarget& target, QWidget* parent = nullptr);
