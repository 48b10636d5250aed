#include "ui/shell/further_file_commands.h"

#include "app/app_context.h"
#include "l10n/uitext.h"
#include "platform/wait_cursor.h"
#include "ui/canvas/widget_child.h"
#include "ui/kit/file_dialogs.h"
#include "ui/kit/file_replace.h"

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

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>

#include <memory>
#include <optional>

WidgetChild* makeDocumentFromClipboard(WindowServices& services)
{
    vorn::CImage32 image32;
    vorn::CImage8 image8;
    vorn::CImage1 image1;
    int depth = 0;
    if (!vorn::ClipboardGetImage(image32, image8, image1, depth))
        return nullptr;
    const int dpi = vorn::GetEngineContext()->settings->defaultResolution;
    auto window = std::make_unique<WidgetChild>(&services);
    const bool made = depth == 32  ? window->newFromImage32(image32, dpi)
                      : depth == 8 ? window->newFromImage8(image8, dpi)
                                   : window->newFromImage1(image1, dpi);
    return made ? window.release() : nullptr;
}

QString numberedFrameFileName(const QString& folder, int frame)
{
    return folder + QLatin1Char('/') + QStringLiteral("%1").arg(frame, 3, 10, QLatin1Char('0')) +
           QStringLiteral(".png");
}

void exportNumberedFrames(WidgetChild& window, QWidget* parent)
{
    if (!window.document() || !window.prepareForOutput())
        return;
    const QString folder = directoryDialog(parent, QString(), QString());
    if (folder.isEmpty())
        return;
    vorn::CMangaDocument& document = *window.document();
    const AppContext* context = AppContext::instance();
    vorn::TFrameList frames;
    int base = 0;
    if (document.onionSkin)
        frames.BuildWithoutBase(*document.onionSkin, &base);
    for (int k = 0; k < frames.Count(); ++k) {
        const QString name = numberedFrameFileName(folder, k);
        if (QFileInfo::exists(name)) {
            QMessageBox box(QMessageBox::Warning, QString(), UiText::common(context, 93) + QLatin1Char('\n') + name,
                            QMessageBox::Ok, parent);
            box.exec();
            return;
        }
    }
    bool transparent = false;
    QColor background(QRgb(document.bgColor));
    if (document.checkerBG) {
        QMessageBox box(QMessageBox::Question, QString(), UiText::common(context, 95),
                        QMessageBox::Yes | QMessageBox::No, parent);
        transparent = box.exec() == QMessageBox::Yes;
        background = Qt::white;
    }
    // The first frame that cannot be written whole ends the export; the
    // frames before it stay, complete.
    QString unwritten;
    std::optional<vorn::CWaitCursorScope> wait(std::in_place);
    for (int k = 0; k < frames.Count() && unwritten.isEmpty(); ++k) {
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
        const QString name = numberedFrameFileName(folder, k);
        if (!replaceFileWithImage(name, image, "PNG"))
            unwritten = name;
    }
    wait.reset();
    if (!unwritten.isEmpty())
        window.showFileError(3, QDir::toNativeSeparators(unwritten));
    // The offer to turn the frames into an animation online needs the
    // maker's web service, which this build does not have: no question.
}
