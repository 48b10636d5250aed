/*
 * Builds a mask along the alpha edges of a 32bpp tiled image and uses it to make the colours there
 * more saturated and darker. ExtractAlpha32To8 turns differences between neighbouring alphas into
 * strengths, SpreadEdgeMask8 widens them in place, and ApplyWatercolorEdge recolours the result
 * tile by tile. They run in that order and share only the mask and constant tables. Extraction
 * leaves weak pixels of its target unwritten and recolouring works in place, so the target has to
 * start empty and the result as a fresh copy of the source.
 */
#include "engine/document/watercolour_edge.h"

#include "engine/blend/blend_kernels.h"
#include "engine/blend/colour_models.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vorn {

namespace {

constexpr int kEdgeProfileMax = 10;

// Row n - 1 holds the weights for distances 0 to n: a plateau of 255, then a falloff. The zeros
// that pad shorter rows are not read, because a spread by n stops at distance n.
constexpr std::uint8_t kProfiles[kEdgeProfileMax][kEdgeProfileMax + 1] = {
    {255, 128},
    {255, 255, 127},
    {255, 255, 170, 85},
    {255, 255, 255, 170, 85},
    {255, 255, 255, 189, 126, 63},
    {255, 255, 255, 255, 189, 126, 63},
    {255, 255, 255, 255, 204, 153, 102, 51},
    {255, 255, 255, 255, 255, 204, 153, 102, 51},
    {255, 255, 255, 255, 255, 210, 168, 126, 84, 42},
    {255, 255, 255, 255, 255, 255, 210, 168, 126, 84, 42},
};

// A given rectangle is passed on unclipped; the tile range and the pixel loops cut it to the
// image.
TRect AreaOf(const TRect* r, int w, int h)
{
    return r ? *r : TRect(0, 0, w, h);
}

// The tile range [col0, col1) x [row0, row1) of r aligned outwards to whole
// tiles, clipped to the grid.
struct TTileRange {
    int col0 = 0;
    int row0 = 0;
    int col1 = 0;
    int row1 = 0;
};

template <class TStore>
TTileRange TilesOf(const TRect& area, const TStore& store)
{
    TRect aligned = area;
    // After aligning, the divisions below are exact for negative coordinates too. An area wholly
    // off the grid gives an empty range, so the callers' loops do not run.
    aligned.AlignToGridSquare(kTileSize);
    TTileRange t;
    t.col0 = std::max(aligned.x / kTileSize, 0);
    t.row0 = std::max(aligned.y / kTileSize, 0);
    t.col1 = std::min((aligned.x + aligned.width) / kTileSize, store.tilesAcross);
    t.row1 = std::min((aligned.y + aligned.height) / kTileSize, store.tilesDown);
    return t;
}

int ScaleByProfile(int v, const std::uint8_t* p, int l, bool profile)
{
    const int weight = p[std::abs(l)];
    // With v = 200 and weight 128 this gives 25600 / 255 = 100.
    return profile && weight != 255 ? v * weight / 255 : v;
}

} // namespace

const std::array<std::uint8_t, 256>& EdgeStrengthTable()
{
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> t{};
        // The power holds back weak differences: 64 maps to 8, 128 to 45, and 255 stays 255.
        for (int i = 0; i < 256; ++i)
            t[i] = static_cast<std::uint8_t>(255.0 * std::pow(i / 255.0, 2.5));
        return t;
    }();
    return table;
}

const std::uint8_t* EdgeProfile(int n)
{
    return n >= 1 && n <= kEdgeProfileMax ? kProfiles[n - 1] : nullptr;
}

void ExtractAlpha32To8(TiledImage32& src, TiledImage8& dst, const TRect* r, int threshold)
{
    const TRect area = AreaOf(r, src.width, src.height);
    const TTileRange range = TilesOf(area, src);
    const std::array<std::uint8_t, 256>& strength = EdgeStrengthTable();
    auto alphaAt = [&src](int x, int y) { return static_cast<int>(src.GetPixel(x, y) >> 24); };
    for (int row = range.row0; row < range.row1; ++row) {
        for (int col = range.col0; col < range.col1; ++col) {
            // An absent tile filled with 0 has no alpha anywhere, so it is skipped without being
            // allocated.
            if (!src.FindTile(col, row) && src.TileFill(col, row) == 0)
                continue;
            if (!src.GetTile(col, row))
                continue;
            const int x0 = std::max(col * kTileSize, area.x);
            const int y0 = std::max(row * kTileSize, area.y);
            const int x1 = std::min({(col + 1) * kTileSize, area.x + area.width, src.width});
            const int y1 = std::min({(row + 1) * kTileSize, area.y + area.height, src.height});
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    if (alphaAt(x, y) == 0)
                        continue;
                    const int l = alphaAt(x - 1, y);
                    const int rr = alphaAt(x + 1, y);
                    const int u = alphaAt(x, y - 1);
                    const int d = alphaAt(x, y + 1);
                    const int h = std::abs(l - rr) + std::abs(u - d);
                    if (h == 0)
                        continue;
                    // A pixel touching full transparency takes the top strength. Otherwise h picks
                    // it: l = 200, rr = 72 and u = d = 128 give h = 128 and strength 45. The h <=
                    // 255 test also keeps the index inside the table, as h can reach 510.
                    const int v = (l > 0 && rr > 0 && u > 0 && d > 0 && h <= 255) ? strength[h] : strength[255];
                    if (v > threshold)
                        dst.SetPixel(x, y, static_cast<TBpp8>(std::min(v, 255)));
                }
            }
        }
    }
}

void SpreadEdgeMask8(TiledImage8& mask, int n, bool profile, const TRect* r)
{
    const std::uint8_t* p = EdgeProfile(n);
    if (!p)
        return;
    const TRect area = AreaOf(r, mask.width, mask.height);
    // The horizontal pass writes here and not into the mask, so a value just spread is not picked
    // up and spread again in the same pass.
    TiledImage8 spread;
    if (!spread.Resize(mask.width, mask.height))
        return;
    const TTileRange range = TilesOf(area, mask);
    for (int row = range.row0; row < range.row1; ++row) {
        for (int col = range.col0; col < range.col1; ++col) {
            const CImage8* tile = mask.FindTile(col, row);
            if (!tile)
                continue;
            const int y0 = std::max(row * kTileSize, area.y);
            const int y1 = std::min({(row + 1) * kTileSize, area.y + area.height, mask.height});
            const int x1 = std::min((col + 1) * kTileSize, mask.width);
            for (int y = y0; y < y1; ++y) {
                // Columns run over whole tiles, not just the area, so mask values beside the area
                // can still spread into it.
                for (int x = col * kTileSize; x < x1; ++x) {
                    const int v = *tile->ConstPixelPtr(x - col * kTileSize, y - row * kTileSize);
                    if (v == 0)
                        continue;
                    // The start is clamped to keep x + l at 0 or above: x = 2 with n = 5 begins at
                    // l = -2.
                    for (int l = std::max(-n, -x); l <= n && x + l < mask.width; ++l) {
                        const int c = ScaleByProfile(v, p, l, profile);
                        if (spread.GetPixel(x + l, y) < c)
                            spread.SetPixel(x + l, y, static_cast<TBpp8>(c));
                    }
                }
            }
        }
    }
    // The vertical pass spreads the horizontal result back into the mask. With n = 1 and the
    // profile on, a lone 255 gives 128 beside it and 128 * 128 / 255 = 64 on the diagonals.
    for (int row = range.row0; row < range.row1; ++row) {
        for (int col = range.col0; col < range.col1; ++col) {
            const CImage8* tile = spread.FindTile(col, row);
            if (!tile)
                continue;
            const int x0 = std::max(col * kTileSize, area.x);
            const int x1 = std::min({(col + 1) * kTileSize, area.x + area.width, mask.width});
            const int y1 = std::min((row + 1) * kTileSize, mask.height);
            for (int x = x0; x < x1; ++x) {
                for (int y = row * kTileSize; y < y1; ++y) {
                    const int v = *tile->ConstPixelPtr(x - col * kTileSize, y - row * kTileSize);
                    if (v == 0)
                        continue;
                    for (int l = std::max(-n, -y); l <= n && y + l < mask.height; ++l) {
                        const int c = ScaleByProfile(v, p, l, profile);
                        // Keeping the larger value preserves the original strengths, and a c of 0
                        // never causes a write.
                        if (mask.GetPixel(x, y + l) < c)
                            mask.SetPixel(x, y + l, static_cast<TBpp8>(c));
                    }
                }
            }
        }
    }
}

void ApplyWatercolorEdgeTile(const CImage8& maskTile, CImage32& resultTile, int originX, int originY,
                             const TRect& clip, int mode, int alpha)
{
    // The clip is moved into tile coordinates. The bounds come from the mask tile alone, so the
    // result tile must be at least as large.
    const int x0 = std::max(clip.x - originX, 0);
    const int y0 = std::max(clip.y - originY, 0);
    const int x1 = std::min(clip.x + clip.width - originX, maskTile.width);
    const int y1 = std::min(clip.y + clip.height - originY, maskTile.height);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const int g = *maskTile.ConstPixelPtr(x, y);
            if (g == 0)
                continue;
            // Integer form of alpha * g / 255: alpha 128 and g 200 give 100.
            const int h = alpha == 255 ? g : (alpha * g + ((alpha * g + 1) >> 8) + 1) >> 8;
            TBpp32 pixel = resultTile.GetPixelFast(x, y);
            double hue = 0.0;
            double saturation = 0.0;
            double value = 0.0;
            (void)RgbToHsv(pixel, hue, saturation, value);
            // Greys have no hue of their own, so raising their saturation would tint them. For
            // other colours a full h of 255 adds 0.25, capped at 1.
            if (saturation != 0.0) {
                saturation = std::min(saturation + (h / 255.0) * 0.25, 1.0);
                TBpp32 saturated = 0;
                (void)HsvToRgb(hue, saturation, value, saturated);
                // Only the colour bits are replaced; the pixel keeps its alpha.
                pixel = (pixel & 0xff000000u) | (saturated & 0x00ffffffu);
            }
            // Black goes in with a strength of at most 25 in mode 0 and 85 in mode 1; another mode
            // leaves just the saturation change.
            if (mode == 0)
                BlendNormalKeepAlpha32(pixel, 0xff000000u, static_cast<std::uint8_t>(h / 10));
            else if (mode == 1)
                BlendNormalKeepAlpha32(pixel, 0xff000000u, static_cast<std::uint8_t>(h / 3));
            *resultTile.PixelPtr(x, y) = pixel;
        }
    }
}

void ApplyWatercolorEdge(const TiledImage8& mask, TiledImage32& result, int mode, int alpha, const TRect* r)
{
    const TRect clip = AreaOf(r, mask.width, mask.height);
    const TTileRange range = TilesOf(clip, mask);
    for (int row = range.row0; row < range.row1; ++row) {
        for (int col = range.col0; col < range.col1; ++col) {
            const CImage8* maskTile = mask.FindTile(col, row);
            // Both stores are looked up by the same col and row, so mask and result must share one
            // tile grid.
            if (!maskTile || !result.FindTile(col, row))
                continue;
            ApplyWatercolorEdgeTile(*maskTile, *result.GetTile(col, row), col * kTileSize, row * kTileSize, clip,
                                    mode, alpha);
        }
    }
}

} // namespace vorn
