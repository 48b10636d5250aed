/*
 * Checks polygon fills under the even-odd and non-zero rules, with and without supersampling and
 * antialiasing, into flat images and tiled stores. The first tests use shapes whose pixels can be
 * worked out by hand; the later ones have no expected picture and compare two routes to the same
 * result. For those, TestShape makes the point lists, TShapeEdges turns them into edges, and
 * ExpectBandsEqualSerial hands the edges to a kernel in different row ranges. TPolygonFill carries
 * the mode in and the painted bounds out, and the bounds gather over calls, so it matters which
 * fills share one options object.
 */
#include "engine/image/polygon_fill_kernels.h"

#include "engine/image/image32.h"
#include "engine/image/polygon_fill_points.h"
#include "engine/image/tiled_image.h"
#include "engine/support/parallel.h"
#include "engine/support/polygon_edges.h"
#include "engine/support/polygon_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace vorn {
namespace polygon_fill_kernels_test {

// Alpha is full, so a wholly covered pixel at opacity 255 becomes exactly this value and the tests
// can compare for equality.
constexpr TBpp32 kInk = 0xff204080u;

TPointList Square(double x0, double y0, double x1, double y1)
{
    // The corners run clockwise with y pointing down. The last point does not repeat the first:
    // the closing edge from (x0, y1) to (x0, y0) is left to whoever reads the list.
    TPointList list;
    list.Push(x0, y0);
    list.Push(x1, y0);
    list.Push(x1, y1);
    list.Push(x0, y1);
    return list;
}

// Outer square (10..50) and inner square (20..40), both clockwise, joined by
// a horizontal bridge at y = 20 walked in and out again: one outline whose
// inner square winds twice.
TPointList NestedSquaresOutline()
{
    TPointList list;
    // The outer left side is split at y = 20: (10, 50) goes up to (10, 20), and the closing edge
    // goes on from there to (10, 10). In between, the bridge is walked to (20, 20) and back, so
    // its two horizontal edges cancel and add no area.
    for (const TPointD& p : {TPointD{10, 10}, TPointD{50, 10}, TPointD{50, 50}, TPointD{10, 50}, TPointD{10, 20},
                             TPointD{20, 20}, TPointD{40, 20}, TPointD{40, 40}, TPointD{20, 40}, TPointD{20, 20},
                             TPointD{10, 20}})
        list.Push(p);
    return list;
}

bool InRect(int x, int y, int x0, int y0, int x1, int y1)
{
    // The right and bottom limits are left out, as in a fill with whole-number corners: 10 to 50
    // means pixels 10 to 49, which is 40 of them.
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}

// Every pixel is the ink where `inside` says so and transparent elsewhere.
template <class Inside>
void ExpectShape(const CImage32& image, Inside&& inside)
{
    // A failed ASSERT returns from this helper only, so the first wrong pixel ends the scan
    // without flooding the log, while the calling test carries on.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            ASSERT_EQ(image.GetPixel(x, y), inside(x, y) ? kInk : 0u) << x << ", " << y;
}

TEST(PolygonFillPoints, RejectsTooFewPointsAndShapesOffTheImage)
{
    CImage32 image(40, 30);
    image.Fill(0);
    // One options object serves every fill in this test, so the null bounds at the end show that
    // not one of them reported a painted area.
    TPolygonFill options;

    TPointList two;
    two.Push(1, 1);
    two.Push(30, 20);
    EXPECT_FALSE(FillPolygonPoints32(image, two, kInk, 255, options));
    EXPECT_FALSE(FillPolygonPointsNonZero32(image, two, kInk, 255, options));

    // The image has rows 0 to 29; this square starts at row 35, and the next one ends at -3, so
    // neither meets a row.
    const TPointList below = Square(5, 35, 20, 50);
    const TPointList above = Square(5, -20, 20, -3);
    EXPECT_FALSE(FillPolygonPoints32(image, below, kInk, 255, options));
    EXPECT_FALSE(FillPolygonPoints32(image, above, kInk, 255, options));
    // The multi-list form runs the kernel anyway, which finds nothing to paint.
    EXPECT_TRUE(FillPointsImage32(image, {below, two}, kInk, 255, options));
    // An empty set of lists counts as success too; false from this form is not a sign that nothing
    // was painted.
    EXPECT_TRUE(FillPointsImage32(image, {}, kInk, 255, options));
    TiledImage32 store;
    ASSERT_TRUE(store.Resize(40, 30));
    EXPECT_TRUE(FillPointsTiled32(store, {above}, kInk, 255, options));

    EXPECT_TRUE(image.IsUniform(0));
    EXPECT_FALSE(store.HasTiles());
    EXPECT_TRUE(options.bounds.IsNull());
}

TEST(PolygonFillPoints, PlainRectangleCoversWholePixels)
{
    CImage32 image(32, 32);
    image.Fill(0);
    TPolygonFill options;
    ASSERT_TRUE(FillPolygonPoints32(image, Square(10, 10, 20, 20), kInk, 255, options));
    ExpectShape(image, [](int x, int y) { return InRect(x, y, 10, 10, 20, 20); });
    // The bounds may be wider than the paint: the columns painted are 10 to 19, ten of them, yet
    // the horizontal extent is 11. The vertical extent is the exact ten rows.
    EXPECT_EQ(options.bounds, TRect(10, 10, 11, 10));
}

// The same nested squares: a ring under even-odd (as one outline or as two
// lists), the whole square under non-zero, in every fill mode.
TEST(PolygonFillPoints, NestedSquaresGiveRingOrSolidByRule)
{
    // Inside the inner square the outline winds twice, which even-odd counts as outside and
    // non-zero as inside. Between the squares it winds once, which is inside for both.
    const auto ring = [](int x, int y) { return InRect(x, y, 10, 10, 50, 50) && !InRect(x, y, 20, 20, 40, 40); };
    const auto solid = [](int x, int y) { return InRect(x, y, 10, 10, 50, 50); };
    const TPointList outline = NestedSquaresOutline();
    const std::vector<TPointList> lists{Square(10, 10, 50, 50), Square(20, 20, 40, 40)};
    for (const bool supersample : {false, true}) {
        for (const bool antialias : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "supersample " << supersample << " antialias " << antialias);
            TPolygonFill options;
            options.supersample = supersample;
            options.antialias = antialias;
            // All corners lie on whole pixels, so no pixel is partly covered and the same exact
            // shapes hold in all four modes, whatever the sub-scanline count.
            options.SetQuality(2);
            CImage32 a(64, 64), b(64, 64), c(64, 64);
            a.Fill(0);
            b.Fill(0);
            c.Fill(0);
            ASSERT_TRUE(FillPolygonPoints32(a, outline, kInk, 255, options));
            ASSERT_TRUE(FillPointsImage32(b, lists, kInk, 255, options));
            ASSERT_TRUE(FillPolygonPointsNonZero32(c, outline, kInk, 255, options));
            ExpectShape(a, ring);
            ExpectShape(b, ring);
            ExpectShape(c, solid);
        }
    }
}

TEST(PolygonFillPoints, SelfCrossingStarCentreFollowsRule)
{
    TPointList star;
    for (int i = 0; i < 5; ++i) {
        // Each step turns 144 degrees, two fifths of a circle, so the outline skips every other
        // corner and crosses itself. The first point is straight up, at (50, 10), and the centre
        // pentagon is wound twice.
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        star.Push(50 + 40 * std::cos(a), 50 + 40 * std::sin(a));
    }
    for (const bool supersample : {false, true}) {
        TPolygonFill options;
        options.supersample = supersample;
        CImage32 evenOdd(100, 100), nonZero(100, 100);
        evenOdd.Fill(0);
        nonZero.Fill(0);
        ASSERT_TRUE(FillPolygonPoints32(evenOdd, star, kInk, 255, options));
        ASSERT_TRUE(FillPolygonPointsNonZero32(nonZero, star, kInk, 255, options));
        EXPECT_EQ(evenOdd.GetPixel(50, 52), 0u);
        // The pixel lies in the centre pentagon, which reaches about 15 pixels from (50, 50), so
        // it is well clear of partly covered edges.
        EXPECT_EQ(nonZero.GetPixel(50, 52), kInk);
        // The points of the star are inside under both rules.
        EXPECT_EQ(evenOdd.GetPixel(50, 16), kInk);
        // Six rows below the tip the star reaches about 1.9 pixels to each side of x = 50, so
        // pixel 50 is covered whole in the supersampled mode as well.
        EXPECT_EQ(nonZero.GetPixel(50, 16), kInk);
    }
}

// Quality 1: four sub-scanlines. A horizontal edge at y + 0.5 leaves two of
// them inside; a vertical edge without antialias covers a pixel all or not.
TEST(PolygonFillKernels, SupersampledEdgesGetTheirShareOfSubScanlines)
{
    TPolygonFill options;
    options.supersample = true;
    options.SetQuality(1);
    CImage32 image(40, 40);
    image.Fill(0);
    // The top edge cuts row 10 in half, while the side edges at 5.3 and 30.6 cut pixels 5 and 30.
    // The bottom edge at 30 is whole, so row 29 is the last full one.
    ASSERT_TRUE(FillPolygonPoints32(image, Square(5.3, 10.5, 30.6, 30), kInk, 255, options));

    CImage32 half(1, 1);
    half.Fill(0);
    // Two of four sub-scanlines give 255 * 2 / 4 = 127, rounded down. Blending one pixel with that
    // opacity gives the expected value through the image's own arithmetic, so no blended colour is
    // written out here.
    half.BlendPixel(0, 0, kInk, 127);
    // Columns 5 and 30 are left out, since the side edges cut them; they are checked on their own
    // in a full row below.
    for (int x = 6; x < 30; ++x) {
        EXPECT_EQ(image.GetPixel(x, 9), 0u) << x;
        EXPECT_EQ(image.GetPixel(x, 10), half.GetPixel(0, 0)) << x;
        EXPECT_EQ(image.GetPixel(x, 11), kInk) << x;
    }
    for (int y = 11; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            // Without antialias the side edges must give no blended value, so a pixel in a full
            // row is either untouched or plain ink.
            const TBpp32 p = image.GetPixel(x, y);
            EXPECT_TRUE(p == 0 || p == kInk) << x << ", " << y;
        }
    }
    // The ends fall as if rounded to the nearest whole number: 5.3 to 5 and 30.6 to 31, which
    // paints pixels 5 to 30.
    EXPECT_EQ(image.GetPixel(4, 20), 0u);
    EXPECT_EQ(image.GetPixel(5, 20), kInk);
    EXPECT_EQ(image.GetPixel(30, 20), kInk);
    EXPECT_EQ(image.GetPixel(31, 20), 0u);
}

// A span narrower than a pixel that rounds to the pixel after its start is
// painted there, and its coverage does not leak into the rows below.
TEST(PolygonFillKernels, SubPixelSpanPaintsItsPixelAndLeavesScratchClean)
{
    TPolygonFill options;
    options.supersample = true;
    CImage32 image(20, 12);
    image.Fill(0);
    // Both 9.6 and 9.7 round to 10, which would leave an empty span, but pixel 10 must still be
    // painted. The shape ends at row 4, so rows 4 to 11 show whether any coverage was carried on.
    ASSERT_TRUE(FillPolygonPoints32(image, Square(9.6, 0, 9.7, 4), kInk, 255, options));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(image.GetPixel(x, y), x == 10 && y < 4 ? kInk : 0u) << x << ", " << y;
}

// A comb with 130 teeth: its rows meet 260 edges. The fill stops there with
// false; the solid back of the comb above stays painted.
TEST(PolygonFillKernels, CrossingLimitStopsTheFill)
{
    TPointList comb;
    comb.Push(0, 0);
    comb.Push(400, 0);
    // The teeth are added from right to left, because the outline comes back under the top edge
    // from (400, 0). Tooth i has its sides at 3i + 1 and 3i + 2, two edges each, and hangs from
    // row 10 to row 20.
    for (int i = 129; i >= 0; --i) {
        comb.Push(3 * i + 2, 10);
        comb.Push(3 * i + 2, 20);
        comb.Push(3 * i + 1, 20);
        comb.Push(3 * i + 1, 10);
    }
    for (const bool supersample : {false, true}) {
        TPolygonFill options;
        options.supersample = supersample;
        CImage32 image(410, 30);
        image.Fill(0);
        EXPECT_FALSE(FillPolygonPoints32(image, comb, kInk, 255, options));
        // Rows 0 to 9 meet just the two slanted ends of the back, so they are painted before the
        // fill reaches the rows that are over the limit.
        EXPECT_EQ(image.GetPixel(200, 5), kInk);
        // Column 181 is inside tooth 60, so it would be ink had the fill gone on past row 10.
        EXPECT_EQ(image.GetPixel(3 * 60 + 1, 15), 0u);
        CImage32 nonZero(410, 30);
        nonZero.Fill(0);
        EXPECT_FALSE(FillPolygonPointsNonZero32(nonZero, comb, kInk, 255, options));
        EXPECT_EQ(nonZero.GetPixel(200, 5), kInk);
    }
}

// --- Tiled stores ---------------------------------------------------------

TEST(PolygonFillKernels, TiledFillsMakeNoTileThatWouldReadAsItsFill)
{
    TiledImage32 store;
    ASSERT_TRUE(store.Resize(300, 300));
    // The tile at (0, 0) reads as ink through its fill value alone, with no pixels allocated.
    store.SetTileFill(0, 0, kInk);

    TPolygonFill options;
    options.supersample = true;
    options.antialias = true;
    // The square stays within pixels 0 to 127, the area of that one tile. Ink over ink changes
    // nothing even at opacity 200 and at the half-covered edges, so no tile is needed.
    ASSERT_TRUE(FillPointsTiled32(store, {Square(10.5, 10.5, 100.5, 100.5)}, kInk, 200, options));
    EXPECT_EQ(store.FindTile(0, 0), nullptr);
    EXPECT_EQ(store.GetPixel(50, 50), kInk);

    // Zero pixels over an absent tile that reads as zero.
    TPolygonFill plain;
    ASSERT_TRUE(FillPointsTiled32(store, {Square(140, 140, 250, 250)}, 0u, 255, plain));
    EXPECT_EQ(store.FindTile(1, 1), nullptr);
    EXPECT_EQ(store.FindTile(1, 2), nullptr);
    // The bounds tell which area was filled, not which tiles were made: they are set although the
    // store holds no new tile here.
    EXPECT_FALSE(plain.bounds.IsNull());

    ASSERT_TRUE(FillPointsTiled32(store, {Square(140, 140, 250, 250)}, kInk, 255, plain));
    // Pixels 140 to 249 cover only a part of tile (1, 1), which spans 128 to 255. Ink and zero
    // must live side by side in it, so a single fill value cannot stand for it.
    EXPECT_NE(store.FindTile(1, 1), nullptr);
    EXPECT_EQ(store.GetPixel(200, 200), kInk);
}

struct TMode {
    bool supersample;
    bool antialias;
    int quality;
};

// Quality varies only in the supersampled rows.
const TMode kModes[] = {
    {false, false, 1}, {false, true, 1}, {true, false, 1}, {true, true, 1}, {true, true, 2}, {true, false, 4},
};

// A star of many points crossing tile borders, and a hole cut in it.
std::vector<TPointList> TestShape(int seed)
{
    // The seed fixes the jitter, so the same seed gives the same shape again; other seeds move the
    // star slightly and leave the hole where it is.
    std::mt19937 rng(static_cast<unsigned>(seed));
    std::uniform_real_distribution<double> jitter(-0.5, 0.5);
    TPointList star;
    star.MakeStar(190 + jitter(rng), 170 + jitter(rng), 175, 0.45, 23);
    // Moving each point by up to half a pixel keeps the edges off whole pixels, so partly covered
    // pixels turn up along the outline.
    for (TPointD& p : star) {
        p.x += jitter(rng);
        p.y += jitter(rng);
    }
    // The square is a second list, and under even-odd it cuts the star. It runs from row 120.75 to
    // 211.125, across the tile border at 128.
    return {star, Square(150.25, 120.75, 230.5, 211.125)};
}

void ExpectSamePixels(const CImage32& image, const TiledImage32& store)
{
    ASSERT_EQ(image.width, store.width);
    ASSERT_EQ(image.height, store.height);
    // Reading through GetPixel compares what the store shows, so a position held as a fill value
    // and one held as a made tile are equal if they read the same.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            ASSERT_EQ(store.GetPixel(x, y), image.GetPixel(x, y)) << x << ", " << y;
}

void ExpectSamePixels(const CImage32& a, const CImage32& b)
{
    ASSERT_TRUE(a.Equals(b));
}

void ExpectSamePixels(const TiledImage32& a, const TiledImage32& b)
{
    // The tile layout is not compared, only the size and the pixels.
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            ASSERT_EQ(b.GetPixel(x, y), a.GetPixel(x, y)) << x << ", " << y;
}

TEST(PolygonFillKernels, ImageAndTiledStoreReceiveTheSameBytes)
{
    for (const TMode& mode : kModes) {
        // The opaque ink and a colour with half alpha are both needed, since a fill may treat them
        // differently.
        for (const TBpp32 colour : {kInk, 0x80c02010u}) {
            SCOPED_TRACE(::testing::Message() << "supersample " << mode.supersample << " antialias "
                                              << mode.antialias << " quality " << mode.quality << " colour "
                                              << colour);
            CImage32 image(390, 350);
            image.Fill(0);
            TiledImage32 store;
            // Neither 390 nor 350 is a multiple of 128, so the last column and row of tiles are
            // only partly inside the store.
            ASSERT_TRUE(store.Resize(390, 350));
            TPolygonFill imageOptions, storeOptions;
            for (TPolygonFill* o : {&imageOptions, &storeOptions}) {
                o->supersample = mode.supersample;
                o->antialias = mode.antialias;
                o->SetQuality(mode.quality);
            }
            // Two passes, the second over the first, at part opacity.
            for (int pass = 0; pass < 2; ++pass) {
                // The pass number is the seed, so the second shape is slightly shifted: most of it
                // blends over painted pixels, and some of its rim lands on bare ones.
                const std::vector<TPointList> shape = TestShape(pass);
                ASSERT_TRUE(FillPointsImage32(image, shape, colour, 170, imageOptions));
                ASSERT_TRUE(FillPointsTiled32(store, shape, colour, 170, storeOptions));
            }
            ExpectSamePixels(image, store);
            EXPECT_EQ(imageOptions.bounds, storeOptions.bounds);
            // Two targets left empty would also match, so this makes sure that something was
            // painted.
            EXPECT_FALSE(image.IsUniform(0));
        }
    }
}

// Edges built once for the kernels that take them directly.
struct TShapeEdges {
    // Must stay a member: edges.Add is given the addresses of these points, and keeping the lists
    // beside the edges keeps those addresses valid while the struct lives.
    std::vector<TPointList> lists;
    TPolygonEdges edges;
    // The lists are built before the body runs. The remainder joins the last point of each list to
    // its first, and both lists go into one edge set, so the kernel sees the star and its hole
    // together.
    explicit TShapeEdges(int seed) : lists(TestShape(seed))
    {
        for (const TPointList& list : lists)
            for (std::size_t i = 0; i < list.Size(); ++i)
                edges.Add(&list[i], &list[(i + 1) % list.Size()]);
    }
};

// Filling the rows one call at a time (each call picks its own band of
// edges) or in parallel row bands gives what one call over all rows gives,
// bounds included.
template <class TTarget, class TFill>
void ExpectBandsEqualSerial(TTarget& serial, TTarget& rowByRow, TTarget& parallel, int height, TFill&& fill)
{
    // The targets are not cleared between modes. Each mode paints over the last, so all three must
    // go through the same modes in the same order to stay comparable.
    const TShapeEdges shape(7);
    for (const TMode& mode : kModes) {
        SCOPED_TRACE(::testing::Message() << "supersample " << mode.supersample << " antialias " << mode.antialias
                                          << " quality " << mode.quality);
        TPolygonFill base;
        base.supersample = mode.supersample;
        base.antialias = mode.antialias;
        base.SetQuality(mode.quality);

        TPolygonFill serialOptions = base;
        // The row range includes both ends and runs one row past the target on each side, which
        // the kernel must accept. Slot -1 is passed where the fill does not run as a parallel
        // task.
        ASSERT_TRUE(fill(serial, shape.edges, serialOptions, -1, height, -1));

        // Shared by all the single-row calls, so its bounds grow to the union of the rows and can
        // be compared with the serial ones.
        TPolygonFill rowOptions = base;
        for (int y = -1; y <= height; ++y)
            ASSERT_TRUE(fill(rowByRow, shape.edges, rowOptions, y, y, -1));

        // Bands of whole 128-row tile rows, one task and worker slot each.
        struct Band {
            // The task function captures nothing, so all it needs travels in here. Each band has
            // its own options, so that tasks running together never write the same bounds.
            TTarget* target;
            const TPolygonEdges* edges;
            TPolygonFill options;
            int first, last, slot;
            bool ok = false;
            // This needs TFill to be a plain type, so callers must pass a temporary lambda. A
            // named one would make TFill a reference, and a pointer to a reference does not
            // compile.
            TFill* fill;
        };
        std::vector<Band> bands;
        // Rounds up: 350 rows give (350 + 127) / 128 = 3 tile rows.
        const int tileRows = (height + 127) / 128;
        for (int i = 0; i < tileRows; ++i) {
            // For 350 rows the bands are -1 to 127, 128 to 255 and 256 to 350. They touch without
            // overlapping, and no tile row is split between two tasks.
            const int first = i == 0 ? -1 : i * 128;
            const int last = i + 1 == tileRows ? height : (i + 1) * 128 - 1;
            bands.push_back(Band{&parallel, &shape.edges, base, first, last, i, false, &fill});
        }
        // Pointers are taken only once the vector is complete, since a later push_back could move
        // the bands and leave them dangling.
        std::vector<void*> items;
        for (Band& band : bands)
            items.push_back(&band);
        ParallelRun(static_cast<int>(bands.size()), [](void* item) -> void* {
            auto* band = static_cast<Band*>(item);
            band->ok = (*band->fill)(*band->target, *band->edges, band->options, band->first, band->last, band->slot);
            return nullptr;
        }, items);
        // Starts null and takes in each band's bounds, which is safe to read here because
        // ParallelRun is done with the tasks by now.
        TRect parallelBounds;
        for (const Band& band : bands) {
            EXPECT_TRUE(band.ok);
            parallelBounds.Unite(band.options.bounds);
        }
        ExpectSamePixels(serial, rowByRow);
        ExpectSamePixels(serial, parallel);
        EXPECT_EQ(rowOptions.bounds, serialOptions.bounds);
        EXPECT_EQ(parallelBounds, serialOptions.bounds);
    }
}

TEST(PolygonFillKernels, BandedAndParallelImageFillsEqualSerial)
{
    CImage32 serial(390, 350), rowByRow(390, 350), parallel(390, 350);
    serial.Fill(0);
    rowByRow.Fill(0);
    parallel.Fill(0);
    ExpectBandsEqualSerial(serial, rowByRow, parallel, 350,
                           [](CImage32& image, const TPolygonEdges& edges, TPolygonFill& options, int first, int last,
                              int) {
                               // Colour and opacity are both partial, so a pixel painted twice
                               // where two bands meet would come out different from the serial
                               // one.
                               return FillPolygonEdgesImage32(image, edges, 0x90a0b0c0u, 150, options, first, last);
                           });
    // Fresh images, so the non-zero runs do not start from what the even-odd runs left behind.
    CImage32 serialNz(390, 350), rowByRowNz(390, 350), parallelNz(390, 350);
    serialNz.Fill(0);
    rowByRowNz.Fill(0);
    parallelNz.Fill(0);
    ExpectBandsEqualSerial(serialNz, rowByRowNz, parallelNz, 350,
                           [](CImage32& image, const TPolygonEdges& edges, TPolygonFill& options, int first, int last,
                              int) {
                               return FillPolygonEdgesNonZeroImage32(image, edges, 0x90a0b0c0u, 150, options, first,
                                                                     last);
                           });
}

TEST(PolygonFillKernels, BandedAndParallelTiledFillsEqualSerial)
{
    TiledImage32 serial, rowByRow, parallel;
    ASSERT_TRUE(serial.Resize(390, 350));
    ASSERT_TRUE(rowByRow.Resize(390, 350));
    ASSERT_TRUE(parallel.Resize(390, 350));
    ExpectBandsEqualSerial(serial, rowByRow, parallel, 350,
                           [](TiledImage32& store, const TPolygonEdges& edges, TPolygonFill& options, int first,
                              int last, int slot) {
                               // Unlike the image kernels, the tiled one takes the worker slot, so
                               // that bands running at the same time each name their own.
                               return FillPolygonEdgesTiled32(store, edges, 0x90a0b0c0u, 150, options, first, last,
                                                              slot);
                           });
}

TEST(PolygonFillKernels, TiledFillWithoutRowBufferFails)
{
    TiledImage32 store;
    ASSERT_TRUE(store.Resize(100, 100));
    const TShapeEdges shape(1);
    TPolygonFill options;
    // Slot 12 is asked for with no parallel run to go with it. The fill must report false, and
    // must do so before it makes a tile.
    EXPECT_FALSE(FillPolygonEdgesTiled32(store, shape.edges, kInk, 255, options, 0, 99, 12));
    EXPECT_FALSE(store.HasTiles());
}

}  // namespace polygon_fill_kernels_test
} // namespace vorn
