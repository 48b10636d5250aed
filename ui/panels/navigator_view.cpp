/*
 * Keeps a small picture of the active document and turns drags on it into scrolling and zooming of
 * the canvas window. Render sizes the panel image and leaves the reduced document in its
 * previewScratch; Draw copies that into the panel image, adds the view frame and the colour
 * conversion, then paints. Render therefore has to run before Draw can show new content. Pointer
 * input goes through CNavigatorControl to the view and ends in a Draw without a painter, which
 * renews only the image.
 */
#include "ui/panels/navigator_view.h"

#include "ui/panels/panel_drawing.h"

#include "engine/document/manga_document.h"
#include "engine/file/colour_manager.h"
#include "engine/support/rect.h"
#include "engine/view/canvas_view.h"
#include "engine/view/document_render.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vorn {

void ResamplePreview32(CImage32& destination, const CImage32& source, bool force)
{
    const int w = destination.width;
    const int h = destination.height;
    if (w < 1 || h < 1 || source.width < 1 || source.height < 1)
        return;
    // The product is taken in 64 bits so that large sizes cannot overflow int. Exactly 102400
    // pixels, such as 320 x 320, still go through the loop below.
    if (static_cast<std::int64_t>(w) * h > 102400 && !force) {
        (void)destination.StretchCopy(source);
        return;
    }
    const double sx = static_cast<double>(source.width) / w;
    const double sy = static_cast<double>(source.height) / h;
    // Steps are 16.16 fixed point, rounded down so that the last read stays inside the source.
    // Enlarging 100 pixels to 400 gives sx 0.25 and stepX 16384; at column 5 fx is 81920, which
    // shifted by 16 reads source column 1.
    const auto stepX = static_cast<std::uint32_t>(sx * 65536.0);
    const auto stepY = static_cast<std::uint32_t>(sy * 65536.0);
    const bool nearest = sx <= 0.5 || sy <= 0.5;
    std::uint64_t fy = 0;
    for (int i = 0; i < h; ++i, fy += stepY) {
        std::uint64_t fx = 0;
        for (int j = 0; j < w; ++j, fx += stepX) {
            const TBpp32 c = nearest ? source.GetPixel(static_cast<int>(fx >> 16), static_cast<int>(fy >> 16))
                                     : AreaAverageSample32(source, stepX, stepY, static_cast<std::uint32_t>(j),
                                                           static_cast<std::uint32_t>(i));
            destination.SetPixel(j, i, c);
        }
    }
}

// The small placeholder keeps image non-null before the first Render.
CNavigatorView::CNavigatorView() : image(std::make_unique<CImageView>(8, 8)) {}

CNavigatorView::~CNavigatorView() = default;

void CNavigatorView::Render(CMangaView* view, int width, int height, bool quality, int stamp, bool force)
{
    CMangaDocument* document = view ? view->document : nullptr;
    if (!document) {
        (void)image->Resize(std::max(1, width), std::max(1, height));
        // Without a document the image takes the full height: topOffset is not subtracted, and
        // Draw paints it from the very top.
        return;
    }
    (void)image->Resize(std::max(1, width), std::max(1, height - topOffset));
    TRect fitted;
    FitAspect(image->width, image->height, document->width, document->height, fitted);
    document->SetVectorPreviewSize(std::max(1, fitted.width), std::max(1, fitted.height));
    // The scale is read after SetVectorPreviewSize, so a change made by that call is noticed.
    // lastView serves only for this comparison and is not dereferenced.
    if (document->previewScale != lastScale || force || stamp != lastStamp || view != lastView) {
        const TBpp32 ground = document->checkerBG ? 0xffffffffu : document->bgColor;
        RenderDocumentThroughView(*view, *document->previewImage, document->previewScale, ground);
        lastView = view;
        lastScale = document->previewScale;
        lastStamp = stamp;
    }
    // Runs even when the composite is reused, because the panel size may have changed. quality is
    // passed as force and so lifts the 102400 pixel limit.
    ResamplePreview32(*document->previewScratch, *document->previewImage, quality);
    document->dirtyRect.Clear();
}

// Maps the window's visible part from document units to preview pixels, then shifts it by the
// miniature's origin (ox, oy). A 2000 wide document in a 200 wide preview gives sx 0.1; an 800
// wide window at zoom 2 shows 400 document pixels, so W is 40, and with cx 1000 X is 80.
void CNavigatorView::DrawFrame(CMangaView& view, int ox, int oy)
{
    const CMangaDocument& document = *view.document;
    const CImage32& preview = *document.previewScratch;
    const double zoom = view.transform->zoom;
    const double sx = static_cast<double>(preview.width) / std::max(1, document.width);
    const double sy = static_cast<double>(preview.height) / std::max(1, document.height);
    const double vw = view.GetWidth();
    const double vh = view.GetHeight();
    double cx = 0.0;
    double cy = 0.0;
    view.ViewToDoc(vw * 0.5, vh * 0.5, cx, cy);
    const double a = view.transform->angle;
    if (a == 0.0) {
        const int X = static_cast<int>((cx - vw * 0.5 / zoom) * sx);
        const int Y = static_cast<int>((cy - vh * 0.5 / zoom) * sy);
        const int W = static_cast<int>(sx * vw / zoom);
        const int H = static_cast<int>(sy * vh / zoom);
        (void)DrawRectOutline32(*image, X + ox, Y + oy, W, H, kFrameColour, 255);
        (void)DrawRectOutline32(*image, X + ox + 1, Y + oy + 1, W - 2, H - 2, kFrameColour, 255);
        (void)DrawRectOutline32(*image, X + ox + 2, Y + oy + 2, W - 4, H - 4, 0xffffffffu, 96);
        return;
    }
    const double u = vw / zoom / 2.0;
    const double v = vh / zoom / 2.0;
    const double corners[4][2] = {{-u, -v}, {u, -v}, {u, v}, {-u, v}};
    double X[4];
    double Y[4];
    // The half extents are rotated about the view centre in document units, before sx and sy are
    // applied. At a quarter turn the corner (-u, -v) becomes (v, -u).
    const double c = std::cos(a);
    const double s = std::sin(a);
    for (int i = 0; i < 4; ++i) {
        const double p = corners[i][0];
        const double q = corners[i][1];
        X[i] = (cx + p * c - q * s) * sx + ox;
        Y[i] = (cy + p * s + q * c) * sy + oy;
    }
    // A white line one pixel off, then the red frame over it; each edge
    // twice to make it two pixels wide.
    for (int pass = 0; pass < 2; ++pass) {
        const double shift = pass == 0 ? 1.0 : 0.0;
        const TBpp32 colour = pass == 0 ? 0xffffffffu : kFrameColour;
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            const double x0 = X[i] + shift;
            const double y0 = Y[i] + shift;
            const double x1 = X[j] + shift;
            const double y1 = Y[j] + shift;
            // Converting a non-finite double to int is undefined, so such an edge is left out.
            if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
                continue;
            (void)DrawLineAA32(*image, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                               static_cast<int>(y1), colour, 255);
            // The second line lies one pixel below a mostly horizontal edge and one pixel to the
            // right of the others, so the frame thickens across its direction.
            const bool wide = std::fabs(x0 - x1) > std::fabs(y0 - y1);
            const double dx = wide ? 0.0 : 1.0;
            const double dy = wide ? 1.0 : 0.0;
            (void)DrawLineAA32(*image, static_cast<int>(x0 + dx), static_cast<int>(y0 + dy), static_cast<int>(x1 + dx),
                               static_cast<int>(y1 + dy), colour, 255);
        }
    }
}

void CNavigatorView::Draw(QPainter* painter, CMangaView* view)
{
    image->Fill(background);
    CMangaDocument* document = view ? view->document : nullptr;
    if (!document) {
        image->DrawAt(painter, 0, 0);
        return;
    }
    if (document->documentLock)
        return;
    const CImage32& preview = *document->previewScratch;
    // NaviToDoc subtracts this same centring offset; change both together or clicks will miss the
    // point shown.
    const int ox = image->width / 2 - preview.width / 2;
    const int oy = image->height / 2 - preview.height / 2;
    (void)image->Copy(ox, oy, preview);
    DrawFrame(*view, ox, oy);
    // Applied to the finished composition, so the background and the frame are converted along
    // with the miniature.
    if (document->colorManager)
        document->colorManager->ApplyToImage(*image);
    image->DrawAt(painter, 0, topOffset);
}

// Expects y with topOffset already subtracted, as OnPointerMove does. The result is not clamped to
// the document. With a 200 wide image, a 100 wide preview and a 1000 wide document, x 75 gives (75
// - 50) / 0.1 = 250.
void CNavigatorView::NaviToDoc(const CMangaView* view, int x, int y, double& docX, double& docY) const
{
    docX = 0.0;
    docY = 0.0;
    const CMangaDocument* document = view ? view->document : nullptr;
    if (!document || document->width < 1 || document->height < 1)
        return;
    const CImage32& preview = *document->previewScratch;
    const double sx = static_cast<double>(preview.width) / document->width;
    const double sy = static_cast<double>(preview.height) / document->height;
    if (sx <= 0.0 || sy <= 0.0)
        return;
    docX = (x - (image->width / 2 - preview.width / 2)) / sx;
    docY = (y - (image->height / 2 - preview.height / 2)) / sy;
}

void CNavigatorView::OnPointerPress(QPainter* painter, CMangaToolController* target, int x, int y, int kind)
{
    pressed = true;
    if (!target || !target->view)
        return;
    CMangaView& view = *target->view;
    double docX = 0.0;
    double docY = 0.0;
    // The document point at the middle of the display image is the zoom anchor for the whole drag;
    // moves do not update it.
    view.transform->ViewToDocFlat(view.displayImage->width / 2, view.displayImage->height / 2, docX, docY);
    pressDocX = static_cast<int>(docX);
    pressDocY = static_cast<int>(docY);
    // Set before the move is handled, so a right press starts with a zoom step of 0, while a left
    // press centres the view at once.
    lastY = y;
    OnPointerMove(painter, target, x, y, kind);
}

void CNavigatorView::OnPointerMove(QPainter* painter, CMangaToolController* target, int x, int y, int kind)
{
    if (!target || !target->view || !pressed)
        return;
    CMangaView& view = *target->view;
    CNavigatorControl control(&view);
    if (kind == 1) {
        double docX = 0.0;
        double docY = 0.0;
        NaviToDoc(&view, x, y - topOffset, docX, docY);
        control.CenterOn(nullptr, static_cast<int>(docX), static_cast<int>(docY));
        view.SyncScrollBarsIfPresent();
        Draw(nullptr, &view);
    } else if (kind == 2) {
        // Moving up gives a positive percentage: from y 50 to 45 passes 5. lastY then follows the
        // pointer, so each event passes only its own movement.
        control.ZoomByPercent(nullptr, pressDocX, pressDocY, lastY - y);
        view.SyncScrollBarsIfPresent();
        Draw(nullptr, &view);
        lastY = y;
    }
    (void)painter;
}

void CNavigatorView::OnPointerRelease(CMangaToolController* target)
{
    pressed = false;
    if (target)
        target->EndViewChange(nullptr);
}

} // namespace vorn
