/*
 * Reads a file into a new canvas window, prints a flattened document and adds pictures to a
 * document as layers. Reading picks a reader by the suffix and reports the outcome in a struct,
 * leaving the caller to act on it. Printing goes in a fixed order, printer, flat picture, dialog,
 * placement, painting, and a step that fails or is cancelled ends it there.
 */
#include "ui/shell/file_menu_commands.h"

#include "app/app_context.h"
#include "app/update_flags.h"
#include "l10n/uitext.h"
#include "platform/file_name_codec.h"
#include "platform/wait_cursor.h"
#include "ui/canvas/open_messages.h"
#include "ui/canvas/widget_child.h"
#include "ui/dialogs/dialog_print.h"
#include "ui/dialogs/flat_save_image.h"
#include "ui/dialogs/picture_refusal.h"
#include "ui/dialogs/print_layout.h"
#include "ui/dialogs/printer_choice.h"
#include "ui/kit/document_edit_context.h"
#include "ui/kit/document_window.h"
#include "ui/kit/window_services.h"

#include "engine/document/manga_document.h"
#include "engine/edit/open_as_layer.h"
#include "engine/file/kvx_container.h"
#include "engine/view/editor.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QPainter>

#include <memory>

namespace {

constexpr int kNoPrinterTextId = 70; // common text

bool opensAsPicture(const QString& suffix)
{
    // The comparison is case-sensitive, so the suffix has to arrive in lower case.
    return suffix == QLatin1String("png") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ||
           suffix == QLatin1String("bmp") || suffix == QLatin1String("gif");
}

} // namespace

DocumentFileRead readDocumentFile(const QString& path, WindowServices& services)
{
    DocumentFileRead read;
    const vorn::CWaitCursorScope wait;
    // Only the part after the last dot counts: "page.kvx.PNG" gives "png" and goes to the picture
    // reader. A name without a dot gives an empty suffix and falls through to the last branch.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (opensAsPicture(suffix)) {
        // The caller owns the window it gets. A failed open deletes it and resets the pointer, so
        // a non-null window always means an opened document.
        read.window = new WidgetChild(&services);
        if (!read.window->openPicture(path, &read.reason)) {
            delete read.window;
            read.window = nullptr;
        }
    } else if (suffix == QLatin1String("kvx")) {
        // Checked before a window is built; a container that fails leaves the window null and
        // `reason` empty, and only this flag tells the caller why.
        read.invalidContainer = !vorn::IsCompleteKvxFile(vorn::WidePath(path));
        if (!read.invalidContainer) {
            read.window = new WidgetChild(&services);
            if (!read.window->openKvx(vorn::WidePath(path), &read.reason)) {
                // Asked before the delete, because the window itself holds the answer.
                read.cancelled = read.window->openCancelled();
                delete read.window;
                read.window = nullptr;
            }
        }
    } else if (suffix == QLatin1String("psd") || suffix == QLatin1String("psb")) {
        // The PSD reader also names why a large-document file is refused.
        read.window = new WidgetChild(&services);
        if (!read.window->openPsd(vorn::WidePath(path), &read.reason)) {
            delete read.window;
            read.window = nullptr;
        }
    } else {
        read.reason = pictureOpenFailureText(QImageReader::UnsupportedFormatError);
    }
    return read;
}

void printDocument(DocumentWindow& window, QWidget* parent)
{
    vorn::CMangaDocument* document = window.editor().Document();
    if (!document || !window.prepareForOutput())
        return;
    // Declared before the painter, so the printer outlives it on every way out of the function.
    const std::unique_ptr<QPrinter> printer = obtainPrinter();
    if (!printer) {
        QMessageBox::warning(parent, QString(), UiText::common(AppContext::instance(), kNoPrinterTextId));
        return;
    }
    // The printer's own paper, orientation and resolution. The picture is
    // placed on the printable area, whose corner is the painter's origin, so
    // "centred" and "fit" hold on the sheet whatever the printer's margins.
    const int printerDpi = printer->resolution();
    // Device pixels are the unit of the painter and of printerDpi. The cast below drops fractions,
    // so a width of 4760.6 becomes 4760 and the page never exceeds the printable area.
    const QRectF printable = printer->pageRect(QPrinter::DevicePixel);
    const QSize page(static_cast<int>(printable.width()), static_cast<int>(printable.height()));

    QImage flat;
    bool flattened = false;
    {
        // The inner block ends the wait cursor before a message box or the print dialog opens.
        const vorn::CWaitCursorScope wait;
        flattened = flatSaveImage(*document, false, false, flat);
    }
    // The page is drawn from one flat picture of the whole document; without
    // the memory for it there is nothing to print.
    if (!flattened) {
        QMessageBox::warning(parent, QString(), openOutOfMemoryText());
        return;
    }

    DialogPrint dialog(QRect(QPoint(0, 0), page), printerDpi, document);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Uses the same page size and resolution the dialog was given, so its mode and zoom are
    // applied to the same sheet.
    const QRect target = printTargetRect(dialog.mode(), page, flat.size(), printerDpi, document->GetResolution(),
                                         dialog.zoomPercent());
    // A scale of 0 (no number typed) would send an empty sheet.
    if (target.isEmpty())
        return;
    QPainter painter;
    if (!painter.begin(printer.get()))
        return;
    painter.drawImage(target, flat, flat.rect());
    // Ending the painter finishes the print job while the printer still exists.
    painter.end();
}

void addPicturesAsLayers(DocumentWindow& window, WindowServices& services, const QStringList& paths,
                         QWidget* parent)
{
    // A document without an undo history is turned away too, since the new layers are recorded as
    // an undo step.
    if (!window.editor().Document() || !window.editor().History() || paths.isEmpty())
        return;
    (void)vorn::OpenPicturesAsLayers(editContextOf(window), paths,
                                     [parent](const QString& path, const vorn::TPicture& picture) {
                                         // An empty text means there is nothing to report, so the
                                         // box appears only for a refused picture.
                                         const QString refusal = pictureRefusalText(picture);
                                         if (!refusal.isEmpty())
                                             QMessageBox::warning(parent, QString(),
                                                                  refusal + QStringLiteral("\n\n") + path,
                                                                  QMessageBox::Ok);
                                     });
    // Runs whatever the call above answered, even if no picture went in.
    services.updatePanels(UpdateFlags::LAYER_R | UpdateFlags::CHILD_R | UpdateFlags::NAVI_R);
}
