/*
 * Runs copy, cut, paste and merged copy through the application's real clipboard. A test shapes a
 * layer and the selection mask, runs a command, then reads the clipboard back or looks at the
 * pasted layer, the source pixels and the history. The engine settings hold a pending owner and
 * position beside the clipboard, and a paste into the owning document lands there. Two helper
 * roads build the expected picture by way of whole tiled copies, and the large-page tests limit
 * memory to show that the commands do without such copies.
 */
#include "edit_fixture.h"

#include "engine/edit/clipboard_commands.h"
#include "engine/image/qt_image_exchange_clipboard.h"

#include "engine/compose/tiled_blit.h"
#include "engine/document/compositor.h"
#include "engine/image/qt_image_exchange.h"
#include "tests/support/dotted_store.h"
#include "tests/support/memory_cap.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace vorn::test {
namespace clipboard_commands_test {

class ClipboardCommandsTest : public EditFixture {
protected:
    // The clipboard and the pending owner outlive a test. Without clearing them a paste could take
    // an earlier test's picture or position, and the owner could point at a document that has
    // already been destroyed.
    void SetUp() override
    {
        EditFixture::SetUp();
        ClipboardClear();
        GetEngineContext()->settings->pendingOwner = nullptr;
    }

    // The clipboard's image as the paste reads it.
    int ReadClipboard(CImage32& image32, CImage8& image8, CImage1& image1)
    {
        // The depth tells which of the three images was filled. It starts at 0, which is none of
        // the depths the callers assert, so a read that gives nothing stops them before they look
        // at a pixel.
        int depth = 0;
        EXPECT_TRUE(ClipboardGetImage(image32, image8, image1, depth));
        return depth;
    }

    // A 6000 x 6000 page of one 32-bit layer with a dot in every tile, so
    // that every tile of a copy of it is held: null when it cannot be made.
    CMangaLayer* DottedLargePage()
    {
        if (!doc->Reset(6000, 6000))
            return nullptr;
        CMangaLayer* layer = doc->layers.AppendNew();
        if (!layer)
            return nullptr;
        layer->document = doc.get();
        layer->kind = kLayer32bpp;
        if (!layer->Resize(6000, 6000))
            return nullptr;
        ::test::DotEveryTile(layer->store32);
        return layer;
    }
};

// Pairs a layer of the fixture with the bits per pixel expected from its copy, which also appear
// in the name of the undo step.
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
    // This reference is used again after the paste has inserted a layer, so it relies on the
    // document keeping its layers at fixed addresses.
    CMangaLayer& source = *doc->GetLayer(c.layerIndex);
    // Vary the pixels so a shifted copy would show.
    for (int k = 0; k < 40; ++k) {
        // The forty pixels run over rows 60 to 66, well inside the selection, with values that
        // change at each step. All three stores are written so that one loop serves every depth;
        // only the store of the layer's kind is compared. The largest grey is 39 * 5 = 195 and
        // fits a byte.
        source.store32.SetPixel(100 + k, 60 + k % 7, 0xff000000u | (k * 0x030507u));
        source.store8.SetPixel(100 + k, 60 + k % 7, static_cast<TBpp8>(k * 5));
        source.store1.SetPixel(100 + k, 60 + k % 7, k % 2);
    }
    doc->SetActiveLayer(c.layerIndex);
    SelectRect(95, 55, 50, 20);
    CopySelection(context);
    // Copying is not an edit and must leave no undo step.
    EXPECT_EQ(history.count, 0);

    EXPECT_EQ(PasteImage(context), 0x920);
    ASSERT_EQ(history.count, 1);
    const CMangaLayer& pasted = *doc->ActiveLayer();
    // The new layer goes directly above the source and becomes the active one.
    EXPECT_EQ(doc->ActiveIndex(), c.layerIndex + 1);
    EXPECT_EQ(Newest().name, "Paste (" + std::to_string(c.depth) + "bpp)");
    ASSERT_EQ(pasted.kind, source.kind);
    for (int y = 0; y < kDocH; y += 1)
        for (int x = 0; x < kDocW; x += 1) {
            // Width 50 from 95 selects columns 95 to 144, and height 20 from 55 selects rows 55 to
            // 74. Outside them the pasted layer must be blank, which catches a copy that took the
            // whole layer.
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
    // For alpha 255 and mask 128 the copy gets 255 * 128 / 255 = 128, or 0x80, and the layer keeps
    // 127, or 0x7f. For alpha 100 each side would get about 50, which is too little, so both
    // pixels become 0 including their colour. A full mask moves the pixel whole.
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
        // A cut changes the layer, the clipboard and the history, so each case starts from a new
        // document.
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
        // The picture is as large as the selected area, here a single pixel, so canvas position
        // (150, 100) is found at (0, 0).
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
    // The mask values lie on both sides of the limit: 127 and 1 are too weak, 128 and 255 are
    // enough.
    Mask().mask.FillRect(10, 10, 1, 1, 127);
    Mask().mask.FillRect(11, 10, 1, 1, 128);
    Mask().mask.FillRect(12, 10, 1, 1, 1);
    Mask().mask.FillRect(13, 10, 1, 1, 255);
    EXPECT_EQ(CutSelection(context), 0x121);
    CImage32 image32;
    CImage8 image8;
    CImage1 image1;
    ASSERT_EQ(ReadClipboard(image32, image8, image1), 1);
    // The weakly selected pixels still count for the size of the picture, so it is four wide
    // although only two pixels are taken.
    ASSERT_EQ(image1.width, 4);
    const int copied[] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(image1.GetPixel(i, 0), copied[i]) << i;
        // The layer must keep exactly those pixels that the copy did not take, so nothing is lost
        // or doubled.
        EXPECT_EQ(layer.store1.GetPixel(10 + i, 10), 1 - copied[i]) << i;
    }
}

TEST_F(ClipboardCommandsTest, OffsetLayerCopiesWhatShowsUnderTheSelection)
{
    CMangaLayer& layer = *doc->GetLayer(0);
    // The offset shifts the layer to the right: store column 90 shows at canvas column 100, the
    // left edge of the selection, and must become column 0 of the picture.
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
    // The pasted store holds the pixel at its canvas column 100, not at the source's store column
    // 90.
    EXPECT_EQ(doc->ActiveLayer()->store32.GetPixel(100, 50), 0xff112233u);
}

TEST_F(ClipboardCommandsTest, PasteIntoAnotherDocumentStartsAtTheOrigin)
{
    doc->SetActiveLayer(0);
    SelectRect(100, 50, 30, 20);
    CopySelection(context);

    // The copy leaves the first document as pending owner, so its position must not be used here.
    // The selected corner (100, 50) lands at (0, 0), and with a width of 30 column 30 is the first
    // blank one.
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
    // The content starts at store column 60 and the offset puts it at canvas column 20. With no
    // selection and a negative offset the copy leaves out the blank columns before the content but
    // keeps those after it, so a store 300 wide would give a picture 240 wide.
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
    // Owner and position are set by hand as a copy would leave them. Without the owner the paste
    // would ignore the position.
    settings.pendingOwner = wide.get();
    settings.pendingX = 1800;
    settings.pendingY = 0;
    // 400 columns from 1800 end at 2200, beyond the canvas width of 2000. The layer's store has to
    // grow to 2200, or the last 200 columns would be cut off.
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
    // At alpha 128 the channels 255, 128 and 0 are held as 128, 64 and 0. Dividing the alpha out
    // again gives 64 * 255 / 128 = 127.5 for green, so the checks below allow a small rounding
    // error.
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
    // Compaction frees the uniform tile and keeps only its fill value. The check below makes sure
    // of that, since a tile still held would let a search through held tiles alone pass the test.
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
    // Column 100 lies in the selected tile and was cut; column 150 lies in the next one and must
    // be untouched.
    EXPECT_EQ(layer.store32.GetPixel(100, 100), 0u);
    EXPECT_EQ(layer.store32.GetPixel(150, 100), 0xff336699u);
}

TEST_F(ClipboardCommandsTest, CutRefusalsRecordNothing)
{
    // Each case blocks the cut for one reason only. The text layer returns the same value as a
    // successful cut although nothing changes, so the result alone does not tell whether pixels
    // were removed.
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
        // Layer 5 is the folder that holds layer 4. The layer itself stays unlocked, so the
        // refusal has to come from its folder.
        if (k.layer == 4)
            doc->GetLayer(5)->locked = 1;
        // Taken after the locks are set, so that they do not count as a change.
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
    ASSERT_TRUE(CopyMerged(context));
    CImage32 image32;
    CImage8 image8;
    CImage1 image1;
    ASSERT_EQ(ReadClipboard(image32, image8, image1), 32);
    EXPECT_EQ(image32.width, 8);
    // Layer 0's colour under the 1-bit layer's black and the half-red layer.
    EXPECT_EQ(image32.GetPixel(0, 0) >> 24, 0xffu);
    // A merged copy also notes the document and the selection's corner, so that a paste into the
    // same document lands where the pixels were.
    EXPECT_EQ(GetEngineContext()->settings->pendingOwner, doc.get());
    EXPECT_EQ(GetEngineContext()->settings->pendingX, 100);
}

// What Copy placed before it wrote the clipboard's picture a band at a
// time: the part copied whole into a tiled store of its size, the
// unselected part taken away there, then converted.
bool KeepSelectedWhole(TiledImage32& image, const TiledImage8& mask, const TRect& b)
{
    // The inverse mode takes away where the mask does not select, so pixels stay in proportion to
    // their selection. The image begins at the corner of b, hence the mask is read from there.
    TPaintOp32 op;
    op.mode = EPaintMode::kEraseInverse;
    return BlitTiled8To32(op, image, 0, 0, mask, b.x, b.y, b.width, b.height);
}

bool KeepSelectedWhole(TiledImage8& image, const TiledImage8& mask, const TRect& b)
{
    // Grey pixels have no alpha of their own to erase, so the unselected share is subtracted from
    // the value itself. The 1-bit form below uses the same operation.
    TPaintOp8 op;
    op.mode = EPaintMode::kSubtractInverse;
    return BlitTiled8To8(op, image, 0, 0, mask, b.x, b.y, b.width, b.height);
}

bool KeepSelectedWhole(TiledImage1& image, const TiledImage8& mask, const TRect& b)
{
    TPaintOp8 op;
    op.mode = EPaintMode::kSubtractInverse;
    return BlitTiled8To1(op, image, 0, 0, mask, b.x, b.y, b.width, b.height);
}

// These overloads let the template below place its part without knowing the depth.
bool PlaceWhole(const TiledImage32& image)
{
    return ClipboardSetImage32(image);
}

bool PlaceWhole(const TiledImage8& image)
{
    return ClipboardSetImage8(image);
}

bool PlaceWhole(const TiledImage1& image)
{
    return ClipboardSetImage1(image);
}

template <class T>
QImage CopiedThroughWholePart(const TiledImage<T>& store, int ox, int oy, const CMangaSelection* selection)
{
    // There are three ways to choose the part: the selected box, the whole store when the layer
    // has no negative offset, or the store from the start of its content when it has one.
    TiledImage<T> part;
    if (selection) {
        // The box is in canvas coordinates, so the store is drawn at its offset less the box's
        // corner. With offset 13 and a box from 25 that is -12, and store column 12, which shows
        // at canvas column 25, becomes column 0.
        TRect b = selection->mask.ContentBounds();
        b.ClipToSize(selection->mask.width, selection->mask.height);
        EXPECT_TRUE(part.Resize(b.width, b.height));
        (void)part.Blit(typename TiledImage<T>::PaintOp{}, ox - b.x, oy - b.y, store);
        (void)KeepSelectedWhole(part, selection->mask, b);
    } else if (ox >= 0 && oy >= 0) {
        EXPECT_TRUE(part.Assign(store));
    } else {
        // Only the blank part to the left of and above the content is dropped; the far edges stay
        // those of the store.
        const TRect content = store.ContentBounds();
        EXPECT_TRUE(part.Resize(store.width - content.x, store.height - content.y));
        (void)part.BlitRect(typename TiledImage<T>::PaintOp{}, 0, 0, store, content.x, content.y, part.width,
                            part.height);
    }
    // The part goes through the clipboard as well, so both pictures compared later have passed the
    // same conversion. This replaces whatever the clipboard held.
    EXPECT_TRUE(PlaceWhole(part));
    return QGuiApplication::clipboard()->image();
}

QImage CopiedThroughWholePart(CMangaDocument& doc, CMangaLayer& layer, const CMangaSelection* selection)
{
    switch (layer.kind) {
    case kLayer8bpp:
        return CopiedThroughWholePart(layer.store8, layer.ofsx, layer.ofsy, selection);
    case kLayer1bpp:
        return CopiedThroughWholePart(layer.store1, layer.ofsx, layer.ofsy, selection);
    // A folder has no pixels to read, so its layers are rendered first. The rendering is already
    // placed on the canvas, which is why its offset is passed as 0.
    case kLayerFolder: {
        TiledImage32 rendering;
        doc.compositor->RenderLayerToTiled(rendering, layer);
        return CopiedThroughWholePart(rendering, 0, 0, selection);
    }
    default:
        return CopiedThroughWholePart(layer.store32, layer.ofsx, layer.ofsy, selection);
    }
}

TEST_F(ClipboardCommandsTest, CopyPlacesTheBytesOfTheWholePartRoad)
{
    // Varied pixels across the band boundary at row 128 in every store.
    std::uint32_t s = 11;
    // A generator with a fixed seed gives the same pixels in every run, so a failure can be
    // repeated; the unsigned arithmetic wraps by design. The conditions skip some pixels, so the
    // fixture's own content stays between the new values.
    for (int y = 0; y < kDocH; ++y)
        for (int x = 0; x < kDocW; ++x) {
            s = s * 214013u + 2531011u;
            if ((x + y) % 3 != 0)
                doc->GetLayer(0)->store32.SetPixel(x, y, s ^ (s >> 15));
            if ((x ^ y) % 4 != 0)
                doc->GetLayer(1)->store8.SetPixel(x, y, static_cast<TBpp8>(s >> 20));
            doc->GetLayer(2)->store1.SetPixel(x, y, (s >> 17) & 1u);
            if (y > 60 && x % 5 != 0)
                doc->GetLayer(4)->store32.SetPixel(x, y, (s >> 5) | 0x20000000u);
        }
    const struct {
        const char* what;
        std::function<void()> select;
    } selections[] = {
        {"no selection", [&] { Mask().mask.Clear(); }},
        {"a rectangle across the band edge", [&] { SelectRect(25, 100, 250, 90); }},
        {"a soft disc", [&] { SelectSoftDisc(9); }},
        {"a half-selected rectangle at the corner", [&] { SelectRect(240, 150, 60, 50, 100); }},
    };
    // No shift, a shift inwards, one past the left and top edges, and one that leaves only the
    // last 50 of the 200 rows on the canvas.
    const struct {
        int x;
        int y;
    } offsets[] = {{0, 0}, {13, 7}, {-40, -3}, {5, -150}};
    // Layers 0, 1 and 2 stand for the three depths and 5 for the folder. With four offsets and
    // four selections this makes 64 combinations.
    for (const int index : {0, 1, 2, 5})
        for (const auto& offset : offsets)
            for (const auto& selection : selections) {
                SCOPED_TRACE(testing::Message() << "layer " << index << " at " << offset.x << ", " << offset.y << ", "
                                                << selection.what);
                // The folder's own offset means nothing; its layer's does.
                CMangaLayer& moved = *doc->GetLayer(index == 5 ? 4 : index);
                moved.ofsx = offset.x;
                moved.ofsy = offset.y;
                selection.select();
                doc->SetActiveLayer(index);
                CopySelection(context);
                // The placed picture must be taken now, because the comparison road puts its own
                // picture on the same clipboard.
                const QImage placed = QGuiApplication::clipboard()->image();
                ASSERT_FALSE(placed.isNull());
                // An empty mask counts as no selection, and the null pointer sends the comparison
                // down the road that copies without a mask.
                const CMangaSelection* selected = SelectionInUse(&Mask()) ? &Mask() : nullptr;
                EXPECT_TRUE(placed == CopiedThroughWholePart(*doc, *doc->GetLayer(index), selected));
            }
}

TEST_F(ClipboardCommandsTest, CopyOfAWhollySelectedLargeLayerHoldsOnlyTheClipboardsPicture)
{
    // 6000 x 6000: 137 MB as the clipboard's picture; a dot in every tile
    // makes a copy of the selected part as large again.
    CMangaLayer* layer = DottedLargePage();
    ASSERT_NE(layer, nullptr);
    doc->SetActiveLayer(0);
    Mask().mask.Fill(255);
    {
        // One thread keeps memory used by other threads out of the measurement.
        const ::test::TOneThreadScope oneThread;
        // The picture takes 6000 * 6000 * 4 bytes, about 137 MB. A limit of 200 MB leaves room for
        // one such block and not for a second. The limit ends with this block, before the picture
        // is read back and checked.
        const ::test::TMemoryCap cap(RLIMIT_DATA, rlim_t{200} << 20);
        if (!cap.active())
            GTEST_SKIP() << "the memory cannot be limited here";
        CopySelection(context);
    }
    ::test::ExpectDottedPicture(QGuiApplication::clipboard()->image(), 6000, 6000, 0u);
    // Gives the large picture's memory back before the following tests run.
    QGuiApplication::clipboard()->clear();
}

// What Copy Merged placed before it composited straight into the
// clipboard's picture: the whole composite in a tiled store, the selected
// box copied out of it and cut by the mask, then converted.
QImage MergedThroughWholeComposite(CMangaDocument& doc, const CMangaSelection* selection)
{
    // With a background of 0 the uncovered parts of the page stay transparent instead of turning
    // into paper.
    TCompositeOptions options;
    options.background = 0;
    TiledImage32 composite;
    EXPECT_TRUE(composite.Resize(doc.width, doc.height));
    doc.compositor->CompositeToTiled(composite, options);
    TRect b(0, 0, doc.width, doc.height);
    if (selection) {
        b = selection->mask.ContentBounds();
        b.ClipToSize(selection->mask.width, selection->mask.height);
    }
    TiledImage32 part;
    // The box's corner is moved to the origin; parts of the composite outside the box fall off the
    // edges.
    EXPECT_TRUE(part.Resize(b.width, b.height));
    (void)part.Blit(TPaintOp32{}, -b.x, -b.y, composite);
    if (selection) {
        // The mask is applied to the finished composite and not to the single layers, so a
        // half-selected pixel keeps its merged colour and loses only alpha.
        TPaintOp32 keep;
        keep.mode = EPaintMode::kEraseInverse;
        (void)BlitTiled8To32(keep, part, 0, 0, selection->mask, b.x, b.y, b.width, b.height);
    }
    QImage image(b.width, b.height, QImage::Format_ARGB32);
    TiledImageToQImage(part, image, 0);
    return image;
}

TEST_F(ClipboardCommandsTest, CopyMergedPlacesTheBytesOfTheWholeCompositeRoad)
{
    // The layers' colours and the folder's half-red layer over them.
    doc->GetLayer(1)->color = 0xff20c040u;
    doc->GetLayer(2)->color = 0xffc02040u;
    const struct {
        const char* what;
        std::function<void()> select;
    } cases[] = {
        {"no selection", [&] { Mask().mask.Clear(); }},
        {"a rectangle", [&] { SelectRect(25, 35, 120, 70); }},
        {"a soft disc", [&] { SelectSoftDisc(9); }},
        {"a half-selected rectangle at the corner", [&] { SelectRect(240, 150, 60, 50, 100); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.select();
        // The expected box follows the same rule as the command: the mask counts only when it
        // selects something, otherwise the whole canvas is taken.
        const CMangaSelection* selection = SelectionInUse(&Mask()) ? &Mask() : nullptr;
        ASSERT_TRUE(CopyMerged(context));
        const QImage placed = QGuiApplication::clipboard()->image();
        ASSERT_EQ(placed.format(), QImage::Format_ARGB32);
        EXPECT_TRUE(placed == MergedThroughWholeComposite(*doc, selection));
        // A paste must return to the corner of the selected box, or to the position of an empty
        // rectangle when nothing is selected.
        const TRect b = selection ? selection->mask.ContentBounds() : TRect();
        EXPECT_EQ(GetEngineContext()->settings->pendingX, b.x);
        EXPECT_EQ(GetEngineContext()->settings->pendingY, b.y);
    }
}

TEST_F(ClipboardCommandsTest, CopyMergedOfALargePageHoldsOnlyTheClipboardsPicture)
{
    // 6000 x 6000: 137 MB as the clipboard's picture; a dot in every tile
    // keeps each tile of a whole composite beside it, as much again.
    CMangaLayer* layer = DottedLargePage();
    ASSERT_NE(layer, nullptr);
    // The dots were written straight into the store, so the levels derived from it are rebuilt
    // before the page is composited.
    layer->RebuildLevels();
    doc->SetActiveLayer(0);
    {
        const ::test::TOneThreadScope oneThread;
        // As for the plain copy, 200 MB holds the picture of 137 MB but no whole composite beside
        // it, so the merge has to write into the picture directly.
        const ::test::TMemoryCap cap(RLIMIT_DATA, rlim_t{200} << 20);
        if (!cap.active())
            GTEST_SKIP() << "the memory cannot be limited here";
        ASSERT_TRUE(CopyMerged(context));
    }
    ::test::ExpectDottedPicture(QGuiApplication::clipboard()->image(), 6000, 6000, 0u);
    QGuiApplication::clipboard()->clear();
}

TEST_F(ClipboardCommandsTest, CopyMergedWithoutMemoryForItsPictureFailsAndPlacesNothing)
{
    // The page needs no layers here: the size alone asks for a picture of 137 MB, more than twice
    // the 64 MB allowed below.
    ASSERT_TRUE(doc->Reset(6000, 6000));
    {
        const ::test::TOneThreadScope oneThread;
        const ::test::TMemoryCap cap(RLIMIT_DATA, rlim_t{64} << 20);
        if (!cap.active())
            GTEST_SKIP() << "the memory cannot be limited here";
        EXPECT_FALSE(CopyMerged(context));
    }
    // After the failure there must be neither a picture nor an owner. An owner noted too early
    // would give its position to a later picture that has nothing to do with this copy.
    EXPECT_FALSE(ClipboardHasImage());
    EXPECT_EQ(GetEngineContext()->settings->pendingOwner, nullptr);
}

}  // namespace clipboard_commands_test
} // namespace vorn::test
