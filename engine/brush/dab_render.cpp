#include "engine/brush/dab_render.h"

#include "engine/brush/dab_row_passes.h"
#include "engine/support/clip.h"
#include "engine/support/parallel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

namespace vorn {

using dab_detail::DabRowPasses;
using dab_detail::DabRowScalar;
using dab_detail::SetRow;
using dab_detail::SetUpTask;
using dab_detail::TDabTask;

namespace {

// Rows drawn pixel by pixel whatever the radius: the scalar twins' and
// one-bit targets'.
template <class TTile, bool kScalar = false>
constexpr bool kPixelByPixel = kScalar || std::is_same_v<TTile, CImage1>;

template <class TTile, class TRule, class TParams>
struct TDabBand {
    TiledImage<TTile>* target = nullptr;
    const TiledImage8* mask = nullptr;
    TDabTask<TParams> task;
    int maskOffsetX = 0;
    int maskOffsetY = 0;
    int first = 0;
    int end = 0;
    dab_detail::TDabScratch scratch;
};

template <class TTile, class TRule, class TParams>
void DabBandTask(void* param)
{
    auto* band = static_cast<TDabBand<TTile, TRule, TParams>*>(static_cast<TParallelFuncParam*>(param)->item);
    for (int y = band->first; y < band->end; ++y) {
        SetRow(band->task, y, band->maskOffsetX, band->maskOffsetY);
        DabRowPasses<TTile, TRule>(*band->target, band->mask, band->task, y);
    }
}

// kScalar: every row pixel by pixel (the twin of the row passes).
template <class TTile, class TRule, bool kScalar = false, class TParams>
bool RenderRows(TiledImage<TTile>& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double cx,
                double cy, double r, const TParams& params)
{
    TRect rect;
    if (!DabRect(target.width, target.height, cx, cy, r, rect))
        return false;
    // One dab after another on this thread reuses the scratch rows.
    thread_local dab_detail::TDabScratch scratch;
    TDabTask<TParams> task;
    SetUpTask(task, cx, cy, r, params, rect, scratch, kPixelByPixel<TTile, kScalar>);
    if constexpr (!kScalar && std::is_same_v<TRule, dab_detail::TRule32>) {
        if (dab_detail::TakesWholeColourDab(task, mask)) {
            dab_detail::DabWholeColour(target, task);
            return true;
        }
    }
    dab_detail::TakeHalfWidths(task);
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        SetRow(task, y, maskOffsetX, maskOffsetY);
        if constexpr (kScalar)
            DabRowScalar<TTile, TRule>(target, mask, task, y);
        else
            DabRowPasses<TTile, TRule>(target, mask, task, y);
    }
    return true;
}

template <class TTile, class TRule, class TParams>
bool RenderBands(TiledImage<TTile>& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double cx,
                 double cy, double r, const TParams& params, int bandCount)
{
    TRect rect;
    if (!DabRect(target.width, target.height, cx, cy, r, rect))
        return false;
    const int n = std::clamp(bandCount, 1, kDabMaxBands);
    const int bandHeight = (rect.height + n - 1) / n;

    // Every tile under the bands is made now, so the tasks never write the
    // tile table; a tile that cannot be made stays absent and the rows
    // over it are skipped.
    TRect tilesRect(rect.x, rect.y, rect.width, n * bandHeight);
    tilesRect.AlignToGridSquare(kTileSize);
    tilesRect.Divide(kTileSize);
    for (int row = tilesRect.y; row < tilesRect.y + tilesRect.height; ++row)
        for (int col = tilesRect.x; col < tilesRect.x + tilesRect.width; ++col)
            if (target.IsInGrid(col, row))
                (void)target.GetTile(col, row);

    using Band = TDabBand<TTile, TRule, TParams>;
    std::vector<std::unique_ptr<Band>> bands;
    std::vector<void*> items;
    for (int i = 0; i < n; ++i) {
        auto band = std::make_unique<Band>();
        band->target = &target;
        band->mask = mask;
        band->maskOffsetX = maskOffsetX;
        band->maskOffsetY = maskOffsetY;
        DabBandRows(rect.y, rect.height, n, i, band->first, band->end);
        SetUpTask(band->task, cx, cy, r, params, rect, band->scratch, kPixelByPixel<TTile>);
        band->task.createTiles = false;
        dab_detail::TakeHalfWidths(band->task);
        items.push_back(band.get());
        bands.push_back(std::move(band));
    }
    ParallelFor(&DabBandTask<TTile, TRule, TParams>, items, nullptr);
    return true;
}

template <class TTile, class TRule, class TParams>
bool Render(TiledImage<TTile>& target, const TiledImage8* mask, int maskOffsetX, int maskOffsetY, double cx,
            double cy, double r, const TParams& params)
{
    if (r >= kDabBandRadius)
        return RenderBands<TTile, TRule>(target, mask, maskOffsetX, maskOffsetY, cx, cy, r, params,
                                         std::min(IdealThreadCount(), kDabMaxBands));
    return RenderRows<TTile, TRule>(target, mask, maskOffsetX, maskOffsetY, cx, cy, r, params);
}

using TRule64Paint = dab_detail::TRule64<false>;

constexpr double kDabCentreLimit = 1e8;
using TRule64Mix = dab_detail::TRule64<true>;

} // namespace

bool DabRect(int targetWidth, int targetHeight, double cx, double cy, double r, TRect& outRect)
{
    if (!(r > 0.0) || r > 1000.0)
        return false;
    // A centre this far out misses every store, and its rectangle would not
    // fit an int.
    if (!(std::fabs(cx) < kDabCentreLimit && std::fabs(cy) < kDabCentreLimit))
        return false;
    const int side = static_cast<int>(2.0 * r + 2.0);
    TRect rect(static_cast<int>(cx - r), static_cast<int>(cy - r), side, side);
    if (!ClipRectToSize(TSize{targetWidth, targetHeight}, rect))
        return false;
    outRect = rect;
    return true;
}

void DabBandRows(int top, int h, int count, int index, int& outFirst, int& outEnd)
{
    const int bandHeight = (h + count - 1) / count;
    outFirst = std::min(top + h, top + index * bandHeight);
    outEnd = std::min(top + h, top + (index + 1) * bandHeight);
}

// clang-format off
bool RenderDab64(TiledImage64& t, const TiledImage8* m, int mx, int my, double cx, double cy, double r, const TDabParams64& p)
{ return Render<CImage64, TRule64Paint>(t, m, mx, my, cx, cy, r, p); }
bool RenderDab64Mix(TiledImage64& t, const TiledImage8* m, int mx, int my, double cx, double cy, double r, const TDabParams64& p)
{ return Render<CImage64, TRule64Mix>(t, m, mx, my, cx, cy, r, p); }
bool RenderDab32(TiledImage32& t, const TiledImage8* m, int mx, int my, double cx, double cy, double r, const TDabParams32& p)
{ return Render<CImage32, dab_detail::TRule32>(t, m, mx, my, cx, cy, r, p); }
bool RenderDab16(TiledImage16& t, const TiledImage8* m, int mx, int my, double cx, double cy, double r, const TDabParams16& p)
{ return Render<CImage16, dab_detail::TRule16>(t, m, mx, my, cx, cy, r, p); }
bool RenderDab8(TiledImage8& t, const TiledImage8* m, int mx, int my, double cx, double cy, double r, const TDabParams8& p)
{ return Render<CImage8, dab_detail::TRule8>(t, m, mx, my, cx, cy, r, p); }
bool RenderDab1(TiledImage1& t, const TiledImage8* m, int mx, int my, double cx, double cy, double r, const TDabParams8& p)
{ return Render<CImage1, dab_detail::TRule1>(t, m, mx, my, cx, cy, r, p); }

bool RenderDab64Rows(TiledImage64& t, const TiledImage8* m, int mx, int my, double cx, double cy, double r, const TDabParams64& p)
{ return RenderRows<CImage64, TRule64Paint>(t, m, mx, my, cx, cy, r, p); }
bool RenderDab64MixRows(TiledImage64& t, const TiledImage8* m, int mx, int my, double cx, double cy, double r, const TDabParams64& p)
{ return RenderRows<CImage64, TRule64Mix>(t, m, mx, my, cx, cy, r, p); }
bool RenderDab32Rows(TiledImage32& t, const TiledImage8* m, int mx, int my, double cx, double cy, double r, const TDabParams32& p)
{ return RenderRows<CImage32, dab_detail::TRule32>(t, m, mx, my, cx, cy, r, p); }
bool RenderDab16Rows(TiledImage16& t, const TiledImage8* m, int mx, int my, double cx, double cy, double r, const TDabParams16& p)
{ return RenderRows<CImage16, dab_detail::TRule16>(t, m, mx, my, cx, cy, r, p); }
bool RenderDab8Rows(TiledImage8& t, const TiledImage8* m, int mx, int my, double cx, double cy, double r, const TDabParams8& p)
{ return RenderRows<CImage8, dab_detail::TRule8>(t, m, mx, my, cx, cy, r, p); }
bool RenderDab1Rows(TiledImage1& t, const TiledImage8* m, int mx, int my, double cx, double cy, double r, const TDabParams8& p)
{ return RenderRows<CImage1, dab_detail::TRule1>(t, m, mx, my, cx, cy, r, p); }

bool RenderDab64Scalar(TiledImage64& t, const TiledImage8* m, int mx, int my, double cx, double cy, double r, const TDabParams64& p)
{ return RenderRows<CImage64, TRule64Paint, true>(t, m, mx, my, cx, cy, r, p); }
bool RenderDab32Scalar(TiledImage32& t, const TiledImage8* m, int mx, int my, double cx, double cy, double r, const TDabParams32& p)
{ return RenderRows<CImage32, dab_detail::TRule32, true>(t, m, mx, my, cx, cy, r, p); }
bool RenderDab16Scalar(TiledImage16& t, const TiledImage8* m, int mx, int my, double cx, double cy, double r, const TDabParams16& p)
{ return RenderRows<CImage16, dab_detail::TRule16, true>(t, m, mx, my, cx, cy, r, p); }
bool RenderDab8Scalar(TiledImage8& t, const TiledImage8* m, int mx, int my, double cx, double cy, double r, const TDabParams8& p)
{ return RenderRows<CImage8, dab_detail::TRule8, true>(t, m, mx, my, cx, cy, r, p); }

bool RenderDab64Bands(TiledImage64& t, const TiledImage8* m, int mx, int my, double cx, double cy, double r, const TDabParams64& p, int n)
{ return RenderBands<CImage64, TRule64Paint>(t, m, mx, my, cx, cy, r, p, n); }
bool RenderDab64MixBands(TiledImage64& t, const TiledImage8* m, int mx, int my, double cx, double cy, double r, const TDabParams64& p, int n)
{ return RenderBands<CImage64, TRule64Mix>(t, m, mx, my, cx, cy, r, p, n); }
bool RenderDab32Bands(TiledImage32& t, const TiledImage8* m, int mx, int my, double cx, double cy, double r, const TDabParams32& p, int n)
{ return RenderBands<CImage32, dab_detail::TRule32>(t, m, mx, my, cx, cy, r, p, n); }
bool RenderDab16Bands(TiledImage16& t, const TiledImage8* m, int mx, int my, double cx, double cy, double r, const TDabParams16& p, int n)
{ return RenderBands<CImage16, dab_detail::TRule16>(t, m, mx, my, cx, cy, r, p, n); }
bool RenderDab8Bands(TiledImage8& t, const TiledImage8* m, int mx, int my, double cx, double cy, double r, const TDabParams8& p, int n)
{ return RenderBands<CImage8, dab_detail::TRule8>(t, m, mx, my, cx, cy, r, p, n); }
bool RenderDab1Bands(TiledImage1& t, const TiledImage8* m, int mx, int my, double cx, double cy, double r, const TDabParams8& p, int n)
{ return RenderBands<CImage1, dab_detail::TRule1>(t, m, mx, my, cx, cy, r, p, n); }
// clang-format on

} // namespace vorn
