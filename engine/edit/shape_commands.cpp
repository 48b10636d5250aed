/*
 * Draws filled shapes into the active layer in two stages: the outline is first rasterised into a
 * coverage image the size of the document, then that coverage is painted in the colour by the
 * layer's kind. The public functions only pick a kind and forward to ShapeBox for dragged boxes or
 * ShapeList for point lists. These check the context and the layer, choose the step's name, and
 * hand PaintShape a callback that builds the outline and fills it. Because the layer is touched
 * only after the callback has returned, the drawing code deals with geometry alone.
 */
#include "engine/edit/shape_commands.h"

#include "engine/brush/tool_settings.h"
#include "engine/document/change_notify.h"
#include "engine/document/manga_document.h"
#include "engine/edit/coverage_paint.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/paint_target.h"
#include "engine/edit/view_angle.h"
#include "engine/image/shape_coverage.h"
#include "engine/support/box_corners.h"
#include "engine/support/numeric.h"
#include "engine/support/polygon.h"
#include "engine/support/polygon_fill.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>
#include <string>

namespace vorn {
namespace {

// Rasterises the shape with draw(coverage, value, options) and paints it into
// the active layer under the name. The caller has checked the layer.
void PaintShape(const TEditContext& context, TBpp32 colour, int opacity, const std::string& name,
                const std::function<void(TiledImage8&, std::uint8_t, TPolygonFill&)>& draw)
{
    CMangaDocument& document = *context.document;
    CMangaLayer* layer = document.ActiveLayer();
    // Coverage that could not be had or drawn whole would paint less than
    // the shape, or nothing, with no word: memory running out ends the
    // command before the layer changes.
    TiledImage8 coverage;
    if (!coverage.Resize(document.width, document.height))
        throw std::bad_alloc();
    // One setting drives both flags, so a shape is either supersampled with soft span ends or
    // scanned once per row with hard ones.
    TPolygonFill options;
    options.antialias = context.toolSettings->fillAA;
    options.supersample = context.toolSettings->fillAA;
    // The opacity becomes the value written into the coverage, so it is brought into a byte first:
    // 300 draws as 255 and -5 as 0.
    draw(coverage, static_cast<std::uint8_t>(std::clamp(opacity, 0, 255)), options);
    if (options.outOfMemory || coverage.MissedTiles() != 0)
        throw std::bad_alloc();
    TRect r;
    // CanRun has already turned away layers that are not raster, so the default case takes the
    // raster kind that is neither 32-bit nor 8-bit.
    switch (layer->kind) {
    case kLayer32bpp:
        r = PaintCoverageInto32(colour, coverage, document, *context.history, name);
        break;
    case kLayer8bpp:
        r = PaintCoverageInto8(colour, coverage, document, *context.history, name);
        break;
    default:
        r = PaintCoverageInto1(colour, coverage, document, *context.history, name);
        break;
    }
    // A null rectangle means there is no area to report, so no notice goes out.
    if (!r.IsNull())
        NotifyLayerRectChanged(document, *layer, r);
}

// Tests the pointers that PaintShape later dereferences unchecked. Whether the layer can be
// painted is left to PaintableActiveLayer, since ShapeList has to empty its list between the two
// tests.
bool CanRun(const TEditContext& context)
{
    return !EditingRefused(context) && context.history && context.toolSettings
        && IsActiveLayerRaster(context);
}

enum class EBox { kRect, kEllipse, kFrame };

// Takes the box in two forms: (x, y, w, h) gives the centre and the unrotated shapes, while (rw,
// rh) gives the side lengths once the view is turned.
void ShapeBox(const TEditContext& context, EBox box, double x, double y, double w, double h, double rw, double rh,
              TBpp32 colour, int opacity)
{
    if (!CanRun(context) || !PaintableActiveLayer(*context.document))
        return;
    const CToolSettings& settings = *context.toolSettings;
    // The frame's band does not depend on the corner order.
    if (box != EBox::kFrame)
        OrderBoxCorners(x, y, w, h);
    const double angle = ViewAngle(context);
    const bool rotated = angle != 0.0;
    // The centre comes out the same whichever corner the drag began at: x 10 with w 20 and x 30
    // with w -20 both give 20. The frame relies on this, as its box is not put in order.
    const double cx = x + w / 2.0;
    const double cy = y + h / 2.0;
    const char* name
        = box == EBox::kRect ? "Fill (Rect)" : (box == EBox::kEllipse ? "Fill (Ellipse)" : "Fill (RectFrame)");
    PaintShape(context, colour, opacity, name, [&](TiledImage8& coverage, std::uint8_t v, TPolygonFill& options) {
        if (box == EBox::kRect) {
            if (!rotated && !settings.fillRound) {
                // Hard edges whatever the anti-aliasing option.
                (void)coverage.FillRectBlend(TruncToCanvasRange(x), TruncToCanvasRange(y), TruncToCanvasRange(w),
                                             TruncToCanvasRange(h), v, 255);
                return;
            }
            // Reached by a rotated box or by round corners at any angle, so a round rectangle in
            // an unrotated view is also sized by rw and rh.
            TPolygon outline;
            if (settings.fillRound)
                outline.MakeRoundRect(cx, cy, rw, rh, angle, settings.fillRoundRatio);
            else
                outline.points.MakeRect(cx, cy, rw, rh, angle);
            (void)FillPointsTiled8(coverage, outline.points, v, 255, options);
        } else if (box == EBox::kEllipse) {
            TPointList outline;
            if (rotated)
                outline.MakeEllipse(cx, cy, rw, rh, angle);
            else
                outline.MakeEllipse(cx, cy, w, h, 0.0);
            (void)FillPointsTiled8(coverage, outline, v, 255, options);
        } else {
            TPointList corners;
            if (!rotated) {
                corners.Push(x, y);
                corners.Push(x + w, y);
                corners.Push(x + w, y + h);
                corners.Push(x, y + h);
            } else {
                // Turns the corner offsets about the centre. With rw 20, rh 10 and a quarter turn
                // (c 0, s 1), the offset (-10, -5) lands at (cx + 5, cy - 10).
                const double c = std::cos(angle), s = std::sin(angle);
                for (const TPointD d : {TPointD{-rw / 2, -rh / 2}, TPointD{rw / 2, -rh / 2}, TPointD{rw / 2, rh / 2},
                                        TPointD{-rw / 2, rh / 2}})
                    corners.Push(cx + d.x * c - d.y * s, cy + d.x * s + d.y * c);
            }
            // The outlines are filled together under the even-odd rule, which leaves the middle
            // empty: crossings at 0, 2, 18 and 20 fill 0 to 2 and 18 to 20.
            std::vector<TPointList> band;
            MakeOffsetOutlines(band, corners, settings.fillFrameWidth, 1);
            (void)FillPointListsTiled8(coverage, band, v, 255, options);
        }
    });
}

enum class EList { kPolygon, kLine, kFrame };

// The list belongs to the caller. It is left as it was when CanRun refuses, and emptied when the
// shape is too short, the layer cannot be painted, or the shape has been drawn.
void ShapeList(const TEditContext& context, EList kind, TPointList& points, TBpp32 colour, int opacity)
{
    if (!CanRun(context))
        return;
    const CToolSettings& settings = *context.toolSettings;
    const std::size_t needed = kind == EList::kLine ? 2 : 3;
    // Closed shapes join their last point to the first by themselves, so a repeated end point is
    // dropped before counting: a square given as 5 points becomes 4, and a triangle collapsed to
    // A, B, A becomes 2 and is refused.
    if (kind != EList::kLine && points.Size() > 1 && points.Front().x == points.Back().x
        && points.Front().y == points.Back().y)
        points.Resize(points.Size() - 1);
    if (points.Size() < needed || !PaintableActiveLayer(*context.document)) {
        points.Clear();
        return;
    }
    const char* name
        = kind == EList::kPolygon ? "Fill (Polygon)" : (kind == EList::kLine ? "Fill (Line)" : "Fill (Frame)");
    PaintShape(context, colour, opacity, name, [&](TiledImage8& coverage, std::uint8_t v, TPolygonFill& options) {
        if (kind == EList::kPolygon) {
            (void)FillToolOutlineTiled8(coverage, points, settings.fillRound, settings.fillRoundRatio,
                                        settings.fillEvenOdd, v, options);
        } else if (kind == EList::kLine) {
            // A thick line may run over itself. The non-zero rule keeps such overlaps filled where
            // even-odd would punch holes in them.
            TPolygon outline;
            outline.MakeStrokeOutline2(points, settings.fillFrameWidth);
            (void)FillPointsTiled8NonZero(coverage, outline.points, v, 255, options);
        } else {
            std::vector<TPointList> band;
            MakeOffsetOutlines(band, points, settings.fillFrameWidth, 1);
            (void)FillPointListsTiled8(coverage, band, v, 255, options);
        }
    });
    points.Clear();
}

} // namespace

void ShapeRect(const TEditContext& context, double x, double y, double w, double h, double rw, double rh,
               TBpp32 colour, int opacity)
{
    ShapeBox(context, EBox::kRect, x, y, w, h, rw, rh, colour, opacity);
}

void ShapeEllipse(const TEditContext& context, double x, double y, double w, double h, double rw, double rh,
                  TBpp32 colour, int opacity)
{
    ShapeBox(context, EBox::kEllipse, x, y, w, h, rw, rh, colour, opacity);
}

void ShapeRectFrame(const TEditContext& context, double x, double y, double w, double h, double rw, double rh,
                    TBpp32 colour, int opacity)
{
    ShapeBox(context, EBox::kFrame, x, y, w, h, rw, rh, colour, opacity);
}

void ShapePolygon(const TEditContext& context, TPointList& points, TBpp32 colour, int opacity)
{
    ShapeList(context, EList::kPolygon, points, colour, opacity);
}

// A repeated last point is kept here, unlike in the polygon and the frame, and two points are
// enough.
void ShapeLine(const TEditContext& context, TPointList& points, TBpp32 colour, int opacity)
{
    ShapeList(context, EList::kLine, points, colour, opacity);
}

void ShapeFrame(const TEditContext& context, TPointList& points, TBpp32 colour, int opacity)
{
    ShapeList(context, EList::kFrame, points, colour, opacity);
}

} // namespace vorn
