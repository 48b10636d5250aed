// The status line, the keys handed on to the active canvas window, and the
// drop hints that follow a file drag over the window.
#include "ui/shell/main_window.h"

#include "app/app_context.h"
#include "ui/kit/document_window.h"
#include "l10n/uitext.h"
#include "ui/kit/widget_dnd_info_overlay.h"
#include "ui/kit/widget_file_droppable_base.h"

#include "engine/document/manga_document.h"
#include "engine/support/units.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "engine/view/stroke_tool.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

#include <cmath>

namespace {

constexpr int kFlipTextId = 50;

// A length in centimetres to one decimal, rounded half away from zero, in
// its shortest form ("4.2", "6").
QString centimetres(int pixels, int dpi)
{
    // A length of 4.23 cm becomes 42.3 tenths, rounds to 42 and prints as 4.2. The 'g' format
    // drops trailing zeros, so 6.0 prints as 6.
    const double tenths = std::round(vorn::PixelToCm(pixels, dpi) * 10.0);
    return QString::number(tenths / 10.0, 'g', 6);
}

} // namespace

// Builds the whole line anew from the active window and hands it to setStatusMessage(). With no
// window, or one lacking a document or view, the text stays empty and so clears the line.
void MainWindow::updateStatusBar()
{
    QString text;
    if (DocumentWindow* window = currentChild()) {
        const vorn::CMangaToolController* tools = window->editor().Tools();
        // During a stroke the line keeps what it showed.
        if (tools && tools->strokeTool && tools->strokeTool->strokePending)
            return;
        const vorn::CMangaDocument* document = window->editor().Document();
        const vorn::CMangaView* view = window->editor().View();
        if (document && view) {
            const QString gap = QStringLiteral("   ");
            // The cast truncates rather than rounds: a zoom of 0.339 shows as 33 %.
            QString zoom = QString::number(static_cast<int>(view->transform->zoom * 100.0)) + QStringLiteral(" %");
            if (view->transform->IsMirrored())
                zoom += QLatin1Char(' ') + UiText::common(AppContext::instance(), kFlipTextId);
            text = QString::number(document->width) + QStringLiteral(" * ") + QString::number(document->height) +
                   QStringLiteral(" pixel") + gap + QLatin1Char('(') + centimetres(document->width, document->dpi) +
                   QStringLiteral(" * ") + centimetres(document->height, document->dpi) + QStringLiteral("cm)") +
                   gap + QString::number(document->dpi) + QStringLiteral(" dpi") + gap + zoom;
            // A notice set by showStatusNotice() takes the place of the tools' infoText until it
            // is set to empty again; statusText is shown in both cases.
            if (tools)
                text += gap + QString::fromStdWString(tools->statusText) + gap +
                        (statusNotice.isEmpty() ? QString::fromStdWString(tools->infoText) : statusNotice);
        }
    }
    setStatusMessage(text);
}

// The notice is stored before the refresh because updateStatusBar() reads it. During a stroke that
// refresh returns early, so the notice shows only with the next update after the stroke.
void MainWindow::showStatusNotice(const QString& text)
{
    if (text == statusNotice)
        return;
    statusNotice = text;
    updateStatusBar();
}

// Records the text and marks it dirty only when it differs, so frequent calls with the same values
// cost no further work.
void MainWindow::setStatusMessage(const QString& text)
{
    if (text == statusText)
        return;
    statusText = text;
    statusDirty = true;
}

// The base class is not called, so a key pressed while no canvas window is active has no effect
// here.
void MainWindow::keyPressEvent(QKeyEvent* e)
{
    if (DocumentWindow* window = currentChild())
        window->onKeyPress(e);
}

void MainWindow::keyReleaseEvent(QKeyEvent* e)
{
    if (DocumentWindow* window = currentChild())
        window->onKeyRelease(e);
}

// --- Drag and drop -------------------------------------------------------------------

void MainWindow::beginFileDrag(QDropEvent* e)
{
    // A null event is allowed and passes null data on to the targets. Each target answers for
    // itself, so one drag can light some hints and leave others off.
    const QMimeData* data = e ? e->mimeData() : nullptr;
    for (WidgetDnDInfoOverlay* overlay : dropOverlays)
        if (overlay->target)
            overlay->target->showDropHint = overlay->target->acceptsDropData(data);
}

void MainWindow::moveFileDrag(QDropEvent* e)
{
    // The hints are worked out again on every move, not only on entry.
    beginFileDrag(e);
}

void MainWindow::endFileDrag()
{
    for (WidgetDnDInfoOverlay* overlay : dropOverlays)
        if (overlay->target)
            overlay->target->showDropHint = false;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* e)
{
    QMainWindow::dragEnterEvent(e);
    const QMimeData* data = e->mimeData();
    // A drag without URLs leaves before any hint is touched.
    if (!data || !data->hasUrls())
        return;
    static const QStringList kSuffixes = {QStringLiteral("kvx"), QStringLiteral("png"), QStringLiteral("jpg"),
                                          QStringLiteral("jpeg"), QStringLiteral("bmp"), QStringLiteral("psd"),
                                          QStringLiteral("kvz"), QStringLiteral("bs")};
    bool known = false;
    // One known file among several is enough. The suffix is lowercased first, so PAGE.PNG matches
    // png; a URL that is not a local file gives an empty path and matches nothing.
    for (const QUrl& url : data->urls())
        known = known || kSuffixes.contains(QFileInfo(url.toLocalFile()).suffix().toLower());
    if (known)
        e->acceptProposedAction();
    else
        endFileDrag();
    beginFileDrag(e);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* e)
{
    QMainWindow::dragMoveEvent(e);
    moveFileDrag(e);
}

void MainWindow::dragLeaveEvent(QDragLeaveEvent* e)
{
    QMainWindow::dragLeaveEvent(e);
    endFileDrag();
}

void MainWindow::dropEvent(QDropEvent* e)
{
    QMainWindow::dropEvent(e);
    // A drop sends no leave event, so the hints must be cleared here as well.
    endFileDrag();
    e->accept();
}
