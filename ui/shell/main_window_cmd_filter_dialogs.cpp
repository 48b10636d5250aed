// The Filter menu's dialogs. Each command starts the canvas's filter preview
// before its dialog exists, runs the dialog modally and, when it was
// accepted, applies the filter once to the whole layer; the common post step
// of filterCommand ends the preview, so neither OK nor Cancel has to.
#include "app/update_flags.h"
#include "ui/kit/document_window.h"
#include "ui/shell/main_window.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "engine/view/filter_preview.h"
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

void startPreview(DocumentWindow& window)
{
    if (vorn::CMangaView* view = window.editor().View())
        if (view->filterPreview)
            view->filterPreview->Refresh(32);
}

// A dialog that applies its filter after exec() returned accepted.
template <class Dialog, class... Args>
MainWindow::FilterRunner standAlone(MainWindow* main, Args... args)
{
    return [main, args...](DocumentWindow& window) {
        startPreview(window);
        Dialog dialog(args...);
        if (dialog.exec() != QDialog::Accepted)
            return;
        dialog.applyFilter();
        main->updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI_R);
    };
}

// A dialog on the filter frame, which applies its filter in its own OK.
template <class Dialog>
MainWindow::FilterRunner framed(MainWindow* main)
{
    return [main](DocumentWindow& window) {
        startPreview(window);
        Dialog dialog;
        if (dialog.exec() == QDialog::Accepted)
            main->updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI_R);
    };
}

// A dialog without a filter: whatever closes it changes nothing.
template <class Dialog>
MainWindow::FilterRunner placeholder()
{
    return [](DocumentWindow&) {
        Dialog dialog;
        dialog.exec();
    };
}

} // namespace

void MainWindow::registerFilterDialogs()
{
    // The noise and levels dialogs and the text dialog keep presets.
    registerPresetFileDialogs();
    registerFilterCommand(ui->action_FilterGauss, standAlone<DialogGauss>(this));
    registerFilterCommand(ui->action_FilterHue, standAlone<DialogHue>(this));
    registerFilterCommand(ui->action_FilterUnsharpMask, standAlone<DialogUnsharpMask>(this));
    registerFilterCommand(ui->action_FilterChannelOp, standAlone<DialogChannelOp>(this));
    registerFilterCommand(ui->action_FilterChromaticAberration, standAlone<DialogChromaticAbe>(this));
    registerFilterCommand(ui->action_FilterLevel, standAlone<DialogLevel>(this, 0));
    registerFilterCommand(ui->action_FilterExtract, standAlone<DialogLevel>(this, 1));
    registerFilterCommand(ui->action_FilterOpacityUniform, framed<DialogFilterOpacityUniform>(this));
    registerFilterCommand(ui->action_FilterPosterize, framed<DialogFilterColorPosterization>(this));
    registerFilterCommand(ui->action_FilterOpacityGrading, framed<DialogFilterOpacityGrading>(this));
    registerFilterCommand(ui->action_FilterOpacityLowCut, framed<DialogFilterOpacityLowCut>(this));
    registerFilterCommand(ui->action_FilterBilateral, framed<DialogBilateral>(this));
    registerFilterCommand(ui->action_FilterPerlinNoise, framed<DialogFilterNoisePerlin>(this));
    registerFilterCommand(ui->action_FilterRadialBlur, placeholder<DialogRadialBlur>());
}
