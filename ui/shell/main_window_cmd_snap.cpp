// The Snap menu and the snap buttons of the option bars: the guard of each
// command, the buttons' checks kept in step with the engine's drawing guide,
// and the dialog that names a kept guide. The work on the guide is in
// snap_menu_commands.h.
#include "ui/shell/main_window.h"

#include "app/app_context.h"
#include "ui/kit/document_window.h"
#include "l10n/uitext.h"
#include "ui/dialogs/dialog_snap.h"
#include "ui/shell/snap_menu_commands.h"
#include "ui/toolbars/option_bar_controls.h"
#include "ui_main_window.h"

#include "engine/document/snap_settings.h"
#include "engine/edit/engine_context.h"
#include "engine/edit/layer_structure_commands.h"
#include "engine/view/editor.h"

#include <QAction>
#include <QLineEdit>
#include <QToolBar>

namespace {

// Must match the slot order in connectActions, where index 8 is joined to onSnapSettingButton and
// the guide buttons come before it.
constexpr int kSettingButton = 8; // index of the snap-setting action
constexpr int kUntitledTextId = 72; // common text

} // namespace

bool MainWindow::snapButtonsShown() const
{
    if (!optionBars)
        return false;
    // isHidden tells whether a bar was itself hidden, so a bar still counts as shown while its
    // window is minimised. The three bars must exist once optionBars is set, since they are not
    // tested for null.
    for (const QToolBar* bar : {optionBars->brushBar, optionBars->dotBar, optionBars->selectPenBar})
        if (!bar->isHidden())
            return true;
    return false;
}

// Ids count from 1 and button indices from 0: id 4 checks button 3 and enables the setting button,
// while id 1 checks button 0 and lies outside the range from 4 up. Menu guards are left to the
// callers, as the parallel button comes here without one.
void MainWindow::onSnap(int id)
{
    if (isMenuForbidden() || !snapButtonsShown())
        return;
    // setChecked emits toggled but not triggered, and the slots are connected to triggered, so
    // setting the checks here does not start another snap command.
    for (int kind = 0; kind < kSnapGuideKinds; ++kind)
        snapActions[static_cast<std::size_t>(kind)]->setChecked(kind == id - 1);
    const bool place = chooseSnapGuide(id);
    snapActions[kSettingButton]->setEnabled(id == kParallelGuideId || (id >= 4 && id <= kSnapGuideKinds));
    if (place)
        onSnapSettingButton();
    if (DocumentWindow* window = currentChild())
        window->invalidateView();
}

// The callers of onSnap in this file run this afterwards, so its answer replaces the enabled state
// that onSnap set from the id alone. The button goes grey while the guide is being edited or when
// no window is open.
void MainWindow::updateSnapButton()
{
    if (QAction* setting = snapActions[kSettingButton])
        setting->setEnabled(snapGuidePlaceable() && !vorn::GetEngineContext()->snap->editing &&
                            currentChild() != nullptr);
}

// For a guide that changed without a button press, as in loadSnap. snapKind counts from 0 like the
// buttons; a value that matches no button leaves them all unchecked.
void MainWindow::applySnapButton()
{
    const int kind = vorn::GetEngineContext()->snap->snapKind;
    for (int k = 0; k < kSnapGuideKinds; ++k)
        if (QAction* action = snapActions[static_cast<std::size_t>(k)])
            action->setChecked(k == kind);
}

void MainWindow::snapCommand(int id, QAction* own)
{
    if (guardSlot(sender(), own, &MainWindow::onSnapMenu))
        onSnap(id);
    // Runs even when the guard refuses the command, so the setting button follows the engine's
    // state either way.
    updateSnapButton();
}

void MainWindow::onSnapOff() { snapCommand(1, ui->action_SnapOff); }
void MainWindow::onSnapXY() { snapCommand(3, ui->action_SnapCrisscross); }
void MainWindow::onSnapFour() { snapCommand(4, ui->action_SnapFour); }
void MainWindow::onSnapRadial() { snapCommand(5, ui->action_SnapRadial); }
void MainWindow::onSnapCircle() { snapCommand(6, ui->action_SnapCircle); }
void MainWindow::onSnapCurve() { snapCommand(7, ui->action_SnapCurve); }
void MainWindow::onSnap3D() { snapCommand(8, ui->action_Snap3D); }

// Unlike the parallel button's slot, this one passes the menu's guard and also toggles the editing
// of the guide. The setting button is refreshed last because its state depends on the editing
// flag.
void MainWindow::onSnapParaShortcut()
{
    if (guardSlot(sender(), ui->action_SnapParallel, &MainWindow::onSnapMenu)) {
        onSnap(kParallelGuideId);
        if (DocumentWindow* window = currentChild())
            toggleSnapGuideEditing(*window);
    }
    updateSnapButton();
}

void MainWindow::onSnapParaButton()
{
    onSnap(kParallelGuideId);
    updateSnapButton();
}

// Reached from its own button and from onSnap when chooseSnapGuide asks for the guide to be placed
// at once.
void MainWindow::onSnapSettingButton()
{
    DocumentWindow* window = currentChild();
    if (!window)
        return;
    placeSnapGuide(*window);
    updateSnapButton();
}

void MainWindow::onSnapDraw()
{
    if (!guardSlot(sender(), ui->action_SnapDraw, &MainWindow::onSnapMenu))
        return;
    // The stroke is an undo step like any other: the whole common road.
    if (DocumentWindow* window = documentCommandTarget(nullptr, nullptr, nullptr))
        strokeAlongSnapCurve(*window, *this, false);
}

// Differs from onSnapDraw in the last argument alone, which asks for the fading stroke; a change
// to the guard or the target belongs in both.
void MainWindow::onSnapDrawFade()
{
    if (!guardSlot(sender(), ui->action_SnapDrawFade, &MainWindow::onSnapMenu))
        return;
    if (DocumentWindow* window = documentCommandTarget(nullptr, nullptr, nullptr))
        strokeAlongSnapCurve(*window, *this, true);
}

void MainWindow::onSnapAdd3D() { onLayerAdd(vorn::kAdd3D); }

// --- Named snaps of the document ----------------------------------------------------------

void MainWindow::onSnapSave()
{
    if (!guardSlot(sender(), ui->action_SnapSave, &MainWindow::onSnapMenu))
        return;
    DocumentWindow* window = currentChild();
    if (!window || !window->editor().Document())
        return;
    DialogSnap dialog(this);
    dialog.nameEdit->setText(UiText::common(AppContext::instance(), kUntitledTextId));
    dialog.nameEdit->setFocus(Qt::OtherFocusReason);
    // The name is passed on as it stands in the field, be it the untouched default or an empty
    // text. Cancelling keeps nothing.
    if (dialog.exec() == QDialog::Accepted)
        (void)keepSnapGuide(*window, dialog.nameEdit->text().toStdWString());
}

// The kept guide is set without passing through onSnap, so the checks, the setting button and the
// view are brought up to date here. If the guide cannot be used, all three stay as they were.
void MainWindow::loadSnap(int index)
{
    DocumentWindow* window = currentChild();
    if (!window || !useKeptSnapGuide(*window, index))
        return;
    applySnapButton();
    updateSnapButton();
    window->invalidateView();
}

// connectActions pairs each index from 0 to 9 with its own action, which the guard needs to tell
// which menu entry is meant.
void MainWindow::loadSnapCommand(int index, QAction* own)
{
    if (guardSlot(sender(), own, &MainWindow::onSnapMenu))
        loadSnap(index);
}
