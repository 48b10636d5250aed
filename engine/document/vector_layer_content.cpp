// What a vector layer does with its object list: drawing the objects into
// its preview, thumbnail or a full-size store, and the selection-driven list
// operations of the tools and the undo history.
#include "engine/compose/tiled_blit.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/image/tiled_scale.h"

#include <algorithm>

namespace vorn {

namespace {

// RasterizeVector works in strips of this many rows, so its buffer stays one strip tall however
// high the document is.
constexpr int kRasterBandRows = 256;
constexpr EPaintMode kBandBlitMode = EPaintMode::kOr;

// Centre of the objects' bounds that pass, averaged over the path kinds.
template <class Pick>
int MeanPathCentre(const TVectorObjectList& objects, Pick pick, double& cx, double& cy)
{
    // Both outputs are cleared before the search, so a caller that finds nothing gets (0, 0)
    // together with a count of 0.
    cx = 0.0;
    cy = 0.0;
    int n = 0;
    for (int i = 0; i < objects.Count(); ++i) {
        const CMangaVectorObject& o = *objects.Get(i);
        // The filter takes an index, which lets one helper serve both the selection and an
        // explicit list. Objects that are not path kinds are left out of n as well, so they do not
        // pull the mean; hidden ones do count.
        if (!pick(i) || !o.IsPathKind())
            continue;
        double x = 0.0;
        double y = 0.0;
        o.GetCenter(&x, &y);
        cx += x;
        cy += y;
        ++n;
    }
    // Each object weighs the same whatever its size: centres at x 10 and 30 give 20. The test
    // avoids a division by zero.
    if (n > 0) {
        cx /= n;
        cy /= n;
    }
    return n;
}

} // namespace

// Walks the list from index 0 up, so later objects land on top of earlier ones. offsetY is in
// target pixels and is added after scaling. The image is not cleared here; callers that need an
// empty one fill it first.
void CMangaLayer::DrawObjectsScaled(CImage32& image, double offsetY, double scaleX, double scaleY)
{
    TVectorRenderParams params;
    params.offsetY = offsetY;
    params.scaleX = scaleX;
    params.scaleY = scaleY;
    params.aaMode = aa;
    params.plain = true;
    for (int i = 0; i < objects.Count(); ++i) {
        CMangaVectorObject& o = *objects.Get(i);
        if (o.visible)
            (void)o.Draw(image, params);
    }
}

// Each axis takes its own scale from the image's size: an image 200 wide for a document 1000 wide
// draws at 0.2. The early return also keeps the divisions away from zero.
void CMangaLayer::DrawObjects(CImage32& image)
{
    if (!document || document->width <= 0 || document->height <= 0)
        return;
    DrawObjectsScaled(image, 0.0, static_cast<double>(image.width) / document->width,
                      static_cast<double>(image.height) / document->height);
}

// Hit test by drawing: each visible object is rendered at scale 1 into a one-row image and the
// pixel at x is read, so the answer follows the painted shape and not the bounds. Returns -1 when
// nothing is hit or the row cannot be allocated.
int CMangaLayer::ObjectAt(int x, int y) const
{
    if (!IsVector() || !document || x < 0 || x >= document->width || y < 0 || y >= document->height)
        return -1;
    CImage32 row;
    if (!row.Resize(document->width, 1))
        return -1;
    TVectorRenderParams params;
    // Shifts document row y onto row 0, the only row of the image.
    params.offsetY = -y;
    params.aaMode = aa;
    params.plain = true;
    // Goes from the top of the drawing order down, so the first hit is the object seen in front.
    for (int i = objects.Count() - 1; i >= 0; --i) {
        CMangaVectorObject& o = *objects.Get(i);
        if (!o.visible)
            continue;
        row.Fill(0);
        (void)o.Draw(row, params);
        // The top byte is alpha; even a faint anti-aliased edge counts as a hit.
        if ((row.GetPixel(x, 0) >> 24) != 0)
            return i;
    }
    return -1;
}

void CMangaLayer::DrawVector(CImage32& image)
{
    if (IsVector())
        DrawObjects(image);
}

// The passed image is the working surface: the objects are drawn into it at its own size, then it
// is box-averaged down into the thumbnail. Its old content is lost.
void CMangaLayer::RenderVectorThumbnail(CImage32& image)
{
    image.Fill(0);
    if (IsVector())
        DrawObjects(image);
    (void)ScaleImage32(thumbnail, image, 0, 0, thumbnail.width, thumbnail.height, kScaleBoxAverage, nullptr);
}

// Using vectorPreview as the working surface refreshes the preview and the thumbnail with a single
// drawing pass.
void CMangaLayer::RenderVectorPreview()
{
    if (IsVector())
        RenderVectorThumbnail(vectorPreview);
}

// Draws the objects band by band and blits every band into the target. The checks that return
// false come before the target is touched.
bool CMangaLayer::RasterizeVector(TiledImage32& target, TProgressCallback progress)
{
    if (!IsVector() || !document || document->width <= 0 || document->height <= 0)
        return false;
    CImage32 band;
    if (!band.Resize(document->width, kRasterBandRows))
        return false;
    const double sx = static_cast<double>(target.width) / document->width;
    const double sy = static_cast<double>(target.height) / document->height;
    // The loop includes this band, so a partial one at the end is covered: 1000 rows give 3, and
    // bands 0 to 3 reach row 1024.
    const int last = document->height / kRasterBandRows;
    TPaintOp32 op;
    op.mode = kBandBlitMode;
    for (int b = 0; b <= last; ++b) {
        // The same buffer serves all bands, so the previous band's pixels must go first.
        band.Fill(0);
        // The offset and the blit row must match: band 2 is drawn shifted by -512 and written at
        // row 512.
        DrawObjectsScaled(band, -static_cast<double>(kRasterBandRows) * b, sx, sy);
        (void)BlitImage32ToTiled32(op, target, 0, kRasterBandRows * b, band, 0, 0, band.width, band.height);
        (void)ReportProgressCount(progress, b, last);
    }
    target.CompactAll();
    return true;
}

int CMangaLayer::SelectedPathsCenter(double& cx, double& cy) const
{
    cx = 0.0;
    cy = 0.0;
    if (!IsVector())
        return 0;
    return MeanPathCentre(objects, [this](int i) { return objects.IsSelected(i); }, cx, cy);
}

int CMangaLayer::PathsCenterAt(const std::vector<int>& indices, double& cx, double& cy) const
{
    cx = 0.0;
    cy = 0.0;
    if (!IsVector())
        return 0;
    // An index listed twice still counts once, and one out of range matches no object, because the
    // search runs per object.
    const auto listed = [&indices](int i) { return std::find(indices.begin(), indices.end(), i) != indices.end(); };
    return MeanPathCentre(objects, listed, cx, cy);
}

void CMangaLayer::RotateSelectedObjects(double angle, double cx, double cy)
{
    if (!IsVector())
        return;
    for (int i = 0; i < objects.Count(); ++i) {
        if (!objects.IsSelected(i))
            continue;
        CMangaVectorObject& o = *objects.Get(i);
        // Only what the painter sees turns, as the rotation's undo step
        // records it; the angle still adds up on every selected object, so
        // the commit reads it even from a hidden current object.
        if (o.visible)
            o.RotatePoints(angle, cx, cy);
        o.totalRotation += angle;
    }
}

// Hidden objects are scaled too, unlike in RotateSelectedObjects, which leaves their points alone.
void CMangaLayer::ScaleObjects(double sx, double sy, bool selectedOnly, bool keepTopLeft)
{
    if (!IsVector())
        return;
    for (int i = 0; i < objects.Count(); ++i) {
        if (!selectedOnly || objects.IsSelected(i))
            objects.Get(i)->Scale(sx, sy, keepTopLeft);
    }
}

// An empty selection also returns true but leaves outKind as it was, so the caller should give it
// a value beforehand.
bool CMangaLayer::SelectedObjectsShareKind(int& outKind) const
{
    if (!IsVector())
        return false;
    int shared = 0;
    bool any = false;
    for (int i = 0; i < objects.Count(); ++i) {
        if (!objects.IsSelected(i))
            continue;
        const int k = objects.Get(i)->kind;
        if (any && k != shared)
            return false;
        shared = k;
        any = true;
    }
    if (any)
        outKind = shared;
    return true;
}

// With several objects selected, the new one goes just above the topmost of them: 1 and 4 selected
// give 5. Otherwise it goes after the current object.
int CMangaLayer::VectorInsertPosition() const
{
    if (!IsVector() || objects.Count() == 0)
        return 0;
    if (objects.SelectedCount() > 1) {
        for (int i = objects.Count() - 1; i >= 0; --i) {
            if (objects.IsSelected(i))
                return i + 1;
        }
    }
    return objects.CurrentIndex() + 1;
}

void CMangaLayer::SelectObjects(const std::vector<int>& indices)
{
    if (!IsVector())
        return;
    objects.ClearSelection();
    for (const int i : indices) {
        if (i < 0 || i >= objects.Count())
            continue;
        objects.SetSelected(i, true);
        objects.SyncSelection();
    }
    // Needed for an empty list or one with no valid index, where the loop never synchronises the
    // cleared selection.
    objects.SyncSelection();
}

// Victims are found by pointer because each removal shifts the indices behind it. A pointer that
// is not in the list is skipped.
void CMangaLayer::RemoveObjects(const std::vector<CMangaVectorObject*>& list)
{
    if (!IsVector())
        return;
    for (CMangaVectorObject* victim : list) {
        for (int i = 0; i < objects.Count(); ++i) {
            if (objects.Get(i) == victim) {
                objects.RemoveAt(i);
                break;
            }
        }
    }
    objects.SyncSelection();
}

// The selected objects are collected first; removing them during the walk would shift the next
// object into the index just passed.
void CMangaLayer::RemoveSelectedObjects()
{
    if (!IsVector())
        return;
    std::vector<CMangaVectorObject*> chosen;
    for (int i = 0; i < objects.Count(); ++i) {
        if (objects.IsSelected(i))
            chosen.push_back(objects.Get(i));
    }
    RemoveObjects(chosen);
}

} // namespace vorn
