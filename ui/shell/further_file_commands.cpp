/*
 * Makes a document from the clipboard's image and exports a document's frames as numbered PNG
 * files. The export first settles what depends on the user, the folder, name clashes and
 * transparency, and only then renders and writes one frame at a time. Frames are composed in
 * horizontal bands, and one that comes out incomplete is rejected before its file is written.
 */
#include "ui/shell/further_file_commands.h"

#include "app/app_context.h"
#include "l10n/uitext.h"
#include "platform/wait_cursor.h"
#include "ui/canvas/open_messages.h"
#include "ui/canvas/widget_child.h"
#include "ui/kit/file_dialogs.h"
#include "ui/kit/file_replace.h"
#include "ui/kit/warning_box.h"

#include "engine/document/banded_composite.h"
#include "engine/document/compositor.h"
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

#include <algorithm>
#include <memory>
#include <new>
#include <optional>

WidgetChild* makeDocumentFromClipboard(WindowServices& services)
{
    vorn::CImage32 image32;
    vorn::CImage8 image8;
    vorn::CImage1 image1;
    int depth = 0;
    // `depth` tells which of the three images was filled; any value other than 32 or 8 is taken as
    // the 1-bit one.
    if (!vorn::ClipboardGetImage(image32, image8, image1, depth))
        return nullptr;
    const int dpi = vorn::GetEngineContext()->settings->defaultResolution;
    // The unique_ptr destroys the window if filling it fails; release() hands it to the caller on
    // success.
    auto window = std::make_unique<WidgetChild>(&services);
    const bool made = depth == 32  ? window->newFromImage32(image32, dpi)
                      : depth == 8 ? window->newFromImage8(image8, dpi)
                                   : window->newFromImage1(image1, dpi);
    return made ? window.release() : nullptr;
}

QString numberedFrameFileName(const QString& folder, int frame)
{
    // Three digits are a minimum: 7 gives 007.png and 1000 gives 1000.png. arg() works on the "%1"
    // literal alone, so a percent sign in the folder's name is left as it is.
    return folder + QLatin1Char('/') + QStringLiteral("%1").arg(frame, 3, 10, QLatin1Char('0')) +
           QStringLiteral(".png");
}

// `out` is assigned last, so it is unchanged whenever the answer is false.
bool numberedFrameImage(vorn::CMangaDocument& document, const std::vector<int>& frames, int k, int baseIndex,
                        bool transparent, const QColor& background, QImage& out)
{
    QImage image(document.width, document.height, QImage::Format_ARGB32);
    if (image.isNull())
        return false;
    vorn::SetQImageResolution(image, document.dpi);
    std::vector<vorn::TBpp32> row;
    QImage band;
    try {
        // ReadRow below is asked for frame.width words, which need not equal the document's width,
        // hence the extra tile. The vector throws when memory runs out, whereas QImage turns null,
        // so each needs its own check.
        row.resize(static_cast<std::size_t>(document.width) + vorn::kTileSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    QPainter painter;
    // A transparent frame has its rows written straight into `image`, with no fill or painter. An
    // opaque one goes through `band`, which is painted over the background.
    if (!transparent) {
        image.fill(background);
        band = QImage(document.width, vorn::kCompositeBandRows, QImage::Format_ARGB32);
        if (band.isNull() || !painter.begin(&image))
            return false;
    }
    // A band or layer the compositor could not render whole would be
    // written with holes.
    const auto shortComposites = [&document] {
        return document.compositor ? document.compositor->ShortComposites() : 0u;
    };
    // The count runs on across renders, so only a change during this frame matters. Without a
    // compositor both readings are 0.
    const std::uint32_t shortBefore = shortComposites();
    vorn::TiledImage32 frame;
    for (int top = 0; top < document.height; top += vorn::kCompositeBandRows) {
        // `top` is a multiple of the band height, so the division is exact: the third band starts
        // at two band heights and has index 2.
        vorn::RenderFrameLayerBand(frame, document, frames, k, baseIndex, top / vorn::kCompositeBandRows);
        // The last band may be shorter; with bands of 256 rows, a height of 1000 would leave 232.
        const int rows = std::min(vorn::kCompositeBandRows, document.height - top);
        QImage& rowsTo = transparent ? image : band;
        const int first = transparent ? top : 0;
        for (int y = 0; y < rows; ++y) {
            const vorn::TBpp32* words = frame.ReadRow(row.data(), 0, y, frame.width);
            if (!words)
                return false;
            (void)vorn::WriteQImageWords(rowsTo.scanLine(first + y), rowsTo.format(), 0, words, document.width);
        }
        // Over the background as one picture of the frame would be drawn.
        if (!transparent)
            painter.drawImage(QPoint(0, top), band, QRect(0, 0, document.width, rows));
    }
    // Ended before the copy to `out`, so that `image` is no longer being painted on when it is
    // shared.
    if (painter.isActive())
        painter.end();
    if (shortComposites() != shortBefore)
        return false;
    out = image;
    return true;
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
    // Every name is checked before anything is written, so a clash on the last frame leaves the
    // folder untouched. Numbers start at 0: three frames take 000.png to 002.png.
    for (int k = 0; k < frames.Count(); ++k) {
        const QString name = numberedFrameFileName(folder, k);
        if (QFileInfo::exists(name)) {
            showWarningBox(parent, UiText::common(context, 93) + QLatin1Char('\n') + name);
            return;
        }
    }
    bool transparent = false;
    // This QColor constructor ignores alpha, so the background is opaque whatever bgColor carries
    // there.
    QColor background(QRgb(document.bgColor));
    if (document.checkerBG) {
        QMessageBox box(QMessageBox::Question, QString(), UiText::common(context, 95),
                        QMessageBox::Yes | QMessageBox::No, parent);
        // Any answer but Yes exports over white; bgColor is not used for a checkered document.
        transparent = box.exec() == QMessageBox::Yes;
        background = Qt::white;
    }
    // The first frame that cannot be made (memory) or written whole ends the
    // export, with a word; the frames before it stay, complete.
    QString unwritten;
    bool noMemory = false;
    // Held in an optional so that reset() can end the wait cursor before the message boxes below.
    std::optional<vorn::CWaitCursorScope> wait(std::in_place);
    for (int k = 0; k < frames.Count() && unwritten.isEmpty() && !noMemory; ++k) {
        const QString name = numberedFrameFileName(folder, k);
        QImage image;
        // A false answer for any reason, a missing row or short composite included, is reported as
        // lack of memory. The else-if means that at most one of the two messages appears.
        if (!numberedFrameImage(document, frames.items, k, base, transparent, background, image))
            noMemory = true;
        else if (!replaceFileWithImage(name, image, "PNG"))
            unwritten = name;
    }
    wait.reset();
    if (noMemory)
        QMessageBox::warning(parent, QString(), openOutOfMemoryText());
    if (!unwritten.isEmpty())
        window.showFileError(3, QDir::toNativeSeparators(unwritten));
    // The offer to turn the frames into an animation online needs the
    // maker's web service, which this build does not have: no question.
}
