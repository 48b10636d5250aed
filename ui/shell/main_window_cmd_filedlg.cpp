// File > Print and File > Open as Layer, and the advert window of the
// start-up step.
#include "ui/shell/main_window.h"

#include "app/app_context.h"
#include "app/update_flags.h"
#include "ui/kit/document_window.h"
#include "l10n/uitext.h"
#include "platform/wait_cursor.h"
#include "ui/dialogs/dialog_ad.h"
#include "ui/dialogs/dialog_print.h"
#include "ui/kit/file_dialogs.h"
#include "ui/dialogs/flat_save_image.h"
#include "ui/dialogs/print_layout.h"
#include "ui/dialogs/printer_choice.h"
#include "ui/dialogs/picture_refusal.h"
#include "ui/kit/document_edit_context.h"
#include "ui_main_window.h"

#include "engine/document/manga_document.h"
#include "engine/edit/open_as_layer.h"
#include "engine/view/editor.h"

#include <QMessageBox>
#include <QPainter>

namespace {

constexpr char kOpenAsLayerFolderKey[] = "main/openAsLayer_DefaultDir";
constexpr int kNoPrinterTextId = 70; // common text

} // namespace

void MainWindow::onFilePrint()
{
    if (!guardSlot(sender(), ui->action_FilePrint, &MainWindow::onFileMenu))
        return;
    DocumentWindow* window = currentChild();
    vorn::CMangaDocument* document = window ? window->editor().Document() : nullptr;
    if (!document || !window->prepareForOutput())
        return;
    const std::unique_ptr<QPrinter> printer = obtainPrinter();
    if (!printer) {
        QMessageBox::warning(this, QString(), UiText::common(AppContext::instance(), kNoPrinterTextId));
        return;
    }
    // The printer's own paper, orientation and resolution. The picture is
    // placed on the printable area, whose corner is the painter's origin, so
    // "centred" and "fit" hold on the sheet whatever the printer's margins.
    const int printerDpi = printer->resolution();
    const QRectF printable = printer->pageRect(QPrinter::DevicePixel);
    const QSize page(static_cast<int>(printable.width()), static_cast<int>(printable.height()));

    QImage flat;
    bool flattened = false;
    {
        const vorn::CWaitCursorScope wait;
        flattened = flatSaveImage(*document, false, false, flat);
    }
    if (!flattened)
        return;

    DialogPrint dialog(QRect(QPoint(0, 0), page), printerDpi, document);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QRect target = printTargetRect(dialog.mode(), page, flat.size(), printerDpi, document->GetResolution(),
                                         dialog.zoomPercent());
    // A scale of 0 (no number typed) would send an empty sheet.
    if (target.isEmpty())
        return;
    QPainter painter;
    if (!painter.begin(printer.get()))
        return;
    painter.drawImage(target, flat, flat.rect());
    painter.end();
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
    (void)vorn::OpenPicturesAsLayers(editContextOf(*window), paths,
                                     [this](const QString& path, const vorn::TPicture& picture) {
                                         const QString refusal = pictureRefusalText(picture);
                                         if (!refusal.isEmpty())
                                             QMessageBox::warning(this, QString(),
                                                                  refusal + QStringLiteral("\n\n") + path,
                                                                  QMessageBox::Ok);
                                     });
    rememberFolderOf(config.get(), QLatin1String(kOpenAsLayerFolderKey), paths.last());
    updatePanels(UpdateFlags::LAYER_R | UpdateFlags::CHILD_R | UpdateFlags::NAVI_R);
}

void MainWindow::showAdvertWindow()
{
    DialogAd dialog(installationUuid);
    dialog.exec();
}
