// Pending columns against the plain blit: a target filled with a colour and
// then blitted layer by layer must equal, byte for byte, the same layers
// blitted through pending columns and settled. Layers mix fill-only tiles
// (translucent, opaque, clear), real tiles and positions of the default
// fill; they sit on column boundaries or off them, cover the target or
// part of it; the target has a short last column and is one tile row high
// or straddles two.
#include "engine/compose/pending_columns.h"

#include "engine/blend/row_blend.h"
#include "engine/image/image32.h"
#include "engine/image/tiled_draw.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vorn {
namespace pending_columns_test {

// A store of w x h whose tiles are chosen per position: 0 the default fill,
// 1 a translucent fill, 2 an opaque fill, 3 a tile of random pixels, 4 a
// fill of its own colour per position. Tile row 1 is all default fill, a
// row the blit leaves out under the modes that skip empty rows.
void MakeStore(TiledImage32& store, int w, int h, std::uint32_t seed, TBpp32 defaultFill)
{
    ASSERT_TRUE(store.Resize(w, h));
    store.defaultFill = defaultFill;
    store.Clear();
    std::mt19937 rng(seed);
    for (int row = 0; row < store.tilesDown; ++row) {
        for (int col = 0; col < store.tilesAcross; ++col) {
            if (row == 1)
                continue;
            switch (rng() % 5) {
            case 0:
                break;
            case 1:
                store.SetTileFill(col, row, 0x80406080u);
                break;
            case 2:
                store.SetTileFill(col, row, 0xff20a040u);
                break;
            case 3: {
                CImage32* tile = store.GetTile(col, row);
                ASSERT_NE(tile, nullptr);
                for (int y = 0; y < 128; ++y)
                    for (int x = 0; x < 128; ++x) {
                        const std::uint32_t a = rng() % 3 == 0 ? 0 : rng() % 2 ? 255 : rng() & 0xff;
                        tile->SetPixel(x, y, (a << 24) | (rng() & 0xffffff));
                    }
                break;
            }
            default:
                store.SetTileFill(col, row, (rng() & 0xffffffu) | ((rng() % 256) << 24));
                break;
            }
        }
    }
}

struct TLayer {
    TiledImage32 store;
    int x = 0;
    int y = 0;
    EPaintMode mode = EPaintMode::kNormal;
    std::uint8_t opacity = 255;
};

TEST(PendingColumns, BlendingSettledColumnsEqualsBlendingEveryPixel)
{
    const EPaintMode modes[] = {EPaintMode::kNormal,       EPaintMode::kMultiply,        EPaintMode::kScreen,
                                EPaintMode::kColourNormal, EPaintMode::kColourMultiply, EPaintMode::kErase,
                                EPaintMode::kEraseInverse, EPaintMode::kAnd,            EPaintMode::kCopy,
                                EPaintMode::kColourInverse};
    const struct {
        int width;
        int height;
        int top;
        const char* what;
    } targets[] = {{300, 128, 0, "one band"}, {300, 16, 48, "a short band in a tile row"},
                   {300, 40, 110, "rows of two tile rows"}, {100, 128, 128, "one short column"}};
    std::uint32_t seed = 1;
    for (const auto& t : targets) {
        for (const EPaintMode mode : modes) {
            for (const std::uint8_t opacity : {std::uint8_t{255}, std::uint8_t{97}}) {
                std::vector<TLayer> layers(4);
                const int offsets[][2] = {{0, 0}, {-128, -128}, {128, -5}, {37, -11}};
                for (std::size_t k = 0; k < layers.size(); ++k) {
                    TLayer& layer = layers[k];
                    MakeStore(layer.store, 500, 400, ++seed, k == 1 ? 0x40102030u : 0u);
                    layer.x = offsets[k][0];
                    layer.y = offsets[k][1] - t.top;
                    layer.mode = k == 0 ? EPaintMode::kNormal : mode;
                    layer.opacity = k == 0 ? 255 : opacity;
                }
                for (const TBpp32 background : {0xffffffffu, 0u}) {
                    CImage32 want(t.width, t.height), got(t.width, t.height);
                    want.Fill(background);
                    got.Fill(0x12345678u);
                    CPendingColumns columns(got, background);
                    for (TLayer& layer : layers) {
                        TPaintOp32 op;
                        op.mode = layer.mode;
                        op.opacity = layer.opacity;
                        (void)BlitTiledAll32ToImage32(op, want, layer.x, layer.y, layer.store);
                        columns.Blit(op, layer.x, layer.y, layer.store);
                    }
                    columns.SettleAll();
                    int bad = 0;
                    for (int y = 0; y < t.height && bad < 3; ++y)
                        for (int x = 0; x < t.width && bad < 3; ++x)
                            if (got.GetPixel(x, y) != want.GetPixel(x, y))
                                ADD_FAILURE() << t.what << ", mode " << static_cast<int>(mode) << ", opacity " << int{opacity}
                                              << ", pixel " << x << "," << y << " (" << ++bad << ")";
                }
            }
        }
    }
}

TEST(PendingColumns, UniformLayersWriteEachPixelOnce)
{
    // A uniform background and a uniform translucent layer over it: both
    // change the columns' colour only, so the target's first write is the
    // final colour, which a target pre-filled with a marker shows as every
    // pixel changed to the blended colour and none left as the marker.
    TiledImage32 ground, veil;
    ASSERT_TRUE(ground.Resize(300, 128));
    ASSERT_TRUE(veil.Resize(300, 128));
    ground.Fill(0xffffffffu);
    veil.Fill(0x80406080u);
    CImage32 target(300, 128);
    target.Fill(0x01020304u);
    CPendingColumns columns(target, 0u);
    TPaintOp32 op;
    columns.Blit(op, 0, 0, ground);
    columns.Blit(op, 0, 0, veil);
    EXPECT_EQ(target.GetPixel(150, 64), 0x01020304u) << "nothing written before settling";
    columns.SettleAll();
    TBpp32 pixel = 0xffffffffu;
    const TBpp32 colour = 0x80406080u;
    BlendRow32To32(op, &colour, 0, &pixel, 0, 1);
    EXPECT_TRUE(target.IsUniform(pixel));
}

TEST(PendingColumns, OpaqueTargetRowsEndWhereAModeOrOtherDrawingMayClearIt)
{
    // Over an opaque background the blends take rows that assume an opaque
    // target. A layer whose mode may clear it (erase, copy, and, colour
    // inverse), or drawing outside the columns after SettleAll, must end
    // that: the normal and multiply layers after it meet translucent and
    // clear pixels, which the plain blit sorts by alpha. SettleAllBefore a
    // mode that keeps the target opaque must not change a byte either.
    const EPaintMode clearing[] = {EPaintMode::kErase, EPaintMode::kCopy, EPaintMode::kAnd,
                                   EPaintMode::kColourInverse, EPaintMode::kNormal};
    std::uint32_t seed = 100;
    for (const EPaintMode middle : clearing) {
        for (const int outside : {0, 1, 2}) {
            std::vector<TLayer> layers(4);
            const EPaintMode modes[] = {EPaintMode::kNormal, middle, EPaintMode::kNormal, EPaintMode::kMultiply};
            for (std::size_t k = 0; k < layers.size(); ++k) {
                MakeStore(layers[k].store, 300, 128, ++seed, 0u);
                layers[k].x = k == 2 ? 37 : 0;
                layers[k].mode = modes[k];
            }
            CImage32 want(300, 128), got(300, 128);
            want.Fill(0xffffffffu);
            got.Fill(0x12345678u);
            CPendingColumns columns(got, 0xffffffffu);
            for (std::size_t k = 0; k < layers.size(); ++k) {
                TPaintOp32 op;
                op.mode = layers[k].mode;
                if (k == 2 && outside != 0) {
                    // Drawing outside the columns: an erased stripe, after
                    // either way of settling.
                    if (outside == 1)
                        columns.SettleAll();
                    else
                        columns.SettleAllBefore(EPaintMode::kNormal);
                    for (CImage32* image : {&want, &got})
                        for (int y = 0; y < 128; ++y)
                            for (int x = 50; x < 90; ++x)
                                image->SetPixel(x, y, outside == 1 ? 0u : 0xff808080u);
                }
                (void)BlitTiledAll32ToImage32(op, want, layers[k].x, layers[k].y, layers[k].store);
                columns.Blit(op, layers[k].x, layers[k].y, layers[k].store);
            }
            columns.SettleAll();
            int bad = 0;
            for (int y = 0; y < 128 && bad < 3; ++y)
                for (int x = 0; x < 300 && bad < 3; ++x)
                    if (got.GetPixel(x, y) != want.GetPixel(x, y))
                        ADD_FAILURE() << "middle mode " << static_cast<int>(middle) << ", outside " << outside
                                      << ", pixel " << x << "," << y << " (" << ++bad << ")";
        }
    }
}

} // namespace pending_columns_test
} // namespace vorn
