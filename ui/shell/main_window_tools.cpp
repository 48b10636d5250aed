// The seventeen tools: their tool-bar actions, the slots that switch to each,
// the one routine every switch goes through, and the pen's eraser end.
// Every switch leaves exactly one tool action checked and one option bar
// shown.
#include "ui/shell/main_window.h"

#include "app/app_context.h"
#include "app/debug_log.h"
#include "ui/kit/document_window.h"
#include "ui/toolbars/option_bar_controls.h"
#include "l10n/uitext.h"
#include "ui_main_window.h"

#include "engine/brush/current_tool.h"
#include "engine/document/manga_document.h"
#include "engine/document/selection.h"
#include "engine/edit/engine_context.h"
#include "engine/view/editor.h"
#include "engine/view/tool_controller.h"
#include "platform/wait_cursor.h"

#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QToolBar>

namespace {

// These are positions in kTools and toolActions, and the values currentToolIndex() returns; all
// must agree.
constexpr int kBrush = 0;
constexpr int kEraser = 2;
constexpr int kSelectPen = 10;
constexpr int kSelectEraser = 11;
constexpr int kObject = 13;

// The option bars in the order the reset hides them.
const char* const kOptionBars[MainWindow::kOptionBarCount] = {
    "BrushBar", "DotBar", "FillBar", "BucketBar", "WandBar", "GradBar",
    "MoveBar",  "DivideBar", "SelectBar", "SelectPenBar", "TextBar", "NullBar"};

// One tool's button, status tip, slot and option bar. The bar name must also be in kOptionBars, or
// resetToolUi() would not hide that bar on the next switch.
struct ToolRow {
    const char* icon;
    int statusTipId; // common text
    void (MainWindow::*slot)();
    const char* optionBar;
};

// A row's position is the tool's index. Moving or inserting one also means changing the constants
// above, the slots' numbers, the switch in selectTool(), currentToolIndex() and the tool bar's
// groups.
const ToolRow kTools[MainWindow::kToolCount] = {
    {":/images/tool_brush.png", 1, &MainWindow::setBrushTool, "BrushBar"},
    {":/images/tool_dot.png", 2, &MainWindow::setDotTool, "DotBar"},
    {":/images/tool_erase.png", 3, &MainWindow::setEraserTool, "BrushBar"},
    {":/images/tool_move.png", 4, &MainWindow::setMoveTool, "MoveBar"},
    {":/images/tool_bucket.png", 5, &MainWindow::setBucketTool, "BucketBar"},
    {":/images/tool_grad.png", 6, &MainWindow::setGradTool, "GradBar"},
    {":/images/tool_fill.png", 7, &MainWindow::setFillTool, "FillBar"},
    {":/images/tool_select.png", 8, &MainWindow::setSelectTool, "SelectBar"},
    {":/images/tool_select_rope.png", 39, &MainWindow::setLassoTool, "SelectBar"},
    {":/images/tool_wand.png", 9, &MainWindow::setWandTool, "WandBar"},
    {":/images/tool_selectpen.png", 10, &MainWindow::setSelectPenTool, "SelectPenBar"},
    {":/images/tool_selecterase.png", 11, &MainWindow::setSelectEraseTool, "SelectPenBar"},
    {":/images/tool_text.png", 12, &MainWindow::setTextTool, "TextBar"},
    {":/images/tool_path.png", 80, &MainWindow::setPathTool, "NullBar"},
    {":/images/tool_div.png", 81, &MainWindow::setDivTool, "DivideBar"},
    {":/images/tool_spoit.png", 13, &MainWindow::setSpoitTool, "NullBar"},
    {":/images/tool_hand.png", 14, &MainWindow::setHandTool, "NullBar"},
};

// Every tile whose pixels are all equal becomes its fill value again, so the
// mask keeps no tiles the select pen only touched.
void compactSelection(vorn::CMangaSelection& selection)
{
    vorn::TiledImage8& mask = selection.mask;
    for (int row = 0; row < mask.tilesDown; ++row)
        for (int col = 0; col < mask.tilesAcross; ++col)
            mask.CompactTile(col, row);
    // The outline is built from the mask after the last tile has been compacted.
    selection.outline.Build(mask);
}

} // namespace

// An index outside the table gives an empty string, not null, so the result can be used as text
// without a test.
const char* MainWindow::optionBarName(int bar)
{
    return bar >= 0 && bar < kOptionBarCount ? kOptionBars[bar] : "";
}

// Appends in table order, so toolActions.at(i) belongs to kTools[i]. It must run once, and before
// createToolBars(), which picks the actions by index.
void MainWindow::createToolActions()
{
    for (const ToolRow& row : kTools) {
        auto* action = new QAction(QIcon(QString::fromLatin1(row.icon)), QString(), this);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, row.slot);
        toolActions.append(action);
    }
    // setChecked() does not send triggered, so this marks the brush button without running
    // setBrushTool().
    toolActions.at(kBrush)->setChecked(true);
    for (int i = 0; i < kToolCount; ++i)
        toolActions.at(i)->setStatusTip(UiText::common(AppContext::instance(), kTools[i].statusTipId));
}

// Translates the engine's tool into a tool-bar index. The three fill shapes share index 6 and the
// three select shapes index 7; a tool that matches no test counts as the brush, 0.
int MainWindow::currentToolIndex() const
{
    const vorn::TCurrentTool& tool = *vorn::GetCurrentTool();
    if (tool.IsBrush()) return 0;
    if (tool.IsDot()) return 1;
    if (tool.IsEraser()) return 2;
    if (tool.IsMove()) return 3;
    if (tool.IsBucket()) return 4;
    if (tool.IsGradient()) return 5;
    if (tool.IsFillRect() || tool.IsFillEllipse() || tool.IsFillPolygon()) return 6;
    if (tool.IsSelectRect() || tool.IsSelectEllipse() || tool.IsSelectPolygon()) return 7;
    if (tool.IsLasso()) return 8;
    if (tool.IsWand()) return 9;
    // Select pen and select eraser are one engine tool; only selectPenErase tells 10 from 11.
    if (tool.IsSelectPen())
        return vorn::GetEngineContext()->settings->selectPenErase == 1 ? kSelectEraser : kSelectPen;
    if (tool.IsText()) return 12;
    if (tool.IsPath()) return kObject;
    if (tool.IsDivide()) return 14;
    if (tool.IsSpoit()) return 15;
    if (tool.IsHand()) return 16;
    return 0;
}

// Clears every check mark and hides every option bar. The caller must then check one action and
// show one bar, as selectTool() does after switchTool().
void MainWindow::resetToolUi()
{
    for (QAction* action : toolActions)
        action->setChecked(false);
    for (const char* name : kOptionBars)
        if (QToolBar* bar = findChild<QToolBar*>(QLatin1String(name)))
            bar->setVisible(false);
}

// Goes through the tool's slot, so a switch made from code meets the same refusals as a click. An
// index out of range does nothing.
void MainWindow::setTool(int index)
{
    if (index >= 0 && index < kToolCount)
        (this->*kTools[index].slot)();
}

// Selects the engine tool, lets switchTool() tidy up after the old one, then checks the new button
// and shows its bar. The two tests at the top can refuse the switch before anything has changed,
// so callers that need to know must compare currentToolIndex() afterwards, as onPenTail() does.
void MainWindow::selectTool(int index, QAction* own)
{
    if (!guardSlot(sender(), own, &MainWindow::onToolMenu))
        return;
    if (isMenuForbidden())
        return;
    // Set only after the refusals, so they cannot leave it on. It is cleared on the last line; a
    // return added in between would keep the timers suspended.
    timersSuspended = true;
    // Must be read before the switch below, which overwrites the tool that currentToolIndex()
    // looks at.
    const int previous = currentToolIndex();
    vorn::TCurrentTool& tool = *vorn::GetCurrentTool();
    vorn::CEngineSettings& settings = *vorn::GetEngineContext()->settings;
    // The fill and select bars' shape combo boxes: 0 rectangle, 1 ellipse, 2 polygon.
    const auto shape = [this](QComboBox* OptionBarControls::*combo) {
        // Without option bars or the box the answer is 0, which selects the rectangle.
        return optionBars && optionBars.get()->*combo ? (optionBars.get()->*combo)->currentIndex() : 0;
    };
    switch (index) {
    case 0: tool.SelectBrush(); break;
    case 1: tool.SelectDot(); break;
    case 2: tool.SelectEraser(); break;
    case 3: tool.SelectMove(); break;
    case 4: tool.SelectBucket(); break;
    case 5: tool.SelectGradient(); break;
    case 6:
        switch (shape(&OptionBarControls::fillTypeCombo)) {
        case 1: tool.SelectFillEllipse(); break;
        case 2: tool.SelectFillPolygon(); break;
        default: tool.SelectFillRect(); break;
        }
        break;
    case 7:
        switch (shape(&OptionBarControls::selectTypeCombo)) {
        case 1: tool.SelectSelectEllipse(); break;
        case 2: tool.SelectSelectPolygon(); break;
        default: tool.SelectSelectRect(); break;
        }
        break;
    case 8: tool.SelectLasso(); break;
    case 9: tool.SelectWand(); break;
    case kSelectPen:
    case kSelectEraser:
        tool.SelectSelectPen();
        // Must be set before switchTool(), whose applyGridSnap() asks for the current index; a
        // stale flag would let 11 be read back as 10.
        settings.selectPenErase = index == kSelectEraser ? 1 : 0;
        break;
    case 12: tool.SelectText(); break;
    case kObject: tool.SelectPath(); break;
    case 14: tool.SelectDivide(); break;
    case 15: tool.SelectSpoit(); break;
    default: tool.SelectHand(); break;
    }
    switchTool(index == kSelectPen || index == kSelectEraser ? 1 : 0, previous, false);
    // Comes after switchTool(), which unchecks all actions and hides all bars. It also restores
    // the mark when the user clicks the tool already in use, since that click toggles a checkable
    // action off.
    toolActions.at(index)->setChecked(true);
    if (QToolBar* bar = findChild<QToolBar*>(QLatin1String(kTools[index].optionBar)))
        bar->setVisible(true);
    showOptionBarOf(index);
    // The brush, dot, eraser, select pen and select eraser work with the selected brush, so it is
    // applied again for them.
    const bool paints = index == kBrush || index == 1 || index == kEraser || index == kSelectPen ||
                        index == kSelectEraser;
    if (paints)
        applySelectedBrush();
    timersSuspended = false;
}

// Ends what the old tool left pending and updates window and mask. The engine tool is already the
// new one here, so the old one is known only from the previous argument.
void MainWindow::switchTool(int selectPenMode, int previous, bool forceRelayout)
{
    cancelPendingTransform();
    cancelMaterialPaste();
    vorn::CEngineContext* engine = vorn::GetEngineContext();
    // Kept before the setting is overwritten, so that entering or leaving select pen mode can be
    // detected below.
    const bool wasSelectPen = engine->settings->selectPenMode;
    const bool selectPen = selectPenMode != 0;
    if (DocumentWindow* window = currentChild()) {
        if (vorn::CMangaToolController* tools = window->editor().Tools())
            tools->UpdateStatusText();
        updateStatusBar();
        // The layout is redone when the object tool is left, when the caller asks for it, or while
        // a snap kind is active.
        if (previous == kObject || forceRelayout || engine->snap->snapKind != 0)
            window->updateLayout();
        engine->settings->selectPenMode = selectPen;
        // Going from select pen to select eraser keeps the mode, so nothing happens. Brush to
        // select pen only repaints; select pen to brush compacts the mask first and then repaints.
        if (selectPen != wasSelectPen) {
            vorn::CMangaDocument* document = window->editor().Document();
            vorn::CMangaSelection* selection = document ? document->CurrentSelectionMask() : nullptr;
            if (!selectPen && selection) {
                // The wait cursor lasts until this block ends, which covers the compaction.
                const vorn::CWaitCursorScope wait;
                compactSelection(*selection);
            }
            window->invalidateView();
        }
    } else {
        // Without a window there is no mask or view to update, but the mode is still recorded for
        // the next switch to compare with.
        engine->settings->selectPenMode = selectPen;
    }
    resetToolUi();
    // Snapping to the grid is the new tool's bar's choice. Only that: the
    // brush tool is chosen while the stored bar values are being restored.
    applyGridSnap();
}

// Switches to an eraser while the pen's eraser end is near and back afterwards. With the brush (0)
// in use, coming near selects the eraser (2) and remembers 0; moving away selects 0 again. The
// select pen (10) goes to the select eraser (11) instead.
void MainWindow::onPenTail(bool eraserNear)
{
    if (options.huion)
        return;
    const int current = currentToolIndex();
    if (eraserNear) {
        // Repeated reports change nothing, and a user who already has an eraser is not moved off
        // it when the tail leaves.
        if (penTailActive || current == kEraser || current == kSelectEraser)
            return;
        if (current == kSelectPen)
            setSelectEraseTool();
        else
            setEraserTool();
        // selectTool() may have refused. Only a real change is remembered, so the tail's end does
        // not undo a switch that never took place.
        if (currentToolIndex() != current) {
            penTailActive = true;
            toolBeforePenTail = current;
        }
        appendDebugLog(QStringLiteral("Begin Tail"));
        return;
    }
    if (!penTailActive)
        return;
    setTool(toolBeforePenTail);
    // Done once the tool is the one from before, also when it already was
    // (picked by hand while the eraser end was near): kept set, the tail
    // would refuse every later switch to the eraser. A refused switch back
    // keeps it set, so the next report tries again.
    if (currentToolIndex() == toolBeforePenTail)
        penTailActive = false;
    appendDebugLog(QStringLiteral("End Tail"));
}

// The number in each slot must be the slot's own row in kTools, because selectTool() uses it for
// the button and the option bar. The menu action is passed on to guardSlot() only.
void MainWindow::setBrushTool() { selectTool(0, ui->action_ToolBrush); }
void MainWindow::setDotTool() { selectTool(1, ui->action_ToolDotBrush); }
void MainWindow::setEraserTool() { selectTool(2, ui->action_ToolEraser); }
void MainWindow::setMoveTool() { selectTool(3, ui->action_ToolMove); }
void MainWindow::setBucketTool() { selectTool(4, ui->action_ToolBucket); }
void MainWindow::setGradTool() { selectTool(5, ui->action_ToolGradient); }
void MainWindow::setFillTool() { selectTool(6, ui->action_ToolFill); }
void MainWindow::setSelectTool() { selectTool(7, ui->action_ToolSelect); }
void MainWindow::setLassoTool() { selectTool(8, ui->action_ToolLasso); }
void MainWindow::setWandTool() { selectTool(9, ui->action_ToolWand); }
void MainWindow::setSelectPenTool() { selectTool(10, ui->action_ToolSelectPen); }
void MainWindow::setSelectEraseTool() { selectTool(11, ui->action_ToolSelectErase); }
void MainWindow::setTextTool() { selectTool(12, ui->action_ToolText); }
void MainWindow::setPathTool() { selectTool(13, ui->action_ToolObject); }
void MainWindow::setDivTool() { selectTool(14, ui->action_toolDivide); }
void MainWindow::setSpoitTool() { selectTool(15, ui->action_ToolSpoit); }
void MainWindow::setHandTool() { selectTool(16, ui->action_ToolHand); }
