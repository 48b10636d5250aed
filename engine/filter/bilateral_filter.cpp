/*
 * Runs the bilateral filter on a tiled store by way of a copy: the area to change is read out with
 * a margin around it, filtered in memory and written back through the mask. The 32-bit and 8-bit
 * entry points share GrownArea for the margin and WriteBackRows for the store's rows, and differ
 * in what they copy into: channel planes or one 32-bit image, against a single 8-bit plane. The
 * store is not written before the filtering has succeeded, so an early false leaves it as it was.
 */
#include "engine/filter/bilateral_filter.h"

#include <cstring>
#include <vector>

namespace vorn {

namespace {

// The margin gives pixels at the area's edge the neighbours they have in the whole layer. It is
// cut at the store's borders and can be narrower there: an area starting at x = 10 with a margin
// of 16 grows to x = 0, not to -6.
TRect GrownArea(const TRect& area, int margin, int width, int height)
{
    TRect grown = area;
    grown.Inflate(margin, margin);
    grown.ClipToSize(width, height);
    return grown;
}

// The mask row over the area's columns of target row y, into out (absent
// mask tiles give their fills).
void ReadMaskRow(const TFilterContext& context, int x, int y, int width, std::vector<std::uint8_t>& out)
{
    for (int i = 0; i < width; ++i)
        out[static_cast<std::size_t>(i)] = MaskValueAt(context, x + i, y);
}

// Reads a row of the area, lets fill replace pixels in it and writes it back, so what fill leaves
// alone returns unchanged. The row buffer belongs to the target, so two write-backs on one store
// must not overlap in time.
template <class T, class TFill>
void WriteBackRows(const TFilterContext& context, TiledImage<T>& target, const TRect& area, TFill&& fill)
{
    using Pixel = typename TiledImage<T>::Pixel;
    Pixel* buffer = target.RowBuffer();
    if (!buffer)
        return;
    // Without a mask in the context the 255s stay, and the whole area is replaced.
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(area.width), 255);
    for (int y = area.y; y < area.y + area.height; ++y) {
        if (!target.ReadRow(buffer, area.x, y, area.width))
            continue;
        if (context.mask)
            ReadMaskRow(context, area.x, y, area.width, mask);
        fill(buffer + area.x, y, mask);
        target.WriteRow(buffer, area.x, y, area.width);
    }
}

} // namespace

void CopyTiled32ToImage32(CImage32& image, int dx, int dy, const TiledImage32& store, int sx, int sy, int width,
                          int height)
{
    // ReadRow puts pixels at their own column in the buffer, so the buffer has to span the store's
    // full width and not just the copied part.
    std::vector<TBpp32> line(static_cast<std::size_t>(store.tilesAcross) * kTileSize + kTileSize);
    for (int j = 0; j < height; ++j) {
        TBpp32* out = image.PixelPtr(dx, dy + j);
        if (!out || !store.ReadRow(line.data(), sx, sy + j, width))
            continue;
        // Cuts off what would run past the image's right edge; rows for which PixelPtr gives null
        // were skipped above.
        const int count = std::min(width, image.width - dx);
        std::memcpy(out, line.data() + sx, sizeof(TBpp32) * static_cast<std::size_t>(count));
    }
}

void StoreFilteredArea32(const TFilterContext& context, TiledImage32& target, const CImage32& filtered,
                         const TRect& area, const TRect& grown)
{
    WriteBackRows(context, target, area, [&](TBpp32* span, int y, const std::vector<std::uint8_t>& mask) {
        // The offset is taken from the two rectangles and not from the margin, since clipping may
        // have shortened it: with area.x = 10 and grown.x = 0 it is 10, even for a margin of 16.
        const TBpp32* from = filtered.Data() + static_cast<std::size_t>(y - grown.y) * filtered.width + (area.x - grown.x);
        for (int i = 0; i < area.width; ++i)
            if (mask[static_cast<std::size_t>(i)])
                span[i] = from[i];
    });
}

bool BilateralFilter32(const TFilterContext& context, TiledImage32& target, const TBilateralParams& params)
{
    // Usable parameters also keep the margin of two steps inside int range.
    if (!params.Usable())
        return false;
    const TRect area = GetFilterTileRect(context, target, false);
    // An empty area skips the filter but still compacts the store and succeeds.
    if (!area.IsNull()) {
        const TRect grown = GrownArea(area, 2 * params.spatialStep, target.width, target.height);
        const int mode = params.channelMode;
        if (mode == BilateralYCrCbPlanes || mode == BilateralRgbPlanes) {
            TChannelPlanes planes;
            if (!planes.Resize(grown.width, grown.height))
                return false;
            std::vector<TBpp32> line(static_cast<std::size_t>(target.tilesAcross) * kTileSize + kTileSize);
            for (int j = 0; j < grown.height; ++j) {
                if (!target.ReadRow(line.data(), grown.x, grown.y + j, grown.width))
                    return false;
                if (mode == BilateralYCrCbPlanes)
                    planes.SplitYCrCbRow(line.data() + grown.x, j, grown.width);
                else
                    planes.SplitRgbRow(line.data() + grown.x, j, grown.width);
            }
            // The passes change the planes alone, so a cancel in a later plane loses nothing in
            // the store.
            for (CImage8& plane : planes.planes)
                if (!BilateralFilterPlane(plane, params, context.progress))
                    return false;
            // The merge writes a whole row without looking at the mask, so it goes into a row of
            // its own first; merging straight into span would overwrite the pixels that the mask
            // protects.
            std::vector<TBpp32> merged(static_cast<std::size_t>(area.width));
            WriteBackRows(context, target, area, [&](TBpp32* span, int y, const std::vector<std::uint8_t>& mask) {
                if (mode == BilateralYCrCbPlanes)
                    planes.MergeYCrCbRow(merged.data(), area.x - grown.x, y - grown.y, area.width);
                else
                    planes.MergeRgbRow(merged.data(), area.x - grown.x, y - grown.y, area.width);
                for (int i = 0; i < area.width; ++i)
                    if (mask[static_cast<std::size_t>(i)])
                        span[i] = merged[static_cast<std::size_t>(i)];
            });
        } else {
            CImage32 work;
            if (!work.Resize(grown.width, grown.height))
                return false;
            CopyTiled32ToImage32(work, 0, 0, target, grown.x, grown.y, grown.width, grown.height);
            // With no iterations the copy goes back unfiltered.
            if (params.iterations >= 1 && !BilateralFilterImage32(work, params, context.progress))
                return false;
            StoreFilteredArea32(context, target, work, area, grown);
        }
    }
    target.CompactAll();
    return true;
}

bool BilateralFilter8(const TFilterContext& context, TiledImage8& target, const TBilateralParams& params)
{
    // Usable parameters also keep the margin of two steps inside int range.
    if (!params.Usable())
        return false;
    const TRect area = GetFilterTileRect(context, target, false);
    if (!area.IsNull()) {
        const TRect grown = GrownArea(area, 2 * params.spatialStep, target.width, target.height);
        CImage8 plane;
        if (!plane.Resize(grown.width, grown.height))
            return false;
        std::vector<TBpp8> line(static_cast<std::size_t>(target.tilesAcross) * kTileSize + kTileSize);
        for (int j = 0; j < grown.height; ++j) {
            if (!target.ReadRow(line.data(), grown.x, grown.y + j, grown.width))
                return false;
            std::memcpy(plane.PixelPtr(0, j), line.data() + grown.x, static_cast<std::size_t>(grown.width));
        }
        if (!BilateralFilterPlane(plane, params, context.progress))
            return false;
        WriteBackRows(context, target, area, [&](TBpp8* span, int y, const std::vector<std::uint8_t>& mask) {
            const TBpp8* from = plane.ConstPixelPtr(area.x - grown.x, y - grown.y);
            for (int i = 0; i < area.width; ++i)
                if (mask[static_cast<std::size_t>(i)])
                    span[i] = from[i];
        });
    }
    target.CompactAll();
    return true;
}

} // namespace vorn
