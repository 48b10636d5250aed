// The Filter menu's dialogs, each run by the one filter-dialog runner; the
// radial blur has no filter behind it.
#include "ui/shell/filter_dialog_runner.h"
#include "ui/shell/main_window.h"
#include "ui/dialogs/dialog_bilateral.h"
#include "ui/dialogs/dialog_channel_op.h"
#include "ui/dialogs/dialog_chromatic_abe.h"
#include "ui/dialogs/dialog_filter_noise_perlin.h"
#include "ui/dialogs/dialog_filter_opacity.h"
#include "ui/dialogs/dialog_gauss.h"
#include "ui/dialogs/dialog_hue.h"
#include "ui/dialogs/dialog_level.h"
#include "ui/dialogs/dialog_placeholder_filters.h"
#include "ui/dialogs/dialog_preset_files.h"
#include "ui/dialogs/dialog_unsharp_mask.h"
#include "ui_main_window.h"

namespace {

// A dialog without a filter: whatever closes it changes nothing.
template <class Dialog>
MainWindow::FilterRunner placeholder()
{
    // The dialog is built anew for each run and gets neither the window nor the main window. Its
    // result is dropped, yet filterCommand still does its post step afterwards, as for a real
    // filter.
    return [](DocumentWindow&) {
        Dialog dialog;
        dialog.exec();
    };
}

} // namespace

// Ties each action to the dialog type that serves it. The rows are independent of each other, so
// their order does not matter as long as no action appears twice; a second row for the same action
// would replace the first.
void MainWindow::registerFilterDialogs()
{
    // The noise and levels dialogs and the text dialog keep presets.
    registerPresetFileDialogs();
    using filter_dialog_runner::runner;
    registerFilterCommand(ui->action_FilterGauss, runner<DialogGauss>(this));
    registerFilterCommand(ui->action_FilterHue, runner<DialogHue>(this));
    registerFilterCommand(ui->action_FilterUnsharpMask, runner<DialogUnsharpMask>(this));
    registerFilterCommand(ui->action_FilterChannelOp, runner<DialogChannelOp>(this));
    registerFilterCommand(ui->action_FilterChromaticAberration, runner<DialogChromaticAbe>(this));
    // Level and Extract share one dialog class, and only the number passed along tells them apart:
    // 0 here, 1 for Extract in the next row. Swapping the two would swap the commands.
    registerFilterCommand(ui->action_FilterLevel, runner<DialogLevel>(this, 0));
    registerFilterCommand(ui->action_FilterExtract, runner<DialogLevel>(this, 1));
    registerFilterCommand(ui->action_FilterOpacityUniform, runner<DialogFilterOpacityUniform>(this));
    registerFilterCommand(ui->action_FilterPosterize, runner<DialogFilterColorPosterization>(this));
    registerFilterCommand(ui->action_FilterOpacityGrading, runner<DialogFilterOpacityGrading>(this));
    registerFilterCommand(ui->action_FilterOpacityLowCut, runner<DialogFilterOpacityLowCut>(this));
    registerFilterCommand(ui->action_FilterBilateral, runner<DialogBilateral>(this));
    registerFilterCommand(ui->action_FilterPerlinNoise, runner<DialogFilterNoisePerlin>(this));
    // Takes no main window, unlike the rows above, because the placeholder's runner only opens and
    // closes its dialog.
    registerFilterCommand(ui->action_FilterRadialBlur, placeholder<DialogRadialBlur>());
}
