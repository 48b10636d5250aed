// The view's render: compose, place, turn, finish. See canvas_view.h.
#include "engine/compose/rotated_view_copy.h"
#include "engine/compose/colour_manager.h"
#include "engine/document/engine_settings.h"
#include "engine/document/manga_document.h"
#include "engine/support/clip.h"
#include "engine/support/parallel.h"
#include "engine/view/band_passes.h"
#include "engine/view/canvas_view.h"
#include "engine/view/display_compositor.h"
#include "engine/view/free_transform_overlay.h"
#include "engine/view/snap_overlay.h"
#include "engine/view/view_transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorn {
namespace {

// A partial request that covers at least this many pixels at the display level takes the full-area
// path of RenderOnce.
constexpr double kFullAreaPixels = 4194304.0;
constexpr TBpp32 kRedrawAreaTint = 0xff00ff00u;
constexpr std::uint8_t kRedrawAreaOpacity = 48;

// Off the right angles: anything but exactly 0 and within 0.1 degree of 90,
// 180, 270 or 360 degrees.
bool IsOffRightAngle(double angle)
{
    if (angle == 0.0)
        return false;
    const double degrees = angle / kTwoPi * 360.0;
    // The tolerance does not extend to angles just above 0: 0.05 degrees counts as off, 359.95
    // does not.
    for (double right = 90.0; right <= 360.0; right += 90.0) {
        if (std::fabs(degrees - right) < 0.1)
            return false;
    }
    return true;
}

// The backdrop gets even sides, so that halving them as integers gives its exact centre, about
// which it is turned.
int EvenUp(int v)
{
    return (v & 1) ? v + 1 : v;
}

} // namespace

// The rectangle is in document pixels, and four zeros stand for the whole view. The normal case is
// a single RenderOnce; a redraw the compositor still has due replaces the request.
void CMangaView::Render(int x, int y, int w, int h, TRedrawOptions& options)
{
    if (!document)
        return;
    if (!compositor->PendingRedrawDue()) {
        RenderOnce(x, y, w, h, options);
        return;
    }
    // The whole view is drawn anew in place of the area asked for, the
    // margin picture too: a partial render places into the backdrop of the
    // last whole one, which may be what went short.
    options.forceFullRender = 1;
    RenderOnce(0, 0, 0, 0, options);
    compositor->NoteRetried();
}

// Reached when the backdrop or the work image could not be allocated, or when the compositor
// counted a short compose.
void CMangaView::NoteShortRender(const TRect& area)
{
    // Nothing drawn short is shown again as it is: not a display tile, nor
    // the margin picture shifted in by a later scroll.
    tileCache.InvalidateRect(0, 0, DocWidth(), DocHeight());
    ResetScrollMemory();
    compositor->NoteComposed(area, false, false);
}

// The document area is composed into workImage at the display level, placed into the backdrop, and
// turned and scaled by the residual into the target; FinishRender then adds the marks on top and
// reports the change. The target is the display image or, for quick whole renders, the margin
// buffer.
void CMangaView::RenderOnce(int x, int y, int w, int h, TRedrawOptions& options)
{
    // Worker strips and tiles only run transforms that exist already; every
    // render builds them first, partial ones included.
    if (document->colorManager && document->colorManager->IsEnabled())
        document->colorManager->PrepareTransforms();
    const CEngineSettings& settings = Settings();
    const CViewTransform& t = *transform;
    const double scrollX = t.scrollX;
    const double scrollY = t.scrollY;
    const double angle = t.angle;
    const TDisplayLevel level = TDisplayLevel::FromTransform(t);
    const int levelIndex = std::max(level.level, 0);
    const double factor = level.factor;
    // Has to run before the steps that read the members residual and workScale: PrepareBackdrop's
    // arguments, GetVisibleArea, and the placing and turning further down.
    SetWorkScale(level.factor, level.residual, t.zoom);

    const bool whole = x == 0 && y == 0 && w == 0 && h == 0;
    // A large partial request recomposes everything visible but still copies just its own
    // rectangle to the target. At factor 0.5, 5000 x 4000 document pixels make 5,000,000 and take
    // this path; 5000 x 3000 make 3,750,000 and do not.
    const bool fullArea = whole || w * factor * h * factor >= kFullAreaPixels;
    CImage32* target = displayImage.get();
    bool viaMargin = false;

    if (whole && settings.useMarginBuffer && options.quick && !options.noScrollReuse && marginBuffer->width > 1) {
        // How far the view has scrolled since the margin buffer was drawn, then turned and
        // mirrored into the axes of the picture in it.
        const double dx = lastScrollX - static_cast<int>(scrollX);
        const double dy = lastScrollY - static_cast<int>(scrollY);
        double rx = dx * std::cos(-angle) - dy * std::sin(-angle);
        const double ry = dx * std::sin(-angle) + dy * std::cos(-angle);
        if (t.IsMirrored())
            rx = -rx;
        // A small shift is served by copying the buffer, without composing anything. With a
        // display 800 wide, a buffer 1000 wide, no turn and a scroll from 10 to 40, rx is -30 and
        // the buffer lands at -100 + 30 = -70.
        if (std::fabs(rx) < kMarginBufferBorder && std::fabs(ry) < kMarginBufferBorder && !options.forceFullRender) {
            (void)displayImage->Copy(static_cast<int>((displayImage->width - marginBuffer->width) / 2 - rx),
                                     static_cast<int>((displayImage->height - marginBuffer->height) / 2 - ry),
                                     *marginBuffer);
            DrawButtons();
            options.updated = TRect(0, 0, displayImage->width, displayImage->height);
            ReportWhole();
            return;
        }
        target = marginBuffer.get();
        viaMargin = true;
        // Kept as whole numbers, like the scroll they are compared with, so that an unturned view
        // shifts by whole pixels.
        lastScrollX = static_cast<int>(scrollX);
        lastScrollY = static_cast<int>(scrollY);
    }

    int x0 = x;
    int y0 = y;
    int x1 = x + w;
    int y1 = y + h;
    bool placeAll = false;
    bool levelReduced = false;
    bool backdropWhole = true;
    if (fullArea) {
        // Comes before GetVisibleArea, which derives the visible part of the document from the
        // backdrop's size.
        backdropWhole = PrepareBackdrop(*target, residual, angle);
        if (GetVisibleArea(x0, y0, x1, y1, scrollX / residual, scrollY / residual, true)) {
            // A backdrop short of its size may see nothing of the page.
            if (!backdropWhole)
                NoteShortRender(TRect(0, 0, DocWidth(), DocHeight()));
            // No part of the page is in view: each image that may be shown gets the surround
            // colour, and the composing steps are skipped.
            backdrop->Fill(kViewSurroundColour);
            target->Fill(kViewSurroundColour);
            if (viaMargin)
                (void)displayImage->Fill(kViewSurroundColour);
            options.updated = TRect(0, 0, displayImage->width, displayImage->height);
            ReportWhole();
            return;
        }
        placeAll = true;
        levelReduced = factor < 1.0;
    } else if (GetVisibleArea(x0, y0, x1, y1, 0.0, 0.0, false)) {
        if (cursorValid)
            ReportWhole();
        return;
    }

    const int visibleW = x1 - x0;
    const int visibleH = y1 - y0;
    TRect area(x0, y0, visibleW, visibleH);
    // The document pixels per work pixel along one side: 4 at factor 0.25. The area is aligned to
    // that grid so that work pixels stand for whole blocks of it.
    const int n = factor < 1.0 ? static_cast<int>(1.0 / factor) : 1;
    if (factor < 1.0)
        area.AlignToGrid(n, n);
    int workW = static_cast<int>(factor * area.width);
    int workH = static_cast<int>(factor * area.height);
    // A visible size that is no multiple of n costs the last column or row: with n = 4, 1001
    // visible columns leave a remainder of 1 and workW drops by one. A size of 1 is kept, or
    // nothing would be left to compose.
    if (levelReduced) {
        if (workW > 1 && visibleW % n != 0)
            --workW;
        if (workH > 1 && visibleH % n != 0)
            --workH;
    }
    // Without a work image the target keeps its old pixels; the area is noted as short and the
    // render ends here.
    if (!workImage.Resize(std::max(workW, 1), std::max(workH, 1))) {
        if (fullArea)
            backdrop->Fill(kViewSurroundColour);
        NoteShortRender(area);
        return;
    }
    // Done ahead of ComposeArea, so that the composition reads the refreshed vector layers. Quick
    // or reduced-quality renders do without this step.
    if (fullArea && !options.quick && options.fullQuality)
        UpdateVectorLayers(-1);

    // A turned view shows only part of its backdrop: the bands compose just
    // the columns the turn reads, and the rest is never shown.
    TColumnSpans shownColumns;
    // Restricted to zoom up to 1, where the work image lands in the backdrop pixel for pixel: a
    // backdrop column minus px is then a work image column.
    if (placeAll && t.zoom <= 1.0 && IsOffRightAngle(angle)) {
        int px = 0;
        int py = 0;
        WorkImageOrigin(area, scrollX / residual, scrollY / residual, px, py);
        const double mirrorScale[2] = {t.mirrorX, 1.0};
        const TRotatedFootprint footprint = RotateCopyFootprint(
            target->width, target->height, angle, residual, mirrorScale, backdrop->width / 2, backdrop->height / 2);
        // Takes rows of the work image, asks the footprint about the matching backdrop rows, and
        // converts the answer back. False means that the turn reads nothing from these rows. The
        // captures are copies, so the function does not depend on px and py staying in scope.
        shownColumns = [footprint, px, py](int top, int rows, int& from, int& to) {
            constexpr double kMargin = 3.0;
            if (!footprint.Columns(py + top, rows, kMargin, from, to))
                return false;
            from -= px;
            to -= px;
            return true;
        };
    }
    ComposeArea(area, levelIndex, factor, placeAll, options, shownColumns ? &shownColumns : nullptr);
    // Comes after ComposeArea, which may just have noted the same area as fully composed; the
    // report of the short backdrop has to be the later one.
    if (!backdropWhole)
        NoteShortRender(area);
    (void)compositor->Finish(workImage, area, static_cast<unsigned>(levelIndex), factor);
    BlitWorkImage(area, scrollX / residual, scrollY / residual, placeAll, options);
    DrawWorkImage(*target, x, y, w, h, options);
    if (viaMargin) {
        // The display shows the fresh margin render at once instead of
        // waiting for the next quick render to shift it in.
        (void)displayImage->Copy((displayImage->width - marginBuffer->width) / 2,
                                 (displayImage->height - marginBuffer->height) / 2, *marginBuffer);
        // DrawWorkImage puts these marks on no image but the display, so on the way through the
        // margin buffer they are added here, after the copy that would have covered them.
        if (options.finishStep)
            snapOverlay->DrawViewMarks(*displayImage, TRect(0, 0, displayImage->width, displayImage->height),
                                       options.quick != 0);
    }
    FinishRender(x, y, w, h, options, *displayImage);
}

// True means that nothing is visible. With fromView the incoming corners are ignored and computed
// from the backdrop; otherwise they are the requested rectangle. Either way they come back clipped
// to the document.
bool CMangaView::GetVisibleArea(int& x0, int& y0, int& x1, int& y1, double ox, double oy, bool fromView) const
{
    const int docW = DocWidth();
    const int docH = DocHeight();
    if (fromView) {
        const double bw = backdrop->width;
        const double bh = backdrop->height;
        const double ws = workScale;
        // Inverts the placing in WorkImageOrigin. For a document 1000 wide, a backdrop of 800,
        // workScale 0.5 and no scroll, x0 is 500 - 800 = -300 and x1 is -300 + 1600 + 2 = 1302,
        // clipped to 0 and 1000. The extra 2 makes up for rounding down.
        x0 = static_cast<int>(std::floor(docW / 2.0 - bw / ws / 2.0 - ox / ws));
        y0 = static_cast<int>(std::floor(docH / 2.0 - bh / ws / 2.0 - oy / ws));
        x1 = static_cast<int>(x0 + bw / ws + 2.0);
        y1 = static_cast<int>(y0 + bh / ws + 2.0);
    }
    // Decided on the unclipped corners, since the clipping below moves them to the document's
    // edges.
    const bool empty = y0 >= docH || x0 >= docW || y1 - y0 <= 0 || x1 - x0 <= 0 || y1 < 0 || x1 < 0;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, docW);
    y1 = std::min(y1, docH);
    return empty;
}

// Sizes the backdrop so that it still fills the target after being turned and scaled by the
// residual. False when it cannot be allocated.
bool CMangaView::PrepareBackdrop(const CImage32& target, double residualScale, double angle)
{
    int bw = target.width;
    int bh = target.height;
    if (residualScale != 1.0 || angle != 0.0) {
        double rw = 0.0;
        double rh = 0.0;
        RotatedBounds(TRect(0, 0, target.width + 4, target.height + 4), angle, rw, rh);
        // At angle 0 and residual 0.75, a target 896 wide gives 900 / 0.75 + 1 = 1201, made even
        // as 1202.
        bw = EvenUp(static_cast<int>(rw / residualScale + 1.0));
        bh = EvenUp(static_cast<int>(rh / residualScale + 1.0));
    }
    if (backdrop->Resize(bw, bh))
        return true;
    (void)backdrop->Resize(1, 1);
    // A 1 x 1 backdrop stands in, so the rest of the render still has an image to work on.
    return false;
}

// Chooses between cached tiles, parallel bands and a single pass. The column spans merely save
// work: the parallel route takes them, the other two compose the full width.
void CMangaView::ComposeArea(const TRect& area, int level, double factor, bool placeAll,
                             const TRedrawOptions& options, const TColumnSpans* columns)
{
    // Display tiles composed from levels that were stale are stale too.
    if (document && MendShownLevels(*document))
        tileCache.InvalidateRect(0, 0, document->width, document->height);
    // Compared again after composing: any change of the count in between, from a worker too, marks
    // the whole area as short.
    const std::uint32_t shortBefore = compositor->ShortComposes();
    const bool skipVectors = !options.fullQuality;
    if (options.quick && Settings().useTileCache && tileCache.Count() > 0)
        ComposeAreaCached(area, level, factor, options);
    else if (IsMultithreadingEnabled() && placeAll)
        compositor->ComposeParallel(workImage, area, static_cast<unsigned>(level), factor, skipVectors, columns);
    else
        compositor->Compose(workImage, area, static_cast<unsigned>(level), factor, skipVectors, -1, 0);
    if (compositor->ShortComposes() != shortBefore)
        NoteShortRender(area);
    else
        compositor->NoteComposed(area, true, placeAll);
}

// Builds the work image from square tiles that sit on a fixed grid over the document, so that a
// scrolled view meets the same tiles again. Missing ones are composed into their cache entry and
// then copied like the rest.
void CMangaView::ComposeAreaCached(const TRect& area, int level, double scale, const TRedrawOptions& options)
{
    (void)options;
    // Two more than the whole tiles that fit: one for the remainder of the division, one because
    // the first tile may start left of or above the area.
    const int across = workImage.width / kDisplayTileSide + 2;
    const int down = workImage.height / kDisplayTileSide + 2;
    const int total = across * down;
    // The document pixels one tile covers along a side: at scale 0.5, twice its side.
    const int d = static_cast<int>(kDisplayTileSide / scale);
    const int gridX = d * (area.x / d);
    const int gridY = d * (area.y / d);
    // Zero or negative, the part of the first tile that lies before the area. Both lines use the
    // same rule, as gridY - area.y equals -(area.y % d).
    const int offX = static_cast<int>(scale * -(area.x % d));
    const int offY = static_cast<int>(scale * (gridY - area.y));
    auto tileRect = [&](int c, int r) { return TRect(gridX + c * d, gridY + r * d, d, d); };
    const auto ulevel = static_cast<unsigned>(level);
    int hits = 0;

    // Three steps: look up all tiles on this thread, compose the missing ones on the workers, then
    // copy them into the work image here. The cache lookups and the shared work image thus stay
    // out of the workers.
    if (IsMultithreadingEnabled()) {
        tileCache.work.clear();
        tileCache.SetTagAll(0);
        for (int i = 0; i < total; ++i) {
            bool found = false;
            (void)tileCache.LookupTile(tileRect(i % across, i / across), level, scale, found, true, i % across,
                                       i / across);
            hits += found ? 1 : 0;
        }
        std::vector<TComposeTask> tasks;
        tasks.reserve(tileCache.work.size());
        for (const TTileWork& item : tileCache.work) {
            // Found tiles already hold their pixels, and those without an entry have no image a
            // worker could fill; they are composed in the copy loop below.
            if (!item.found && !item.noEntry)
                tasks.push_back(TComposeTask{this, item.entry->image.get(), item.rect, level, scale, 1});
        }
        std::vector<void*> items;
        items.reserve(tasks.size());
        // Pointers are taken once the task list is complete, because a growing vector could move
        // its elements. The list has to outlive ParallelFor.
        for (TComposeTask& task : tasks)
            items.push_back(&task);
        if (!items.empty())
            ParallelFor(ComposeStripTask, items, nullptr);
        for (const TTileWork& item : tileCache.work) {
            const int px = offX + kDisplayTileSide * item.column;
            const int py = offY + kDisplayTileSide * item.row;
            if (item.entry) {
                (void)workImage.Copy(px, py, *item.entry->image);
            } else if (item.noEntry) {
                CImage32 temporary;
                if (temporary.Resize(kDisplayTileSide, kDisplayTileSide)) {
                    compositor->Compose(temporary, item.rect, ulevel, scale, true, 0, 0);
                    (void)workImage.Copy(px, py, temporary);
                } else {
                    // Counted as short, so that ComposeArea sees the count change and does not
                    // report the area as complete.
                    compositor->NoteShortCompose();
                }
            }
        }
    } else {
        for (int r = 0; r < down; ++r) {
            for (int c = 0; c < across; ++c) {
                bool found = false;
                const TRect rect = tileRect(c, r);
                TDisplayTile* entry = tileCache.LookupTile(rect, level, scale, found, false, c, r);
                const int px = offX + kDisplayTileSide * c;
                const int py = offY + kDisplayTileSide * r;
                if (found) {
                    ++hits;
                } else if (entry) {
                    compositor->Compose(*entry->image, rect, ulevel, scale, true, -1, 0);
                } else {
                    // No entry could be had: compose the tile for this render only.
                    CImage32 temporary;
                    if (temporary.Resize(kDisplayTileSide, kDisplayTileSide)) {
                        compositor->Compose(temporary, rect, ulevel, scale, true, -1, 0);
                        (void)workImage.Copy(px, py, temporary);
                    } else {
                        compositor->NoteShortCompose();
                    }
                    // There is no entry to copy from, so the shared copy at the end of the loop
                    // must be skipped.
                    continue;
                }
                (void)workImage.Copy(px, py, *entry->image);
            }
        }
    }
    tileCache.hitPercent = total > 0 ? hits * 100 / total : 0;
}

// Where the work image's top left corner lies in the backdrop: the document is centred there,
// shifted by the scroll. With a backdrop of 800, a document of 1000, workScale 0.5, no scroll and
// area.x 100, px is 400 - 250 + 50 = 200. RenderOnce uses the same result for its column spans, so
// the two must agree.
void CMangaView::WorkImageOrigin(const TRect& area, double ox, double oy, int& px, int& py) const
{
    const double ws = workScale;
    px = static_cast<int>(std::floor(ox + backdrop->width / 2.0 - ws * DocWidth() / 2.0 + ws * area.x));
    py = static_cast<int>(std::floor(oy + backdrop->height / 2.0 - ws * DocHeight() / 2.0 + ws * area.y));
}

// Puts the composed pixels into the backdrop and draws the document's marks over them. Up to zoom
// 1 they are copied as they are, above that they are enlarged by workScale.
void CMangaView::BlitWorkImage(const TRect& area, double ox, double oy, bool placeAll, const TRedrawOptions& options)
{
    const double ws = workScale;
    const double originX = backdrop->width / 2.0 - ws * DocWidth() / 2.0;
    const double originY = backdrop->height / 2.0 - ws * DocHeight() / 2.0;
    int px = 0;
    int py = 0;
    WorkImageOrigin(area, ox, oy, px, py);
    // The document's top left corner in the backdrop. Set before any marks are drawn, because
    // DrawPartMarks shifts these values for the part it works on.
    backdropOriginX = ox + originX;
    backdropOriginY = oy + originY;
    overlayOffsetX = 0;
    overlayOffsetY = 0;
    if (transform->zoom <= 1.0) {
        // A full render refills the surround only: the work image covers
        // the rest.
        if (placeAll)
            FillAround(*backdrop, TRect(px, py, workImage.width, workImage.height), kViewSurroundColour);
        CopyInBands(*backdrop, px, py, workImage);
        // A partial render draws on a cut-out of the backdrop, so that marks outside the new
        // pixels are not drawn over a second time.
        if (placeAll)
            DrawDocumentMarksInBands(*backdrop, TRect(px, py, workImage.width, workImage.height),
                                     options.quick != 0);
        else
            DrawPlacedMarks(TRect(px, py, workImage.width, workImage.height), options.quick != 0);
        return;
    }
    const int placedW = static_cast<int>(ws * workImage.width);
    const int placedH = static_cast<int>(ws * workImage.height);
    TRect placed(px, py, placedW, placedH);
    // Only the part inside the backdrop is enlarged; at high zoom the full enlarged image could be
    // many times its size.
    const bool shown = ClipRectToSize(TSize{backdrop->width, backdrop->height}, placed);
    if (placeAll) {
        if (shown)
            FillAround(*backdrop, placed, kViewSurroundColour);
        else
            backdrop->Fill(kViewSurroundColour);
    }
    if (!shown)
        return;
    // The enlarged pixels go straight into the image the marks are drawn on,
    // which then lands in the backdrop in one copy.
    if (!placedPart.Resize(placed.width, placed.height)) {
        (void)backdrop->StretchCopyTo(px, py, placedW, placedH, workImage);
        // The fallback for a part that cannot be allocated shows the enlarged pixels without the
        // marks.
        return;
    }
    // The offset is zero or negative and accounts for what the clipping cut off: with px = -50 and
    // placed.x = 0, the enlarged image starts 50 pixels left of the part.
    StretchCopyInBands(placedPart, px - placed.x, py - placed.y, placedW, placedH, workImage);
    DrawPartMarks(placedPart, placed, options.quick != 0);
    CopyInBands(*backdrop, placed.x, placed.y, placedPart);
}

// Cuts the rectangle out of the backdrop, draws the marks on the piece and puts it back. For an
// empty rectangle or a failed allocation the backdrop stays without new marks.
void CMangaView::DrawPlacedMarks(const TRect& r, bool quick)
{
    CImage32 part;
    if (r.width <= 0 || r.height <= 0 || !part.Resize(r.width, r.height))
        return;
    (void)part.CopyRect(0, 0, *backdrop, r.x, r.y, r.width, r.height);
    DrawPartMarks(part, r, quick);
    (void)backdrop->CopyRect(r.x, r.y, part, 0, 0, r.width, r.height);
}

void CMangaView::DrawPartMarks(CImage32& part, const TRect& r, bool quick)
{
    const double originX = backdropOriginX;
    const double originY = backdropOriginY;
    overlayOffsetX = r.x;
    overlayOffsetY = r.y;
    // The origin is moved into the part's own coordinates: 120 in the backdrop is 20 in a part
    // that starts at 100. It is restored at the end, since the members are otherwise in backdrop
    // pixels.
    backdropOriginX -= r.x;
    backdropOriginY -= r.y;
    DrawDocumentMarksInBands(part, TRect(0, 0, r.width, r.height), quick);
    backdropOriginX = originX;
    backdropOriginY = originY;
}

void CMangaView::DrawDocumentMarksInBands(CImage32& image, const TRect& area, bool quick)
{
    // The grid crosses every row of the image and costs a call per line
    // and row: the workers share it out by rows.
    ForEachRowBand(image.height, [&](int top, int rows) { snapOverlay->DrawGridRows(image, area, top, top + rows); });
    // Drawn after ForEachRowBand, so the guides lie over the finished grid.
    snapOverlay->DrawSnapGuides(image, area, quick);
}

// The rules run in order and the later one wins. A quick render at 30 degrees is not smoothed, one
// at 90 degrees with a residual of 0.75 may be. forceViewInterpolation comes last and overrides
// even noViewInterpolation, but just for quick renders or those without scroll reuse.
bool CMangaView::WantsSmoothing(double residualScale, double angle, const TRedrawOptions& options) const
{
    const CEngineSettings& settings = Settings();
    const bool offRight = IsOffRightAngle(angle);
    bool smooth = offRight || residualScale != 1.0;
    if (options.quick && offRight)
        smooth = false;
    if (options.noScrollReuse || !options.fullQuality || settings.noViewInterpolation)
        smooth = false;
    if (settings.forceViewInterpolation && (options.noScrollReuse || options.quick))
        smooth = true;
    return smooth;
}

void CMangaView::DrawWorkImage(CImage32& target, int x, int y, int w, int h, const TRedrawOptions& options)
{
    const CViewTransform& t = *transform;
    const bool smooth = WantsSmoothing(residual, t.angle, options);
    const int centreX = static_cast<int>(backdrop->width / 2);
    const int centreY = static_cast<int>(backdrop->height / 2);
    const double mirrorScale[2] = {t.mirrorX, 1.0};
    const bool whole = x == 0 && y == 0 && w == 0 && h == 0;
    // View-space marks go into the display image only: the margin buffer
    // is larger and centred, and is shown through it.
    const bool marks = options.finishStep != 0 && &target == displayImage.get();
    if (!whole) {
        // The requested document rectangle in view pixels; the turn, and the view marks after it,
        // are confined to it.
        const TRect r = DocRectToViewRect(x, y, w, h, t.IsTransformed(), workScale);
        RotateCopyRect(target, *backdrop, t.angle, residual, smooth, mirrorScale, r.x, r.y, r.width, r.height, centreX,
                       centreY);
        if (marks)
            snapOverlay->DrawViewMarks(target, r, options.quick != 0);
        return;
    }
    DrawWholeWorkImage(target, smooth, options);
    if (marks)
        snapOverlay->DrawViewMarks(target, TRect(0, 0, target.width, target.height), options.quick != 0);
}

void CMangaView::DrawWholeWorkImage(CImage32& target, bool smooth, const TRedrawOptions& options)
{
    const CViewTransform& t = *transform;
    const int centreX = static_cast<int>(backdrop->width / 2);
    const int centreY = static_cast<int>(backdrop->height / 2);
    const double mirrorScale[2] = {t.mirrorX, 1.0};
    // With no turn, mirroring or smoothing, a quick render gets by with a plain centred copy or
    // stretch.
    if (options.quick && !smooth && t.angle == 0.0 && !t.IsMirrored()) {
        const double sw = backdrop->width * residual;
        const double sh = backdrop->height * residual;
        // Centres the scaled backdrop on the target. A backdrop of 1202 at residual 0.75 is 901.5
        // wide, so on a target of 896 it starts at floor(448 - 450.75) = -3, and the overhang is
        // cut off.
        const int dx = static_cast<int>(std::floor(target.width / 2.0 - sw / 2.0));
        const int dy = static_cast<int>(std::floor(target.height / 2.0 - sh / 2.0));
        if (residual == 1.0)
            (void)target.Copy(dx, dy, *backdrop);
        else
            (void)target.StretchCopyTo(dx, dy, static_cast<int>(sw), static_cast<int>(sh), *backdrop);
        return;
    }
    if (IsMultithreadingEnabled())
        RotateCopyParallel(target, *backdrop, t.angle, residual, smooth, mirrorScale, centreX, centreY);
    else
        RotateCopy(target, *backdrop, t.angle, residual, smooth, mirrorScale, centreX, centreY);
}

// Draws on the display image whichever target was rendered, in layers: vector and frame marks,
// material marks, comic guide, rulers, and the buttons last. It also sets options.updated and, if
// asked to, queues the changed area for painting.
void CMangaView::FinishRender(int x, int y, int w, int h, TRedrawOptions& options, CImage32& target)
{
    (void)target;
    const CEngineSettings& settings = Settings();
    const bool whole = x == 0 && y == 0 && w == 0 && h == 0;
    CImage32& display = *displayImage;
    // The marks below are drawn over the changed area only: drawn again
    // outside it they would darken what is already there.
    snapOverlay->SetClipRect(whole ? TRect() : DocRectToViewRect(x, y, w, h, transform->IsTransformed(), workScale));
    if ((whole || settings.selectPenMode) && !options.quick && document != nullptr && snapOverlay->showHandles) {
        const CMangaLayer* layer = document->ActiveLayer();
        if (layer != nullptr && layer->visible)
            snapOverlay->DrawLayerVectorMarks(display, *layer);
    }
    if (whole && !options.quick)
        DrawFreeTransformFrame(*this, display);
    if (document != nullptr) {
        if (const CMangaLayer* layer = document->ActiveLayer())
            snapOverlay->DrawMaterialMarks(display, *layer);
    }
    if (!options.quick && document != nullptr && document->comicGuide.visible)
        snapOverlay->DrawComicGuide(display);
    if (whole) {
        DrawRulersIfShown();
        if (options.reportDirty)
            QueueFullDirty();
        options.updated = TRect(0, 0, display.width, display.height);
        // Taken before DrawButtons, so that the clean copy holds the finished view without the
        // buttons.
        UpdateCleanCopy();
        DrawButtons();
        return;
    }
    TRect r = DocRectToViewRect(x, y, w, h, transform->IsTransformed(), workScale);
    if (settings.showRulers) {
        // The rulers keep their last drawing; what the render put under
        // them is covered again.
        for (const CImage32* ruler : {snapOverlay->horizontalRuler.get(), snapOverlay->verticalRuler.get()}) {
            TRect covered;
            // The ruler images share the display's top left corner, so the same coordinates serve
            // as source and destination.
            covered.SetIntersection(r, TRect(0, 0, ruler->width, ruler->height));
            if (covered.width > 0 && covered.height > 0)
                (void)display.CopyRect(covered.x, covered.y, *ruler, covered.x, covered.y, covered.width,
                                       covered.height);
        }
    }
    if (settings.greenTint)
        (void)display.FillRectBlend(r.x, r.y, r.width, r.height, kRedrawAreaTint, kRedrawAreaOpacity);
    if (options.reportDirty)
        QueuePatchRect(r);
    options.updated = r;
    // A copy of another size would not match these coordinates and is left alone. As in the whole
    // render, this comes before the buttons are drawn.
    if (settings.useExtraViewImage && cleanCopy->width == display.width && cleanCopy->height == display.height)
        (void)cleanCopy->CopyRect(r.x, r.y, display, r.x, r.y, r.width, r.height);
    DrawButtons();
}

} // namespace vorn
