// The Filter menu's adjustment, blur, effect-line and pattern dialogs. Each
// command starts the canvas's filter preview before its dialog exists, runs
// the dialog modally and, when it was accepted, applies the filter once to
// the whole layer; the common post step of filterCommand ends the preview.
#include "app/update_flags.h"
#include "ui/kit/document_window.h"
#include "ui/shell/main_window.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "engine/view/filter_preview.h"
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

namespace filter_dialogs2 {

void startPreview(DocumentWindow& window)
{
    if (vorn::CMangaView* view = window.editor().View())
        if (view->filterPreview)
            view->filterPreview->Refresh(32);
}

// A dialog that applies its filter after exec() returned accepted.
template <class Dialog>
MainWindow::FilterRunner standAlone(MainWindow* main)
{
    return [main](DocumentWindow& window) {
        startPreview(window);
        Dialog dialog;
        if (dialog.exec() != QDialog::Accepted)
            return;
        dialog.applyFilter();
        main->updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI_R);
    };
}

} // namespace filter_dialogs2

void MainWindow::registerFilterDialogs2()
{
    using filter_dialogs2::standAlone;
    registerFilterCommand(ui->action_FilterColorBalance, standAlone<DialogColorBalance>(this));
    registerFilterCommand(ui->action_FilterMosaic, standAlone<DialogMosaic>(this));
    registerFilterCommand(ui->action_FilterMotionBlur, standAlone<DialogMotionBlur>(this));
    registerFilterCommand(ui->action_FilterLensBlur, standAlone<DialogLensBlur>(this));
    registerFilterCommand(ui->action_FilterLineConcent, standAlone<DialogLineConcent>(this));
    registerFilterCommand(ui->action_FilterLineRyusen, standAlone<DialogLineRyusen>(this));
    registerFilterCommand(ui->action_FilterLineUrchin, standAlone<DialogLineUrchin>(this));
    registerFilterCommand(ui->action_FilterToneCurve, standAlone<DialogToneCurve>(this));
    registerFilterCommand(ui->action_FilterWagara, standAlone<DialogWagara>(this));
}
