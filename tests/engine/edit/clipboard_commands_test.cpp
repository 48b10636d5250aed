#include "edit_fixture.h"

#include "engine/edit/clipboard_commands.h"
#include "engine/image/qt_image_exchange_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace vorn::test {
namespace clipboard_commands_test {

class ClipboardCommandsTest : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        ClipboardClear();
        GetEngineContext()->settings->pendingOwner = nullptr;
    }

    // The clipboard's image as the paste reads it.
    int ReadClipboard(CImage32& image32, CImage8& image8, CImage1& image1)
    {
        int depth = 0;
        EXPECT_TRUE(ClipboardGetImage(image32, image8, image1, depth));
        return depth;
    }
};

struct TDepthCase {
    int layerIndex;
    int depth;
};

class ClipboardRoundTrip : public ClipboardCommandsTest, public ::testing::WithParamInterface<TDepthCase> {};

// A copied selection pasted into the same document gives a layer of the
// same depth holding the selected pixels where they were, nothing else.
TEST_P(ClipboardRoundTrip, SelectionComesBackInPlace)
{
    const TDepthCase c = GetParam();
    CMangaLayer& source = *doc->GetLayer(c.layerIndex);
    // Vary the pixels so a shifted copy would show.
    for (int k = 0; k < 40; ++k) {
        source.store32.SetPixel(100 + k, 60 + k % 7, 0xff000000u | (k * 0x030507u));
        source.store8.SetPixel(100 + k, 60 + k % 7, static_cast<TBpp8>(k * 5));
        source.store1.SetPixel(100 + k, 60 + k % 7, k % 2);
    }
    doc->SetActiveLayer(c.layerIndex);
    SelectRect(95, 55, 50, 20);
    CopySelection(context);
    EXPECT_EQ(history.count, 0);

    EXPECT_EQ(PasteImage(context), 0x920);
    ASSERT_EQ(history.count, 1);
    const CMangaLayer& pasted = *doc->ActiveLayer();
    EXPECT_EQ(doc->ActiveIndex(), c.layerIndex + 1);
    EXPECT_EQ(Newest().name, "Paste (" + std::to_string(c.depth) + "bpp)");
    ASSERT_EQ(pasted.kind, source.kind);
    for (int y = 0; y < kDocH; y += 1)
        for (int x = 0; x < kDocW; x += 1) {
            const bool inside = x >= 95 && x < 145 && y >= 55 && y < 75;
            switch (c.depth) {
            case 32:
                ASSERT_EQ(pasted.store32.GetPixel(x, y), inside ? source.store32.GetPixel(x, y) : 0u) << x << "," << y;
                break;
            case 8:
                ASSERT_EQ(pasted.store8.GetPixel(x, y), inside ? source.store8.GetPixel(x, y) : 0) << x << "," << y;
                break;
            default:
                ASSERT_EQ(pasted.store1.GetPixel(x, y), inside ? source.store1.GetPixel(x, y) : 0) << x << "," << y;
                break;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Depths, ClipboardRoundTrip,
                         ::testing::Values(TDepthCase{0, 32}, TDepthCase{1, 8}, TDepthCase{2, 1}));

// Partly selected pixels: the copy keeps what the mask selects and the cut
// leaves the rest, each cleared whole when too little alpha remains.
TEST_F(ClipboardCommandsTest, PartialMaskSplitsAlphaBetweenCopyAndLayer)
{
    struct {
        TBpp32 pixel;
        std::uint8_t mask;
        TBpp32 copied;
        TBpp32 left;
    } const cases[] = {
        {0xff102030u, 128, 0x80102030u, 0x7f102030u},
        {0x64102030u, 128, 0u, 0u},
        {0xff102030u, 255, 0xff102030u, 0u},
    };
    for (const auto& k : cases) {
        SetUp();
        CMangaLayer& layer = *doc->GetLayer(0);
        layer.store32.SetPixel(150, 100, k.pixel);
        doc->SetActiveLayer(0);
        Mask().mask.Clear();
        Mask().mask.SetPixel(150, 100, k.mask);
        EXPECT_EQ(CutSelection(context), 0x121);
        CImage32 image32;
        CImage8 image8;
        CImage1 image1;
        ASSERT_EQ(ReadClipboard(image32, image8, image1), 32);
        ASSERT_EQ(image32.width, 1);
        EXPECT_EQ(image32.GetPixel(0, 0), k.copied);
        EXPECT_EQ(layer.store32.GetPixel(150, 100), k.left);
    }
}

TEST_F(ClipboardCommandsTest, OneBitMovesOnlyWhereTheMaskIsAtLeastHalf)
{
    CMangaLayer& layer = *doc->GetLayer(2);
    doc->SetActiveLayer(2);
    Mask().mask.Clear();
    Mask().mask.FillRect(10, 10, 1, 1, 127);
    Mask().mask.FillRect(11, 10, 1, 1, 128);
    Mask().mask.FillRect(12, 10, 1, 1, 1);
    Mask().mask.FillRect(13, 10, 1, 1, 255);
    EXPECT_EQ(CutSelection(context), 0x121);
    CImage32 image32;
    CImage8 image8;
    CImage1 image1;
    ASSERT_EQ(ReadClipboard(image32, image8, image1), 1);
    ASSERT_EQ(image1.width, 4);
    const int copied[] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(image1.GetPixel(i, 0), copied[i]) << i;
        EXPECT_EQ(layer.store1.GetPixel(10 + i, 10), 1 - copied[i]) << i;
    }
}

TEST_F(ClipboardCommandsTest, OffsetLayerCopiesWhatShowsUnderTheSelection)
{
    CMangaLayer& layer = *doc->GetLayer(0);
    layer.ofsx = 10;
    layer.store32.SetPixel(90, 50, 0xff112233u);
    doc->SetActiveLayer(0);
    SelectRect(100, 50, 30, 20);
    CopySelection(context);
    CImage32 image32;
    CImage8 image8;
    CImage1 image1;
    ASSERT_EQ(ReadClipboard(image32, image8, image1), 32);
    EXPECT_EQ(image32.width, 30);
    EXPECT_EQ(image32.height, 20);
    EXPECT_EQ(image32.GetPixel(0, 0), 0xff112233u);

    (void)PasteImage(context);
    EXPECT_EQ(doc->ActiveLayer()->store32.GetPixel(100, 50), 0xff112233u);
}

TEST_F(ClipboardCommandsTest, PasteIntoAnotherDocumentStartsAtTheOrigin)
{
    doc->SetActiveLayer(0);
    SelectRect(100, 50, 30, 20);
    CopySelection(context);

    auto other = GetEngineContext()->NewDocumentOfSize(300, 200, 2, 0);
    ASSERT_NE(other, nullptr);
    CMangaHistory otherHistory;
    TEditContext otherContext{nullptr, nullptr, &otherHistory, nullptr, other.get()};
    EXPECT_EQ(PasteImage(otherContext), 0x920);
    EXPECT_EQ(other->ActiveLayer()->store32.GetPixel(0, 0), 0xff336699u);
    EXPECT_EQ(other->ActiveLayer()->store32.GetPixel(30, 0), 0u);
}

TEST_F(ClipboardCommandsTest, LayerPastTheLeftEdgeCopiesFromItsContent)
{
    CMangaLayer& layer = *doc->GetLayer(4);
    layer.store32.Clear();
    layer.store32.FillRect(60, 0, 10, 10, 0xff00ff00u);
    layer.ofsx = -40;
    CopySelection(context);
    CImage32 image32;
    CImage8 image8;
    CImage1 image1;
    ASSERT_EQ(ReadClipboard(image32, image8, image1), 32);
    EXPECT_EQ(image32.width, layer.store32.width - 60);
    EXPECT_EQ(image32.GetPixel(0, 0), 0xff00ff00u);
}

TEST_F(ClipboardCommandsTest, PasteReachingPastTheCanvasKeepsEveryPixel)
{
    auto wide = GetEngineContext()->NewDocumentOfSize(2000, 100, 2, 0);
    ASSERT_NE(wide, nullptr);
    CMangaHistory wideHistory;
    TEditContext wideContext{nullptr, nullptr, &wideHistory, nullptr, wide.get()};
    CEngineSettings& settings = *GetEngineContext()->settings;
    settings.pendingOwner = wide.get();
    settings.pendingX = 1800;
    settings.pendingY = 0;
    QImage foreign(400, 10, QImage::Format_ARGB32);
    foreign.fill(0xff0000ffu);
    QGuiApplication::clipboard()->setImage(foreign);

    EXPECT_EQ(PasteImage(wideContext), 0x920);
    const CMangaLayer& pasted = *wide->ActiveLayer();
    EXPECT_EQ(pasted.store32.width, 2200);
    EXPECT_EQ(pasted.store32.GetPixel(2199, 9), 0xff0000ffu);
    EXPECT_EQ(pasted.store32.GetPixel(1799, 0), 0u);
}

// Another program may offer premultiplied pixels; the layer takes straight
// alpha.
TEST_F(ClipboardCommandsTest, PremultipliedImageIsPastedWithStraightAlpha)
{
    QImage foreign(2, 1, QImage::Format_ARGB32_Premultiplied);
    foreign.setPixel(0, 0, qPremultiply(0x80ff8000u));
    foreign.setPixel(1, 0, 0u);
    QGuiApplication::clipboard()->setImage(foreign);
    EXPECT_EQ(PasteImage(context), 0x920);
    const TBpp32 p = doc->ActiveLayer()->store32.GetPixel(0, 0);
    EXPECT_EQ(p >> 24, 0x80u);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xff), 0xff, 2);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xff), 0x80, 2);
}

// A selection held only in fill values (a tile-aligned rectangle after
// compaction) is still a selection: copy and cut keep to it.
TEST_F(ClipboardCommandsTest, CompactedSelectionStillSelects)
{
    doc->SetActiveLayer(0);
    SelectRect(0, 0, 128, 128);
    Mask().mask.CompactAll();
    ASSERT_EQ(Mask().mask.FindTile(0, 0), nullptr);
    EXPECT_EQ(CutSelection(context), 0x121);
    CImage32 image32;
    CImage8 image8;
    CImage1 image1;
    ASSERT_EQ(ReadClipboard(image32, image8, image1), 32);
    EXPECT_EQ(image32.width, 128);
    EXPECT_EQ(image32.height, 128);
    const CMangaLayer& layer = *doc->GetLayer(0);
    EXPECT_EQ(layer.store32.GetPixel(100, 100), 0u);
    EXPECT_EQ(layer.store32.GetPixel(150, 100), 0xff336699u);
}

TEST_F(ClipboardCommandsTest, CutRefusalsRecordNothing)
{
    struct {
        const char* what;
        int layer;
        bool select;
        bool lock;
        int result;
    } const cases[] = {
        {"nothing selected", 0, false, false, 0},
        {"locked layer", 0, true, true, 0},
        {"layer in a locked folder", 4, true, false, 0},
        {"text layer", 3, true, false, 0x121},
    };
    for (const auto& k : cases) {
        SetUp();
        doc->SetActiveLayer(k.layer);
        if (k.select)
            SelectRect(20, 20, 100, 100);
        doc->GetLayer(k.layer)->locked = k.lock ? 1 : 0;
        if (k.layer == 4)
            doc->GetLayer(5)->locked = 1;
        const TDocState before = StateOf(*doc);
        EXPECT_EQ(CutSelection(context), k.result) << k.what;
        EXPECT_EQ(history.count, 0) << k.what;
        EXPECT_EQ(StateOf(*doc), before) << k.what;
    }
}

TEST_F(ClipboardCommandsTest, PasteWithoutImageDoesNothing)
{
    const TDocState before = StateOf(*doc);
    EXPECT_EQ(PasteImage(context), 0);
    EXPECT_EQ(history.count, 0);
    EXPECT_EQ(StateOf(*doc), before);
}

TEST_F(ClipboardCommandsTest, CopyMergedTakesTheSelectedComposite)
{
    SelectRect(100, 50, 8, 8);
    CopyMerged(context);
    CImage32 image32;
    CImage8 image8;
    CImage1 image1;
    ASSERT_EQ(ReadClipboard(image32, image8, image1), 32);
    EXPECT_EQ(image32.width, 8);
    // Layer 0's colour under the 1-bit layer's black and the half-red layer.
    EXPECT_EQ(image32.GetPixel(0, 0) >> 24, 0xffu);
    EXPECT_EQ(GetEngineContext()->settings->pendingOwner, doc.get());
    EXPECT_EQ(GetEngineContext()->settings->pendingX, 100);
}

}  // namespace clipboard_commands_test
} // namespace vorn::test
