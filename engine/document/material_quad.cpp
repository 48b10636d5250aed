#include "engine/document/material_quad.h"

#include "engine/blend/blend_math.h"
#include "engine/image/bilinear.h"
#include "engine/image/image32.h"
#include "engine/image/rotated_copy_fixed.h"
#include "engine/image/tiled_draw.h"
#include "engine/support/parallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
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
// Source pixels held in tiles that telling whether one target tile draws
// uniformly may read: about what drawing the tile pixel by pixel reads.
constexpr std::int64_t kUniformReadBudget = std::int64_t{kTileSize} * kTileSize;

// The value every source pixel of columns c0..c1 and rows r0..r1 holds,
// pixels outside the store counting as 0; false when they differ or when
// telling would read more than the budget of pixels held in tiles.
bool UniformRegion(const TiledImage32& source, TFixed64 c0, TFixed64 c1, TFixed64 r0, TFixed64 r1, TBpp32& out)
{
    const bool outside = c0 < 0 || r0 < 0 || c1 >= source.width || r1 >= source.height;
    const int x0 = static_cast<int>(std::max<TFixed64>(c0, 0));
    const int y0 = static_cast<int>(std::max<TFixed64>(r0, 0));
    const int x1 = static_cast<int>(std::min<TFixed64>(c1, source.width - 1));
    const int y1 = static_cast<int>(std::min<TFixed64>(r1, source.height - 1));
    bool known = outside;
    TBpp32 value = 0;
    const auto meet = [&](TBpp32 p) {
        if (!known) {
            value = p;
            known = true;
        }
        return p == value;
    };
    std::int64_t budget = kUniformReadBudget;
    for (int row = y0 >> kTileShift; x0 <= x1 && y0 <= y1 && row <= y1 >> kTileShift; ++row) {
        for (int col = x0 >> kTileShift; col <= x1 >> kTileShift; ++col) {
            const CImage32* tile = source.FindTile(col, row);
            if (!tile) {
                if (!meet(source.TileFill(col, row)))
                    return false;
                continue;
            }
            const int left = std::max(x0, col << kTileShift) - (col << kTileShift);
            const int right = std::min(x1, (col << kTileShift) + kTileSize - 1) - (col << kTileShift);
            const int top = std::max(y0, row << kTileShift) - (row << kTileShift);
            const int bottom = std::min(y1, (row << kTileShift) + kTileSize - 1) - (row << kTileShift);
            budget -= std::int64_t{right - left + 1} * (bottom - top + 1);
            if (budget < 0)
                return false;
            for (int y = top; y <= bottom; ++y) {
                const TBpp32* p = TTiledTraits<CImage32>::TileRow(*tile, y);
                for (int x = left; x <= right; ++x)
                    if (!meet(p[x]))
                        return false;
            }
        }
    }
    out = value;
    return true;
}

// Every pixel of the store is transparent, so that whatever is sampled from
// it blends in at weight 0 and leaves the target as it was.
bool AllTransparent(const TiledImage32& source)
{
    for (int row = 0; row < source.tilesDown; ++row) {
        for (int col = 0; col < source.tilesAcross; ++col) {
            const CImage32* tile = source.FindTile(col, row);
            if (!tile) {
                if (ChA(source.TileFill(col, row)) != 0)
                    return false;
                continue;
            }
            const int columns = std::min(kTileSize, source.width - (col << kTileShift));
            const int rows = std::min(kTileSize, source.height - (row << kTileShift));
            for (int y = 0; y < rows; ++y) {
                const TBpp32* p = TTiledTraits<CImage32>::TileRow(*tile, y);
                for (int x = 0; x < columns; ++x)
                    if (ChA(p[x]) != 0)
                        return false;
            }
        }
    }
    return true;
}

// What the row drawer leaves in a pixel holding `under` whose samples all
// come from source pixels of one value: drawn through the drawer itself, one
// pixel from a 2 x 2 source of the value, so the blend is its very own. The
// last answer is kept, as neighbouring tiles mostly ask the same.
class CUniformDraw {
public:
    CUniformDraw(std::uint8_t opacity, bool smooth) : opacity_(opacity), smooth_(smooth) {}

    // False when the small source cannot be had.
    bool Over(TBpp32 under, TBpp32 value, TBpp32& out)
    {
        if (!valid_ || under != under_ || value != value_) {
            if (!source_.Resize(2, 2))
                return false;
            source_.Fill(value);
            TMapQuad quad;
            (void)quad.AddVertex(0.0, 0.0, 0.5, 0.5);
            (void)quad.AddVertex(1.0, 0.0, 1.5, 0.5);
            (void)quad.AddVertex(1.0, 1.0, 1.5, 1.5);
            (void)quad.AddVertex(0.0, 1.0, 0.5, 1.5);
            result_ = under;
            DrawImageQuadRow32(&result_, 1, 1, 0, source_, quad, opacity_, smooth_);
            under_ = under;
            value_ = value;
            valid_ = true;
        }
        out = result_;
        return true;
    }
    // The sample a source pixel of the value gives; its weight decides
    // whether the target changes at all.
    TBpp32 Sample(TBpp32 value) const
    {
        if (!smooth_)
            return value;
        const TBpp32 four[4] = {value, value, value, value};
        return BilinearAlphaMean32(four, TBilinearWeights{});
    }
    std::uint8_t Opacity() const { return opacity_; }

private:
    CImage32 source_;
    std::uint8_t opacity_;
    bool smooth_;
    bool valid_ = false;
    TBpp32 under_ = 0;
    TBpp32 value_ = 0;
    TBpp32 result_ = 0;
};

// A drawing of a quad onto a store's rows. The rows are drawn as the plain
// images' drawer draws bands of kBandRows rows from the quad's top row, each
// band with the quad moved onto it by whole pixels, so that every row sees
// the very positions it saw there.
//
// A tile row at a time: a target position that lies wholly inside the drawn
// span of each of its rows, and whose rows all sample source pixels of one
// value (bilinear neighbours included), comes out uniform. It takes the
// drawn value as its fill without a tile, or is left alone when the samples
// blend in at weight 0. The other positions are drawn pixel by pixel, each
// run of them in a row on its own so that no settled position between or
// before them is sampled, and the tiles they leave uniform are compacted
// before the next tile row: neither time nor tiles grow with the pixels of
// uniform regions.
struct TTiledQuadRows {
    TiledImage32* target = nullptr;
    const TiledImage32* source = nullptr;
    const TMapQuad* quad = nullptr;
    std::uint8_t opacity = 255;
    bool smooth = false;
    int x0 = 0;
    int y0 = 0;
    int w = 0;

    // Rows top..bottom - 1 through the row buffer; whole tile rows but at
    // the quad's top and bottom. The pixels sampled are added to `sampled`.
    // False when a small buffer could not be had.
    bool Draw(TBpp32* buffer, int top, int bottom, std::int64_t& sampled) const
    {
        TWork work(*this);
        bool ok = true;
        for (int y = top; ok && y < bottom;) {
            const int next = std::min(bottom, ((y >> kTileShift) + 1) << kTileShift);
            ok = DrawTileRow(work, buffer, y, next);
            y = next;
        }
        sampled += work.sampled;
        return ok;
    }

private:
    struct TWork {
        explicit TWork(const TTiledQuadRows& rows) : uniform(rows.opacity, rows.smooth) {}
        CUniformDraw uniform;
        std::unique_ptr<CQuadRowScan> scan;
        int band = -1;
        int bandTop = 0;
        TQuadRowSpan samplings[kTileSize];
        // Per tile column of the drawing: drawn as a fill value or left
        // alone.
        std::vector<char> settled;
        std::int64_t sampled = 0;
    };

    const CQuadRowScan& ScanFor(TWork& work, int y) const
    {
        if ((y - y0) / kBandRows != work.band) {
            work.band = (y - y0) / kBandRows;
            work.bandTop = y0 + work.band * kBandRows;
            TMapQuad local = *quad;
            for (int i = 0; i < local.count; ++i) {
                local.vertices[i].x -= x0;
                local.vertices[i].y -= work.bandTop;
            }
            work.scan = std::make_unique<CQuadRowScan>(local, w, kBandRows, smooth);
        }
        return *work.scan;
    }

    bool DrawTileRow(TWork& work, TBpp32* buffer, int top, int bottom) const
    {
        const int tileRow = top >> kTileShift;
        const int firstCol = x0 >> kTileShift;
        const int lastCol = (x0 + w - 1) >> kTileShift;
        work.settled.assign(static_cast<std::size_t>(lastCol - firstCol + 1), 0);
        for (int y = top; y < bottom; ++y)
            work.samplings[y - top] = ScanFor(work, y).Row(y - work.bandTop);
        const bool wholeRows = top == tileRow << kTileShift
                            && bottom == std::min(target->height, (tileRow + 1) << kTileShift);
        for (int col = firstCol; wholeRows && col <= lastCol; ++col)
            if (!SettleUniform(work, col, tileRow, top, bottom, work.settled[static_cast<std::size_t>(col - firstCol)]))
                return false;
        const auto settled = [&](int col) { return work.settled[static_cast<std::size_t>(col - firstCol)] != 0; };
        for (int y = top; y < bottom; ++y) {
            const TQuadRowSpan& s = work.samplings[y - top];
            if (!s.drawn)
                continue;
            const int spanLast = (x0 + s.end - 1) >> kTileShift;
            for (int col = (x0 + s.first) >> kTileShift; col <= spanLast;) {
                if (settled(col)) {
                    ++col;
                    continue;
                }
                int end = col + 1;
                while (end <= spanLast && !settled(end))
                    ++end;
                // Ending a pixel short of the boundary keeps the next
                // position's segment out.
                const int left = col << kTileShift;
                const int width = ((end - col) << kTileShift) - 1;
                col = end;
                if (!target->ReadRow(buffer, left, y, width))
                    continue;
                const TQuadRowSpan part = s.Part(left - x0, left + width + 1 - x0);
                DrawTiledSpan32(buffer + x0, part, *source, opacity, smooth);
                work.sampled += part.end - part.first;
                (void)target->WriteRow(buffer, left, y, width);
            }
        }
        for (int col = firstCol; col <= lastCol; ++col)
            if (!settled(col) && target->FindTile(col, tileRow))
                target->CompactTile(col, tileRow);
        return true;
    }

    // Settles the position when it draws uniformly; false only when the
    // small source of the uniform drawing could not be had.
    bool SettleUniform(TWork& work, int col, int tileRow, int top, int bottom, char& settled) const
    {
        const int left = (col << kTileShift) - x0;
        const int right = std::min(target->width, (col + 1) << kTileShift) - 1 - x0;
        if (left < 0 || right >= w)
            return true;
        TFixed64 minU = 0, maxU = 0, minV = 0, maxV = 0;
        for (int y = top; y < bottom; ++y) {
            const TQuadRowSpan& s = work.samplings[y - top];
            if (!s.drawn || s.first > left || s.end <= right)
                return true;
            const TFixed64 ua = s.UAt(left), ub = s.UAt(right), va = s.VAt(left), vb = s.VAt(right);
            const TFixed64 rowMinU = std::min(ua, ub), rowMaxU = std::max(ua, ub);
            const TFixed64 rowMinV = std::min(va, vb), rowMaxV = std::max(va, vb);
            minU = y == top ? rowMinU : std::min(minU, rowMinU);
            maxU = y == top ? rowMaxU : std::max(maxU, rowMaxU);
            minV = y == top ? rowMinV : std::min(minV, rowMinV);
            maxV = y == top ? rowMaxV : std::max(maxV, rowMaxV);
        }
        // A bilinear sample reads the pixel at and the one after its
        // position in each direction.
        const int reach = smooth ? 1 : 0;
        TBpp32 value = 0;
        if (!UniformRegion(*source, minU >> 16, (maxU >> 16) + reach, minV >> 16, (maxV >> 16) + reach, value))
            return true;
        const TBpp32 sample = work.uniform.Sample(value);
        const std::uint32_t weight = ChA(sample) * opacity;
        settled = 1;
        if (weight == 0)
            return true;
        const bool present = target->FindTile(col, tileRow) != nullptr;
        if (present && weight != 255u * 255u) {
            settled = 0;
            return true;
        }
        TBpp32 drawn = 0;
        if (!work.uniform.Over(target->TileFill(col, tileRow), value, drawn))
            return false;
        if (present || drawn != target->TileFill(col, tileRow))
            target->SetTileFill(col, tileRow, drawn);
        return true;
    }
};

// One task's share: whole tile rows, so that no two tasks write one tile.
struct TTiledQuadTask {
    const TTiledQuadRows* rows = nullptr;
    TBpp32* buffer = nullptr;
    int top = 0;
    int bottom = 0;
    bool ok = true;
    std::int64_t sampled = 0;
};

} // namespace

bool DrawTiledQuad32(TiledImage32& target, const TiledImage32& source, const TMapQuad& quad, const TQuadDrawOp& op,
                     TQuadDrawCost* cost)
{
    if (quad.count < 3)
        return false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!QuadBounds(quad, target, x0, y0, x1, y1) || source.width <= 0 || source.height <= 0 || !source.tiles)
        return true;
    // A transparent picture blends in nowhere.
    if (AllTransparent(source))
        return true;
    const TTiledQuadRows rows{&target, &source, &quad, op.opacity, op.sampling != 0, x0, y0, x1 - x0};
    const int firstTileRow = y0 / kTileSize;
    const int tileRows = (y1 - 1) / kTileSize - firstTileRow + 1;
    const bool large = static_cast<std::int64_t>(x1 - x0) * (y1 - y0) >= kParallelArea;
    const int n = large && IsMultithreadingEnabled()
                      ? std::min({RowBandCount(y1 - y0), tileRows, target.workerRowBufferCount})
                      : 1;
    std::int64_t sampled = 0;
    const auto done = [&](bool ok) {
        if (cost)
            cost->sampledPixels += sampled;
        return ok;
    };
    if (n < 2) {
        std::vector<TBpp32> row;
        try {
            row = TileRowBuffer(target);
            return done(rows.Draw(row.data(), y0, y1, sampled));
        } catch (const std::bad_alloc&) {
            return done(false);
        }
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
        auto* task = static_cast<TTiledQuadTask*>(item);
        try {
            task->ok = task->rows->Draw(task->buffer, task->top, task->bottom, task->sampled);
        } catch (const std::bad_alloc&) {
            task->ok = false;
        }
        return nullptr;
    }, items);
    for (const TTiledQuadTask& task : tasks)
        sampled += task.sampled;
    return done(std::all_of(tasks.begin(), tasks.end(), [](const TTiledQuadTask& t) { return t.ok; }));
}

bool DrawMaterialBitmapTiled32(TiledImage32& target, double cx, double cy, double rot, double mx, double my,
                               const TiledImage32& source, const TQuadDrawOp& op, TQuadDrawCost* cost)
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
    return DrawTiledQuad32(target, source, quad, op, cost);
}

} // namespace vorn
