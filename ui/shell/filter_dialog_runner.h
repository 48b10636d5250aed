#pragma once
// How the Filter menu runs a filter dialog: the canvas's filter preview is
// started before the dialog exists, the dialog runs modally and its own OK
// applies the filter once; an accepted dialog refreshes the panels. The
// common post step of filterCommand ends the preview, so neither OK nor
// Cancel has to.
#include "app/update_flags.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "engine/view/filter_preview.h"
#include "ui/kit/document_window.h"
#include "ui/shell/main_window.h"

#include <QDialog>

namespace filter_dialog_runner {

inline void startPreview(DocumentWindow& window)
{
    if (vorn::CMangaView* view = window.editor().View())
        if (view->filterPreview)
            view->filterPreview->Refresh(32);
}

template <class Dialog, class... Args>
MainWindow::FilterRunner runner(MainWindow* main, Args... args)
{
    return [main, args...](DocumentWindow& window) {
        startPreview(window);
        Dialog dialog(args...);
        if (dialog.exec() == QDialog::Accepted)
            main->updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI_R);
    };
}

} // namespace filter_dialog_runner
