/*
 * Checks the operations that change a document's canvas: scaling the image, cropping or extending,
 * fitting to the comic page, and turning or mirroring. The tests follow one path: build layers,
 * put content at known places, run the operation, then read pixels, offsets, guides and the
 * selection mask at places worked out by hand or from a copy taken beforehand. Layers of several
 * depths go through the same call, so a step that forgets one store shows up as a mismatch.
 * WatchLock and the two globals work as a pair: a test sets both before passing the callback, then
 * expects no report to have come from an unlocked document.
 */
#include "engine/document/manga_document.h"
#include "engine/image/tiled_scale.h"
#include "tests/engine/document/document_fixture.h"
#include "tests/support/same_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace vorn {
namespace document_geometry_test {

using test::BuildLayers;
using test::StoreDifferences;

// Carried over from test to test within one process, so a test that passes WatchLock must zero
// this and set gWatched first.
int gUnlockedReports = 0;
CMangaDocument* gWatched = nullptr;

// Counts the reports (throttled, so maybe none) made while the watched
// document was not locked.
int WatchLock(TNumberVariant)
{
    // Any non-zero documentLock counts as locked. The null test lets the callback run before a
    // document has been chosen.
    if (gWatched && !gWatched->documentLock)
        ++gUnlockedReports;
    return 0;
}

// The tests below treat dir 0 as a position along x and dir 1 as one along y: cropping at (30, 50)
// takes 30 from the first and 50 from the second.
TGuide Guide(int dir, double pos)
{
    TGuide g;
    g.dir = dir;
    g.pos = pos;
    return g;
}

// The sides halve exactly and the filled rectangle has even edges (200, 100, 600, 300), so no
// target pixel mixes inside with outside and the probes can ask for exact colours, even right at
// the corners.
TEST(DocumentResize, LayersMasksAndGuidesScaleTogether)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer8bpp, 1}, {kLayer1bpp, 2}, {kLayerText, 3}}, 1000, 600);
    doc.GetLayer(0)->store32.FillRect(200, 100, 400, 200, 0xff112233u);
    doc.GetLayer(1)->store8.FillRect(200, 100, 400, 200, 255);
    doc.GetLayer(2)->store1.FillRect(200, 100, 400, 200, 1);
    // A text layer's tofsx must scale along with the canvas: 300 * 500 / 1000 = 150.
    doc.GetLayer(3)->tofsx = 300;
    doc.CurrentSelectionMask()->mask.FillRect(200, 100, 400, 200, 255);
    doc.guides = {Guide(0, 100.0), Guide(1, 300.0)};
    // Layer 1 is the 8-bit one, which is why Backup8 is the backup examined at the end.
    doc.SetActiveLayer(1);
    gWatched = &doc;
    gUnlockedReports = 0;

    ASSERT_TRUE(doc.ResizeImage(500, 300, WatchLock));
    EXPECT_EQ(gUnlockedReports, 0);
    // The lock is a plain value that must be back at 0 once the call returns, or the document
    // would stay locked for whoever uses it next.
    EXPECT_EQ(doc.documentLock, 0);
    EXPECT_EQ(doc.width, 500);
    EXPECT_EQ(doc.height, 300);
    EXPECT_DOUBLE_EQ(doc.guides[0].pos, 50.0);
    EXPECT_DOUBLE_EQ(doc.guides[1].pos, 150.0);
    EXPECT_EQ(doc.GetLayer(3)->tofsx, 150);
    // The content rectangle (200, 100, 400, 200) halves in every store and
    // in the mask: inside it (and at its corners) full, outside empty.
    struct TProbe {
        int x;
        int y;
        bool inside;
    };
    // The halved rectangle covers x 100 to 299 and y 50 to 149. The first two probes are its
    // opposite corners; the last three lie one pixel beyond its left, right and bottom edges, so a
    // shift by a single pixel is noticed.
    for (const TProbe p : {TProbe{100, 50, true}, TProbe{299, 149, true}, TProbe{200, 100, true},
                           TProbe{99, 50, false}, TProbe{300, 100, false}, TProbe{100, 150, false}}) {
        SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(doc.GetLayer(0)->store32.GetPixel(p.x, p.y), p.inside ? 0xff112233u : 0u);
        EXPECT_EQ(doc.GetLayer(1)->store8.GetPixel(p.x, p.y), p.inside ? 255 : 0);
        EXPECT_EQ(doc.GetLayer(2)->store1.GetPixel(p.x, p.y), p.inside ? 1 : 0);
        EXPECT_EQ(doc.CurrentSelectionMask()->mask.GetPixel(p.x, p.y), p.inside ? 255 : 0);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(doc.GetLayer(i)->GetWidth(), 500) << i;
        EXPECT_EQ(doc.GetLayer(i)->GetHeight(), 300) << i;
    }
    EXPECT_EQ(doc.CurrentSelectionMask()->mask.width, 500);
    // The active layer's backup is refilled at the new size.
    EXPECT_EQ(doc.Backup8().width, 500);
    // Pixel (150, 100) lies inside the halved rectangle, so a backup that was only resized and not
    // refilled would fail here.
    EXPECT_EQ(doc.Backup8().GetPixel(150, 100), 255);
    EXPECT_EQ(doc.ActiveIndex(), 1);
}

// A width of 40000 is cut to the largest side and a height of 0 is raised to 1, and the call still
// succeeds. Everything that scales must use those final sides: with the requested width the first
// guide would land at 50 * 400 = 20000 instead of 16380.
TEST(DocumentResize, SidesAreClampedAndTheFactorsFollowTheClampedSize)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}}, 100, 100);
    doc.GetLayer(0)->store32.SetPixel(50, 10, 0xff0000ffu);
    doc.guides = {Guide(0, 50.0), Guide(1, 50.0)};

    ASSERT_TRUE(doc.ResizeImage(40000, 0, nullptr));
    EXPECT_EQ(doc.width, kMaxDocumentSide);
    EXPECT_EQ(doc.height, 1);
    // sx = 32760 / 100, sy = 1 / 100: the guide and the layer stay on the
    // canvas the document really has.
    EXPECT_DOUBLE_EQ(doc.guides[0].pos, 50.0 * kMaxDocumentSide / 100.0);
    // 50 * 1 / 100 = 0.5. The requested height of 0 would have given 0.
    EXPECT_DOUBLE_EQ(doc.guides[1].pos, 0.5);
    EXPECT_EQ(doc.GetLayer(0)->GetWidth(), kMaxDocumentSide);
    EXPECT_EQ(doc.GetLayer(0)->GetHeight(), 1);
    EXPECT_EQ(doc.CurrentSelectionMask()->mask.width, kMaxDocumentSide);
    EXPECT_EQ(doc.CurrentSelectionMask()->mask.height, 1);
}

// Three steps: a crop that cuts the stores, an extension of that result that leaves them uncut,
// and a centred canvas of an odd difference. The second step starts from the positions the first
// one produced.
TEST(DocumentResize, CropMovesContentAndGuidesAndAnchorsPlaceTheCanvas)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer1bpp, 1}}, 1000, 400);
    doc.GetLayer(0)->store32.SetPixel(40, 60, 0xff00ff00u);
    doc.GetLayer(1)->store1.SetPixel(40, 60, 1);
    doc.CurrentSelectionMask()->mask.SetPixel(40, 60, 255);
    doc.guides = {Guide(0, 50.0), Guide(1, 70.0)};
    gWatched = &doc;
    gUnlockedReports = 0;

    // The rectangle is in old canvas coordinates and its origin becomes (0, 0), so pixel (40, 60)
    // moves to (10, 10) and the guides at 50 and 70 both move to 20.
    ASSERT_TRUE(doc.CropOrExtend(TRect(30, 50, 200, 100), true, WatchLock));
    EXPECT_EQ(gUnlockedReports, 0);
    EXPECT_EQ(doc.documentLock, 0);
    EXPECT_EQ(doc.width, 200);
    EXPECT_EQ(doc.height, 100);
    EXPECT_DOUBLE_EQ(doc.guides[0].pos, 20.0);
    EXPECT_DOUBLE_EQ(doc.guides[1].pos, 20.0);
    EXPECT_EQ(doc.GetLayer(0)->store32.GetPixel(10, 10), 0xff00ff00u);
    EXPECT_EQ(doc.GetLayer(0)->GetWidth(), 200);
    EXPECT_EQ(doc.GetLayer(1)->store1.GetPixel(10, 10), 1);
    EXPECT_EQ(doc.CurrentSelectionMask()->mask.GetPixel(10, 10), 255);

    // Extending without cutting the stores: the content moves by the
    // rectangle's negative origin and the mask grows with empty pixels.
    ASSERT_TRUE(doc.CropOrExtend(TRect(-50, -20, 400, 300), false, nullptr));
    EXPECT_EQ(doc.width, 400);
    const CMangaLayer& moved = *doc.GetLayer(0);
    // With the stores kept, a layer may carry the move in ofsx and ofsy, so a canvas position has
    // to be turned into a store position first. Canvas (60, 30) is the old (10, 10) plus (50, 20).
    EXPECT_EQ(moved.store32.GetPixel(60 - moved.ofsx, 30 - moved.ofsy), 0xff00ff00u);
    // The layer must still reach the new right edge, or part of the extended canvas would have no
    // store behind it.
    EXPECT_GE(moved.GetWidth() + moved.ofsx, 400);
    EXPECT_EQ(doc.CurrentSelectionMask()->mask.GetPixel(60, 30), 255);
    // The old canvas now begins at (50, 20), so (10, 10) is new ground and must be unselected,
    // although the same coordinates were selected before the extension.
    EXPECT_EQ(doc.CurrentSelectionMask()->mask.GetPixel(10, 10), 0);
    EXPECT_DOUBLE_EQ(doc.guides[0].pos, 70.0);

    // Anchor 4 centres a 50 x 50 canvas on a 101 x 101 one: (25, 25).
    CMangaDocument centred(nullptr, nullptr);
    BuildLayers(centred, {{kLayer32bpp, 0}}, 101, 101);
    // (101 - 50) / 2 is 25 in whole numbers. The neighbour at x = 24 has another colour, so an
    // origin one pixel too far left would put red at (0, 0) and be caught.
    centred.GetLayer(0)->store32.SetPixel(25, 25, 0xff0000ffu);
    centred.GetLayer(0)->store32.SetPixel(24, 25, 0xffff0000u);
    ASSERT_TRUE(centred.ResizeCanvas(50, 50, 4, true, nullptr));
    EXPECT_EQ(centred.width, 50);
    EXPECT_EQ(centred.GetLayer(0)->store32.GetPixel(0, 0), 0xff0000ffu);
}

// Cutting and extending the canvas, stores cut or not, over layers of each
// depth with a pixel in every position: every pixel of the new canvas is
// the one the old canvas held at the rectangle's place (0 outside it), and
// the stores hold no uniform tile.
struct TCropCase {
    const char* what;
    // In coordinates of the old canvas. It may start at negative values or reach past the far
    // edges, which is how an extension is expressed.
    TRect r;
    bool cutStores;
};

// True when no stored tile consists of one single value; such an area should be kept as a fill
// instead. Positions for which FindTile gives null are passed over, and v only receives the
// uniform value, which is not used.
template <class TTile>
bool HoldsNoUniformTile(const TiledImage<TTile>& store)
{
    for (int row = 0; row < store.tilesDown; ++row)
        for (int col = 0; col < store.tilesAcross; ++col) {
            typename TTiledTraits<TTile>::Pixel v{};
            const TTile* tile = store.FindTile(col, row);
            if (tile && TTiledTraits<TTile>::IsUniformGet(*tile, v))
                return false;
        }
    return true;
}

// Runs each case on a fresh document and compares it with an expectation taken from the layers
// before the crop, so the check does not depend on how the stores are moved.
TEST(DocumentResize, CropAndExtendKeepEveryPixelAtItsPlace)
{
    // The origins are no multiples of 128, so content does not move by whole squares of the
    // pattern below. The extended cases add 200 pixels on each side (200 + 500 + 200 = 900), and
    // the last one cuts the left and bottom while adding at the top and right.
    const TCropCase cases[] = {
        {"cut inside, stores cut", TRect(37, 141, 300, 260), true},
        {"extended around, stores kept", TRect(-200, -200, 900, 850), false},
        {"extended around, stores cut", TRect(-200, -200, 900, 850), true},
        {"shifted, stores kept", TRect(61, -77, 500, 450), false},
    };
    constexpr int kW = 500;
    constexpr int kH = 450;
    for (const TCropCase& c : cases) {
        CMangaDocument doc(nullptr, nullptr);
        BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer8bpp, 1}, {kLayer1bpp, 2}}, kW, kH);
        // The fixed seed gives the same pixels in each case and each run, so a failure can be
        // repeated.
        std::mt19937 rng(3);
        // Reads a canvas position from whichever store the layer's kind uses, after taking off the
        // layer's offset. Needed both before and after the crop, since the offsets may differ. The
        // narrower pixel types widen to TBpp32, so one table can hold all three depths.
        const auto pixel = [](const CMangaLayer& l, int x, int y) -> TBpp32 {
            const int sx = x - l.ofsx;
            const int sy = y - l.ofsy;
            if (l.kind == kLayer32bpp)
                return l.store32.GetPixel(sx, sy);
            if (l.kind == kLayer8bpp)
                return l.store8.GetPixel(sx, sy);
            return l.store1.GetPixel(sx, sy);
        };
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // Leaves every other 128-pixel square unwritten, in a checkerboard, so that noise
                // and empty areas both get moved and cut.
                if ((x / 128 + y / 128) % 2 != 0)
                    continue;
                doc.GetLayer(0)->store32.SetPixel(x, y, rng());
                doc.GetLayer(1)->store8.SetPixel(x, y, static_cast<TBpp8>(rng()));
                doc.GetLayer(2)->store1.SetPixel(x, y, static_cast<TBpp1>(rng() & 1));
            }
        // A wide uniform area, so that moved stores hold fills other than 0.
        ASSERT_TRUE(doc.GetLayer(0)->store32.FillRect(0, 180, kW, kH - 180, 0xff102030u));
        // Must be filled before CropOrExtend, which changes the stores. Values are pushed row by
        // row, so canvas pixel (x, y) sits at y * width + x, the index used in the comparison
        // below.
        std::vector<std::vector<TBpp32>> want(3);
        for (int i = 0; i < 3; ++i)
            for (int y = 0; y < c.r.height; ++y)
                for (int x = 0; x < c.r.width; ++x) {
                    const int ox = x + c.r.x;
                    const int oy = y + c.r.y;
                    const bool inside = ox >= 0 && oy >= 0 && ox < kW && oy < kH;
                    // The position is tested against the old canvas first, so ground added by an
                    // extension is expected to be 0 whatever the store would return there.
                    want[i].push_back(inside ? pixel(*doc.GetLayer(i), ox, oy) : 0);
                }
        ASSERT_TRUE(doc.CropOrExtend(c.r, c.cutStores, nullptr)) << c.what;
        for (int i = 0; i < 3; ++i) {
            const CMangaLayer& l = *doc.GetLayer(i);
            int wrong = 0;
            // Mismatches are counted and reported once per layer; an expectation per pixel could
            // print up to 900 * 850 = 765000 failures.
            for (int y = 0; y < c.r.height; ++y)
                for (int x = 0; x < c.r.width; ++x)
                    wrong += pixel(l, x, y) != want[i][static_cast<std::size_t>(y) * c.r.width + x];
            EXPECT_EQ(wrong, 0) << c.what << ", layer " << i;
        }
        // The moved pixels alone do not prove this: an area of one colour kept as a full tile
        // would read back correctly and still waste memory.
        EXPECT_TRUE(HoldsNoUniformTile(doc.GetLayer(0)->store32)) << c.what;
        EXPECT_TRUE(HoldsNoUniformTile(doc.GetLayer(1)->store8)) << c.what;
        EXPECT_TRUE(HoldsNoUniformTile(doc.GetLayer(2)->store1)) << c.what;
    }
}

// Scaling the image resamples each layer from the store as it was: the
// same pixels, fills and tiles as the area-average resampling of a copy of
// the store into a store of the new size, compacted.
TEST(DocumentResize, ScaledLayersEqualTheResamplingOfTheirStores)
{
    // One size shrinks both sides, one enlarges both, and the last equals the source size of 523 x
    // 461, where scaling has nothing to change.
    const std::pair<int, int> sizes[] = {{250, 231}, {1100, 700}, {523, 461}};
    for (const auto& [w, h] : sizes) {
        CMangaDocument doc(nullptr, nullptr);
        BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer8bpp, 1}}, 523, 461);
        std::mt19937 rng(21);
        for (int y = 0; y < 461; ++y)
            for (int x = 0; x < 523; ++x)
                if ((x / 128 + y / 128) % 3 != 2) {
                    doc.GetLayer(0)->store32.SetPixel(x, y, rng());
                    doc.GetLayer(1)->store8.SetPixel(x, y, static_cast<TBpp8>(rng()));
                }
        ASSERT_TRUE(doc.GetLayer(0)->store32.FillRect(0, 300, 523, 161, 0xff405060u));
        // The expected stores are made first, straight from the layers' own stores, because
        // ResizeImage replaces the content they are computed from.
        TiledImage32 want32;
        TiledImage8 want8;
        ASSERT_TRUE(want32.Resize(w, h) && want8.Resize(w, h));
        const TiledImage32& from32 = doc.GetLayer(0)->store32;
        const TiledImage8& from8 = doc.GetLayer(1)->store8;
        // Only the source's tile bounds are handed to the scaler, not the whole layer area, and
        // each depth has bounds of its own.
        const TRect b32 = from32.TileBounds();
        const TRect b8 = from8.TileBounds();
        ASSERT_TRUE(ScaleTiled32Rect(want32, from32, b32.x, b32.y, b32.width, b32.height, 1, nullptr));
        ASSERT_TRUE(ScaleTiled8Rect(want8, from8, b8.x, b8.y, b8.width, b8.height, 1, nullptr));
        // The comparison covers fills and tiles as well as pixels, so uniform tiles left over by
        // the scaler have to be turned into fills here before the two can match.
        want32.CompactAll();
        want8.CompactAll();

        ASSERT_TRUE(doc.ResizeImage(w, h, nullptr));
        EXPECT_EQ(StoreDifferences(doc.GetLayer(0)->store32, want32), 0) << w << "x" << h;
        EXPECT_EQ(StoreDifferences(doc.GetLayer(1)->store8, want8), 0) << w << "x" << h;
    }
}

TEST(DocumentResize, CanvasFitsTheComicPageWithItsBleed)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}}, 100, 100);
    doc.dpi = 254;
    doc.comicGuide.nuritashi = 0.5;
    doc.comicGuide.outerWidth = 10.0;
    doc.comicGuide.outerHeight = 20.0;
    doc.comicGuide.spineWidth = 1.0;
    doc.FitCanvasToComicGuide(0, nullptr);
    EXPECT_EQ(doc.width, 100) << "an invisible guide changes nothing";
    doc.comicGuide.visible = true;
    // 254 dpi: 100 px per cm.
    doc.FitCanvasToComicGuide(0, nullptr);
    EXPECT_EQ(doc.width, 1100);
    EXPECT_EQ(doc.height, 2100);
    // At these values the spread is 22 cm wide, twice the 11 cm of the single page.
    doc.comicGuide.spread = true;
    doc.FitCanvasToComicGuide(0, nullptr);
    EXPECT_EQ(doc.width, 2200);
    // This asks for more than 1e14 pixels, far beyond the range of a 32-bit int, so the side has
    // to be limited while it is still a floating-point value.
    doc.comicGuide.outerWidth = 1e12;
    doc.FitCanvasToComicGuide(0, nullptr);
    EXPECT_EQ(doc.width, kMaxDocumentSide);
}

// The store is smaller than the canvas, so both its content and its offset have to turn. It covers
// document rows 20 to 69, which become columns 199 - 69 = 130 to 199 - 20 = 179; its columns 10 to
// 109 become rows. Hence the new offset (130, 10) and size 50 x 100.
TEST(DocumentTurn, ClockwiseTurnMovesALayerFrom10_20To130_10)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayerText, 1}}, 300, 200);
    CMangaLayer& layer = *doc.GetLayer(0);
    ASSERT_TRUE(layer.store32.Resize(100, 50));
    layer.ofsx = 10;
    layer.ofsy = 20;
    // Store pixel (0, 0) is document pixel (10, 20); a clockwise turn sends
    // document (X, Y) to (199 - Y, X) = (179, 10).
    layer.store32.SetPixel(0, 0, 0xff0000ffu);
    // The text layer is the counter-example: its pixels and its offset must come through the turn
    // untouched.
    CMangaLayer& text = *doc.GetLayer(1);
    text.store32.SetPixel(5, 5, 0xff00ff00u);
    text.ofsx = 7;
    doc.comicGuide.enabled = true;
    doc.comicGuide.outerWidth = 18.0;
    doc.comicGuide.outerHeight = 25.7;
    gWatched = &doc;
    gUnlockedReports = 0;

    ASSERT_TRUE(doc.RotateOrFlip(0, WatchLock));
    EXPECT_EQ(gUnlockedReports, 0);
    EXPECT_EQ(doc.documentLock, 0);
    EXPECT_EQ(doc.width, 200);
    EXPECT_EQ(doc.height, 300);
    EXPECT_EQ(layer.ofsx, 130);
    EXPECT_EQ(layer.ofsy, 10);
    EXPECT_EQ(layer.GetWidth(), 50);
    EXPECT_EQ(layer.GetHeight(), 100);
    // The store's top left pixel ends at its top right, column 49 of 50.
    EXPECT_EQ(layer.store32.GetPixel(179 - 130, 10 - 10), 0xff0000ffu);
    EXPECT_EQ(text.store32.GetPixel(5, 5), 0xff00ff00u);
    EXPECT_EQ(text.ofsx, 7);
    // A quarter turn swaps the sides of a single comic page. A spread keeps them, as the mirror
    // test below shows.
    EXPECT_DOUBLE_EQ(doc.comicGuide.outerWidth, 25.7);
    EXPECT_DOUBLE_EQ(doc.comicGuide.outerHeight, 18.0);
}

// Each code is checked against a formula written out independently, then followed by its inverse,
// which must restore sizes, offsets and pixels. That second half catches errors of one pixel which
// would add up over repeated turns.
TEST(DocumentTurn, EveryCodeMatchesItsPixelMapAndItsInverseUndoesIt)
{
    struct TCase {
        int code;
        // The quarter turns 0 and 1 undo each other; the two mirrorings and the half turn undo
        // themselves.
        int inverse;
        // Where document pixel (x, y) of a W x H canvas goes.
        int (*toX)(int x, int y, int w, int h);
        int (*toY)(int x, int y, int w, int h);
    };
    // The formulas take the size of the canvas before the turn. Code 0 sends (13, 24) on 300 x 200
    // to (175, 13); code 1 on the resulting 200 x 300 canvas sends that back to (13, 200 - 1 -
    // 175) = (13, 24).
    const TCase cases[] = {
        {0, 1, [](int, int y, int, int h) { return h - 1 - y; }, [](int x, int, int, int) { return x; }},
        {1, 0, [](int, int y, int, int) { return y; }, [](int x, int, int w, int) { return w - 1 - x; }},
        {2, 2, [](int x, int, int w, int) { return w - 1 - x; }, [](int, int y, int, int) { return y; }},
        {3, 3, [](int x, int, int, int) { return x; }, [](int, int y, int, int h) { return h - 1 - y; }},
        {4, 4, [](int x, int, int w, int) { return w - 1 - x; }, [](int, int y, int, int h) { return h - 1 - y; }},
    };
    constexpr int kW = 300;
    constexpr int kH = 200;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.code);
        CMangaDocument doc(nullptr, nullptr);
        BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer8bpp, 1}, {kLayer1bpp, 2}}, kW, kH);
        // This reference is read again after both turns, so the test relies on the layer object
        // staying in place while its store is replaced.
        CMangaLayer& offset = *doc.GetLayer(0);
        ASSERT_TRUE(offset.store32.Resize(100, 50));
        offset.ofsx = 10;
        offset.ofsy = 20;
        offset.store32.SetPixel(3, 4, 0xff0000ffu);
        doc.GetLayer(1)->store8.SetPixel(250, 30, 77);
        doc.GetLayer(2)->store1.SetPixel(17, 190, 1);
        doc.CurrentSelectionMask()->mask.FillRect(0, 0, 40, 30, 255);
        doc.guides = {Guide(0, 20.0)};

        ASSERT_TRUE(doc.RotateOrFlip(c.code, nullptr));
        // Store pixel (3, 4) plus the offset (10, 20) is document pixel (13, 24).
        const int tx = c.toX(13, 24, kW, kH);
        const int ty = c.toY(13, 24, kW, kH);
        EXPECT_EQ(offset.store32.GetPixel(tx - offset.ofsx, ty - offset.ofsy), 0xff0000ffu);
        EXPECT_EQ(doc.GetLayer(1)->store8.GetPixel(c.toX(250, 30, kW, kH), c.toY(250, 30, kW, kH)), 77);
        EXPECT_EQ(doc.GetLayer(2)->store1.GetPixel(c.toX(17, 190, kW, kH), c.toY(17, 190, kW, kH)), 1);
        const CMangaSelection& mask = *doc.CurrentSelectionMask();
        // Column 39 is the last selected one and column 40 the first outside, so the pair pins the
        // mask's edge to the pixel after each turn.
        EXPECT_EQ(mask.mask.GetPixel(c.toX(39, 29, kW, kH), c.toY(39, 29, kW, kH)), 255);
        EXPECT_EQ(mask.mask.GetPixel(c.toX(40, 29, kW, kH), c.toY(40, 29, kW, kH)), 0);
        // The outline must have edges again once the mask has turned.
        EXPECT_FALSE(mask.outline.edges.empty());
        // Guides are left where they are by all five codes.
        EXPECT_DOUBLE_EQ(doc.guides[0].pos, 20.0);

        ASSERT_TRUE(doc.RotateOrFlip(c.inverse, nullptr));
        EXPECT_EQ(doc.width, kW);
        EXPECT_EQ(offset.ofsx, 10);
        EXPECT_EQ(offset.ofsy, 20);
        EXPECT_EQ(offset.store32.GetPixel(3, 4), 0xff0000ffu);
        EXPECT_EQ(doc.GetLayer(1)->store8.GetPixel(250, 30), 77);
        EXPECT_EQ(doc.GetLayer(2)->store1.GetPixel(17, 190), 1);
        EXPECT_EQ(doc.CurrentSelectionMask()->mask.GetPixel(39, 29), 255);
    }
}

// A store as tall as the canvas but narrower still has to move sideways when mirrored: 300 - 0 -
// 100 = 200.
TEST(DocumentTurn, MirrorMovesAFullWidthLayerAndSpreadsKeepTheirPage)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayerVector, 1}}, 300, 200);
    CMangaLayer& layer = *doc.GetLayer(0);
    ASSERT_TRUE(layer.store32.Resize(100, 200));
    // The vector layer's size is set by hand here; the quarter turn further down must swap it to
    // 200 x 300 along with the canvas.
    doc.GetLayer(1)->width = 300;
    doc.GetLayer(1)->height = 200;
    doc.comicGuide.enabled = true;
    doc.comicGuide.spread = true;
    doc.comicGuide.outerWidth = 18.0;
    ASSERT_TRUE(doc.RotateOrFlip(2, nullptr));
    EXPECT_EQ(layer.ofsx, 200);
    // A quarter turn would swap the page's sides, but with spread set the width stays 18.
    ASSERT_TRUE(doc.RotateOrFlip(1, nullptr));
    EXPECT_DOUBLE_EQ(doc.comicGuide.outerWidth, 18.0);
    EXPECT_EQ(doc.GetLayer(1)->width, 200);
    EXPECT_EQ(doc.GetLayer(1)->height, 300);
    // An unknown code changes nothing.
    ASSERT_TRUE(doc.RotateOrFlip(7, nullptr));
    EXPECT_EQ(doc.width, 200);
}

}  // namespace document_geometry_test
} // namespace vorn
