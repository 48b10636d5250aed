#include "engine/edit/leak_check.h"

#include "engine/blend/colour_tolerance.h"
#include "engine/brush/tool_settings.h"
#include "engine/compose/tiled_blit.h"
#include "engine/document/banded_composite.h"
#include "engine/document/change_notify.h"
#include "engine/document/compositor.h"
#include "engine/document/manga_document.h"
#include "engine/edit/bucket_fill.h"
#include "engine/edit/coverage_paint.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/flood_fill.h"
#include "engine/edit/tiled_row_reader.h"
#include "engine/filter/morphology.h"
#include "engine/history/manga_history.h"
#include "engine/support/clock.h"
#include "engine/support/random.h"
#include "platform/random15.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace vorn {
namespace {

constexpr int kSlotFirstFill = 23;
constexpr int kSlotBoundary = 24;
constexpr int kSlotDilate = 25;
constexpr int kSlotErode = 26;
constexpr int kSlotSecondFill = 27;
constexpr int kSlotErodeOne = 28;
constexpr int kSlotGuardedFill = 29;
constexpr int kSlotCrevices = 30;
constexpr int kCompositeFillLimit = 4194304;
constexpr int kBandedFillLimit = 1048576;

class CStopwatchSlot {
public:
    explicit CStopwatchSlot(unsigned slot) : slot_(slot) { GetStopwatch().Start(slot_); }
    ~CStopwatchSlot() { total_ = GetStopwatch().Stop(slot_); }
    CStopwatchSlot(const CStopwatchSlot&) = delete;
    CStopwatchSlot& operator=(const CStopwatchSlot&) = delete;

private:
    unsigned slot_;
    int total_ = 0;
};

// The work images of a fill with part of them missing would let it leak
// through lines that are there, or stop it short: memory running out for
// one ends the command, before anything changed, as memory running out.
void NeedWhole(bool whole)
{
    if (!whole)
        throw std::bad_alloc();
}

// X = X op Y over the whole of Y, at full opacity.
void Combine(TiledImage8& x, const TiledImage8& y, EPaintMode mode)
{
    TPaintOp8 op;
    op.mode = mode;
    op.opacity = 255;
    const std::uint32_t missed = x.MissedTiles();
    (void)BlitTiledAll8To8(op, x, 0, 0, y);
    NeedWhole(x.MissedTiles() == missed);
}

void Dilate(TiledImage8& m, int radius)
{
    m.CompactAll();
    NeedWhole(DilateTiled8(m, radius, nullptr));
}

void Erode(TiledImage8& m, int radius, bool keepEdges)
{
    m.CompactAll();
    NeedWhole(keepEdges ? ErodeTiled8Alt(m, radius, nullptr) : ErodeTiled8(m, radius, nullptr));
}

bool EmptyLike(TiledImage8& m, const TiledImage8& like)
{
    NeedWhole(m.Resize(like.width, like.height));
    return true;
}

// G = closing of B by 2, minus B; with a reference, B's copy is pruned by it
// first.
bool MakeCrevices(TiledImage8& g, const TiledImage8& boundary, const TiledImage8* pruneBy, bool keepEdges)
{
    const CStopwatchSlot timing(kSlotCrevices);
    NeedWhole(g.Assign(boundary));
    if (pruneBy)
        PruneByReference(g, *pruneBy);
    Dilate(g, 2);
    Erode(g, 2, keepEdges);
    Combine(g, boundary, EPaintMode::kSubtract);
    return true;
}

bool SeedFillTiled(const TiledImage8& source, TiledImage8& out, int x, int y)
{
    const std::uint32_t missed = out.MissedTiles();
    const bool found = EmptyLike(out, source) && FloodFillTiled8(source, out, x, y, 255, 1, nullptr);
    NeedWhole(out.MissedTiles() == missed);
    return found;
}

bool FinalFill(TLeakFillArgs& a, const TiledImage8& crevices, const TiledImage8& allowed)
{
    bool found;
    {
        const CStopwatchSlot timing(kSlotGuardedFill);
        const std::uint32_t missed = a.region->MissedTiles();
        found = LeakGuardedFill(*a.boundary, crevices, allowed, *a.region, a.x, a.y, 255, a.clip);
        NeedWhole(a.region->MissedTiles() == missed);
    }
    a.boundary->Clear();
    return found;
}

// The differing pixels of one allocated source tile set to 255 in B's tile
// at the same grid position; a tile that cannot be made stays its fill.
template <class T, class Differs>
void MarkTile(const T& tile, int col, int row, int w, int h, TiledImage8& boundary, const Differs& differs)
{
    using Traits = TTiledTraits<T>;
    CImage8* out = nullptr;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!differs(Traits::GetTilePixel(tile, x, y)))
                continue;
            if (!out && !(out = boundary.GetTile(col, row)))
                return;
            out->SetPixelFast(x, y, 255);
        }
    }
}

template <class T, class Differs>
bool BuildBoundaryOf(const TiledImage<T>& store, TiledImage8& boundary, const Differs& differs)
{
    using Traits = TTiledTraits<T>;
    if (!boundary.Resize(store.width, store.height))
        return false;
    const std::uint32_t missed = boundary.MissedTiles();
    for (int row = 0; row < store.tilesDown; ++row) {
        for (int col = 0; col < store.tilesAcross; ++col) {
            if (const T* tile = store.FindTile(col, row)) {
                const int w = std::min(kTileSize, store.width - col * kTileSize);
                const int h = std::min(kTileSize, store.height - row * kTileSize);
                MarkTile(*tile, col, row, w, h, boundary, differs);
            } else if (differs(Traits::ReadFill(store.TileFill(col, row)))) {
                boundary.SetTileFill(col, row, 255);
            }
        }
    }
    return boundary.MissedTiles() == missed;
}

// A store copied into a canvas-sized image at its exact offset.
template <class T>
bool CopyAtOffset(TiledImage<T>& canvas, int w, int h, const TiledImage<T>& store, int ofsx, int ofsy)
{
    if (!canvas.Resize(w, h))
        return false;
    const std::uint32_t missed = canvas.MissedTiles();
    TPaintOp<typename TiledImage<T>::Pixel> op;
    op.mode = EPaintMode::kCopy;
    (void)canvas.BlitRect(op, ofsx, ofsy, store, 0, 0, store.width, store.height);
    return canvas.MissedTiles() == missed;
}

bool IsAligned(const CMangaLayer& layer, int storeW, int storeH, int w, int h)
{
    return layer.ofsx == 0 && layer.ofsy == 0 && storeW == w && storeH == h;
}

// False when the target could not make a tile the overlay needed.
bool DrawMaterialOverlay(TiledImage32& target, const CMangaLayer& layer, int x, int y)
{
    TPaintOp32 op;
    op.mode = EPaintMode::kNormal;
    const std::uint32_t missed = target.MissedTiles();
    (void)BlitTiledAll32To32(op, target, x, y, layer.materials.overlay);
    return target.MissedTiles() == missed;
}

const CToolSettings& Settings(const TEditContext& context)
{
    static const CToolSettings defaults;
    return context.toolSettings ? *context.toolSettings : defaults;
}

// The guarded walk of phase 1 along one row, from x towards step (-1 or 1).
// Returns the last painted column, or x - step when nothing was painted.
struct TGuardedWalk {
    const TiledImage8& b;
    const TiledImage8& g;
    const TiledImage8& s;
    TiledImage8& p;
    std::uint8_t seedValue;
    std::uint8_t value;
    int left;
    int rightEnd;
    std::vector<std::pair<int, int>>& queue;
    std::vector<std::pair<int, int>>& deferred;

    int Walk(int x, int y, int step) const
    {
        const CTiledRowReader<CImage8> rowB(b, y), rowG(g, y), rowS(s, y);
        CTiledRowReader<CImage8> nb[2], ns[2];
        const int ny[2] = {y - 1, y + 1};
        for (int k = 0; k < 2; ++k) {
            if (ny[k] >= 0 && ny[k] < b.height) {
                nb[k] = CTiledRowReader<CImage8>(b, ny[k]);
                ns[k] = CTiledRowReader<CImage8>(s, ny[k]);
            }
        }
        bool open[2] = {true, true};
        int lastS[2] = {-1, -1};
        int last = x - step;
        for (int n = x; n >= left && n < rightEnd; n += step) {
            if (rowB.At(n) != seedValue || rowS.At(n) == 0)
                break;
            if (rowG.At(n) != 0) {
                deferred.emplace_back(n, y);
                break;
            }
            p.SetPixel(n, y, value);
            last = n;
            for (int k = 0; k < 2; ++k) {
                if (!nb[k].Valid())
                    continue;
                const int sv = ns[k].At(n);
                if (lastS[k] >= 0 && sv != lastS[k])
                    open[k] = true;
                lastS[k] = sv;
                if (nb[k].At(n) == seedValue) {
                    if (open[k]) {
                        queue.emplace_back(n, ny[k]);
                        open[k] = false;
                    }
                } else {
                    open[k] = true;
                }
            }
        }
        return last;
    }
};

} // namespace

bool BuildBoundary32(const TiledImage32& store, TiledImage8& boundary, int x, int y, int tolerance)
{
    const TBpp32 seed = store.GetPixel(x, y);
    return BuildBoundaryOf(store, boundary, [&](TBpp32 v) { return ColorDiffers32(v, seed, tolerance); });
}

bool BuildBoundary8(const TiledImage8& store, TiledImage8& boundary, int x, int y, int tolerance)
{
    const int seed = store.GetPixel(x, y);
    return BuildBoundaryOf(store, boundary, [&](TBpp8 v) { return std::abs(static_cast<int>(v) - seed) > tolerance; });
}

bool BuildBoundary1(const TiledImage1& store, TiledImage8& boundary, int x, int y)
{
    const int seed = store.GetPixel(x, y) & 1;
    return BuildBoundaryOf(store, boundary, [&](TBpp1 v) { return (v & 1) != seed; });
}

bool CopyLayerToCanvas32(const CMangaLayer& layer, int w, int h, TiledImage32& out)
{
    if (!CopyAtOffset(out, w, h, layer.store32, layer.ofsx, layer.ofsy))
        return false;
    return !layer.materials.HasItems() || DrawMaterialOverlay(out, layer, 0, 0);
}

bool CopyLayerToCanvas8(const CMangaLayer& layer, int w, int h, TiledImage8& out)
{
    return CopyAtOffset(out, w, h, layer.store8, layer.ofsx, layer.ofsy);
}

bool CopyLayerToCanvas1(const CMangaLayer& layer, int w, int h, TiledImage1& out)
{
    return CopyAtOffset(out, w, h, layer.store1, layer.ofsx, layer.ofsy);
}

int BuildLayerBoundaryCanvas(const CMangaLayer& layer, TiledImage8& boundary, int x, int y, int tolerance)
{
    const CMangaDocument* doc = layer.document;
    const int w = doc ? doc->width : layer.GetWidth(), h = doc ? doc->height : layer.GetHeight();
    GetStopwatch().Start(kSlotBoundary);
    NeedWhole(boundary.Resize(w, h));
    switch (layer.kind) {
    case kLayer32bpp: {
        if (IsAligned(layer, layer.store32.width, layer.store32.height, w, h) && !layer.materials.HasItems()) {
            NeedWhole(BuildBoundary32(layer.store32, boundary, x, y, tolerance));
            break;
        }
        TiledImage32 copy;
        NeedWhole(CopyLayerToCanvas32(layer, w, h, copy));
        NeedWhole(BuildBoundary32(copy, boundary, x, y, tolerance));
        break;
    }
    case kLayer8bpp: {
        if (IsAligned(layer, layer.store8.width, layer.store8.height, w, h)) {
            NeedWhole(BuildBoundary8(layer.store8, boundary, x, y, tolerance));
            break;
        }
        TiledImage8 copy;
        NeedWhole(CopyLayerToCanvas8(layer, w, h, copy));
        NeedWhole(BuildBoundary8(copy, boundary, x, y, tolerance));
        break;
    }
    case kLayer1bpp: {
        if (IsAligned(layer, layer.store1.width, layer.store1.height, w, h)) {
            NeedWhole(BuildBoundary1(layer.store1, boundary, x, y));
            break;
        }
        TiledImage1 copy;
        NeedWhole(CopyLayerToCanvas1(layer, w, h, copy));
        NeedWhole(BuildBoundary1(copy, boundary, x, y));
        break;
    }
    default:
        break;
    }
    return GetStopwatch().Stop(kSlotBoundary);
}

int BuildLayerBoundaryLocal(const CMangaLayer& layer, TiledImage8& boundary, int x, int y, int tolerance)
{
    GetStopwatch().Start(kSlotBoundary);
    switch (layer.kind) {
    case kLayer32bpp:
        if (layer.materials.HasItems()) {
            TiledImage32 copy;
            NeedWhole(copy.Assign(layer.store32) && DrawMaterialOverlay(copy, layer, -layer.ofsx, -layer.ofsy));
            NeedWhole(BuildBoundary32(copy, boundary, x, y, tolerance));
        } else {
            NeedWhole(BuildBoundary32(layer.store32, boundary, x, y, tolerance));
        }
        break;
    case kLayer8bpp:
        NeedWhole(BuildBoundary8(layer.store8, boundary, x, y, tolerance));
        break;
    case kLayer1bpp:
        NeedWhole(BuildBoundary1(layer.store1, boundary, x, y));
        break;
    default:
        break;
    }
    return GetStopwatch().Stop(kSlotBoundary);
}

void BuildCompositeBoundary(CMangaDocument& document, TiledImage8& boundary, int x, int y, int tolerance,
                            const TRect* bands, const TiledImage8* near)
{
    const CStopwatchSlot timing(kSlotBoundary);
    // A boundary with holes, from a band composited without a buffer it
    // needed or a tile it could not have, would let the fill leak through
    // lines that are there: the command ends as memory running out, before
    // anything changed.
    if (!boundary.Resize(document.width, document.height))
        throw std::bad_alloc();
    TCompositeOptions options;
    options.background = document.checkerBG ? 0 : document.bgColor;
    options.tolerance = tolerance;
    options.folderId = -1;
    const TBpp32 seed = document.PickCompositeColorRaw(x, y);
    const std::uint32_t missedBefore = boundary.MissedTiles();
    const std::uint32_t shortBefore = document.compositor->ShortComposites();
    if (near)
        document.compositor->CompositeToTiled8(boundary, near, options, seed);
    else
        CompositeToTiled8(boundary, document, options, seed, bands, nullptr);
    if (boundary.MissedTiles() != missedBefore || document.compositor->ShortComposites() != shortBefore)
        throw std::bad_alloc();
}

void PruneByReference(TiledImage8& x, const TiledImage8& reference)
{
    for (int row = 0; row < x.tilesDown; ++row) {
        for (int col = 0; col < x.tilesAcross; ++col) {
            bool near = false;
            for (int r = row - 1; r <= row + 1 && !near; ++r)
                for (int c = col - 1; c <= col + 1 && !near; ++c)
                    near = reference.TileHasContent(c, r);
            if (!near)
                x.SetTileFill(col, row, x.defaultFill);
        }
    }
}

bool LeakGuardedFill(const TiledImage8& boundary, const TiledImage8& crevices, const TiledImage8& allowed,
                     TiledImage8& region, int x, int y, std::uint8_t value, const TRect* clip)
{
    if (x < 0 || y < 0 || x >= boundary.width || y >= boundary.height)
        return false;
    const std::uint8_t seedValue = boundary.GetPixel(x, y);
    const int left = clip ? std::max(clip->x, 0) : 0;
    const int rightEnd = clip ? std::min(clip->x + clip->width, boundary.width) : boundary.width;
    const auto outsideRows = [clip](int py) { return clip && (py < clip->y || py > clip->y + clip->height); };
    std::vector<std::pair<int, int>> queue{{x, y}}, deferred;
    const TGuardedWalk walk{boundary, crevices, allowed, region, seedValue, value, left, rightEnd, queue, deferred};
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const auto [px, py] = queue[next];
        if (region.GetPixel(px, py) != 0 || outsideRows(py))
            continue;
        const int lastLeft = walk.Walk(px, py, -1);
        const int lastRight = walk.Walk(px, py, 1);
        for (const int last : {lastLeft != px + 1 ? lastLeft : -1, lastRight != px - 1 ? lastRight : -1}) {
            if (last < 0)
                continue;
            for (const int ny : {py - 1, py + 1})
                if (ny >= 0 && ny < boundary.height && boundary.GetPixel(last, ny) == seedValue)
                    queue.emplace_back(last, ny);
        }
    }

    // The crevices the region touched, filled along their own runs.
    std::vector<std::pair<int, int>> crevicesQueue = std::move(deferred);
    for (std::size_t next = 0; next < crevicesQueue.size(); ++next) {
        const auto [px, py] = crevicesQueue[next];
        if (region.GetPixel(px, py) != 0 || outsideRows(py))
            continue;
        const CTiledRowReader<CImage8> row(crevices, py);
        const CTiledRowReader<CImage8> above = py > 0 ? CTiledRowReader<CImage8>(crevices, py - 1)
                                                      : CTiledRowReader<CImage8>();
        const CTiledRowReader<CImage8> below = py + 1 < crevices.height ? CTiledRowReader<CImage8>(crevices, py + 1)
                                                                        : CTiledRowReader<CImage8>();
        for (const int step : {-1, 1}) {
            bool openAbove = true, openBelow = true;
            for (int n = px; n >= left && n < rightEnd && row.At(n) == 255; n += step) {
                region.SetPixel(n, py, value);
                for (auto [r, open, ny] :
                     {std::tuple{&above, &openAbove, py - 1}, std::tuple{&below, &openBelow, py + 1}}) {
                    if (!r->Valid())
                        continue;
                    if (r->At(n) == 255) {
                        if (*open) {
                            crevicesQueue.emplace_back(n, ny);
                            *open = false;
                        }
                    } else {
                        *open = true;
                    }
                }
            }
        }
    }
    return true;
}

bool RelocateSeed(const TiledImage8& mask, int* x, int* y, int gap)
{
    EngineRandom().Seed(static_cast<std::uint32_t>(ElapsedMs()));
    const int r = static_cast<int>(gap * 1.3);
    if (r <= 0)
        return false;
    double sumX = 0.0, sumY = 0.0;
    int count = 0;
    for (int i = 0; i < 1000; ++i) {
        const int sx = *x + Random15() % (2 * r) - r;
        const int sy = *y + Random15() % (2 * r) - r;
        if (mask.GetPixel(sx, sy) == 0) {
            sumX += sx;
            sumY += sy;
            ++count;
        }
    }
    if (count == 0)
        return false;
    const double cx = sumX / count, cy = sumY / count;
    for (int j = 0; j <= r; ++j) {
        for (int k = 0; k < 100; ++k) {
            const double angle = Random01() * 6.283185307179586;
            const int px = static_cast<int>(cx + std::cos(angle) * j);
            const int py = static_cast<int>(cy + std::sin(angle) * j);
            if (mask.GetPixel(px, py) == 0) {
                *x = px;
                *y = py;
                return true;
            }
        }
    }
    return false;
}

namespace {

// The steps of one gap-closing variant between the boundary B and the final
// fill. S, the allowed area, starts as B dilated by the gap; the first fill
// Q is the seed's area of that closed boundary, the second fill the seed's
// area of S after its erosion; G, the crevices, is B's closing by 2 minus B.
struct TLeakChain {
    bool allowEverything = false;     // S is uniformly 255: no closing at all
    bool relocateSeed = false;        // a seed on the closed boundary moves off it first
    bool firstFill = false;           // Q is made
    bool refuseSeedOnBoundary = false; // a seed on the closed boundary: Q painted, false
    bool pruneByFirstFill = false;    // B and S keep only the tiles near Q
    bool addFirstFill = false;        // S |= Q
    int erodeShortOfGap = 0;          // S is eroded by gap minus this
    bool keepEdges = false;           // S's erosions keep the image edges (the Alt erosion)
    enum ESecondFill { kNone, kAlways, kWhenSeedFree, kThroughRowCache } secondFill = kNone;
    bool erodeByOne = false;          // after the second fill, S is eroded by 1 more
    bool pruneCrevicesBySecondFill = false;
    bool crevicesKeepEdges = false;
};

// Variant 1: the closing is eroded short of the gap and once more after the
// second fill, keeping the edges; the crevices are looked for only near the
// second fill.
constexpr TLeakChain Chain1()
{
    TLeakChain c;
    c.erodeShortOfGap = 1;
    c.keepEdges = true;
    c.secondFill = TLeakChain::kThroughRowCache;
    c.erodeByOne = true;
    c.pruneCrevicesBySecondFill = true;
    c.crevicesKeepEdges = true;
    return c;
}

// Variant 2: as variant 1 with the plain erosion, after B and S were kept to
// the seed's closed area.
constexpr TLeakChain Chain2()
{
    TLeakChain c;
    c.firstFill = true;
    c.pruneByFirstFill = true;
    c.erodeShortOfGap = 1;
    c.secondFill = TLeakChain::kAlways;
    c.erodeByOne = true;
    return c;
}

// Variant 3: the seed leaves the closed boundary, the closed area joins S,
// and S is eroded by the whole gap.
constexpr TLeakChain Chain3()
{
    TLeakChain c;
    c.relocateSeed = true;
    c.firstFill = true;
    c.pruneByFirstFill = true;
    c.addFirstFill = true;
    c.keepEdges = true;
    c.secondFill = TLeakChain::kWhenSeedFree;
    return c;
}

// Variant 4: a seed on the closed boundary is refused.
constexpr TLeakChain Chain4()
{
    TLeakChain c;
    c.firstFill = true;
    c.refuseSeedOnBoundary = true;
    c.addFirstFill = true;
    c.keepEdges = true;
    c.crevicesKeepEdges = true;
    return c;
}

// Variant 5: no closing; only the crevices stop the fill.
constexpr TLeakChain Chain5()
{
    TLeakChain c;
    c.allowEverything = true;
    c.crevicesKeepEdges = true;
    return c;
}

bool AllowEverything(TiledImage8& s, const TiledImage8& like)
{
    if (!EmptyLike(s, like))
        return false;
    for (int row = 0; row < s.tilesDown; ++row)
        for (int col = 0; col < s.tilesAcross; ++col)
            s.SetTileFill(col, row, 255);
    return true;
}

// The second fill into `out`; false only when the row-cache fill cannot
// have its mask.
bool SecondFill(const TLeakChain& chain, TiledImage8& s, TiledImage8& out, int x, int y)
{
    const CStopwatchSlot timing(kSlotSecondFill);
    if (chain.secondFill == TLeakChain::kThroughRowCache) {
        if (!EmptyLike(out, s))
            return false;
        TMaskRowCache cache;
        cache.Attach(s);
        (void)FloodFillMaskRows(cache, out, x, y, 255, 1, nullptr, nullptr);
        cache.Release();
        Combine(s, out, EPaintMode::kOr);
        return true;
    }
    if (SeedFillTiled(s, out, x, y))
        Combine(s, out, EPaintMode::kOr);
    return true;
}

bool RunLeakChain(TLeakFillArgs& a, const TLeakChain& chain)
{
    if (a.gap <= 0 || !a.boundary || !a.region)
        return false;
    TiledImage8& b = *a.boundary;
    TiledImage8 s, g, second;
    if (chain.allowEverything) {
        if (!AllowEverything(s, b))
            return false;
    } else {
        NeedWhole(s.Assign(b));
        {
            const CStopwatchSlot timing(kSlotDilate);
            Dilate(s, a.gap);
        }
        if (chain.relocateSeed && s.GetPixel(a.x, a.y) != 0)
            (void)RelocateSeed(s, &a.x, &a.y, a.gap);
        if (chain.firstFill) {
            TiledImage8 q;
            {
                const CStopwatchSlot timing(kSlotFirstFill);
                (void)SeedFillTiled(s, q, a.x, a.y);
            }
            if (chain.refuseSeedOnBoundary && s.GetPixel(a.x, a.y) != 0) {
                if (a.context)
                    DebugPaintRegion(*a.context, q, a.layer);
                return false;
            }
            if (chain.pruneByFirstFill) {
                PruneByReference(b, q);
                PruneByReference(s, q);
            }
            if (chain.addFirstFill)
                Combine(s, q, EPaintMode::kOr);
        }
        {
            const CStopwatchSlot timing(kSlotErode);
            Erode(s, a.gap - chain.erodeShortOfGap, chain.keepEdges);
        }
        const bool secondFill = chain.secondFill == TLeakChain::kWhenSeedFree ? s.GetPixel(a.x, a.y) == 0
                                                                              : chain.secondFill != TLeakChain::kNone;
        if (secondFill && !SecondFill(chain, s, second, a.x, a.y))
            return false;
        if (chain.erodeByOne) {
            const CStopwatchSlot timing(kSlotErodeOne);
            Erode(s, 1, chain.keepEdges);
        }
        if (!chain.pruneCrevicesBySecondFill)
            second.Free();
    }
    if (!MakeCrevices(g, b, chain.pruneCrevicesBySecondFill ? &second : nullptr, chain.crevicesKeepEdges))
        return false;
    second.Free();
    return FinalFill(a, g, s);
}

} // namespace

bool LeakFill1(TLeakFillArgs& a)
{
    return RunLeakChain(a, Chain1());
}

bool LeakFill2(TLeakFillArgs& a)
{
    return RunLeakChain(a, Chain2());
}

bool LeakFill3(TLeakFillArgs& a)
{
    return RunLeakChain(a, Chain3());
}

bool LeakFill4(TLeakFillArgs& a)
{
    return RunLeakChain(a, Chain4());
}

bool LeakFill5(TLeakFillArgs& a)
{
    return RunLeakChain(a, Chain5());
}

bool LeakFillStub(int* out)
{
    if (out)
        *out = 2;
    return true;
}

bool LeakFillVariant(TLeakFillArgs& args, int variant)
{
    switch (variant) {
    case 1:
        return LeakFill1(args);
    case 2:
        return LeakFill2(args);
    case 3:
        return LeakFill3(args);
    case 4:
        return LeakFill4(args);
    case 5:
        return LeakFill5(args);
    default:
        return false;
    }
}

bool BucketLeakComposite(const TEditContext& context, int x, int y, TBpp32 colour, CMangaLayer* layer,
                         const TRect* clip, int variant)
{
    if (!context.document || variant < 1 || variant > 5)
        return false;
    CMangaDocument& doc = *context.document;
    const CToolSettings& settings = Settings(context);
    TiledImage8 b, p;
    if (variant == 1 || variant >= 4) {
        TiledImage8 r;
        NeedWhole(r.Resize(doc.width, doc.height));
        const int limit = variant == 1 ? kCompositeFillLimit : kBandedFillLimit;
        bool complete;
        {
            const CStopwatchSlot timing(kSlotFirstFill);
            complete = FloodFillComposite(doc, r, x, y, 255, settings.bucketTolerance, false, nullptr, &limit);
        }
        doc.ReleaseCompositeTiles();
        if (variant == 1) {
            BuildCompositeBoundary(doc, b, x, y, settings.bucketTolerance, nullptr, complete ? &r : nullptr);
            if (complete)
                PruneByReference(b, r);
        } else {
            TRect bands(0, 0, doc.width, doc.height);
            if (complete) {
                bands = r.TileBounds();
                bands.Inflate(0, kTileSize);
            }
            BuildCompositeBoundary(doc, b, x, y, 1, &bands, nullptr);
        }
    } else {
        BuildCompositeBoundary(doc, b, x, y, 1, nullptr, nullptr);
    }
    NeedWhole(p.Resize(doc.width, doc.height));
    TLeakFillArgs args{&context, x, y, layer, clip, &b, &p, settings.bucketLeakGap};
    if (!LeakFillVariant(args, variant))
        return false;
    ApplyBucketRegion(context, p, colour, layer);
    return true;
}

bool BucketLeakLayer(const TEditContext& context, int x, int y, TBpp32 colour, CMangaLayer* layer,
                     const TRect* clip, int variant)
{
    if (!context.document || !layer)
        return false;
    const CToolSettings& settings = Settings(context);
    TiledImage8 b, p;
    (void)BuildLayerBoundaryCanvas(*layer, b, x, y, settings.bucketTolerance);
    NeedWhole(p.Resize(b.width, b.height));
    TLeakFillArgs args{&context, x, y, layer, clip, &b, &p, settings.bucketLeakGap};
    if (!LeakFillVariant(args, variant))
        return false;
    ApplyBucketRegion(context, p, colour, layer);
    return true;
}

bool AutoSelectLeakComposite(const TEditContext& context, int x, int y, CMangaLayer* layer, TiledImage8* out,
                             int variant, bool markSelection)
{
    if (!context.document || !out || variant < 1 || variant > 4)
        return false;
    CMangaDocument& doc = *context.document;
    TiledImage8 b;
    BuildCompositeBoundary(doc, b, x, y, 1, nullptr, nullptr);
    const CMangaSelection* selection = doc.CurrentSelectionMask();
    if (markSelection && SelectionInUse(selection))
        Combine(b, selection->mask, EPaintMode::kColourAdd);
    b.CompactAll();
    if (out->width != b.width || out->height != b.height)
        NeedWhole(out->Resize(b.width, b.height));
    TLeakFillArgs args{&context, x, y, layer, nullptr, &b, out, Settings(context).wandLeakGap};
    return LeakFillVariant(args, variant);
}

bool AutoSelectLeakLayer(const TEditContext& context, int x, int y, CMangaLayer* layer, const TRect* clip,
                         TiledImage8* out, int variant)
{
    if (!layer || !out)
        return false;
    TiledImage8 b;
    (void)BuildLayerBoundaryLocal(*layer, b, x, y, Settings(context).wandTolerance);
    if (out->width != b.width || out->height != b.height)
        NeedWhole(out->Resize(b.width, b.height));
    TLeakFillArgs args{&context, x, y, layer, clip, &b, out, Settings(context).wandLeakGap};
    return LeakFillVariant(args, variant);
}

void DebugPaintRegion(const TEditContext& context, const TiledImage8& mask, CMangaLayer* layer)
{
    if (!context.document || !context.history || !layer)
        return;
    CMangaDocument& doc = *context.document;
    TRect r;
    switch (layer->kind) {
    case kLayer32bpp:
        r = PaintCoverageInto32(0xff00ff80u, mask, doc, *context.history, "");
        break;
    case kLayer8bpp:
        r = PaintCoverageInto8(0xff00ff80u, mask, doc, *context.history, "");
        break;
    case kLayer1bpp:
        r = PaintCoverageInto1(0xff00ff80u, mask, doc, *context.history, "");
        break;
    default:
        break;
    }
    if (!r.IsNull())
        NotifyLayerRectChanged(doc, *layer, r);
}

void DebugPaintRegions(const TEditContext& context, const TiledImage8& mask1, const TiledImage8& mask2,
                       CMangaLayer* layer, bool both)
{
    if (!context.document || !context.history || !layer)
        return;
    CMangaDocument& doc = *context.document;
    TRect r;
    switch (layer->kind) {
    case kLayer32bpp:
        r = PaintCoverageInto32(0xff0000ffu, mask1, doc, *context.history, "");
        if (both) {
            const TRect second = PaintCoverageInto32(0xff00ff00u, mask2, doc, *context.history, "");
            if (!second.IsNull())
                r = second;
        }
        break;
    case kLayer8bpp:
        r = PaintCoverageInto8(0xff0000ffu, mask1, doc, *context.history, "");
        break;
    case kLayer1bpp:
        r = PaintCoverageInto1(0xff0000ffu, mask1, doc, *context.history, "");
        break;
    default:
        break;
    }
    if (!r.IsNull())
        NotifyLayerRectChanged(doc, *layer, r);
}

} // namespace vorn
