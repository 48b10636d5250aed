// What the selection commands leave in the mask: values, shape codes, tile
// memory, exact layer offsets, the saved copy, and the state the undo record
// keeps.
#include "edit_fixture.h"

#include "engine/brush/tool_settings.h"
#include "engine/edit/edit_frame.h"
#include "engine/edit/selection_commands.h"
#include "engine/edit/selection_grow_commands.h"
#include "engine/edit/shape_selection_commands.h"
#include "engine/history/undo_redo_step.h"
#include "engine/view/canvas_view.h"
#include "engine/view/view_transform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <vector>

namespace vorn::test {
namespace selection_commands_test {

// Runs the selection commands on the fixture's document and reads the resulting mask pixel by
// pixel. The tests set fields of the settings object, which the context points to, call a command
// through that context, and then check mask values, the shape code and the history. Where a result
// is hard to state by hand, it is worked out separately first, from composite pixels or from a
// plain model of the blur. Undo is checked by comparing document states or mask copies taken
// before the command. Settings changed in a test stay in force for its later commands.
class SelectionFixture : public EditFixture {
public:
    // The settings pointer goes into the context after the base setup has run. One test calls this
    // again for each of its cases to start afresh.
    void SetUp() override
    {
        EditFixture::SetUp();
        context.toolSettings = &settings;
    }
    int MaskAt(int x, int y) { return Mask().mask.GetPixel(x, y); }
    // Scans the whole canvas. A threshold of 1 counts everything selected at all and 255 what is
    // fully selected, so equal counts for both mean that no pixel is partly selected.
    int CountAtLeast(int v)
    {
        int n = 0;
        for (int y = 0; y < kDocH; ++y)
            for (int x = 0; x < kDocW; ++x)
                n += MaskAt(x, y) >= v;
        return n;
    }
    CToolSettings settings;
};

TEST_F(SelectionFixture, SelectAllAndInverseWorkOnFillsAndRestoreExactly)
{
    SelectAll(context);
    // A uniform mask is kept as fill values, so selecting everything must not allocate tiles.
    EXPECT_FALSE(Mask().mask.HasTiles());
    EXPECT_EQ(MaskAt(299, 199), 255);
    EXPECT_EQ(Mask().shape, kSelectionAll);

    // Inverting an empty selection gives the same full mask as selecting all, still without tiles,
    // but the shape code differs: it becomes the general one.
    SelectClear(context);
    SelectInverse(context);
    EXPECT_FALSE(Mask().mask.HasTiles());
    EXPECT_EQ(CountAtLeast(255), kDocW * kDocH);
    EXPECT_EQ(Mask().shape, kSelectionOther);

    Mask().mask.Clear();
    // Writes 300 pixels in distinct columns, with the value cut to a byte, so 256 to 299 wrap to 0
    // to 43. For i = 10 the pixel (10, 70) gets 10, and the inverse gives 255 - 10 = 245.
    for (int i = 0; i < 300; ++i)
        Mask().mask.SetPixel(i % kDocW, (i * 7) % kDocH, static_cast<std::uint8_t>(i));
    const TDocState before = StateOf(*doc);
    SelectInverse(context);
    EXPECT_EQ(MaskAt(10, 70), 245);
    // A second inverse gives 255 - (255 - v) = v, so partial values must come back without loss.
    SelectInverse(context);
    EXPECT_EQ(StateOf(*doc), before);
}

TEST_F(SelectionFixture, ToRectSelectsTheBoundsFully)
{
    // An empty mask has no bounds to fill: it stays empty, yet the shape code still becomes a
    // rectangle.
    SelectToRect(context);
    EXPECT_EQ(CountAtLeast(1), 0);
    EXPECT_EQ(Mask().shape, kSelectionRectangle);
    // A faint value of 10 is enough to count towards the bounds, here a single pixel, which is
    // then selected fully.
    Mask().mask.SetPixel(5, 7, 10);
    SelectToRect(context);
    EXPECT_EQ(MaskAt(5, 7), 255);
    EXPECT_EQ(CountAtLeast(1), 1);
}

TEST_F(SelectionFixture, FromLayerPixelsByDepthSourceAndOffset)
{
    // Brightness of a 32-bit layer: white 0, black 255, half-transparent
    // black 128.
    CMangaLayer& l0 = *doc->GetLayer(0);
    l0.store32.Clear();
    l0.store32.SetPixel(1, 1, 0xffffffffu);
    l0.store32.SetPixel(2, 1, 0xff000000u);
    l0.store32.SetPixel(3, 1, 0x80000000u);
    SelectFromLayerPixels(context, 0, kSelectFromBrightness, false);
    EXPECT_EQ(MaskAt(1, 1), 0);
    EXPECT_EQ(MaskAt(2, 1), 255);
    EXPECT_EQ(MaskAt(3, 1), 128);
    EXPECT_EQ(Mask().shape, kSelectionOther);

    // The exact offset places the pixels, not whole tiles: (130, 3) and
    // (-100, 0) alike.
    for (const auto& ofs : {std::pair{130, 3}, std::pair{-100, 0}}) {
        // With tiles of 128 pixels, neither 130 nor -100 is a whole number of tiles. The pixel at
        // (120, 50) must land at (250, 53) and then at (20, 50), both on the canvas.
        l0.ofsx = ofs.first;
        l0.ofsy = ofs.second;
        // Clearing the layer leaves one pixel as the source, so a count of one also shows that the
        // result of the previous offset was replaced.
        l0.store32.Clear();
        l0.store32.SetPixel(120, 50, 0xff000000u);
        SelectFromLayerPixels(context, 0, kSelectFromOpacity, false);
        EXPECT_EQ(CountAtLeast(1), 1);
        EXPECT_EQ(MaskAt(120 + ofs.first, 50 + ofs.second), 255) << ofs.first;
    }

    // A 1-bit layer added: selected pixels under clear bits stay selected;
    // replacing clears them.
    SelectRect(10, 150, 20, 20);
    // The last argument chooses adding over replacing. The pixel (15, 155) comes from the
    // rectangle and (100, 100) from the layer, so both survive here and the first is gone after
    // the replacing call.
    SelectFromLayerPixels(context, 2, kSelectFromOpacity, true);
    EXPECT_EQ(MaskAt(15, 155), 255);
    EXPECT_EQ(MaskAt(100, 100), 255);
    SelectFromLayerPixels(context, 2, kSelectFromOpacity, false);
    EXPECT_EQ(MaskAt(15, 155), 0);

    // A text layer selects nothing yet records the step.
    const int steps = history.count;
    SelectFromLayerPixels(context, 3, kSelectFromOpacity, false);
    EXPECT_EQ(CountAtLeast(1), 0);
    EXPECT_EQ(history.count, steps + 1);
    // An index naming no layer, and a vector layer, are refused.
    SelectFromLayerPixels(context, 99, kSelectFromOpacity, false);
    // Changing just the kind of the layer accepted a moment ago shows that the refusal comes from
    // the kind, not from the index.
    doc->GetLayer(3)->kind = kLayerVector;
    SelectFromLayerPixels(context, 3, kSelectFromOpacity, false);
    EXPECT_EQ(history.count, steps + 1);
}

TEST_F(SelectionFixture, RangeTakesOnlyOpaqueMatchesAndKeepsTheSavedCopyCurrent)
{
    // Empties the stores of all six layers, so that what is painted next decides the composite.
    for (int i = 0; i < 6; ++i)
        doc->GetLayer(i)->store32.Clear(), doc->GetLayer(i)->store8.Clear(), doc->GetLayer(i)->store1.Clear();
    // A block of 10 x 5 gives the 50 pixels expected below. The single pixel after it has the same
    // colour but alpha 0xfe, just short of opaque, and must not match.
    doc->GetLayer(0)->store32.FillRect(200, 150, 10, 5, 0xff123456u);
    doc->GetLayer(0)->store32.SetPixel(5, 5, 0xfe123456u);
    settings.SetForeColor(0xff123456u);
    SelectRange(context);
    EXPECT_EQ(CountAtLeast(255), 50);
    EXPECT_EQ(MaskAt(5, 5), 0);
    // The command has to refresh the document's saved copy too, not just the current mask.
    EXPECT_EQ(doc->savedSelection.GetPixel(205, 152), 255);
}

// On a page of several tile rows and composite chunks, with layers of each
// depth, an opacity and a blend mode: the mask is exactly the pixels whose
// composite tile pixel equals the colour, and tiles are made only for them.
TEST(SelectRangeOnAPage, EqualsTheCompositeTilesPixelByPixel)
{
    // 1100 x 700 needs 9 tiles across and 6 down at 128 pixels each, with the last column and row
    // only partly on the canvas.
    constexpr int kW = 1100;
    constexpr int kH = 700;
    std::unique_ptr<CMangaDocument> page = GetEngineContext()->NewDocumentOfSize(kW, kH, 2, 600);
    ASSERT_NE(page, nullptr);
    int index = 0;
    ASSERT_NE(page->AddLayer32(&index, false), nullptr);
    // The wanted colour, a different one, the wanted one at half alpha, and an empty pixel, so
    // that matches and near misses lie side by side.
    const TBpp32 palette[] = {0xff123456u, 0xff654321u, 0x80123456u, 0};
    // A fixed seed gives the same page on every run.
    std::mt19937 rng(5);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            page->GetLayer(0)->store32.SetPixel(x, y, palette[rng() % 4]);
            // Paints the second layer in blocks of 97 x 61, those where the sum of block column
            // and row divides by five, and with the two opaque colours alone.
            if ((x / 97 + y / 61) % 5 == 0)
                page->GetLayer(1)->store32.SetPixel(x, y, palette[rng() % 2]);
        }
    page->GetLayer(1)->alpha = 200;
    // This layer is appended to the list directly, so its document and kind are filled in by hand
    // before it is given a size.
    CMangaLayer* grey = page->layers.AppendNew();
    ASSERT_NE(grey, nullptr);
    grey->document = page.get();
    grey->kind = kLayer8bpp;
    ASSERT_TRUE(grey->Resize(kW, kH));
    // The solid block spans x 600 to 999 and y 300 to 599 and so covers the tiles (5, 3) and (6,
    // 3) entirely, which exercises the wholly covered case of the tile check.
    ASSERT_TRUE(grey->store8.FillRect(600, 300, 400, 300, 255));
    grey->color = 0xff123456u;
    for (int i = 0; i < page->LayerCount(); ++i)
        page->GetLayer(i)->RebuildLevels();

    const TBpp32 colour = 0xff123456u;
    // The expected mask is worked out one composite pixel at a time, before the command runs.
    std::vector<std::uint8_t> want(static_cast<std::size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            want[static_cast<std::size_t>(y) * kW + x] = page->GetCompositePixel(x, y) == colour ? 255 : 0;
    // Lets go of composite tiles after the expectation is built, so the command does not lean on
    // them.
    page->ReleaseCompositeTiles();

    CMangaHistory history;
    CToolSettings settings;
    settings.SetForeColor(colour);
    TEditContext context;
    context.document = page.get();
    context.history = &history;
    context.toolSettings = &settings;
    SelectRange(context);

    const TiledImage8& mask = page->CurrentSelectionMask()->mask;
    int wrong = 0;
    int selected = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Mismatches are counted rather than asserted one by one, since a fault could
            // otherwise print up to 770,000 messages.
            wrong += mask.GetPixel(x, y) != want[static_cast<std::size_t>(y) * kW + x];
            selected += want[static_cast<std::size_t>(y) * kW + x] != 0;
        }
    EXPECT_EQ(wrong, 0);
    // Guards against a page on which hardly anything matches, where an empty mask would nearly
    // pass.
    EXPECT_GT(selected, 1000);
    // Tiles only where some pixel is selected; a wholly selected one may be
    // kept as its fill value.
    for (int row = 0; row < mask.tilesDown; ++row)
        for (int col = 0; col < mask.tilesAcross; ++col) {
            // Counts the selected and the existing pixels of a tile. The loops stop at the canvas
            // edge, so in the last column a tile has 1100 - 1024 = 76 columns and can still count
            // as wholly selected.
            int on = 0;
            int all = 0;
            for (int y = row * 128; y < std::min(kH, row * 128 + 128); ++y)
                for (int x = col * 128; x < std::min(kW, col * 128 + 128); ++x, ++all)
                    on += want[static_cast<std::size_t>(y) * kW + x] != 0;
            const bool held = mask.FindTile(col, row) != nullptr;
            if (on == 0)
                EXPECT_TRUE(!held && mask.TileFill(col, row) == 0) << col << "," << row;
            else if (on < all)
                EXPECT_TRUE(held) << col << "," << row;
            else
                EXPECT_TRUE(held || mask.TileFill(col, row) == 255) << col << "," << row;
        }
}

TEST_F(SelectionFixture, MoveLosesWhatLeavesTheCanvas)
{
    // Columns 0 to 39 are selected. Moving left by 10 drops ten of them for good, and moving back
    // leaves 10 to 39, hence 30 x 10 = 300 pixels.
    SelectRect(0, 50, 40, 10);
    const int shape = Mask().shape;
    SelectMove(context, -10, 0);
    SelectMove(context, 10, 0);
    EXPECT_EQ(MaskAt(5, 55), 0);
    EXPECT_EQ(MaskAt(15, 55), 255);
    EXPECT_EQ(CountAtLeast(255), 300);
    EXPECT_EQ(Mask().shape, shape);
}

// An independent model of the softening: integer weights out to 3 sigma,
// rows first, then columns, each a truncated weighted mean of the taps that
// fall on the canvas.
std::vector<int> GaussModel(const std::vector<int>& in, int w, int h, int radius)
{
    // Half the width of the kernel. The radius serves as sigma and must be above zero, because it
    // divides the exponent. For radius 3 the weights run from index 0 to 9: 64, 60 and so on down
    // to 1 at index 8 and 0 at index 9.
    const int half = 3 * radius;
    std::vector<int> weight(half + 1);
    for (int i = 0; i <= half; ++i)
        weight[i] = static_cast<int>(64.0 * std::exp(-double(i * i) / (2.0 * radius * radius)));
    // One blur along a single axis. It writes to a new buffer, so each mean reads unblurred
    // neighbours.
    auto pass = [&](const std::vector<int>& src, bool rows) {
        std::vector<int> out(src.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                long sum = 0, total = 0;
                for (int i = -half; i <= half; ++i) {
                    const int sx = rows ? x + i : x, sy = rows ? y : y + i;
                    // Taps off the canvas add to neither sum, so the mean is taken over fewer
                    // weights and does not fade at the border. The centre tap is on the canvas, so
                    // the total is at least 64.
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                        continue;
                    sum += long(weight[std::abs(i)]) * src[sy * w + sx];
                    total += weight[std::abs(i)];
                }
                // Integer division truncates after each pass, which is why the order of the passes
                // can affect the result.
                out[y * w + x] = static_cast<int>(sum / total);
            }
        return out;
    };
    return pass(pass(in, true), false);
}

TEST_F(SelectionFixture, GaussSoftensTheMaskLikeTheModelAndUndoesExactly)
{
    // The rectangle touches the left canvas edge, so the comparison also covers how the blur
    // treats missing neighbours.
    SelectRect(0, 50, 40, 10);
    std::vector<int> before(kDocW * kDocH);
    for (int y = 0; y < kDocH; ++y)
        for (int x = 0; x < kDocW; ++x)
            before[y * kDocW + x] = MaskAt(x, y);
    const auto expected = GaussModel(before, kDocW, kDocH, 3);

    SelectGauss(context, 3);
    int differing = 0;
    for (int y = 0; y < kDocH; ++y)
        for (int x = 0; x < kDocW; ++x)
            differing += MaskAt(x, y) != expected[y * kDocW + x];
    EXPECT_EQ(differing, 0);
    // Row 47 lies three rows above the rectangle's first row, 50.
    EXPECT_GT(MaskAt(0, 47), 0) << "the softened edge reaches past the old border";
    EXPECT_LT(MaskAt(0, 50), 255);
    EXPECT_EQ(Mask().shape, kSelectionOther);

    Undo();
    for (int y = 0; y < kDocH; ++y)
        for (int x = 0; x < kDocW; ++x)
            ASSERT_EQ(MaskAt(x, y), before[y * kDocW + x]) << x << "," << y;

    const auto steps = history.count;
    {
        // The engine counts as busy for the life of this object; the braces end it before the
        // history is checked.
        CEngineBusyScope busy;
        SelectGauss(context, 3);
    }
    EXPECT_EQ(history.count, steps) << "a busy engine refuses before recording";
}

// A soften whose blur could not have its work memory (here the mask's own
// row buffer, withheld for the call) must not pass for one that found
// nothing to change: the selection stays as it was, no step is left, and
// the command ends as memory running out, as growing or shrinking does.
TEST_F(SelectionFixture, GaussWithoutWorkMemoryReportsItAndKeepsTheSelection)
{
    // Each case takes one resource from the mask before the command and hands it back afterwards.
    struct TCase {
        const char* what;
        std::function<void(TiledImage8&)> withhold;
        std::function<void(TiledImage8&)> giveBack;
    };
    // These start as null and zero. The first swap puts that into the mask and parks the real
    // value here; the same swap run again restores it.
    TBpp8* rowBuffer = nullptr;
    int workers = 0;
    const TCase cases[] = {
        {"the row buffer", [&](TiledImage8& m) { std::swap(m.rowBuffer, rowBuffer); },
         [&](TiledImage8& m) { std::swap(m.rowBuffer, rowBuffer); }},
        {"the workers' row buffers", [&](TiledImage8& m) { std::swap(m.workerRowBufferCount, workers); },
         [&](TiledImage8& m) { std::swap(m.workerRowBufferCount, workers); }},
    };
    int silent = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Builds the fixture anew, so the second case does not inherit the selection or history of
        // the first.
        SetUp();
        SelectRect(0, 50, 40, 10);
        const auto steps = history.count;
        std::vector<int> before(kDocW * kDocH);
        for (int y = 0; y < kDocH; ++y)
            for (int x = 0; x < kDocW; ++x)
                before[y * kDocW + x] = MaskAt(x, y);
        // Taken after the setup, so that it refers to the mask of this case's document.
        TiledImage8& mask = Mask().mask;
        c.withhold(mask);
        bool reported = false;
        try {
            SelectGauss(context, 3);
        } catch (const std::bad_alloc&) {
            reported = true;
        }
        // Has to come before the next case and before the fixture is torn down, because until then
        // the local variable holds what belongs to the mask.
        c.giveBack(mask);
        silent += reported ? 0 : 1;
        EXPECT_TRUE(reported) << "a soften that could not run passed for one that changed nothing";
        int differing = 0;
        for (int y = 0; y < kDocH; ++y)
            for (int x = 0; x < kDocW; ++x)
                differing += MaskAt(x, y) != before[y * kDocW + x];
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(Mask().shape, kSelectionRectangle);
        EXPECT_EQ(history.count, steps);
        // The abandoned step must not linger as something to redo either.
        EXPECT_FALSE(history.CanRedo());
    }
    std::printf("soften without work memory: %d of %zu runs silent\n", silent, std::size(cases));
}

TEST_F(SelectionFixture, UndoRestoresTheShapeCodeFromBeforeTheChange)
{
    SelectAll(context);
    // The canvas edge counts as a border: shrinking the full 300 x 200 selection by 10 leaves x 10
    // to 289 and y 10 to 189.
    SelectShrink(context, 10, false, nullptr);
    EXPECT_EQ(Mask().shape, kSelectionOther);
    EXPECT_EQ(MaskAt(9, 100), 0);
    EXPECT_EQ(MaskAt(10, 100), 255);
    EXPECT_EQ(MaskAt(289, 189), 255);
    EXPECT_EQ(MaskAt(290, 189), 0);
    Undo();
    EXPECT_EQ(Mask().shape, kSelectionAll);
    EXPECT_EQ(MaskAt(0, 0), 255);
}

TEST_F(SelectionFixture, ExtendGrowsASinglePixelByTheElement)
{
    for (bool round : {false, true}) {
        Mask().mask.Clear();
        Mask().mask.SetPixel(100, 100, 255);
        SelectExtend(context, 5, round, nullptr);
        // A square element of reach 5 covers 11 x 11 = 121 pixels. The round one covers the 81
        // whole-number offsets with dx² + dy² of at most 25.
        EXPECT_EQ(CountAtLeast(255), round ? 81 : 121);
    }
}

// A 10 x 10 selected square far from the edges, a border of width 3.
TEST_F(SelectionFixture, BorderPaintsTheBandOfEachPosition)
{
    struct {
        int position;
        int width;
        // Pixels in the whole band: inside 10² - 4² = 84, outside 16² - 10² = 156. On the edge,
        // width 3 puts two pixels outside and one inside, 14² - 8² = 132, and width 1 goes wholly
        // outside, 12² - 10² = 44.
        int pixels;
        // Both probes are x positions on row 104, which crosses the left side of the square. This
        // one lies in the painted band and the next one off it, whichever side of the selection
        // that is.
        int insideAt;
        int outsideAt;
    } cases[] = {
        {kBorderInside, 3, 84, 100, 97},
        {kBorderOutside, 3, 156, 97, 100},
        {kBorderOnEdge, 3, 132, 98, 96},
        {kBorderOnEdge, 1, 44, 99, 100},
    };
    doc->SetActiveLayer(1);
    for (const auto& c : cases) {
        // Each case starts from an empty layer, otherwise the count would include earlier bands.
        doc->GetLayer(1)->store8.Clear();
        SelectRect(100, 100, 10, 10);
        EXPECT_EQ(FillBorder(context, 0xff000000u, c.position, c.width, false, nullptr), 0x221);
        int painted = 0;
        for (int y = 0; y < kDocH; ++y)
            for (int x = 0; x < kDocW; ++x)
                painted += doc->GetLayer(1)->store8.GetPixel(x, y) == 255;
        EXPECT_EQ(painted, c.pixels) << c.position << " " << c.width;
        EXPECT_EQ(doc->GetLayer(1)->store8.GetPixel(c.insideAt, 104), 255) << c.position;
        EXPECT_EQ(doc->GetLayer(1)->store8.GetPixel(c.outsideAt, 104), 0) << c.position;
    }
    // A soft edge gives a band of partial coverage; an inside border of a
    // selection on the canvas edge runs along that edge too.
    doc->GetLayer(1)->store8.Clear();
    // Every pixel is selected at 128, so the band is painted with 128. Column 0 belongs to the
    // band although the canvas ends there, while x 15 lies deep inside and stays clear.
    SelectRect(0, 20, 30, 30, 128);
    FillBorder(context, 0xff000000u, kBorderInside, 2, false, nullptr);
    EXPECT_EQ(doc->GetLayer(1)->store8.GetPixel(0, 35), 128);
    EXPECT_EQ(doc->GetLayer(1)->store8.GetPixel(15, 35), 0);
}

TEST_F(SelectionFixture, LayerExtendOnAThirtyTwoBitLayerChangesNothing)
{
    doc->SetActiveLayer(0);
    const TDocState before = StateOf(*doc);
    // The command must leave both the history and the pixels alone on this depth.
    LayerExtend(context, 4, nullptr);
    EXPECT_EQ(history.count, 0);
    EXPECT_EQ(StateOf(*doc), before);
    // A 1-bit layer shrinks away from the canvas edge.
    doc->SetActiveLayer(2);
    // On row 50 a shrink by 2 leaves the bits from x 2 to 137 set.
    LayerShrink(context, 2, nullptr);
    EXPECT_EQ(doc->GetLayer(2)->store1.GetPixel(1, 50), 0);
    EXPECT_EQ(doc->GetLayer(2)->store1.GetPixel(2, 50), 1);
    EXPECT_EQ(doc->GetLayer(2)->store1.GetPixel(137, 50), 1);
    EXPECT_EQ(doc->GetLayer(2)->store1.GetPixel(138, 50), 0);
}

// --- Shape selections ------------------------------------------------------

TEST_F(SelectionFixture, AClickClearsAnExistingSelectionOnly)
{
    // The qualified name reaches the command itself; the fixture's own SelectRect helper would
    // hide it. With nothing selected, a rectangle of no size has nothing to clear and records
    // nothing.
    vorn::SelectRect(context, 40, 40, 0, 0, 0, 0, kSelectReplace);
    EXPECT_EQ(history.count, 0);
    SelectRect(20, 20, 50, 50);
    // A click, and a rectangle wholly off the canvas, only deselect.
    vorn::SelectRect(context, 40, 40, 0, 0, 0, 0, kSelectAdd);
    // The count of one also shows that the fixture's helper selects without recording a step.
    EXPECT_EQ(history.count, 1);
    EXPECT_EQ(Newest().name, "Select (Clear)");
    SelectRect(20, 20, 50, 50);
    SelectEllipse(context, 30, 30, 0, 0, 0, 0, kSelectReplace);
    EXPECT_EQ(Newest().name, "Select (Clear)");
    SelectRect(20, 20, 50, 50);
    vorn::SelectRect(context, 400, 300, 40, 40, 40, 40, kSelectReplace);
    EXPECT_EQ(Newest().name, "Select (Clear)");
    EXPECT_EQ(CountAtLeast(1), 0);
}

TEST_F(SelectionFixture, AntiAliasingSoftensEverythingButThePlainRectangle)
{
    settings.selectAA = true;
    // The sides at 10.5 and 60.7 settle on whole pixels: column 10 is selected and column 60 is
    // not, even with smoothing on.
    vorn::SelectRect(context, 10.5, 10.5, 50.2, 30.7, 50.2, 30.7, kSelectReplace);
    EXPECT_EQ(Mask().shape, kSelectionRectangle);
    EXPECT_EQ(MaskAt(10, 20), 255);
    EXPECT_EQ(MaskAt(60, 20), 0);
    EXPECT_EQ(CountAtLeast(1), CountAtLeast(255));

    SelectEllipse(context, 100.3, 50.3, 80, 60, 80, 60, kSelectReplace);
    EXPECT_EQ(Mask().shape, kSelectionOther);
    EXPECT_GT(CountAtLeast(1), CountAtLeast(255));

    // Drag order does not matter.
    const TDocState ellipse = StateOf(*doc);
    // Starts at the opposite corner with negative sizes and spans the same box, 100.3 to 180.3 by
    // 50.3 to 110.3, so the state must match exactly.
    SelectEllipse(context, 180.3, 110.3, -80, -60, 80, 60, kSelectReplace);
    EXPECT_EQ(StateOf(*doc), ellipse);

    // Subtracting lowers partly covered edge pixels by their coverage.
    SelectAll(context);
    SelectEllipse(context, 100.3, 50.3, 80, 60, 80, 60, kSelectSubtract);
    EXPECT_EQ(MaskAt(140, 80), 0);
    EXPECT_EQ(MaskAt(20, 20), 255);
    // Row 80 runs through the middle of the ellipse and meets its left edge near x 100, so the
    // scan from 95 to 109 must cross partly selected pixels.
    int partial = 0;
    for (int x = 95; x < 110; ++x)
        partial += MaskAt(x, 80) > 0 && MaskAt(x, 80) < 255;
    EXPECT_GT(partial, 0);
}

TEST_F(SelectionFixture, RotatedBoxAtTheCanvasCornerUndoesExactly)
{
    CMangaView view;
    view.SetDocument(doc.get());
    // A turned view makes the box slanted on the canvas, so its edges cut through pixels.
    view.transform->angle = 0.7;
    context.view = &view;
    SelectRect(100, 50, 60, 40);
    const TDocState before = StateOf(*doc);
    // The recorded square reaches past the canvas's top-left corner.
    vorn::SelectRect(context, -20, -30, 70, 50, 70, 50, kSelectAdd);
    EXPECT_EQ(Newest().name, "Select (+Rect)");
    EXPECT_EQ(MaskAt(10, 5), 255);
    int partial = 0;
    for (int x = 0; x < 80; ++x)
        partial += MaskAt(x, 20) > 0 && MaskAt(x, 20) < 255;
    EXPECT_GT(partial, 0);
    Undo();
    EXPECT_EQ(StateOf(*doc), before);
    // The view is a local object, so the context must let go of it before the test ends.
    context.view = nullptr;
}

TEST_F(SelectionFixture, PolygonFollowsTheFillRuleAndReplaceEmptiesFirst)
{
    TPointList star;
    for (int k = 0; k < 5; ++k) {
        // Steps of 144 degrees visit every second corner of a pentagon, so the outline crosses
        // itself and winds twice around the centre. The even-odd rule leaves the centre empty and
        // the other rule fills it.
        const double a = -M_PI / 2 + k * 4 * M_PI / 5;
        star.Push(150 + 80 * std::cos(a), 100 + 80 * std::sin(a));
    }
    for (bool evenOdd : {true, false}) {
        settings.selectEvenOdd = evenOdd;
        // The command empties the list it is given, so each pass works on a copy of the star.
        TPointList p = star;
        SelectPolygon(context, p, kSelectReplace);
        EXPECT_TRUE(p.Empty());
        EXPECT_EQ(MaskAt(150, 100), evenOdd ? 0 : 255);
        EXPECT_EQ(Mask().shape, kSelectionOther);
    }
    // Fewer than three points still record and, replacing, deselect.
    TPointList two;
    two.Push(1, 1);
    two.Push(9, 9);
    // Taken right before the call, since the two star selections may already have added steps.
    const int steps = history.count;
    SelectPolygon(context, two, kSelectReplace);
    EXPECT_EQ(history.count, steps + 1);
    EXPECT_EQ(CountAtLeast(1), 0);
}

}  // namespace selection_commands_test
} // namespace vorn::test
