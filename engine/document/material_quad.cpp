#include "engine/document/material_quad.h"

#include "engine/image/image32.h"
#include "engine/image/tiled_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace vorn {

namespace {

constexpr int kBandRows = 128;

// A row buffer for the row interface, which reads whole tile segments.
std::vector<TBpp32> TileRowBuffer(const TiledImage32& image)
{
    return std::vector<TBpp32>(static_cast<std::size_t>(image.tilesAcross + 1) * kTileSize);
}

// Bounds of the quad on the target, whole pixels, clipped; false when empty.
bool QuadBounds(const TMapQuad& quad, const TiledImage32& target, int& x0, int& y0, int& x1, int& y1)
{
    double minX = quad.vertices[0].x, maxX = minX;
    double minY = quad.vertices[0].y, maxY = minY;
    for (int i = 1; i < quad.count; ++i) {
        minX = std::min(minX, quad.vertices[i].x);
        maxX = std::max(maxX, quad.vertices[i].x);
        minY = std::min(minY, quad.vertices[i].y);
        maxY = std::max(maxY, quad.vertices[i].y);
    }
    if (!(minX < target.width) || !(maxX >= 0.0) || !(minY < target.height) || !(maxY >= 0.0))
        return false;
    x0 = minX > 0.0 ? static_cast<int>(minX) : 0;
    y0 = minY > 0.0 ? static_cast<int>(minY) : 0;
    x1 = maxX + 1.0 < target.width ? static_cast<int>(maxX) + 1 : target.width;
    y1 = maxY + 1.0 < target.height ? static_cast<int>(maxY) + 1 : target.height;
    return x0 < x1 && y0 < y1;
}

} // namespace

bool CopyTiledToImage32(CImage32& out, const TiledImage32& source)
{
    if (!out.Resize(source.width, source.height) || out.width != source.width || out.height != source.height)
        return false;
    TPaintOp32 copy;
    copy.mode = EPaintMode::kCopy;
    (void)BlitTiledAll32ToImage32(copy, out, 0, 0, source);
    return true;
}

bool CopyImageToTiled32(TiledImage32& store, const CImage32& pixels)
{
    if (!store.Resize(pixels.width, pixels.height))
        return false;
    std::vector<TBpp32> row;
    try {
        row = TileRowBuffer(store);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = 0; y < store.height; ++y) {
        (void)store.ReadRow(row.data(), 0, y, store.width);
        std::memcpy(row.data(), pixels.ConstPixelPtrFast(0, y), sizeof(TBpp32) * static_cast<std::size_t>(store.width));
        (void)store.WriteRow(row.data(), 0, y, store.width);
    }
    return true;
}

bool DrawTiledQuad32(TiledImage32& target, const TiledImage32& source, const TMapQuad& quad, const TQuadDrawOp& op)
{
    if (quad.count < 3)
        return false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!QuadBounds(quad, target, x0, y0, x1, y1) || source.width <= 0 || source.height <= 0)
        return true;
    CImage32 pixels;
    CImage32 band;
    const int w = x1 - x0;
    if (!CopyTiledToImage32(pixels, source) || !band.Resize(w, kBandRows) || band.width != w)
        return false;
    std::vector<TBpp32> row;
    try {
        row = TileRowBuffer(target);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const bool smooth = op.sampling != 0;
    for (int top = y0; top < y1; top += kBandRows) {
        const int rows = std::min(kBandRows, y1 - top);
        for (int r = 0; r < rows; ++r) {
            (void)target.ReadRow(row.data(), x0, top + r, w);
            std::memcpy(band.PixelPtrFast(0, r), row.data() + x0, sizeof(TBpp32) * static_cast<std::size_t>(w));
        }
        // Whole-pixel shifts keep every row centre and span start where it was.
        TMapQuad local = quad;
        for (int i = 0; i < local.count; ++i) {
            local.vertices[i].x -= x0;
            local.vertices[i].y -= top;
        }
        (void)DrawImageQuad32(band, pixels, local, op.opacity, smooth);
        for (int r = 0; r < rows; ++r) {
            (void)target.ReadRow(row.data(), x0, top + r, w);
            std::memcpy(row.data() + x0, band.PixelPtrFast(0, r), sizeof(TBpp32) * static_cast<std::size_t>(w));
            (void)target.WriteRow(row.data(), x0, top + r, w);
        }
    }
    return true;
}

bool DrawMaterialBitmapTiled32(TiledImage32& target, double cx, double cy, double rot, double mx, double my,
                               const TiledImage32& source, const TQuadDrawOp& op)
{
    const double w = source.width;
    const double h = source.height;
    const double local[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    const double uv[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const double c = std::cos(rot);
    const double s = std::sin(rot);
    TMapQuad quad;
    for (int i = 0; i < 4; ++i) {
        const double lx = local[i][0];
        const double ly = local[i][1];
        (void)quad.AddVertex(cx + c * mx * lx - s * my * ly, cy + s * mx * lx + c * my * ly, uv[i][0], uv[i][1]);
    }
    return DrawTiledQuad32(target, source, quad, op);
}

} // namespace vorn
