// File > Print and File > Open as Layer (their work is in
// file_menu_commands.cpp), and the advert window of the start-up step.
#include "ui/shell/main_window.h"

#include "ui/dialogs/dialog_ad.h"
#include "ui/kit/document_window.h"
#include "ui/kit/file_dialogs.h"
#include "ui/shell/file_menu_commands.h"
#include "ui_main_window.h"

#include "engine/view/editor.h"

namespace {

constexpr char kOpenAsLayerFolderKey[] = "main/openAsLayer_DefaultDir";

} // namespace

void MainWindow::onFilePrint()
{
    if (!guardSlot(sender(), ui->action_FilePrint, &MainWindow::onFileMenu))
        return;
    if (DocumentWindow* window = currentChild())
        printDocument(*window, this);
}

void MainWindow::onFileOpenAsLayer()
{
    // The layers it adds are one undo step: the whole common road first.
    DocumentWindow* window = documentCommandTarget(sender(), ui->action_FileOpenAsLayer, &MainWindow::onFileMenu);
    if (!window || !window->editor().Document() || !window->editor().History())
        return;
    const QString folder = storedOpenFolder(config.get(), QLatin1String(kOpenAsLayerFolderKey));
    const QStringList paths = openFilesDialog(this, QString(), folder,
                                              QStringLiteral("PNG/JPEG/BMP/GIF (*.png *.jpeg *.jpg *.bmp *.gif)"));
    // A cancelled dialog leaves no empty step in the history.
    if (paths.isEmpty())
        return;
    addPicturesAsLayers(*window, *this, paths, this);
    rememberFolderOf(config.get(), QLatin1String(kOpenAsLayerFolderKey), paths.last());
}

void MainWindow::showAdvertWindow()
{
    DialogAd dialog(installationUuid);
    dialog.exec();
}
