// File > New from Clipboard and File > Export numbered frames: a document
// made from the clipboard's image, and every animation frame of the active
// document written as a numbered PNG file.
#include "ui/shell/main_window.h"

#include "app/app_context.h"
#include "ui/kit/document_window.h"
#include "l10n/uitext.h"
#include "platform/wait_cursor.h"
#include "ui/canvas/widget_child.h"
#include "ui/kit/file_dialogs.h"
#include "ui_main_window.h"

#include "engine/document/banded_composite.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/onion_skin.h"
#include "engine/edit/engine_context.h"
#include "engine/image/image1.h"
#include "engine/image/image8.h"
#include "engine/image/qt_image_exchange.h"
#include "engine/image/qt_image_exchange_clipboard.h"
#include "engine/image/tiled_image.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>

WidgetChild* MainWindow::onFileNewClip()
{
    if (!guardSlot(sender(), ui->action_FileNewClip, &MainWindow::onFileMenu))
        return nullptr;
    vorn::CImage32 image32;
    vorn::CImage8 image8;
    vorn::CImage1 image1;
    int depth = 0;
    if (!vorn::ClipboardGetImage(image32, image8, image1, depth))
        return nullptr;
    const int dpi = vorn::GetEngineContext()->settings->defaultResolution;
    auto* window = new WidgetChild(this);
    const bool made = depth == 32  ? window->newFromImage32(image32, dpi)
                      : depth == 8 ? window->newFromImage8(image8, dpi)
                                   : window->newFromImage1(image1, dpi);
    if (!made) {
        delete window;
        return nullptr;
    }
    addDocumentWindow(window, L"Untitled");
    return window;
}

QString MainWindow::frameFileName(const QString& folder, int frame)
{
    return folder + QLatin1Char('/') + QStringLiteral("%1").arg(frame, 3, 10, QLatin1Char('0')) +
           QStringLiteral(".png");
}

void MainWindow::onFileSerial()
{
    auto* window = dynamic_cast<WidgetChild*>(currentChild());
    if (!window || !window->document())
        return;
    if (!window->prepareForOutput())
        return;
    const QString folder = directoryDialog(this, QString(), QString());
    if (folder.isEmpty())
        return;
    vorn::CMangaDocument& document = *window->document();
    const AppContext* context = AppContext::instance();
    vorn::TFrameList frames;
    int base = 0;
    if (document.onionSkin)
        frames.BuildWithoutBase(*document.onionSkin, &base);
    for (int k = 0; k < frames.Count(); ++k) {
        const QString name = frameFileName(folder, k);
        if (QFileInfo::exists(name)) {
            QMessageBox box(QMessageBox::Warning, QString(), UiText::common(context, 93) + QLatin1Char('\n') + name,
                            QMessageBox::Ok, this);
            box.exec();
            return;
        }
    }
    bool transparent = false;
    QColor background(QRgb(document.bgColor));
    if (document.checkerBG) {
        QMessageBox box(QMessageBox::Question, QString(), UiText::common(context, 95),
                        QMessageBox::Yes | QMessageBox::No, this);
        transparent = box.exec() == QMessageBox::Yes;
        background = Qt::white;
    }
    {
        vorn::CWaitCursorScope wait;
        for (int k = 0; k < frames.Count(); ++k) {
            vorn::TiledImage32 frame;
            vorn::RenderFrameLayer(frame, document, frames.items, k, base);
            QImage image(document.width, document.height, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            vorn::TiledImageToQImage(frame, image, document.dpi);
            if (!transparent) {
                QImage flat(image.size(), QImage::Format_ARGB32);
                flat.setDotsPerMeterX(image.dotsPerMeterX());
                flat.setDotsPerMeterY(image.dotsPerMeterY());
                flat.fill(background);
                QPainter painter(&flat);
                painter.drawImage(0, 0, image);
                painter.end();
                image = flat;
            }
            image.save(frameFileName(folder, k), "PNG");
        }
    }
    // The offer to turn the frames into an animation online needs the
    // maker's web service, which this build does not have: no question.
}
