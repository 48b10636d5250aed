#include "engine/filter/morphology.h"

#include "engine/filter/morphology_kernels.h"
#include "engine/filter/morphology_store.h"
#include "engine/support/parallel.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <vector>

namespace vorn {
namespace {

using morph::TByteStore;
using morph::TMaxOp;
using morph::TMinOp;

enum class EKind { kDilate, kErode, kErodeAlt };

std::uint8_t OutsideOf(EKind kind)
{
    return kind == EKind::kErodeAlt ? 255 : 0;
}

std::uint8_t Extreme(EKind kind, std::uint8_t a, std::uint8_t b)
{
    return kind == EKind::kDilate ? std::max(a, b) : std::min(a, b);
}

std::unique_ptr<std::uint8_t[]> Bytes(std::size_t n)
{
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[std::max<std::size_t>(n, 1)]);
}

// Filters `rows` output rows of `lanes` bytes from `in` (rows + 2 radius
// rows) with the window of the kind.
void Filter(EKind kind, const std::uint8_t* in, std::uint8_t* out, std::uint8_t* a, std::uint8_t* b, int rows,
            int lanes, int radius)
{
    if (kind == EKind::kDilate)
        morph::SlidingExtreme<TMaxOp>(in, out, a, b, rows, lanes, 2 * radius + 1);
    else
        morph::SlidingExtreme<TMinOp>(in, out, a, b, rows, lanes, 2 * radius + 1);
}

// One pass: what every destination tile becomes and which tiles need work.
template <class T>
class CPass {
public:
    using Store = TByteStore<T>;

    // A window wider than the image along the pass sees the whole line and
    // the outside from every pixel, as one exactly as wide does: the radius
    // is cut to the line's length, which keeps the spans it reads (and their
    // ends) small whatever radius a caller passes.
    CPass(const TiledImage<T>& src, TiledImage<T>& dst, int radius, EKind kind, bool horizontal)
        : src_(src), dst_(dst), radius_(std::min(radius, horizontal ? src.width : src.height)), kind_(kind),
          horizontal_(horizontal), outside_(OutsideOf(kind))
    {
    }

    bool Run(TProgressCallback progress)
    {
        if (&src_ == &dst_)
            return false;
        if (radius_ <= 0)
            return dst_.Assign(src_);
        if (!dst_.Resize(src_.width, src_.height))
            return false;
        Plan();
        std::vector<TTask> tasks;
        const int lines = horizontal_ ? dst_.tilesDown : dst_.tilesAcross;
        const int along = horizontal_ ? dst_.tilesAcross : dst_.tilesDown;
        for (int line = 0; line < lines; ++line) {
            TTask task{this, line, {}};
            task.tiles.assign(static_cast<std::size_t>(along), nullptr);
            bool any = false;
            for (int t = 0; t < along; ++t) {
                const int col = horizontal_ ? t : line;
                const int row = horizontal_ ? line : t;
                any = any || compute_[static_cast<std::size_t>(row * dst_.tilesAcross + col)];
            }
            if (any)
                tasks.push_back(std::move(task));
        }
        std::vector<void*> items;
        for (TTask& t : tasks)
            items.push_back(&t);
        ParallelFor(&CPass::RunTask, items, progress);
        for (const TTask& t : tasks)
            for (int i = 0; i < along; ++i)
                if (t.tiles[static_cast<std::size_t>(i)])
                    dst_.CompactTile(horizontal_ ? i : t.line, horizontal_ ? t.line : i);
        return !buffersMissed_.load(std::memory_order_relaxed);
    }

private:
    struct TTask {
        CPass* pass;
        int line;
        // Per tile along the line: the destination tile to compute, or null.
        std::vector<T*> tiles;
    };

    // A destination tile whose window (the source positions its pixels can
    // reach along the pass, clipped to the image) is one uniform fill takes
    // that fill, unless the window also reaches outside the image and the
    // outside value would change it.
    void Plan()
    {
        compute_.assign(static_cast<std::size_t>(dst_.tileCount), false);
        const int size = horizontal_ ? src_.width : src_.height;
        for (int row = 0; row < dst_.tilesDown; ++row) {
            for (int col = 0; col < dst_.tilesAcross; ++col) {
                const int t = horizontal_ ? col : row;
                const std::int64_t lo = std::int64_t{t} * kTileSize - radius_;
                const std::int64_t hi = std::min<std::int64_t>(std::int64_t{t} * kTileSize + kTileSize - 1, size - 1)
                                      + radius_;
                const int t0 = static_cast<int>(std::max<std::int64_t>(lo, 0) >> kTileShift);
                const int t1 = static_cast<int>(std::min<std::int64_t>(hi, size - 1) >> kTileShift);
                bool uniform = true;
                std::uint8_t value = 0;
                for (int u = t0; u <= t1 && uniform; ++u) {
                    const int c = horizontal_ ? u : col;
                    const int r = horizontal_ ? row : u;
                    if (src_.FindTile(c, r)) {
                        uniform = false;
                        break;
                    }
                    const std::uint8_t f = Store::FillByte(src_.TileFill(c, r));
                    if (u == t0)
                        value = f;
                    else if (f != value)
                        uniform = false;
                }
                if (uniform && (lo < 0 || hi > size - 1) && Extreme(kind_, value, outside_) != value)
                    uniform = false;
                if (uniform)
                    dst_.SetTileFill(col, row, Store::FillOf(value));
                else
                    compute_[static_cast<std::size_t>(row * dst_.tilesAcross + col)] = true;
            }
        }
    }

    static void RunTask(void* param)
    {
        int slot = 0;
        int slots = 0;
        int serial = 0;
        auto* task = static_cast<TTask*>(static_cast<TParallelFuncParam*>(param)->Get(slot, slots, serial));
        task->pass->MakeTiles(*task);
        if (task->pass->horizontal_)
            task->pass->RunRow(*task);
        else
            task->pass->RunColumn(*task);
    }

    // The task's own destination tiles, made by the task: no other task
    // touches these grid positions. A tile that cannot be made is left out
    // of the work.
    void MakeTiles(TTask& task)
    {
        for (int t = 0; t < static_cast<int>(task.tiles.size()); ++t) {
            const int col = horizontal_ ? t : task.line;
            const int row = horizontal_ ? task.line : t;
            if (compute_[static_cast<std::size_t>(row * dst_.tilesAcross + col)])
                task.tiles[static_cast<std::size_t>(t)] = dst_.GetTileUnchecked(col, row);
        }
    }

    // Runs of consecutive tiles to compute along a line: [first, last].
    template <class TVisit>
    static void ForEachRun(const std::vector<T*>& tiles, TVisit&& visit)
    {
        const int n = static_cast<int>(tiles.size());
        for (int i = 0; i < n;) {
            if (!tiles[static_cast<std::size_t>(i)]) {
                ++i;
                continue;
            }
            int j = i;
            while (j + 1 < n && tiles[static_cast<std::size_t>(j + 1)])
                ++j;
            visit(i, j);
            i = j + 1;
        }
    }

    // Horizontal pass over one tile row: each image row of it filtered along
    // x, run of tiles by run of tiles.
    void RunRow(TTask& task)
    {
        const int width = src_.width;
        const int y0 = task.line * kTileSize;
        const int y1 = std::min(src_.height, y0 + kTileSize);
        ForEachRun(task.tiles, [&](int first, int last) {
            const int x0 = first * kTileSize;
            const int span = (last - first + 1) * kTileSize;
            const int n = std::min(width, x0 + span) - x0;
            const std::size_t inBytes = static_cast<std::size_t>(n) + 2 * static_cast<std::size_t>(radius_);
            auto in = Bytes(inBytes);
            auto a = Bytes(inBytes);
            auto b = Bytes(inBytes);
            auto out = Bytes(static_cast<std::size_t>(span));
            if (!in || !a || !b || !out) {
                // The run's tiles keep the fill they were made with.
                buffersMissed_.store(true, std::memory_order_relaxed);
                return;
            }
            for (int y = y0; y < y1; ++y) {
                morph::ReadSpan(src_, y, x0 - radius_, x0 + n + radius_, outside_, in.get());
                Filter(kind_, in.get(), out.get(), a.get(), b.get(), n, 1, radius_);
                // Past the right edge the tile repeats the last pixel, so a
                // uniform result stays uniform for compaction.
                std::fill(out.get() + n, out.get() + span, out[static_cast<std::size_t>(n - 1)]);
                for (int t = first; t <= last; ++t)
                    Store::WriteRow(*task.tiles[static_cast<std::size_t>(t)], y - y0,
                                    out.get() + (t - first) * kTileSize);
            }
            for (int t = first; t <= last; ++t)
                RepeatLastRow(*task.tiles[static_cast<std::size_t>(t)], y1 - y0);
        });
    }

    // Vertical pass over one tile column: the 128 byte columns of the strip
    // filtered down their rows together.
    void RunColumn(TTask& task)
    {
        const int x0 = task.line * kTileSize;
        const int lanesInImage = std::min(kTileSize, src_.width - x0);
        ForEachRun(task.tiles, [&](int first, int last) {
            const int y0 = first * kTileSize;
            const int rows = std::min(src_.height, (last + 1) * kTileSize) - y0;
            const std::size_t inRows = static_cast<std::size_t>(rows) + 2 * static_cast<std::size_t>(radius_);
            auto in = Bytes(inRows * kTileSize);
            auto a = Bytes(inRows * kTileSize);
            auto b = Bytes(inRows * kTileSize);
            auto out = Bytes(static_cast<std::size_t>(rows) * kTileSize);
            if (!in || !a || !b || !out) {
                // The run's tiles keep the fill they were made with.
                buffersMissed_.store(true, std::memory_order_relaxed);
                return;
            }
            for (std::size_t i = 0; i < inRows; ++i)
                morph::ReadSpan(src_, y0 - radius_ + static_cast<int>(i), x0, x0 + kTileSize, outside_,
                                in.get() + i * kTileSize);
            Filter(kind_, in.get(), out.get(), a.get(), b.get(), rows, kTileSize, radius_);
            for (int y = 0; y < rows; ++y) {
                std::uint8_t* line = out.get() + static_cast<std::size_t>(y) * kTileSize;
                std::fill(line + lanesInImage, line + kTileSize, line[lanesInImage - 1]);
                Store::WriteRow(*task.tiles[static_cast<std::size_t>(first + y / kTileSize)], y % kTileSize, line);
            }
            RepeatLastRow(*task.tiles[static_cast<std::size_t>(last)], rows - (last - first) * kTileSize);
        });
    }

    // Below the bottom edge a tile repeats its last row inside the image, so
    // a uniform result stays uniform for compaction.
    static void RepeatLastRow(T& tile, int rowsInImage)
    {
        if (rowsInImage >= kTileSize || rowsInImage <= 0)
            return;
        std::uint8_t line[kTileSize];
        Store::Read(tile, rowsInImage - 1, 0, kTileSize, line);
        for (int y = rowsInImage; y < kTileSize; ++y)
            Store::WriteRow(tile, y, line);
    }

    const TiledImage<T>& src_;
    TiledImage<T>& dst_;
    const int radius_;
    const EKind kind_;
    const bool horizontal_;
    const std::uint8_t outside_;
    std::vector<bool> compute_;
    // A run of tiles was left out for want of its work buffers.
    std::atomic<bool> buffersMissed_{false};
};

template <class T>
bool RunPass(const TiledImage<T>& src, TiledImage<T>& dst, int radius, EKind kind, bool horizontal,
             TProgressCallback progress)
{
    return CPass<T>(src, dst, radius, kind, horizontal).Run(progress);
}

// Horizontal pass into a temporary, vertical pass back into the image.
template <class T>
bool Square(TiledImage<T>& image, int radius, EKind kind, TProgressCallback progress)
{
    if (radius <= 0)
        return true;
    TiledImage<T> temp;
    // A tile the temporary, or the image in the second pass, could not
    // make would pass on as a hole.
    if (!RunPass(image, temp, radius, kind, true, progress) || temp.MissedTiles() != 0)
        return false;
    const std::uint32_t missed = image.MissedTiles();
    return RunPass(temp, image, radius, kind, false, progress) && image.MissedTiles() == missed;
}

} // namespace

bool DilateTiled8PassH(const TiledImage8& source, TiledImage8& destination, int radius, TProgressCallback progress)
{
    return RunPass(source, destination, radius, EKind::kDilate, true, progress);
}

bool DilateTiled8PassV(const TiledImage8& source, TiledImage8& destination, int radius, TProgressCallback progress)
{
    return RunPass(source, destination, radius, EKind::kDilate, false, progress);
}

bool ErodeTiled8PassH(const TiledImage8& source, TiledImage8& destination, int radius, TProgressCallback progress)
{
    return RunPass(source, destination, radius, EKind::kErode, true, progress);
}

bool ErodeTiled8PassV(const TiledImage8& source, TiledImage8& destination, int radius, TProgressCallback progress)
{
    return RunPass(source, destination, radius, EKind::kErode, false, progress);
}

bool ErodeTiled8AltPassH(const TiledImage8& source, TiledImage8& destination, int radius,
                         TProgressCallback progress)
{
    return RunPass(source, destination, radius, EKind::kErodeAlt, true, progress);
}

bool ErodeTiled8AltPassV(const TiledImage8& source, TiledImage8& destination, int radius,
                         TProgressCallback progress)
{
    return RunPass(source, destination, radius, EKind::kErodeAlt, false, progress);
}

bool DilateTiled1PassH(const TiledImage1& source, TiledImage1& destination, int radius, TProgressCallback progress)
{
    return RunPass(source, destination, radius, EKind::kDilate, true, progress);
}

bool DilateTiled1PassV(const TiledImage1& source, TiledImage1& destination, int radius, TProgressCallback progress)
{
    return RunPass(source, destination, radius, EKind::kDilate, false, progress);
}

bool ErodeTiled1PassH(const TiledImage1& source, TiledImage1& destination, int radius, TProgressCallback progress)
{
    return RunPass(source, destination, radius, EKind::kErode, true, progress);
}

bool ErodeTiled1PassV(const TiledImage1& source, TiledImage1& destination, int radius, TProgressCallback progress)
{
    return RunPass(source, destination, radius, EKind::kErode, false, progress);
}

bool DilateTiled8(TiledImage8& image, int radius, TProgressCallback progress)
{
    return Square(image, radius, EKind::kDilate, progress);
}

bool ErodeTiled8(TiledImage8& image, int radius, TProgressCallback progress)
{
    return Square(image, radius, EKind::kErode, progress);
}

bool ErodeTiled8Alt(TiledImage8& image, int radius, TProgressCallback progress)
{
    return Square(image, radius, EKind::kErodeAlt, progress);
}

bool DilateTiled1(TiledImage1& image, int radius, TProgressCallback progress)
{
    return Square(image, radius, EKind::kDilate, progress);
}

bool ErodeTiled1(TiledImage1& image, int radius, TProgressCallback progress)
{
    return Square(image, radius, EKind::kErode, progress);
}

bool DilateTiled8Cross(TiledImage8& image, int radius, TProgressCallback progress)
{
    if (radius <= 0)
        return true;
    TiledImage8 across;
    TiledImage8 down;
    if (!DilateTiled8PassH(image, across, radius, progress) || !DilateTiled8PassV(image, down, radius, progress))
        return false;
    morph::MaxTiles(across, down);
    return image.Assign(across);
}

namespace morph {

void MaxTiles(TiledImage8& dst, const TiledImage8& src)
{
    for (int row = 0; row < dst.tilesDown; ++row) {
        for (int col = 0; col < dst.tilesAcross; ++col) {
            const CImage8* from = src.FindTile(col, row);
            const TBpp8 fromFill = src.TileFill(col, row);
            const CImage8* to = dst.FindTile(col, row);
            const TBpp8 toFill = dst.TileFill(col, row);
            if (!from) {
                if (fromFill == 0 || (!to && toFill >= fromFill))
                    continue;
                if (!to && fromFill >= toFill) {
                    dst.SetTileFill(col, row, fromFill);
                    continue;
                }
            } else if (!to && toFill == 255) {
                continue;
            }
            CImage8* tile = dst.GetTile(col, row);
            if (!tile)
                continue;
            std::uint8_t* d = tile->Data();
            constexpr std::ptrdiff_t n = std::ptrdiff_t{kTileSize} * kTileSize;
            if (from) {
                morph::CombineInto<TMaxOp>(d, from->Data(), from->Data(), n);
            } else {
                std::uint8_t fill[kTileSize];
                std::fill(fill, fill + kTileSize, fromFill);
                for (int y = 0; y < kTileSize; ++y)
                    morph::CombineInto<TMaxOp>(d + y * kTileSize, fill, fill, kTileSize);
            }
            dst.CompactTile(col, row);
        }
    }
}

} // namespace morph

} // namespace vorn
