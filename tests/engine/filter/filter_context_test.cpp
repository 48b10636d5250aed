#include "engine/filter/filter_context.h"

#include "tests/engine/filter/filter_fixture.h"

#include <gtest/gtest.h>

namespace vorn {
namespace filter_context_test {

int CallbackStub(TNumberVariant)
{
    return 1;
}

// A mask counts by what it selects, never by its tile memory: fill values
// alone select (a compacted select all), tiles of zeros select nothing.
TEST(FilterContext, SetupRecordsAMaskThatSelectsSomething)
{
    TiledImage32 target;
    ASSERT_TRUE(target.Resize(300, 200));
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(512, 512));

    // Nothing selected, a tile of zeros allocated: the run covers the whole
    // target without a mask.
    ASSERT_NE(mask.GetTile(2, 1), nullptr);
    TFilterContext none;
    none.Setup32(target, 10, 20, &mask, CallbackStub);
    EXPECT_EQ(none.mask, nullptr);
    EXPECT_EQ(none.work, TRect(0, 0, 300, 200));
    EXPECT_EQ(none.offsetX, 10);
    EXPECT_EQ(none.offsetY, 20);
    EXPECT_EQ(none.progress, &CallbackStub);
    EXPECT_EQ(none.step, 1);

    // A fill of 255 at (0, 0) selects: the union of its square and the
    // allocated one, moved by the offset and not clipped.
    mask.SetTileFill(0, 0, 255);
    TFilterContext filled;
    filled.Setup32(target, 10, 20, &mask, nullptr);
    EXPECT_EQ(filled.mask, &mask);
    EXPECT_EQ(filled.work, TRect(-10, -20, 384, 256));

    // The fill alone, no tile anywhere.
    mask.SetTileFill(2, 1, 0);
    ASSERT_FALSE(mask.HasTiles());
    TiledImage8 target8;
    ASSERT_TRUE(target8.Resize(300, 200));
    TFilterContext fillsOnly;
    fillsOnly.Setup8(target8, 10, 20, &mask, nullptr);
    EXPECT_EQ(fillsOnly.mask, &mask);
    EXPECT_EQ(fillsOnly.work, TRect(-10, -20, 128, 128));
}

TEST(FilterContext, SetupWithALayerLeftOfTheDocument)
{
    TiledImage32 target;
    ASSERT_TRUE(target.Resize(600, 200));
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(300, 200));
    mask.SetPixel(5, 5, 255);
    TFilterContext context;
    context.Setup32(target, -300, 0, &mask, nullptr);
    EXPECT_EQ(context.work, TRect(300, 0, 128, 128));
}

TEST(FilterContext, TileRectangles)
{
    struct TCase {
        TRect rect;
        int column, row, columns, rows;
    };
    const TCase cases[] = {
        {TRect(0, 0, 300, 200), 0, 0, 5, 4},
        {TRect(130, 260, 1, 1), 1, 2, 3, 3},
        {TRect(-50, 0, 100, 100), 0, 0, 3, 3},
    };
    for (const TCase& c : cases) {
        int column = -1;
        int row = -1;
        int columns = -1;
        int rows = -1;
        GetTileRectWithMargin(c.rect, column, row, columns, rows);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(rows, c.rows);
    }
    EXPECT_EQ(PixelRectToTileRect(TRect(0, 0, 300, 200)), TRect(0, 0, 3, 2));
    EXPECT_EQ(PixelRectToTileRect(TRect(127, 128, 2, 1)), TRect(0, 1, 2, 1));
}

TEST(FilterContext, MaskLookupReadsZeroOutsideAndFillsForAbsentTiles)
{
    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(200, 100));
    mask.SetTileFill(1, 0, 200);
    mask.SetPixel(5, 5, 9);
    TFilterContext context;
    EXPECT_EQ(MaskValueAt(context, -7, 3), 255);
    context.mask = &mask;
    context.offsetX = -2;
    EXPECT_EQ(MaskValueAt(context, 7, 5), 9);
    EXPECT_EQ(MaskValueAt(context, 1, 5), 0);      // mask x = -1
    EXPECT_EQ(MaskValueAt(context, 202, 5), 0);    // mask x = width
    EXPECT_EQ(MaskValueAt(context, 150, 50), 200); // absent tile, its fill
    EXPECT_EQ(MaskValueAt(context, 10, 100), 0);   // mask y = height
}

TEST(FilterContext, FilterAreaIsCutByContentWorkAndSelection)
{
    TiledImage32 target;
    ASSERT_TRUE(target.Resize(300, 200));
    target.SetPixel(10, 10, 0x00000001u);
    target.SetPixel(250, 150, 0xff000000u);
    TFilterContext context;
    EXPECT_EQ(GetFilterTileRect(context, target, false), TRect(10, 10, 241, 141));
    EXPECT_EQ(GetFilterTileRect(context, target, true), TRect(0, 0, 300, 200));
    context.work = TRect(100, 0, 1000, 1000);
    EXPECT_EQ(GetFilterTileRect(context, target, false), TRect(100, 10, 151, 141));

    TiledImage8 mask;
    ASSERT_TRUE(mask.Resize(300, 200));
    context.mask = &mask;
    EXPECT_TRUE(GetFilterTileRect(context, target, false).IsNull());  // nothing selected
    mask.SetPixel(210, 60, 1);
    context.offsetX = 10;
    EXPECT_EQ(GetFilterTileRect(context, target, false), TRect(200, 60, 1, 1));
    // A selection beside the content gives nothing to do.
    context.offsetX = -100;
    EXPECT_TRUE(GetFilterTileRect(context, target, false).IsNull());
}

TEST(FilterContext, TileWalkMakesOnlyTilesWithAFill)
{
    TiledImage32 store;
    ASSERT_TRUE(store.Resize(300, 200));
    TFilterContext context;
    context.work = TRect(0, 0, 300, 200);
    int processed = 0;
    WalkFilterTiles(context, store, false, [&](const TFilterTile<CImage32>&, int, int) { ++processed; });
    EXPECT_EQ(processed, 0);
    EXPECT_FALSE(store.HasTiles());

    store.SetTileFill(2, 1, 0x12345678u);
    std::vector<TFilterTile<CImage32>> items = CollectFilterTiles(context, store, false);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].column, 2);
    EXPECT_EQ(items[0].x, 256);
    EXPECT_EQ(items[0].y, 128);
    ASSERT_NE(store.FindTile(2, 1), nullptr);
    EXPECT_EQ(store.GetPixel(260, 130), 0x12345678u);

    // Every grid position when empty tiles are wanted too, in walk order.
    items = CollectFilterTiles(context, store, true);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[1].column, 1);
    EXPECT_EQ(items[3].row, 1);
}

}  // namespace filter_context_test
} // namespace vorn
