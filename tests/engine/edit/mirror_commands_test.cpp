// Mirroring and flipping layers and folders: whole stores, rectangle and
// general selections, twice is the identity, locks refused.
#include "edit_fixture.h"

#include "engine/edit/mirror_commands.h"
#include "tests/support/same_store.h"

#include <random>
#include <vector>

namespace vorn::test {
namespace mirror_commands_test {

class MirrorTest : public EditFixture {};

TEST_F(MirrorTest, WholeLayerAndRectangleSelectionAtAnOffset)
{
    doc->SetActiveLayer(0);
    CMangaLayer& l = *doc->GetLayer(0);
    l.store32.Clear();
    l.store32.SetPixel(10, 5, 0xff112233u);
    EXPECT_EQ(MirrorLayer(context), 0x121);
    EXPECT_EQ(l.store32.GetPixel(289, 5), 0xff112233u);
    EXPECT_EQ(l.store32.ContentBounds(), TRect(289, 5, 1, 1));
    EXPECT_EQ(Newest().kind, 8);
    EXPECT_EQ(Newest().name, "Layer Mirror");

    // Selection x 100..199 on a layer at (20, 0): store columns 80..179.
    l.store32.Clear();
    l.ofsx = 20;
    l.store32.SetPixel(80, 7, 0xff0000ffu);
    l.store32.SetPixel(79, 7, 0xff00ff00u);
    SelectRect(100, 0, 100, 50);
    const TDocState maskBefore = [&] {
        TDocState s;
        AddStorePixels(s, Mask().mask);
        return s;
    }();
    EXPECT_EQ(FlipLayerVertical(context), 0x121);
    EXPECT_EQ(MirrorLayer(context), 0x121);
    EXPECT_EQ(l.store32.GetPixel(179, 42), 0xff0000ffu);
    EXPECT_EQ(l.store32.GetPixel(79, 7), 0xff00ff00u) << "outside the rectangle";
    EXPECT_EQ(Newest().kind, 4);
    EXPECT_EQ(Newest().name, "Layer Mirror");
    TDocState maskAfter;
    AddStorePixels(maskAfter, Mask().mask);
    EXPECT_EQ(maskAfter, maskBefore) << "a rectangle selection stays";
}

// The row mirror and the column flip over stores of several tile rows and
// columns, against the plain rule (each line of the rectangle read pixel by
// pixel and written back reversed, positions outside the image read 0 and
// not written, lines in order): the same pixels, fills and tiles, for each
// depth and rectangles inside, across the edges and over the whole store.
template <class TTile>
void ExpectTurnAsThePlainRule(void (*turn)(TiledImage<TTile>&, const TRect&, TProgressCallback), bool columns)
{
    using Pixel = typename TTiledTraits<TTile>::Pixel;
    const TRect rects[] = {TRect(0, 0, 389, 461), TRect(37, 100, 200, 250), TRect(-50, -60, 300, 700),
                           TRect(300, 400, 200, 200), TRect(10, 130, 379, 300), TRect(-5, 200, 50, 400)};
    for (const TRect& r : rects) {
        TiledImage<TTile> got;
        ASSERT_TRUE(got.Resize(389, 461));
        std::mt19937 rng(9);
        for (int y = 0; y < got.height; ++y)
            for (int x = 0; x < got.width; ++x)
                if ((x / 128 + y / 128) % 3 != 1)
                    got.SetPixel(x, y, static_cast<Pixel>(rng() & ((x + y) % 5 == 0 ? 0 : ~0u)));
        got.SetTileFill(1, 1, static_cast<Pixel>(1));
        got.SetTileFill(2, 3, static_cast<Pixel>(1));
        TiledImage<TTile> want;
        ASSERT_TRUE(want.Assign(got));
        const int lines = columns ? r.width : r.height;
        const int length = columns ? r.height : r.width;
        // Pixel k of line i.
        const auto at = [&](int i, int k) {
            return columns ? std::pair{r.x + i, r.y + k} : std::pair{r.x + k, r.y + i};
        };
        std::vector<Pixel> line(static_cast<std::size_t>(length));
        for (int i = 0; i < lines; ++i) {
            for (int k = 0; k < length; ++k) {
                const auto [x, y] = at(i, k);
                line[static_cast<std::size_t>(k)] = want.GetPixel(x, y);
            }
            for (int k = 0; k < length; ++k) {
                const auto [x, y] = at(i, length - 1 - k);
                if (x >= 0 && y >= 0 && x < want.width && y < want.height)
                    want.SetPixel(x, y, line[static_cast<std::size_t>(k)]);
            }
        }
        turn(got, r, nullptr);
        EXPECT_EQ(StoreDifferences(got, want), 0) << (columns ? "flip " : "mirror ") << r.x << "," << r.y << " "
                                                  << r.width << "x" << r.height;
    }
}

TEST(MirrorRows, EqualTheLineByLinePixelRule)
{
    for (const bool columns : {false, true}) {
        ExpectTurnAsThePlainRule<CImage32>(columns ? FlipTiledRect32 : MirrorTiledRect32, columns);
        ExpectTurnAsThePlainRule<CImage8>(columns ? FlipTiledRect8 : MirrorTiledRect8, columns);
        ExpectTurnAsThePlainRule<CImage1>(columns ? FlipTiledRect1 : MirrorTiledRect1, columns);
    }
}

TEST_F(MirrorTest, TwiceIsTheIdentityForEveryDepthAndDirection)
{
    std::mt19937 rng(3);
    for (int i = 0; i < 3; ++i) {
        CMangaLayer& l = *doc->GetLayer(i);
        for (int k = 0; k < 3000; ++k) {
            const int x = static_cast<int>(rng() % kDocW), y = static_cast<int>(rng() % kDocH);
            if (l.kind == kLayer32bpp)
                l.store32.SetPixel(x, y, rng() | 0xff000000u);
            else if (l.kind == kLayer8bpp)
                l.store8.SetPixel(x, y, static_cast<std::uint8_t>(rng()));
            else
                l.store1.SetPixel(x, y, static_cast<std::uint8_t>(rng() & 1));
        }
    }
    for (const bool rectangle : {false, true}) {
        if (rectangle)
            SelectRect(37, 11, 150, 99);
        for (int i = 0; i < 3; ++i) {
            doc->SetActiveLayer(i);
            for (const auto turn : {&MirrorLayer, &FlipLayerVertical}) {
                const TDocState before = StateOf(*doc);
                ASSERT_EQ(turn(context), 0x121);
                EXPECT_NE(StateOf(*doc), before);
                ASSERT_EQ(turn(context), 0x121);
                EXPECT_EQ(StateOf(*doc), before) << "layer " << i << (rectangle ? " rectangle" : " whole");
            }
        }
    }
}

TEST_F(MirrorTest, GeneralSelectionMovesPixelsAndMaskTogether)
{
    // 8-bit: the selected 0x40 lands on an unselected 0x81 and keeps the
    // larger value.
    doc->SetActiveLayer(1);
    CMangaLayer& grey = *doc->GetLayer(1);
    grey.store8.Clear();
    grey.store8.SetPixel(10, 10, 0x40);
    grey.store8.SetPixel(19, 10, 0x81);
    grey.store8.SetPixel(12, 10, 0x33);
    Mask().mask.Clear();
    Mask().mask.FillRect(10, 10, 2, 1, 255);
    Mask().mask.SetPixel(19, 11, 255); // widens the bounds to x 19
    Mask().shape = kSelectionOther;
    EXPECT_EQ(MirrorLayer(context), 0x121);
    EXPECT_EQ(Newest().kind, 10);
    EXPECT_EQ(grey.store8.GetPixel(19, 10), 0x81) << "the maximum, not 0x40 | 0x81";
    EXPECT_EQ(grey.store8.GetPixel(10, 10), 0);
    EXPECT_EQ(grey.store8.GetPixel(12, 10), 0x33) << "unselected stays";
    EXPECT_EQ(Mask().mask.GetPixel(19, 10), 255);
    EXPECT_EQ(Mask().mask.GetPixel(18, 10), 255);
    EXPECT_EQ(Mask().mask.GetPixel(10, 10), 0);
    EXPECT_EQ(Mask().mask.GetPixel(10, 11), 255);

    // 32-bit: laid over the unselected pixel underneath with the normal blend.
    doc->SetActiveLayer(0);
    CMangaLayer& colour = *doc->GetLayer(0);
    colour.store32.Clear();
    colour.store32.SetPixel(10, 20, 0x80ff0000u);
    colour.store32.SetPixel(15, 20, 0xff0000ffu);
    Mask().mask.Clear();
    Mask().mask.SetPixel(10, 20, 255);
    Mask().mask.SetPixel(15, 21, 255);
    Mask().shape = kSelectionOther;
    EXPECT_EQ(MirrorLayer(context), 0x121);
    const TBpp32 blended = colour.store32.GetPixel(15, 20);
    EXPECT_EQ(blended >> 24, 0xffu);
    EXPECT_GT((blended >> 16) & 255, 0x70u);
    EXPECT_GT(blended & 255, 0x70u);
}

TEST_F(MirrorTest, FoldersLocksAndOtherKinds)
{
    // The folder turns its hidden member too and ignores the selection.
    doc->GetLayer(4)->visible = 0;
    SelectRect(0, 0, 10, 10);
    doc->SetActiveLayer(5);
    EXPECT_EQ(MirrorLayer(context), 0xA20);
    EXPECT_EQ(Newest().kind, 11);
    EXPECT_EQ(Newest().name, "Folder Mirror");
    EXPECT_EQ(doc->GetLayer(4)->store32.ContentBounds(), TRect(170, 40, 100, 60));
    EXPECT_EQ(FlipLayerVertical(context), 0xB21);
    EXPECT_EQ(Newest().name, "Folder Upside Down");

    // A locked member is left as it is, so a folder of only locked members
    // turns nothing and makes no step; a locked layer is refused.
    doc->GetLayer(4)->locked = 1;
    const TDocState before = StateOf(*doc);
    const int count = history.count;
    EXPECT_EQ(MirrorLayer(context), 0);
    EXPECT_EQ(StateOf(*doc), before);
    doc->SetActiveLayer(4);
    EXPECT_EQ(MirrorLayer(context), 0);
    EXPECT_EQ(history.count, count);

    // A text layer: nothing recorded.
    doc->SetActiveLayer(3);
    EXPECT_EQ(MirrorLayer(context), 0x121);
    EXPECT_EQ(history.count, count);
}

}  // namespace mirror_commands_test
} // namespace vorn::test
