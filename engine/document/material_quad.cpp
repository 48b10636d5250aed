#include "engine/document/material_quad.h"

#include "engine/image/image32.h"
#include "engine/image/tiled_draw.h"
#include "engine/support/parallel.h"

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

namespace {

// Pixels below which a drawing stays on the calling thread: starting the
// tasks would cost more than they save.
constexpr std::int64_t kParallelArea = 256 * 1024;

// A drawing of a quad onto a store's rows. The rows are drawn as the plain
// images' drawer draws bands of kBandRows rows from the quad's top row, each
// band with the quad moved onto it by whole pixels, so that every row sees
// the very positions it saw there.
struct TTiledQuadRows {
    TiledImage32* target = nullptr;
    const TiledImage32* source = nullptr;
    const TMapQuad* quad = nullptr;
    std::uint8_t opacity = 255;
    bool smooth = false;
    int x0 = 0;
    int y0 = 0;
    int w = 0;

    // Rows top..bottom - 1 through the row buffer.
    void Draw(TBpp32* buffer, int top, int bottom) const
    {
        int band = -1;
        int bandTop = 0;
        TMapQuad local;
        for (int y = top; y < bottom; ++y) {
            if ((y - y0) / kBandRows != band) {
                band = (y - y0) / kBandRows;
                bandTop = y0 + band * kBandRows;
                local = *quad;
                for (int i = 0; i < local.count; ++i) {
                    local.vertices[i].x -= x0;
                    local.vertices[i].y -= bandTop;
                }
            }
            if (!target->ReadRow(buffer, x0, y, w))
                continue;
            DrawTiledQuadRow32(buffer + x0, w, kBandRows, y - bandTop, *source, local, opacity, smooth);
            (void)target->WriteRow(buffer, x0, y, w);
        }
    }
};

// One task's share: whole tile rows, so that no two tasks write one tile.
struct TTiledQuadTask {
    const TTiledQuadRows* rows = nullptr;
    TBpp32* buffer = nullptr;
    int top = 0;
    int bottom = 0;
};

} // namespace

bool DrawTiledQuad32(TiledImage32& target, const TiledImage32& source, const TMapQuad& quad, const TQuadDrawOp& op)
{
    if (quad.count < 3)
        return false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!QuadBounds(quad, target, x0, y0, x1, y1) || source.width <= 0 || source.height <= 0)
        return true;
    const TTiledQuadRows rows{&target, &source, &quad, op.opacity, op.sampling != 0, x0, y0, x1 - x0};
    const int firstTileRow = y0 / kTileSize;
    const int tileRows = (y1 - 1) / kTileSize - firstTileRow + 1;
    const bool large = static_cast<std::int64_t>(x1 - x0) * (y1 - y0) >= kParallelArea;
    const int n = large && IsMultithreadingEnabled()
                      ? std::min({RowBandCount(y1 - y0), tileRows, target.workerRowBufferCount})
                      : 1;
    if (n < 2) {
        std::vector<TBpp32> row;
        try {
            row = TileRowBuffer(target);
        } catch (const std::bad_alloc&) {
            return false;
        }
        rows.Draw(row.data(), y0, y1);
        return true;
    }
    std::vector<TTiledQuadTask> tasks;
    std::vector<void*> items;
    try {
        tasks.resize(static_cast<std::size_t>(n));
        items.reserve(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int t = 0; t < n; ++t) {
        const TRowBand band = RowBand(tileRows, n, t);
        TTiledQuadTask& task = tasks[static_cast<std::size_t>(t)];
        task = TTiledQuadTask{&rows, target.WorkerRowBuffer(t), std::max(y0, (firstTileRow + band.top) * kTileSize),
                              std::min(y1, (firstTileRow + band.top + band.rows) * kTileSize)};
        items.push_back(&task);
    }
    ParallelRun(n, [](void* item) -> void* {
        const auto* task = static_cast<const TTiledQuadTask*>(item);
        task->rows->Draw(task->buffer, task->top, task->bottom);
        return nullptr;
    }, items);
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
