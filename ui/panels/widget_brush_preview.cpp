/*
 * Renders the current brush into two off-screen pictures, the size picture and the sample stroke,
 * and composes them side by side into `view`, which paintEvent puts on screen. Rendering and
 * composing are separate steps: renderBrushTip fills strokeImage alone, and updatePreview has to
 * run afterwards before a new stroke can be seen. The slots differ mainly in which of these steps
 * they run. A stroke that was not drawn is handed to `redraw`, with refreshTip as the retry.
 */
#include "ui/panels/widget_brush_preview.h"

#include "ui/panels/brush_preview_picture.h"
#include "ui/kit/panel_context.h"
#include "ui/panels/widget_brush_list.h"

#include "app/app_context.h"
#include "ui/kit/document_window.h"
#include "ui/panels/panel_registry.h"

#include "engine/brush/brush_info.h"
#include "engine/brush/brush_preview.h"
#include "engine/support/interface_style.h"
#include "engine/view/canvas_view.h"
#include "engine/view/view_transform.h"
#include "platform/wait_cursor.h"

#include <QPainter>

#include <algorithm>
#include <new>
#include <optional>

WidgetBrushPreview::WidgetBrushPreview(QWidget* parent) : QWidget(parent), view(8, 8), sizeImage(8, 8), strokeImage(1, 1)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize WidgetBrushPreview::sizeHint() const
{
    return QSize(200, 80);
}

QSize WidgetBrushPreview::minimumSizeHint() const
{
    return QSize(50, 40);
}

double WidgetBrushPreview::canvasZoom()
{
    const DocumentWindow* window = activeDocumentWindow();
    const vorn::CMangaView* canvas = window ? viewOf(const_cast<DocumentWindow*>(window)) : nullptr;
    return canvas && canvas->transform ? canvas->transform->zoom : 1.0;
}

void WidgetBrushPreview::resizeEvent(QResizeEvent*)
{
    const int W = width();
    const int H = height();
    (void)view.Resize(W, H);
    // Both widths come from one split of W, and updatePreview places the stroke where sizeImage
    // ends. The pictures are resized before renderBrushTip because it draws into strokeImage at
    // its current size.
    const vorn::TBrushPreviewSplit split = vorn::SplitBrushPreview(W, H);
    (void)sizeImage.Resize(split.sizeWidth, H);
    (void)strokeImage.Resize(split.strokeWidth, H);
    renderBrushTip();
    updatePreview();
}

void WidgetBrushPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    view.DrawAt(&painter, 0, 0);
}

std::string WidgetBrushPreview::renderBrushTip(bool runScript, std::unique_ptr<vorn::CLuaSandbox> loadedScript)
{
    const vorn::CBrushInfo* brush = WidgetBrushList::appCurrentBrush();
    if (!brush)
        return std::string();
    std::string runError;
    std::string loadError;
    bool drawn = false;
    try {
        // The brush is copied only when its script must not run. Clearing the script on the copy
        // leaves the listed brush untouched.
        std::optional<vorn::CBrushInfo> withoutScript;
        if (!runScript) {
            withoutScript.emplace(*brush);
            withoutScript->script.clear();
        }
        loadError = vorn::RenderBrushPreview(withoutScript ? *withoutScript : *brush, strokeImage, 0, true,
                                             static_cast<int>(13 * vorn::UiScale()), nullptr, &runError,
                                             std::move(loadedScript), &drawn);
    } catch (const std::bad_alloc&) {
        // The brush's copy without its script could not be had.
        strokeImage.Fill(0xffffffffu);
        drawn = false;
    }
    // Memory ran out for the sample stroke, which shows as not drawn.
    redraw.follow(drawn, this, [this] { refreshTip(); });
    // Only one error is returned, and a load error takes precedence over a run error. With
    // neither, the result is empty.
    return loadError.empty() ? std::move(runError) : std::move(loadError);
}

void WidgetBrushPreview::updatePreview()
{
    view.Fill(0xff808080u);
    const vorn::CBrushInfo* brush = WidgetBrushList::appCurrentBrush();
    vorn::DrawBrushSizePicture(sizeImage, brush, canvasZoom());
    (void)view.Copy(0, 0, sizeImage);
    (void)view.Copy(sizeImage.width, 0, strokeImage);
    repaint();
}

void WidgetBrushPreview::mousePressEvent(QMouseEvent*)
{
    if (vorn::CBrushInfo* brush = WidgetBrushList::appCurrentBrush())
        brush->size = brush->R;
    // Emitted for any mouse button, and even when there is no current brush.
    emit brushSizeReset();
    refreshTip();
}

void WidgetBrushPreview::refreshTip()
{
    renderBrushTip();
    updatePreview();
}

// With tipChanged false the last stroke is reused. That is enough for a change of canvas zoom,
// which enters only the size picture.
void WidgetBrushPreview::followBrush(bool tipChanged)
{
    if (tipChanged)
        renderBrushTip();
    updatePreview();
}

void WidgetBrushPreview::showChosenBrush(BrushTipRequest& request)
{
    // Taken off on every way out, memory running out in the render included.
    const vorn::CWaitCursorScope wait;
    // The sandbox is moved out, so the request's loadedScript is null afterwards. `failure` is
    // overwritten, with an empty string when no error came back.
    request.failure = renderBrushTip(request.runScript, std::move(request.loadedScript));
    updatePreview();
}

void WidgetBrushPreview::onUiPixelRatioChanged()
{
    renderBrushTip();
}

void WidgetBrushPreview::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!ignoreVisibilityEvents)
        hiddenByUser = true;
}

void WidgetBrushPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!ignoreVisibilityEvents)
        hiddenByUser = false;
}

WidgetBrushPreview::~WidgetBrushPreview()
{
    // A panel clears the registry entry only if it is the registered one, so destroying another
    // instance leaves the entry alone.
    if (panelRegistry().brushPreviewPanel == this)
        panelRegistry().brushPreviewPanel = nullptr;
}
