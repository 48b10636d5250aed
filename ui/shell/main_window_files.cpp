// The File menu's own commands: File > New around the new-canvas dialog,
// opening a document by path (File > Open, the recent files, the command
// line and drops all come here), saving, exporting and closing the active
// document. A file that cannot be read opens nothing and says so with its
// path; the windows that were open stay as they were.
#include "ui/kit/context_text.h"
#include "ui/shell/main_window.h"

#include "app/app_context.h"
#include "ui/kit/document_window.h"
#include "engine/document/manga_document.h"
#include "engine/support/held_keys.h"
#include "engine/view/canvas_view.h"
#include "engine/view/filter_preview.h"
#include "l10n/uitext.h"
#include "platform/file_name_codec.h"
#include "ui/canvas/widget_central.h"
#include "ui/canvas/widget_child.h"
#include "ui/dialogs/dialog_new.h"
#include "ui/kit/file_dialogs.h"
#include "ui/kit/warning_box.h"
#include "ui/dialogs/new_canvas_request.h"
#include "ui/shell/file_menu_commands.h"
#include "ui_main_window.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>

// --- File > New ----------------------------------------------------------------------------

WidgetChild* MainWindow::onFileNew()
{
    if (!guardSlot(sender(), ui->action_FileNew, &MainWindow::onFileMenu))
        return nullptr;
    // The environment borrows the window's profile list by pointer, so it must not outlive this
    // call. The dialog built from it is destroyed in the block below.
    NewCanvasEnvironment environment;
    environment.proMode = options.proMode;
    environment.iccProfiles = &iccProfiles;
    // Stays null when the dialog is cancelled or the canvas cannot be created. Callers get a
    // window only after the document exists and has been added to the MDI area.
    WidgetChild* window = nullptr;
    {
        DialogNew dialog(this, 0, environment);
        if (config)
            loadNewCanvasDialog(dialog, *config, paths.newHistoryIniPath);
        if (dialog.exec() == QDialog::Accepted) {
            const NewCanvasRequest request = newCanvasRequest(dialog);
            window = new WidgetChild(this);
            // newDocument can fail after the window object exists. The window is then deleted
            // here, before it was ever added to the document area, and the stored choices are left
            // untouched.
            if (!window->newDocument(request.width, request.height, request.dpi, request.layerKind)) {
                delete window;
                window = nullptr;
                showWarningBox(this, UiText::documentWindow(AppContext::instance(), 5));
            } else {
                (void)finishNewCanvasDocument(request, *window->document());
                if (config)
                    (void)storeNewCanvasChoices(dialog, request, *config, paths.newHistoryIniPath);
                addDocumentWindow(window, L"Untitled");
            }
        }
    }
    // Runs on the cancelled path too. Keys released while the modal dialog had the focus did not
    // come through this window, so a key could otherwise still count as held.
    vorn::ClearHeldKeys();
    return window;
}

// --- Opening ----------------------------------------------------------------------------------

QString MainWindow::chooseFileToOpen()
{
    const QString folder = storedOpenFolder(config.get(), QStringLiteral("main/openFolder"));
    const QString filter = commonText(56) + QStringLiteral(" (*.kvx *.png *.jpg *.jpeg *.bmp *.gif *.psd)") +
                           QStringLiteral(";;Tobrelunix (*.kvx);;PNG (*.png);;JPEG (*.jpg *.jpeg);;Bitmap (*.bmp)"
                                          ";;GIF (*.gif);;PSD (*.psd)");
    return openFileDialog(this, commonText(55), folder, filter);
}

WidgetChild* MainWindow::onFileOpen()
{
    if (!guardSlot(sender(), ui->action_FileOpen, &MainWindow::onFileMenu))
        return nullptr;
    const QString path = chooseFileToOpen();
    vorn::ClearHeldKeys();
    return path.isEmpty() ? nullptr : openDocument(path, true);
}

WidgetChild* MainWindow::onFileMRU(int index)
{
    // Rejects a slot past the end of the list, which at() does not accept. With three recent
    // files, indexes 0 to 2 open a document and index 3 returns null.
    if (index < 0 || index >= recentFiles.size())
        return nullptr;
    return openDocument(recentFiles.at(index), true);
}

// Compares paths as exact strings, so the caller must pass the same spelling the window was opened
// with. openDocument converts to native separators first for that reason. Sub-windows that hold
// something other than a WidgetChild are passed over.
QMdiSubWindow* MainWindow::findSubWindow(const QString& path) const
{
    if (!central)
        return nullptr;
    for (QMdiSubWindow* sub : central->mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* window = qobject_cast<WidgetChild*>(sub->widget()))
            if (window->documentName() == path)
                return sub;
    return nullptr;
}

// The checks run from cheap to costly: the file must exist, no filter preview may be active, and a
// second copy needs consent. Only then is the file read. Each early return gives null and adds no
// window. rememberFolder governs both the stored folder and the recent list.
WidgetChild* MainWindow::openDocument(const QString& given, bool rememberFolder)
{
    const QString path = QDir::toNativeSeparators(given);
    // isFile() is false for a folder as well as for a missing path, so a dropped folder ends here
    // with the warning.
    if (!QFileInfo(path).isFile()) {
        showWarningBox(this, commonText(51) + QStringLiteral("\n\n") + path);
        return nullptr;
    }
    if (DocumentWindow* active = currentChild()) {
        const vorn::CMangaView* view = active->editor().View();
        if (view && view->filterPreview && view->filterPreview->IsActive()) {
            showWarningBox(this, commonText(121));
            return nullptr;
        }
    }
    if (QMdiSubWindow* open = findSubWindow(path)) {
        const QString name = QFileInfo(path).fileName();
        AppContext::instance()->setMessageArgument(name);
        QMessageBox box(QMessageBox::Question, QString(),
                        commonText(52).replace(QStringLiteral("%1"), name) + QStringLiteral("\n\n") + path,
                        QMessageBox::Ok | QMessageBox::Cancel, this);
        // Ok goes on and opens the file a second time in its own window. Any other answer brings
        // the existing window forward and returns null, because nothing was opened.
        if (box.exec() != QMessageBox::Ok) {
            central->mdiArea->setActiveSubWindow(open);
            return nullptr;
        }
    }
    // The folder is stored before the read, so it is kept even when the file turns out to be
    // unreadable. The recent list below is extended only after success.
    if (rememberFolder)
        rememberFolderOf(config.get(), QStringLiteral("main/openFolder"), path);
    const DocumentFileRead read = readDocumentFile(path, *this);
    WidgetChild* window = read.window;
    // Tested before the missing-window cases because it has its own message. The order of the
    // three exits matters: a damaged container, then a silent return for a cancelled read, then
    // the general warning with the reason if there is one.
    if (read.invalidContainer) {
        AppContext::instance()->setMessageArgument(path);
        QMessageBox box(QMessageBox::Critical, QString(), commonText(91), QMessageBox::Ok);
        box.setInformativeText(commonText(92).replace(QStringLiteral("%1"), path));
        box.exec();
        return nullptr;
    }
    if (!window && read.cancelled)
        return nullptr;
    if (!window) {
        QString message = commonText(67) + QStringLiteral("\n\n") + path;
        if (!read.reason.isEmpty())
            message += QStringLiteral("\n\n") + read.reason;
        showWarningBox(this, message);
        return nullptr;
    }
    addDocumentWindow(window, vorn::WidePath(path));
    if (rememberFolder)
        addRecentFile(path);
    // What the file held that was left out, or that it is damaged, said once.
    const QString notice = window->takeOpenNotice();
    // Shown after the window has been added, so the document is already in place while the message
    // waits for an answer.
    if (!notice.isEmpty()) {
        QMessageBox box(QMessageBox::Information, QString(), notice + QStringLiteral("\n\n") + path,
                        QMessageBox::Ok, this);
        box.exec();
    }
    return window;
}

// --- Save, export, close ---------------------------------------------------------------------

void MainWindow::onFileSave()
{
    if (!guardSlot(sender(), ui->action_FileSave, &MainWindow::onFileMenu))
        return;
    // dynamic_cast gives null both when no document is active and when the active window is of
    // another type, so the command then does nothing but clear the held keys. The same pattern
    // serves the other save and export commands.
    if (auto* window = dynamic_cast<WidgetChild*>(currentChild()))
        (void)window->save();
    vorn::ClearHeldKeys();
}

void MainWindow::onFileSaveAs()
{
    if (!guardSlot(sender(), ui->action_FileSaveAs, &MainWindow::onFileMenu))
        return;
    if (auto* window = dynamic_cast<WidgetChild*>(currentChild()))
        (void)window->saveAs();
    vorn::ClearHeldKeys();
}

void MainWindow::onFileExport()
{
    if (auto* window = dynamic_cast<WidgetChild*>(currentChild()))
        (void)window->exportImage();
    vorn::ClearHeldKeys();
}

void MainWindow::onFileExportCMYK()
{
    if (auto* window = dynamic_cast<WidgetChild*>(currentChild()))
        (void)window->exportCmyk();
    vorn::ClearHeldKeys();
}

void MainWindow::onFileClose()
{
    if (!guardSlot(sender(), ui->action_FileClose, &MainWindow::onFileMenu))
        return;
    // Goes through the sub-window's close() instead of deleting it, so the close event is
    // delivered and can still be refused.
    if (central)
        if (QMdiSubWindow* sub = central->mdiArea->activeSubWindow())
            sub->close();
}
