// The plain fill of point lists into a tiled store, which gives positions a
// span covers whole a fill value instead of a tile, against the multi-row
// kernel painting every pixel: frames of every width, wide enough to cover
// whole tiles or the store, polygons that cross themselves and leave the
// store, opaque and translucent paint, over tiles and fill values of every
// kind.
#include "engine/image/polygon_fill_kernels.h"
#include "engine/image/polygon_fill_points.h"
#include "engine/image/tiled_image.h"
#include "engine/support/polygon.h"
#include "engine/support/polygon_edges.h"
#include "engine/support/polygon_fill.h"
#include "tests/support/random_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vorn {
namespace polygon_fill_points_tiled_test {

// Random pixels of every alpha over the top rows, fill values of every kind
// below, and one made tile of a single value.
void Backdrop(TiledImage32& store, std::mt19937& random)
{
    ASSERT_TRUE(store.Resize(700, 520));
    test::FillRandomRows(store, 150, random);
    const TBpp32 fills[] = {0xff8080ffu, 0x40204080u, 0x00123456u, 0};
    for (int row = 2; row < store.tilesDown; ++row)
        for (int col = 0; col < store.tilesAcross; ++col)
            store.SetTileFill(col, row, fills[(col + row) % 4]);
    ASSERT_TRUE(store.FillRect(384, 256, 128, 128, 0x90a0b0c0u));
}

std::vector<TPointList> Frame(double x0, double y0, double x1, double y1, int width)
{
    TPointList outline;
    outline.Push(x0, y0);
    outline.Push(x1, y0);
    outline.Push(x1, y1);
    outline.Push(x0, y1);
    std::vector<TPointList> lists;
    MakeOffsetOutlines(lists, outline, width, 1);
    return lists;
}

// A closed outline of random points around the store, crossing itself.
std::vector<TPointList> Scribble(std::mt19937& random, int points)
{
    std::uniform_real_distribution<double> x(-200.0, 900.0);
    std::uniform_real_distribution<double> y(-200.0, 720.0);
    TPointList list;
    for (int i = 0; i < points; ++i)
        list.Push(x(random), y(random));
    return {list};
}

// The kernel over every row of the store and one past each end.
void PerPixel(TiledImage32& store, const std::vector<TPointList>& lists, TBpp32 colour, int opacity,
              TPolygonFill& options)
{
    TPolygonEdges edges;
    for (const TPointList& list : lists)
        if (list.Size() >= 3)
            for (std::size_t i = 0; i < list.Size(); ++i)
                edges.Add(&list[i], &list[(i + 1) % list.Size()]);
    ASSERT_TRUE(FillPolygonEdgesTiled32(store, edges, colour, opacity, options, -1, store.height));
}

TEST(PolygonFillPointsTiled, PlainFillsGiveTheKernelsBytesWithTilesOnlyWhereItMakesThem)
{
    struct Shape {
        std::string name;
        std::vector<TPointList> lists;
    };
    std::mt19937 random(77);
    std::vector<Shape> shapes;
    for (const int width : {0, 1, 2, 7, 100, 127, 128, 129, 200, 255, 300, 1000, 16384})
        shapes.push_back({"frame " + std::to_string(width), Frame(20.5, 10.25, 650, 500.5, width)});
    shapes.push_back({"frame past the store", Frame(-300, -250, 1000, 800, 500)});
    shapes.push_back({"frame on tile bounds", Frame(128, 128, 640, 512, 128)});
    shapes.push_back({"thin frame", Frame(0.3, 0.7, 699.6, 519.2, 1)});
    for (int i = 0; i < 6; ++i)
        shapes.push_back({"scribble " + std::to_string(i), Scribble(random, 3 + 4 * i)});
    std::int64_t saved = 0;
    unsigned seed = 0;
    for (const Shape& shape : shapes)
        for (const TBpp32 colour : {0xff204080u, 0x80c02010u, 0x00ffffffu})
            for (const int opacity : {255, 170}) {
                const std::string what =
                    shape.name + ", colour " + std::to_string(colour) + ", opacity " + std::to_string(opacity);
                std::mt19937 backdrop(++seed);
                TiledImage32 drawn;
                Backdrop(drawn, backdrop);
                TiledImage32 expected;
                ASSERT_TRUE(expected.Assign(drawn));
                TPolygonFill drawnOptions, expectedOptions;
                EXPECT_TRUE(FillPointsTiled32(drawn, shape.lists, colour, opacity, drawnOptions)) << what;
                PerPixel(expected, shape.lists, colour, opacity, expectedOptions);
                EXPECT_EQ(drawnOptions.bounds, expectedOptions.bounds) << what;
                for (int y = 0; y < drawn.height; ++y)
                    for (int x = 0; x < drawn.width; ++x)
                        ASSERT_EQ(drawn.GetPixel(x, y), expected.GetPixel(x, y)) << x << ", " << y << ", " << what;
                for (int i = 0; i < drawn.tileCount; ++i) {
                    EXPECT_TRUE(drawn.tiles[i] == nullptr || expected.tiles[i] != nullptr) << i << ", " << what;
                    saved += expected.tiles[i] != nullptr && drawn.tiles[i] == nullptr ? 1 : 0;
                }
            }
    // The solid parts were painted as fill values (compacting alone leaves
    // 150 of them as tiles here).
    EXPECT_GT(saved, 200);
}

} // namespace polygon_fill_points_tiled_test
} // namespace vorn
