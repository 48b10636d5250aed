// The tile-by-tile walk of 32-bit layers into plain images against a plain
// reference: the layer's pixels read one by one into a row, BlendRow32To32
// on that row, and a row left out exactly when the mode skips empty source
// rows and the row has neither a tile nor a fill. Fixtures mix present
// tiles, absent tiles of the clear default and absent tiles held as a
// uniform fill, so a walk that skips a fill, reads a wrong span of a tile or
// drops a clear segment where the mode would have changed pixels differs.
#include "engine/blend/paint_op.h"
#include "engine/blend/row_blend.h"
#include "engine/image/image32.h"
#include "engine/image/tiled_blit_rows.h"
#include "engine/image/tiled_draw.h"
#include "engine/image/tiled_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace vorn {
namespace tiled_segment_walk_test {

TBpp32 RandomPixel(std::mt19937& rng)
{
    const std::uint32_t cls = rng() % 4;
    const std::uint32_t alpha = cls == 0 ? 0u : cls == 1 ? 255u : rng() & 0xffu;
    return (rng() & 0xffffffu) | (alpha << 24);
}

// 300 x 260: a 3 x 3 grid with ragged right and bottom tiles. Tile row 0:
// present, absent clear, uniform translucent; row 1: all absent clear (rows
// that a skipping mode leaves out); row 2: uniform opaque, present, present.
void MakeLayer(TiledImage32& layer, std::uint32_t seed)
{
    ASSERT_TRUE(layer.Resize(300, 260));
    std::mt19937 rng(seed);
    const auto paint = [&](int col, int row) {
        CImage32* tile = layer.GetTile(col, row);
        ASSERT_NE(tile, nullptr);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                tile->SetPixel(x, y, RandomPixel(rng));
    };
    paint(0, 0);
    layer.SetTileFill(2, 0, 0x80336699u);
    layer.SetTileFill(0, 2, 0xff102030u);
    paint(1, 2);
    paint(2, 2);
}

struct TResult {
    std::vector<TBpp32> pixels;
    TRect changed;
};

std::vector<TBpp32> Pixels(const CImage32& image)
{
    std::vector<TBpp32> pixels;
    for (int y = 0; y < image.height; ++y)
        pixels.insert(pixels.end(), image.ConstPixelPtr(0, y), image.ConstPixelPtr(0, y) + image.width);
    return pixels;
}

void SetPixels(CImage32& image, const std::vector<TBpp32>& pixels)
{
    for (int y = 0; y < image.height; ++y)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width, image.width, image.PixelPtr(0, y));
}

// layerRows: the layer's pixels read one by one, row after row.
TResult Reference(const TPaintOp32& op, const std::vector<TBpp32>& start, int width, int height, int dx, int dy,
                  const TiledImage32& layer, const std::vector<TBpp32>& layerRows)
{
    TResult result{start, TRect()};
    const int x0 = std::max(0, -dx), x1 = std::min(layer.width, width - dx);
    for (int sy = std::max(0, -dy); sy < std::min(layer.height, height - dy) && x0 < x1; ++sy) {
        if (SkipsEmptySource(op.mode) && !layer.RowHasContent(x0, sy, x1 - x0))
            continue;
        BlendRow32To32(op, layerRows.data() + static_cast<std::ptrdiff_t>(sy) * layer.width, x0,
                       result.pixels.data() + static_cast<std::ptrdiff_t>(sy + dy) * width, x0 + dx, x1 - x0);
        result.changed.UnitePoint(x0 + dx, sy + dy);
        result.changed.UnitePoint(x1 + dx + 1, sy + dy);
    }
    return result;
}

TEST(TiledSegmentWalk, EveryModeMatchesThePlainReference)
{
    TiledImage32 layer;
    MakeLayer(layer, 9);
    std::vector<TBpp32> layerRows;
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x)
            layerRows.push_back(layer.GetPixel(x, y));
    std::mt19937 rng(3);
    CImage32 image(280, 300);
    std::vector<TBpp32> start(static_cast<std::size_t>(image.width) * image.height);
    for (TBpp32& p : start)
        p = RandomPixel(rng);
    // Offsets that cut tiles on every side, and the plain placement; each
    // mode takes two of them in turn.
    const int offsets[][2] = {{0, 0}, {-37, 11}, {150, -140}, {-129, -128}};
    for (int mode = 0; mode <= 70; ++mode) {
        for (const int opacity : {255, 97, 0}) {
            for (const int pick : {mode % 4, opacity == 0 ? mode % 4 : (mode + opacity) % 4}) {
                const int dx = offsets[pick][0], dy = offsets[pick][1];
                TPaintOp32 op;
                op.mode = static_cast<EPaintMode>(mode);
                op.opacity = static_cast<std::uint8_t>(opacity);
                op.colour = 0x80336699u;
                op.coverageColour = 0xc0aa5511u;
                const TResult want = Reference(op, start, image.width, image.height, dx, dy, layer, layerRows);
                SetPixels(image, start);
                (void)BlitTiledAll32ToImage32(op, image, dx, dy, layer);
                const std::vector<TBpp32> got = Pixels(image);
                int wrong = 0;
                for (std::size_t k = 0; k < got.size(); ++k)
                    wrong += got[k] != want.pixels[k];
                EXPECT_EQ(wrong, 0) << "mode " << mode << " opacity " << opacity << " at " << dx << "," << dy;
                EXPECT_EQ(op.changedRect, want.changed) << "mode " << mode << " at " << dx << "," << dy;
            }
        }
    }
}

TEST(TiledSegmentWalk, ClearSourceNoOpModesLeaveEveryDestination)
{
    // The walk drops clear segments for these modes; each must leave any
    // destination pixel untouched when the source pixel is 0, and the
    // others must change some.
    std::mt19937 rng(21);
    std::vector<TBpp32> dst(512);
    for (TBpp32& p : dst)
        p = RandomPixel(rng);
    const std::vector<TBpp32> clear(dst.size(), 0);
    for (int mode = -2; mode <= 80; ++mode) {
        for (const int opacity : {255, 128, 1, 0}) {
            TPaintOp32 op;
            op.mode = static_cast<EPaintMode>(mode);
            op.opacity = static_cast<std::uint8_t>(opacity);
            op.colour = 0;
            op.coverageColour = 0xff808080u;
            std::vector<TBpp32> out = dst;
            BlendRow32To32(op, clear.data(), 0, out.data(), 0, static_cast<int>(out.size()));
            if (ClearSource32IsNoOp(static_cast<EPaintMode>(mode))) {
                EXPECT_EQ(out, dst) << "mode " << mode << " opacity " << opacity;
            } else if (opacity == 255) {
                EXPECT_NE(out, dst) << "mode " << mode;
            }
        }
    }
}

} // namespace tiled_segment_walk_test
} // namespace vorn
