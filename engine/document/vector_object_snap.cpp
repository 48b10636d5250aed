/*
 * Moves a vector object to where SnapPoint puts it: box kinds by their origin alone, polygons,
 * frames and lines point by point.
 */
#include "engine/document/vector_object.h"

#include "engine/document/snap_point.h"
#include "engine/support/numeric.h"

namespace vorn {

void CMangaVectorObject::Snap(const TSnapSettings* snap, const CEngineSettings* grid, double zoom, int dpi)
{
    if (IsBoxKind()) {
        double x = box.x;
        double y = box.y;
        SnapPoint(snap, grid, zoom, dpi, box.x, box.y, x, y);
        // The snapped doubles lose their fraction here, and the box keeps its size.
        box.x = SaturatingTruncToInt(x);
        box.y = SaturatingTruncToInt(y);
        return;
    }
    if (kind != kVectorPolygon && kind != kVectorFrame && kind != kVectorLine)
        return;
    for (TPointD& p : points)
        SnapPoint(snap, grid, zoom, dpi, p.x, p.y, p.x, p.y);
}

} // namespace vorn
