// Pictures composited a chunk or a band at a time: a box of the composite
// written straight into a QImage gives, byte for byte, what compositing into
// a tiled store of the whole document, cutting the box out (and the
// selection's mask into it) and converting it gives; and each band of a
// frame render is those rows of the whole render.
#include "engine/document/banded_composite.h"

#include "engine/compose/tiled_blit.h"
#include "engine/document/manga_document.h"
#include "engine/document/onion_skin.h"
#include "engine/image/qt_image_exchange.h"
#include "tests/engine/document/document_fixture.h"
#include "tests/support/failing_allocations.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vorn {
namespace banded_composite_test {

using test::BuildLayers;

// Past one chunk across (512 columns) and two bands down, neither a whole
// number of tiles.
constexpr int kW = 700;
constexpr int kH = 300;

std::uint32_t Noise(std::uint32_t& s)
{
    s = s * 214013u + 2531011u;
    return s ^ (s >> 13);
}

// Noisy layers of every raster kind, one in a folder, two of them moved
// off the canvas's corner, half-transparent words included.
void BuildNoisyDocument(CMangaDocument& doc)
{
    BuildLayers(doc,
                {{kLayer32bpp, 1, -1}, {kLayer8bpp, 2, -1}, {kLayer1bpp, 3, -1}, {kLayer32bpp, 4, 9},
                 {kLayerFolder, 9, -1}},
                kW, kH);
    std::uint32_t s = 7;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if ((x / 64 + y / 64) % 3 != 0)
                doc.GetLayer(0)->store32.SetPixel(x, y, Noise(s));
            if ((x + 2 * y) % 5 == 0)
                doc.GetLayer(1)->store8.SetPixel(x, y, static_cast<TBpp8>(Noise(s)));
            if ((x ^ y) % 7 == 0)
                doc.GetLayer(2)->store1.SetPixel(x, y, 1);
            if (y > 100 && x < 400)
                doc.GetLayer(3)->store32.SetPixel(x, y, Noise(s) | 0x80000000u);
        }
    doc.GetLayer(1)->color = 0xff2040c0u;
    doc.GetLayer(1)->ofsx = -37;
    doc.GetLayer(1)->ofsy = 45;
    doc.GetLayer(2)->ofsx = 130;
    doc.GetLayer(2)->ofsy = -20;
    doc.GetLayer(3)->alpha = 170;
    for (int i = 0; i < doc.LayerCount(); ++i)
        doc.GetLayer(i)->RebuildLevels();
}

// The mask of a selection with soft and hard parts.
void BuildMask(TiledImage8& mask)
{
    ASSERT_TRUE(mask.Resize(kW, kH));
    std::uint32_t s = 3;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if ((x - 350) * (x - 350) + 4 * (y - 150) * (y - 150) < 300 * 300)
                mask.SetPixel(x, y, (x + y) % 9 == 0 ? static_cast<TBpp8>(Noise(s)) : 255);
}

// The composite of the whole document into a tiled store, the box copied
// out of it, cut by the mask, converted.
QImage TiledRoad(CMangaDocument& doc, const TCompositeOptions& options, const TRect& box, const TiledImage8* cut,
                 QImage::Format format)
{
    TiledImage32 whole;
    EXPECT_TRUE(whole.Resize(kW, kH));
    (void)doc.compositor->CompositeToTiledWithProgress(whole, options, box.y, box.height, nullptr);
    TiledImage32 part;
    EXPECT_TRUE(part.Resize(box.width, box.height));
    (void)part.Blit(TPaintOp32{}, -box.x, -box.y, whole);
    if (cut) {
        TPaintOp32 keep;
        keep.mode = EPaintMode::kEraseInverse;
        (void)BlitTiled8To32(keep, part, 0, 0, *cut, box.x, box.y, box.width, box.height);
    }
    QImage image(box.width, box.height, format);
    TiledImageToQImage(part, image, 0);
    return image;
}

TEST(CompositeToQImage, EveryByteIsWhatTheTiledRoadGives)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildNoisyDocument(doc);
    TiledImage8 mask;
    BuildMask(mask);
    const TiledImage8* const cuts[] = {nullptr, &mask};
    const TRect boxes[] = {TRect(0, 0, kW, kH), TRect(37, 100, 600, 150), TRect(513, 129, 50, 1),
                           TRect(699, 299, 1, 1)};
    for (const TRect& box : boxes)
        for (const TiledImage8* cut : cuts)
            for (const TBpp32 background : {0u, 0x00ffffffu, 0xff336699u})
                for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGB888}) {
                    SCOPED_TRACE(testing::Message() << box.x << "," << box.y << " " << box.width << "x"
                                                    << box.height << (cut ? " cut" : "") << " on " << std::hex
                                                    << background << " format " << std::dec << format);
                    TCompositeOptions options;
                    options.background = background;
                    QImage image;
                    ASSERT_TRUE(CompositeToQImage(image, doc, options, box, cut, format));
                    ASSERT_EQ(image.format(), format);
                    EXPECT_TRUE(image == TiledRoad(doc, options, box, cut, format));
                }
}

TEST(CompositeToQImage, ABoxOutsideTheDocumentIsRefused)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, 64, 48);
    QImage image(3, 3, QImage::Format_ARGB32);
    for (const TRect& box : {TRect(), TRect(-1, 0, 10, 10), TRect(60, 0, 5, 10), TRect(0, 40, 10, 9)}) {
        EXPECT_FALSE(CompositeToQImage(image, doc, TCompositeOptions{}, box, nullptr, QImage::Format_ARGB32));
        EXPECT_EQ(image.size(), QSize(3, 3)) << "left as it was";
    }
}

TEST(FrameBands, EachBandIsThoseRowsOfTheWholeFrame)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildNoisyDocument(doc);
    ASSERT_NE(doc.onionSkin, nullptr);
    const std::vector<int> frames{0, 1, 2, 4};
    for (const bool baseFrame : {false, true})
        for (int k = 0; k < static_cast<int>(frames.size()); ++k) {
            SCOPED_TRACE(testing::Message() << "frame " << k << (baseFrame ? " over the base" : ""));
            doc.onionSkin->baseFrame = baseFrame;
            TiledImage32 whole;
            RenderFrameLayer(whole, doc, frames, k, 2);
            TiledImage32 band;
            for (int b = 0; b * kCompositeBandRows < kH; ++b) {
                RenderFrameLayerBand(band, doc, frames, k, 2, b);
                ASSERT_EQ(band.width, kW);
                ASSERT_EQ(band.height, kCompositeBandRows);
                for (int y = 0; y < kCompositeBandRows && kCompositeBandRows * b + y < kH; ++y)
                    for (int x = 0; x < kW; ++x)
                        ASSERT_EQ(band.GetPixel(x, y), whole.GetPixel(x, kCompositeBandRows * b + y))
                            << x << ", " << kCompositeBandRows * b + y;
            }
        }
}

// A frame number that names no layer gives an empty band; a band the
// target cannot be sized to counts as a short render, as every render of
// the compositor does, and never passes for the band. (The program's
// failing operator new comes from layer_tile_watch_test.cpp.)
TEST(FrameBands, AnEmptyBandThatCannotBeSizedCountsAsShort)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildNoisyDocument(doc);
    const std::vector<int> frames{0, 1};
    const auto render = [&](TiledImage32& band) { RenderFrameLayerBand(band, doc, frames, 7, 2, 1); };
    TiledImage32 clean;
    const int used = test::CountAllocations([&] { render(clean); }, test::EAllocations::kChecked);
    ASSERT_EQ(clean.width, kW);
    ASSERT_EQ(clean.height, kCompositeBandRows);
    ASSERT_FALSE(clean.HasContent());
    ASSERT_GT(used, 0);
    for (int at = 0; at < used; ++at) {
        TiledImage32 band;
        const std::uint32_t shortBefore = doc.compositor->ShortComposites();
        (void)test::RunRefusingOnly(at, [&] { render(band); }, test::EAllocations::kChecked);
        const bool counted = doc.compositor->ShortComposites() != shortBefore;
        EXPECT_TRUE(counted || (band.width == kW && band.height == kCompositeBandRows && !band.HasContent()))
            << "allocation " << at << " of " << used << " refused: a band of " << band.width << " x "
            << band.height << " passed for the frame's";
    }
}

} // namespace banded_composite_test
} // namespace vorn
