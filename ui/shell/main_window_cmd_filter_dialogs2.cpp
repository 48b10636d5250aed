// The Filter menu's adjustment, blur, effect-line and pattern dialogs, each
// run by the one filter-dialog runner.
#include "ui/shell/filter_dialog_runner.h"
#include "ui/shell/main_window.h"
#include "ui/dialogs/dialog_color_balance.h"
#include "ui/dialogs/dialog_lens_blur.h"
#include "ui/dialogs/dialog_line_concent.h"
#include "ui/dialogs/dialog_line_ryusen.h"
#include "ui/dialogs/dialog_line_urchin.h"
#include "ui/dialogs/dialog_mosaic.h"
#include "ui/dialogs/dialog_motion_blur.h"
#include "ui/dialogs/dialog_tone_curve.h"
#include "ui/dialogs/dialog_wagara.h"
#include "ui_main_window.h"

// Fills the runner table for nine more filter actions, pairing each with its dialog type through
// the same runner template. Nothing is filtered here: filterCommand later finds the entry by its
// action and calls it with the active document window. Each runner is given this main window,
// which therefore has to outlive the table's entries. An action left out here and in the other
// registering functions would have a menu command that does nothing.
void MainWindow::registerFilterDialogs2()
{
    using filter_dialog_runner::runner;
    registerFilterCommand(ui->action_FilterColorBalance, runner<DialogColorBalance>(this));
    registerFilterCommand(ui->action_FilterMosaic, runner<DialogMosaic>(this));
    registerFilterCommand(ui->action_FilterMotionBlur, runner<DialogMotionBlur>(this));
    registerFilterCommand(ui->action_FilterLensBlur, runner<DialogLensBlur>(this));
    registerFilterCommand(ui->action_FilterLineConcent, runner<DialogLineConcent>(this));
    registerFilterCommand(ui->action_FilterLineRyusen, runner<DialogLineRyusen>(this));
    registerFilterCommand(ui->action_FilterLineUrchin, runner<DialogLineUrchin>(this));
    registerFilterCommand(ui->action_FilterToneCurve, runner<DialogToneCurve>(this));
    registerFilterCommand(ui->action_FilterWagara, runner<DialogWagara>(this));
}
