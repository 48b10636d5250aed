/*
 * Turns a dragged box or a list of points into pixels of the selection mask and one history step.
 * Boxes go through SelectBox and point lists through SelectPolygon, and both run in the same
 * order. SelectionToChange decides whether the command may run, then WriteWholeOrTakeBack runs the
 * body that writes the mask. The body opens its CSelectionStep before the first write and commits
 * it before the shape code, the outline and the change notice are brought up to date. It answers
 * false to have the writes taken back and true when the command is over.
 */
#include "engine/edit/shape_selection_commands.h"

#include "engine/brush/tool_settings.h"
#include "engine/document/change_notify.h"
#include "engine/document/manga_document.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/selection_commands.h"
#include "engine/edit/selection_step.h"
#include "engine/edit/view_angle.h"
#include "engine/edit/whole_write.h"
#include "engine/history/manga_history.h"
#include "engine/image/shape_coverage.h"
#include "engine/support/box_corners.h"
#include "engine/support/numeric.h"
#include "engine/support/polygon.h"
#include "engine/support/polygon_fill.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vorn {
namespace {

enum class ESelectBox { kRect, kEllipse };

std::string UndoName(const char* shape, int mode)
{
    const char* sign = mode == kSelectAdd ? "+" : (mode == kSelectSubtract ? "-" : "");
    return std::string("Select (") + sign + shape + ")";
}

TPolygonFill FillOptions(const CToolSettings& settings)
{
    // Each command makes its own options and keeps them after the fill, because outOfMemory is
    // read from them afterwards.
    TPolygonFill options;
    options.antialias = settings.selectAA;
    options.supersample = settings.selectAA;
    return options;
}

// The selection the command changes; null when it may not run.
CMangaSelection* SelectionToChange(const TEditContext& context)
{
    // Both callers dereference context.toolSettings without a test of their own, relying on this
    // one.
    if (EditingRefused(context) || !context.history || !context.toolSettings)
        return nullptr;
    return context.document->CurrentSelectionMask();
}

void SelectBox(const TEditContext& context, ESelectBox box, double x, double y, double w, double h, double rw,
               double rh, int mode)
{
    CMangaSelection* selection = SelectionToChange(context);
    if (!selection)
        return;
    CMangaDocument& document = *context.document;
    const CToolSettings& settings = *context.toolSettings;
    TiledImage8& mask = selection->mask;
    // Must come before the clip and the empty test: a drag up or left has a negative size, which
    // would pass for a box without area.
    OrderBoxCorners(x, y, w, h);
    const double angle = ViewAngle(context);
    // An exact comparison: the slightest angle takes the rotated path, which sizes the shape by rw
    // x rh instead of w x h.
    const bool rotated = angle != 0.0;
    const bool round = box == ESelectBox::kRect && settings.selectRound;
    const bool hardRect = box == ESelectBox::kRect && !rotated && !round;
    TRect clipped(TruncToCanvasRange(x), TruncToCanvasRange(y), TruncToCanvasRange(w), TruncToCanvasRange(h));
    clipped.ClipToSize(mask.width, mask.height);
    // A hard rectangle is judged by its clipped whole pixels, so a width of 0.4 counts as empty.
    // The other shapes are judged by their unclipped sizes, and one nonzero product is enough to
    // go on.
    const bool empty = hardRect ? (clipped.width <= 0 || clipped.height <= 0) : (w * h == 0.0 && rw * rh == 0.0);
    if (empty) {
        if (SelectionInUse(selection))
            SelectClear(context);
        return;
    }
    // The centre comes from the unclipped box, so a shape hanging over the canvas edge keeps its
    // place and form.
    const double cx = x + w / 2.0;
    const double cy = y + h / 2.0;
    TRect dirty;
    if (rotated) {
        // A square about the centre that holds the box at any angle. For 60 x 80 the half diagonal
        // is 50, so t is about 151.4 and the square reaches 75.7 each way, past corners 50 away.
        const double t = 2.0 * std::sqrt(2.0) * std::sqrt((rw / 2.0) * (rw / 2.0) + (rh / 2.0) * (rh / 2.0)) + 10.0;
        dirty = TRect(TruncToCanvasRange(cx - t / 2.0), TruncToCanvasRange(cy - t / 2.0), TruncToCanvasRange(t),
                      TruncToCanvasRange(t));
    } else if (hardRect) {
        dirty = clipped;
    } else if (box == ESelectBox::kRect) {
        dirty = TRect(TruncToCanvasRange(x), TruncToCanvasRange(y), TruncToCanvasRange(w), TruncToCanvasRange(h));
    } else {
        // The margin makes up for truncation: with x = 10.6 and w = 20.6 the ellipse ends at 31.2,
        // and the area runs from 8 to 32.
        dirty = TRect(TruncToCanvasRange(x) - 2, TruncToCanvasRange(y) - 2, TruncToCanvasRange(w) + 4,
                      TruncToCanvasRange(h) + 4);
    }
    // A mask that could not make a tile the shape needs goes back as it was.
    WriteWholeOrTakeBack(context, [&] {
        const TRect before = mask.TileBounds();
        // A replacement clears pixels far from the new shape, so its step must cover the whole
        // mask, and must exist before the clear.
        CSelectionStep step(context, *selection, mode == kSelectReplace ? TRect(0, 0, mask.width, mask.height) : dirty,
                            UndoName(box == ESelectBox::kRect ? "Rect" : "Ellipse", mode));
        if (mode == kSelectReplace)
            mask.Clear();

        const std::uint8_t v = mode == kSelectSubtract ? 0 : 255;
        TPolygonFill options = FillOptions(settings);
        // A fill says false as well for a shape with nothing to fill, which
        // leaves a replaced selection empty as it should; one that could not
        // have its working memory must instead leave the selection as it was.
        if (hardRect) {
            // The rectangle is on the mask: a false here is a mask without
            // its row buffer.
            if (!mask.FillRect(clipped.x, clipped.y, clipped.width, clipped.height, v))
                return false;
        } else if (box == ESelectBox::kRect) {
            // Only a rotated rectangle gets here without round corners, so the plain outline can
            // use rw x rh without a choice.
            TPolygon outline;
            if (round)
                outline.MakeRoundRect(cx, cy, rotated ? rw : w, rotated ? rh : h, angle, settings.selectRoundRatio);
            else
                outline.points.MakeRect(cx, cy, rw, rh, angle);
            (void)FillPointsTiled8(mask, outline.points, v, 255, options);
        } else {
            TPointList outline;
            if (rotated)
                outline.MakeEllipse(cx, cy, rw, rh, angle);
            else
                outline.MakeEllipse(cx, cy, w, h, 0.0);
            (void)FillPointsTiled8(mask, outline, v, 255, options);
        }
        // The outline fills' results were dropped above, so this test is what tells a failure from
        // an empty shape.
        if (options.outOfMemory || !step.MaskWhole())
            return false;
        if (!step.Commit())
            return true;

        // Adding a rectangle to, or cutting one from, an existing selection can leave any form, so
        // only a replacement may claim the rectangle code and its direct outline.
        selection->shape = mode == kSelectReplace && hardRect ? kSelectionRectangle : kSelectionOther;
        if (mode == kSelectReplace && hardRect)
            selection->outline.BuildRect(mask, clipped.x, clipped.y, clipped.width, clipped.height);
        else
            selection->outline.Build(mask);
        if (mode == kSelectReplace) {
            NotifySelectionReplaced(document, *selection, dirty.x, dirty.y, dirty.width, dirty.height);
        } else {
            dirty.Unite(before);
            NotifySelectionRegionChanged(document, *selection, dirty.x, dirty.y, dirty.width, dirty.height);
        }
        return true;
    });
}

} // namespace

void SelectRect(const TEditContext& context, double x, double y, double w, double h, double rw, double rh, int mode)
{
    SelectBox(context, ESelectBox::kRect, x, y, w, h, rw, rh, mode);
}

void SelectEllipse(const TEditContext& context, double x, double y, double w, double h, double rw, double rh,
                   int mode)
{
    SelectBox(context, ESelectBox::kEllipse, x, y, w, h, rw, rh, mode);
}

void SelectPolygon(const TEditContext& context, TPointList& points, int mode)
{
    CMangaSelection* selection = SelectionToChange(context);
    if (!selection)
        return;
    CMangaDocument& document = *context.document;
    const CToolSettings& settings = *context.toolSettings;
    TiledImage8& mask = selection->mask;
    // Needed for a replacement: old pixels outside the new polygon vanish too, so the notice must
    // cover them.
    const TRect before = mask.TileBounds();
    TRect area;
    // Each point counts as the pixel it lies in: (10.2, 5.7) and (20, 9) give columns 10 to 20 and
    // rows 5 to 9, before the one-pixel border.
    for (const TPointD& p : points)
        area.Unite(TRect(TruncToCanvasRange(p.x), TruncToCanvasRange(p.y), 1, 1));
    area.Inflate(1, 1);
    WriteWholeOrTakeBack(context, [&] {
        CSelectionStep step(context, *selection, mode == kSelectReplace ? TRect(0, 0, mask.width, mask.height) : area,
                            UndoName("Polygon", mode));
        if (mode == kSelectReplace)
            mask.Clear();
        // As for the boxes: an outline with nothing to fill still replaces,
        // a fill short of working memory leaves the selection as it was.
        TPolygonFill options = FillOptions(settings);
        if (points.Size() >= 3) {
            const std::uint8_t v = mode == kSelectSubtract ? 0 : 255;
            (void)FillToolOutlineTiled8(mask, points, settings.selectRound, settings.selectRoundRatio,
                                        settings.selectEvenOdd, v, options);
        }
        // Emptied ahead of the checks, so the points are gone even when memory ran out; a refused
        // command returned earlier and leaves them.
        points.Clear();
        if (options.outOfMemory || !step.MaskWhole())
            return false;
        if (!step.Commit())
            return true;
        // Holds even for four points that form an upright rectangle, as the outline's form is not
        // examined.
        selection->shape = kSelectionOther;
        TRect dirty = area;
        if (mode == kSelectReplace)
            dirty.Unite(before);
        NotifySelectionRegionChanged(document, *selection, dirty.x, dirty.y, dirty.width, dirty.height);
        selection->outline.Build(mask);
        return true;
    });
}

} // namespace vorn
