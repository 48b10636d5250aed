/*
 * Draws a small picture of the document with a frame where the view looks, and turns pointer drags
 * on it into view changes. Render composes the document into previewImage and resamples that into
 * previewScratch, both reached through the document; Draw then copies previewScratch to the middle
 * of image and adds the frame. RefreshDirtyPreview refills the same two buffers between renders,
 * so a Draw has to follow before its result shows in image. The pointer handlers change the view
 * through CNavigatorControl and then call Draw, so the frame follows.
 */
#include "engine/view/navigator_view.h"

#include "engine/compose/colour_manager.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/edit_frame.h"
#include "engine/image/line_draw.h"
#include "engine/image/line_draw_aa.h"
#include "engine/image/tiled_scale.h"
#include "engine/support/rect.h"
#include "engine/view/canvas_view.h"
#include "engine/view/document_render.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"

#include <cmath>

namespace vorn {

void ResamplePreview32(CImage32& destination, const CImage32& source, bool force)
{
    const int w = destination.width;
    const int h = destination.height;
    // The product is taken in 64 bits so that large sizes cannot overflow it. 320 x 320 is exactly
    // 102400 and still takes the per-pixel path.
    if (static_cast<long long>(w) * h > 102400 && !force) {
        destination.StretchCopy(source);
        return;
    }
    // An empty destination passes the limit test above, so it has to leave here, ahead of the
    // divisions by w and h.
    if (w < 1 || h < 1)
        return;
    const double sx = static_cast<double>(source.width) / w;
    const double sy = static_cast<double>(source.height) / h;
    // Source pixels per destination pixel in 16.16: 300 onto 200 gives 1.5, a step of 98304, so
    // column 2 reads source column 3. Truncating the step keeps the last index below the source
    // size.
    const auto stepX = static_cast<std::uint32_t>(sx * 65536);
    const auto stepY = static_cast<std::uint32_t>(sy * 65536);
    const bool nearest = sx <= 0.5 || sy <= 0.5;
    std::uint32_t py = 0;
    for (int i = 0; i < h; ++i, py += stepY) {
        std::uint32_t px = 0;
        for (int j = 0; j < w; ++j, px += stepX) {
            const TBpp32 p = nearest ? source.GetPixel(static_cast<int>(px >> 16), static_cast<int>(py >> 16))
                                     : AreaAverageSample32(source, stepX, stepY, static_cast<std::uint32_t>(j),
                                                           static_cast<std::uint32_t>(i));
            destination.SetPixel(j, i, p);
        }
    }
}

namespace {

// White under a checkered background, else the document's colour.
TBpp32 PreviewGround(const CMangaDocument& document)
{
    return document.checkerBG ? 0xffffffffu : document.bgColor;
}

} // namespace

bool RefreshDirtyPreview(CMangaView& view)
{
    CMangaDocument* document = view.document;
    // Leaving here keeps the dirty rectangle, so a change left over from a locked document is
    // still there for a later call.
    if (!document || document->documentLock || document->GetDirtyRect().IsNull())
        return false;
    CMangaLayer* layer = document->ActiveLayer();
    if (layer && layer->IsVector()) {
        const CWaitCursorScope wait;
        layer->RenderVectorPreview();
        layer->RebuildLevels();
    }
    RenderDocumentThroughView(view, *document->previewImage, document->previewScale, PreviewGround(*document));
    ResamplePreview32(*document->previewScratch, *document->previewImage, true);
    document->GetDirtyRect().Clear();
    return true;
}

CNavigatorView::CNavigatorView() : image(std::make_unique<CImageView>()) {}

void CNavigatorView::Render(CMangaView* view, int width, int height, bool quality, int stamp, bool force)
{
    // Without a document the image takes the full height, because Draw then paints it at (0, 0)
    // instead of below topOffset.
    if (!view || !view->document) {
        (void)image->Resize(width, height);
        return;
    }
    (void)image->Resize(width, height - topOffset);
    CMangaDocument& document = *view->document;
    TRect fit;
    FitAspect(image->width, image->height, document.width, document.height, fit);
    document.SetVectorPreviewSize(fit.width, fit.height);
    // The scale, view and stamp act as the key of the composed previewImage. The resampling below
    // runs on every call, so a changed quality takes effect without composing again.
    if (document.previewScale != lastScale || force || stamp != lastStamp || view != lastView) {
        RenderDocumentThroughView(*view, *document.previewImage, document.previewScale, PreviewGround(document));
        lastView = view;
        lastScale = document.previewScale;
        lastStamp = stamp;
    }
    ResamplePreview32(*document.previewScratch, *document.previewImage, quality);
    document.GetDirtyRect().Clear();
}

void CNavigatorView::Draw(QPainter* painter, CMangaView* view)
{
    image->Fill(background);
    if (!view || !view->document) {
        if (painter)
            image->DrawAt(painter, 0, 0);
        return;
    }
    CMangaDocument& document = *view->document;
    if (document.documentLock)
        return;
    const CImage32& preview = *document.previewScratch;
    // NaviToDoc repeats these integer halves and must change with them, or clicks shift against
    // the picture. An image 200 wide with a preview of 151 gives 100 - 75 = 25.
    const int ox = image->width / 2 - preview.width / 2;
    const int oy = image->height / 2 - preview.height / 2;
    (void)image->Copy(ox, oy, preview);
    const double zoom = view->transform->zoom;
    const double sx = static_cast<double>(preview.width) / document.width;
    const double sy = static_cast<double>(preview.height) / document.height;
    const double vw = view->GetWidth();
    const double vh = view->GetHeight();
    double cx = 0.0;
    double cy = 0.0;
    view->ViewToDoc(vw * 0.5, vh * 0.5, cx, cy);
    const double angle = view->transform->angle;
    if (angle == 0.0) {
        // The view's size over the zoom is its extent in document pixels. With vw 800, zoom 2, cx
        // 1000 and sx 0.1, the left edge is (1000 - 200) * 0.1 = 80 and the width 40.
        const int x = static_cast<int>((cx - vw * 0.5 / zoom) * sx);
        const int y = static_cast<int>((cy - vh * 0.5 / zoom) * sy);
        const int w = static_cast<int>(sx * vw / zoom);
        const int h = static_cast<int>(sy * vh / zoom);
        DrawRectOutline32(*image, x + ox, y + oy, w, h, 0xffff0000u, 255);
        // Each inner ring starts one pixel further in and loses two from its size, one for either
        // side.
        DrawRectOutline32(*image, x + ox + 1, y + oy + 1, w - 2, h - 2, 0xffff0000u, 255);
        DrawRectOutline32(*image, x + ox + 2, y + oy + 2, w - 4, h - 4, 0xffffffffu, 96);
    } else {
        const double u = vw / zoom / 2;
        const double v = vh / zoom / 2;
        const double corners[4][2] = {{-u, -v}, {u, -v}, {u, v}, {-u, v}};
        double px[4];
        double py[4];
        for (int i = 0; i < 4; ++i) {
            const double p = corners[i][0];
            const double q = corners[i][1];
            // The corner is turned about the view's centre in document units and scaled to the
            // preview afterwards, so a small difference between sx and sy does not bend the angle.
            // At a quarter turn the offset (-200, -100) becomes (100, -200).
            px[i] = (cx + p * std::cos(angle) - q * std::sin(angle)) * sx + ox;
            py[i] = (cy + p * std::sin(angle) + q * std::cos(angle)) * sy + oy;
        }
        // White goes first, one pixel right and down, so the second colour covers it where they
        // overlap and a light edge remains.
        for (int pass = 0; pass < 2; ++pass) {
            const TBpp32 colour = pass == 0 ? 0xffffffffu : 0xffff0000u;
            const double shift = pass == 0 ? 1.0 : 0.0;
            for (int i = 0; i < 4; ++i) {
                const int j = (i + 1) % 4;
                const double x0 = px[i] + shift;
                const double y0 = py[i] + shift;
                const double x1 = px[j] + shift;
                const double y1 = py[j] + shift;
                DrawLineAA32(*image, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                             static_cast<int>(y1), colour, 255);
                // The second line thickens the first: it is moved down when the edge runs mostly
                // sideways, else to the right. Moved along the edge, it would mostly cover the
                // first.
                const bool wide = std::fabs(x0 - x1) > std::fabs(y0 - y1);
                DrawLineAA32(*image, static_cast<int>(x0 + (wide ? 0 : 1)), static_cast<int>(y0 + (wide ? 1 : 0)),
                             static_cast<int>(x1 + (wide ? 0 : 1)), static_cast<int>(y1 + (wide ? 1 : 0)), colour,
                             255);
            }
        }
    }
    // This comes after the frame, so the frame's colours go through the colour manager too.
    if (document.colorManager)
        document.colorManager->ApplyToImage(*image);
    if (painter)
        image->DrawAt(painter, 0, topOffset);
}

void CNavigatorView::NaviToDoc(CMangaView* view, int x, int y, double& docX, double& docY) const
{
    // Set first, so each early return leaves defined values.
    docX = 0.0;
    docY = 0.0;
    if (!view || !view->document)
        return;
    const CMangaDocument& document = *view->document;
    const CImage32& preview = *document.previewScratch;
    if (preview.width <= 0 || preview.height <= 0 || document.width <= 0 || document.height <= 0)
        return;
    // Undoes the placing in Draw, with y counted from the image's top, topOffset already taken
    // off. With the preview starting at 50 and scaled by 0.1, x 75 gives 250. Nothing is clamped:
    // x 40 gives -100.
    docX = (x - (image->width / 2 - preview.width / 2))
        / (static_cast<double>(preview.width) / document.width);
    docY = (y - (image->height / 2 - preview.height / 2))
        / (static_cast<double>(preview.height) / document.height);
}

void CNavigatorView::OnPointerPress(QPainter* painter, CMangaToolController* target, int x, int y, int kind)
{
    // Must be set before the OnPointerMove call below, which ignores moves while it is false.
    pressed = true;
    if (!target || !target->view)
        return;
    CMangaView* view = target->view;
    double dx = 0.0;
    double dy = 0.0;
    // The document point at the middle of the display image, or of the view when there is none, is
    // kept as the zoom anchor for the whole drag.
    view->transform->ViewToDocFlat(view->displayImage ? view->displayImage->width / 2 : view->GetWidth() / 2,
                                   view->displayImage ? view->displayImage->height / 2 : view->GetHeight() / 2, dx,
                                   dy);
    pressDocX = static_cast<int>(dx);
    pressDocY = static_cast<int>(dy);
    // With lastY equal to y, the move below zooms by 0, while a centring press takes effect at
    // once.
    lastY = y;
    OnPointerMove(painter, target, x, y, kind);
}

void CNavigatorView::OnPointerMove(QPainter* painter, CMangaToolController* target, int x, int y, int kind)
{
    if (!target || !target->view || !pressed)
        return;
    CMangaView* view = target->view;
    CNavigatorControl control(view);
    if (kind == 1) {
        double docX = 0.0;
        double docY = 0.0;
        NaviToDoc(view, x, y - topOffset, docX, docY);
        control.CenterOn(static_cast<int>(docX), static_cast<int>(docY));
        view->SyncScrollBarsIfPresent();
        Draw(nullptr, view);
    } else if (kind == 2) {
        // lastY advances with each move, so only the new distance counts: from 100 to 90 passes
        // 10, then to 85 passes 5. Moving up gives positive values.
        control.ZoomByPercent(pressDocX, pressDocY, lastY - y);
        view->SyncScrollBarsIfPresent();
        Draw(nullptr, view);
        lastY = y;
    }
    (void)painter;
}

void CNavigatorView::OnPointerRelease(CMangaToolController* target)
{
    pressed = false;
    if (target)
        target->EndViewChange();
}

} // namespace vorn
