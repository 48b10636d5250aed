// The Snap menu and the snap buttons of the option bars: choosing the
// drawing guide, placing it, keeping the buttons in step with the engine,
// and stroking the brush along the curve guide.
#include "ui/shell/main_window.h"

#include "app/app_context.h"
#include "app/update_flags.h"
#include "ui/kit/document_window.h"
#include "l10n/uitext.h"
#include "ui/dialogs/dialog_snap.h"
#include "ui/shell/snap_presets.h"
#include "ui/toolbars/option_bar_controls.h"
#include "ui_main_window.h"

#include "engine/document/manga_document.h"
#include "engine/document/snap_settings.h"
#include "engine/edit/engine_context.h"
#include "engine/edit/layer_structure_commands.h"
#include "engine/view/brush_shape_command.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "platform/wait_cursor.h"

#include <QAction>
#include <QLineEdit>
#include <QToolBar>

namespace {

constexpr int kSnapKinds = 8;
constexpr int kKindParallel = 1;
constexpr int kKindFour = 3;
constexpr int kKindCurve = 6;
constexpr int kSettingButton = 8; // index of the snap-setting action
constexpr int kUntitledTextId = 72; // common text

vorn::TSnapSettings& snapSettings() { return *vorn::GetEngineContext()->snap; }

} // namespace

bool MainWindow::snapButtonsShown() const
{
    if (!optionBars)
        return false;
    for (const QToolBar* bar : {optionBars->brushBar, optionBars->dotBar, optionBars->selectPenBar})
        if (!bar->isHidden())
            return true;
    return false;
}

void MainWindow::onSnap(int id)
{
    if (isMenuForbidden() || !snapButtonsShown())
        return;
    for (int kind = 0; kind < kSnapKinds; ++kind)
        snapActions[static_cast<std::size_t>(kind)]->setChecked(kind == id - 1);
    vorn::TSnapSettings& snap = snapSettings();
    const bool known = id >= 1 && id <= kSnapKinds;
    if (known)
        snap.snapKind = id - 1;
    if (id == kKindCurve + 1 && snap.editing && !snap.curvePoints.Empty())
        snap.editing = false;
    snapActions[kSettingButton]->setEnabled(id == 2 || (id >= 4 && id <= 8));
    if (id == kKindFour + 1 && snap.fourPointCount < 4)
        onSnapSettingButton();
    else if (id == kKindCurve + 1 && snap.curvePoints.Size() < 3)
        onSnapSettingButton();
    if (DocumentWindow* window = currentChild())
        window->invalidateView();
}

void MainWindow::updateSnapButton()
{
    const vorn::TSnapSettings& snap = snapSettings();
    const int kind = snap.snapKind;
    const bool placeable = kind == 1 || (kind >= 3 && kind <= 7);
    if (QAction* setting = snapActions[kSettingButton])
        setting->setEnabled(placeable && !snap.editing && currentChild() != nullptr);
}

void MainWindow::applySnapButton()
{
    const int kind = snapSettings().snapKind;
    for (int k = 0; k < kSnapKinds; ++k)
        if (QAction* action = snapActions[static_cast<std::size_t>(k)])
            action->setChecked(k == kind);
}

void MainWindow::snapCommand(int id, QAction* own)
{
    if (guardSlot(sender(), own, &MainWindow::onSnapMenu))
        onSnap(id);
    updateSnapButton();
}

void MainWindow::onSnapOff() { snapCommand(1, ui->action_SnapOff); }
void MainWindow::onSnapXY() { snapCommand(3, ui->action_SnapCrisscross); }
void MainWindow::onSnapFour() { snapCommand(4, ui->action_SnapFour); }
void MainWindow::onSnapRadial() { snapCommand(5, ui->action_SnapRadial); }
void MainWindow::onSnapCircle() { snapCommand(6, ui->action_SnapCircle); }
void MainWindow::onSnapCurve() { snapCommand(7, ui->action_SnapCurve); }
void MainWindow::onSnap3D() { snapCommand(8, ui->action_Snap3D); }

void MainWindow::onSnapParaShortcut()
{
    if (guardSlot(sender(), ui->action_SnapParallel, &MainWindow::onSnapMenu)) {
        onSnap(kKindParallel + 1);
        if (DocumentWindow* window = currentChild()) {
            vorn::TSnapSettings& snap = snapSettings();
            snap.editing = !snap.editing;
            window->requestFullRepaint();
        }
    }
    updateSnapButton();
}

void MainWindow::onSnapParaButton()
{
    onSnap(kKindParallel + 1);
    updateSnapButton();
}

void MainWindow::onSnapSettingButton()
{
    DocumentWindow* window = currentChild();
    if (!window)
        return;
    vorn::TSnapSettings& snap = snapSettings();
    snap.editing = true;
    switch (snap.snapKind) {
    case kKindParallel:
        if (const vorn::CMangaView* view = window->editor().View()) {
            double x = 0.0;
            double y = 0.0;
            view->GetViewCenterInDoc(x, y);
            snap.directionX = static_cast<int>(x);
            snap.directionY = static_cast<int>(y);
        }
        break;
    case kKindFour:
        snap.fourPointCount = 0;
        break;
    case kKindCurve:
        snap.curvePoints.Clear();
        snap.curveViewPolyline.Clear();
        break;
    default:
        break;
    }
    window->requestFullRepaint();
    updateSnapButton();
}

void MainWindow::drawAlongSnapCurve(bool fade)
{
    // The slots have passed the guard; the stroke along the curve is an
    // undo step like any other.
    DocumentWindow* window = documentCommandTarget(nullptr, nullptr, nullptr);
    if (!window || !window->editor().Tools())
        return;
    const vorn::CWaitCursorScope wait;
    const vorn::TSnapSettings& snap = snapSettings();
    const std::vector<vorn::TPointD> points(snap.curvePoints.begin(), snap.curvePoints.end());
    vorn::DrawBrushShape(*window->editor().Tools(), points, fade, true);
    updatePanels(UpdateFlags::LAYER_R | UpdateFlags::CHILD | UpdateFlags::NAVI_R);
}

void MainWindow::onSnapDraw()
{
    if (guardSlot(sender(), ui->action_SnapDraw, &MainWindow::onSnapMenu))
        drawAlongSnapCurve(false);
}

void MainWindow::onSnapDrawFade()
{
    if (guardSlot(sender(), ui->action_SnapDrawFade, &MainWindow::onSnapMenu))
        drawAlongSnapCurve(true);
}

void MainWindow::onSnapAdd3D() { onLayerAdd(vorn::kAdd3D); }

// --- Named snaps of the document ----------------------------------------------------------

void MainWindow::onSnapSave()
{
    if (!guardSlot(sender(), ui->action_SnapSave, &MainWindow::onSnapMenu))
        return;
    DocumentWindow* window = currentChild();
    vorn::CMangaDocument* document = window ? window->editor().Document() : nullptr;
    if (!document)
        return;
    DialogSnap dialog(this);
    dialog.nameEdit->setText(UiText::common(AppContext::instance(), kUntitledTextId));
    dialog.nameEdit->setFocus(Qt::OtherFocusReason);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The name as typed: empty and repeated names are kept.
    const vorn::TSnapRuler preset = captureSnapPreset(snapSettings(), dialog.nameEdit->text().toStdWString());
    // The menu offers Save only for guides with a stored form.
    if (preset.kind < 0)
        return;
    insertSnapPreset(document->snapRulers, preset);
}

void MainWindow::loadSnap(int index)
{
    DocumentWindow* window = currentChild();
    vorn::CMangaDocument* document = window ? window->editor().Document() : nullptr;
    if (!document)
        return;
    const vorn::TSnapRuler* preset = useSnapPreset(document->snapRulers, index);
    if (!preset || !applySnapPreset(*preset, snapSettings()))
        return;
    applySnapButton();
    updateSnapButton();
    window->invalidateView();
}

void MainWindow::loadSnapCommand(int index, QAction* own)
{
    if (guardSlot(sender(), own, &MainWindow::onSnapMenu))
        loadSnap(index);
}
