// File > New from Clipboard, File > Export numbered frames and File >
// Rasterize (further_file_commands.h, rasterized_document.h): the slots take
// the guard and install a new canvas window the work made.
#include "ui/shell/main_window.h"
#include "ui/shell/further_file_commands.h"
#include "ui/shell/rasterized_document.h"

#include "ui/canvas/widget_child.h"
#include "ui_main_window.h"

#include <QAction>

WidgetChild* MainWindow::onFileNewClip()
{
    if (!guardSlot(sender(), ui->action_FileNewClip, &MainWindow::onFileMenu))
        return nullptr;
    WidgetChild* window = makeDocumentFromClipboard(*this);
    addDocumentWindow(window, L"Untitled");
    return window;
}

void MainWindow::onFileSerial()
{
    if (auto* window = dynamic_cast<WidgetChild*>(currentChild()))
        exportNumberedFrames(*window, this);
}

WidgetChild* MainWindow::onFileRasterize()
{
    if (!guardSlot(sender(), ui->action_FileRasterize, &MainWindow::onFileMenu))
        return nullptr;
    DocumentWindow* source = currentChild();
    WidgetChild* window = source ? makeRasterizedCopy(*source, *this) : nullptr;
    addDocumentWindow(window, L"Untitled");
    return window;
}
