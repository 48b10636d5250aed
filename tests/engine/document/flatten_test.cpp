// Flattening crops. At 254 dpi one centimetre is exactly 100 pixels, so the
// crop boxes below are worked out by hand.
#include "engine/document/flatten.h"

#include "engine/compose/crop_marks.h"
#include "engine/compose/tiled_blit.h"
#include "engine/document/manga_document.h"
#include "engine/support/units.h"
#include "tests/engine/document/document_fixture.h"
#include "tests/support/dotted_store.h"
#include "tests/support/memory_cap.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vorn {
namespace flatten_test {

using test::BuildLayers;

// Sizes in centimetres. At 254 dpi the defaults give a page of 1800 x 2800 pixels with 50 pixels
// of bleed on each side; a case overrides just the fields it is about.
struct TGuideSetup {
    bool visible = true;
    bool enabled = true;
    bool spread = false;
    double outerW = 18.0;
    double outerH = 28.0;
    double bleed = 0.5;
    double spine = 0.0;
};

// One row of the table: a canvas, a guide and a requested crop type, with the box expected from
// them. The custom size is in centimetres and stays 0 for the types that do not use it.
struct TCropCase {
    const char* what;
    int w, h, dpi;
    TGuideSetup guide;
    int type;
    double customW, customH;
    bool ok;
    // Compared only when ok is true; refused cases leave it empty.
    TRect crop;
    // ComputeCropRect may rewrite the requested type, for instance to kCropCanvas when the box
    // turns out to be the canvas. It is compared for refused cases too, where the type stays as
    // requested.
    int typeAfter;
};

// The expected boxes are centred: the offset is half the difference between canvas and guide, cut
// toward zero, and the size is the canvas less twice that offset. A width of 2001 with a guide of
// 1800 gives 201 / 2 = 100 and 2001 - 200 = 1801. A width of 1001 with a guide of 1200 gives -199
// / 2 = -99 and 1001 + 198 = 1199. This is why an odd margin grows an inner box and shrinks an
// outer one.
TEST(FlattenCrop, BoxesFromTheGuide)
{
    TGuideSetup hidden;
    hidden.visible = false;
    TGuideSetup unused;
    unused.enabled = false;
    TGuideSetup small;
    small.outerW = 12.0;
    small.outerH = 12.0;
    // Two pages of 9 cm and a spine of 1 cm make 19 cm, or 1900 pixels, which leaves 50 pixels on
    // either side of a 2000 pixel canvas.
    TGuideSetup spread;
    spread.spread = true;
    spread.outerW = 9.0;
    spread.spine = 1.0;
    // Used at 600 dpi, where 10 cm is 2362.2 pixels. Rounded to 2362 it leaves 638 on a canvas of
    // 3000, so the offset is 319.
    TGuideSetup ten;
    ten.outerW = 10.0;
    ten.outerH = 10.0;
    const TCropCase cases[] = {
        {"canvas", 2000, 3000, 254, {}, kCropCanvas, 0, 0, true, {0, 0, 2000, 3000}, kCropCanvas},
        {"trim, margins cut", 2000, 3000, 254, {}, kCropTrim, 0, 0, true, {100, 100, 1800, 2800}, kCropTrim},
        {"trim, odd margin grows the box", 2001, 3000, 254, {}, kCropTrim, 0, 0, true, {100, 100, 1801, 2800},
         kCropTrim},
        {"trim within one pixel is the canvas", 1801, 2799, 254, {}, kCropTrim, 0, 0, true, {0, 0, 1801, 2799},
         kCropCanvas},
        {"trim larger than the canvas", 1000, 1000, 254, small, kCropTrim, 0, 0, true, {-100, -100, 1200, 1200},
         kCropTrim},
        {"trim larger, odd margin shrinks", 1001, 1000, 254, small, kCropTrim, 0, 0, true, {-99, -100, 1199, 1200},
         kCropTrim},
        {"trim needs the guide in use", 2000, 3000, 254, unused, kCropTrim, 0, 0, false, {}, kCropTrim},
        {"trim of a spread", 2000, 3000, 254, spread, kCropTrim, 0, 0, true, {50, 100, 1900, 2800}, kCropTrim},
        {"trim at 600 dpi rounds", 3000, 3000, 600, ten, kCropTrim, 0, 0, true, {319, 319, 2362, 2362},
         kCropTrim},
        {"guide hidden gives the canvas", 2000, 3000, 254, hidden, kCropGuide, 0, 0, true, {0, 0, 2000, 3000},
         kCropCanvas},
        {"guide shown trims", 2000, 3000, 254, {}, kCropGuide, 0, 0, true, {100, 100, 1800, 2800}, kCropGuide},
        {"guide larger than the canvas gives the canvas", 1000, 1000, 254, small, kCropGuide, 0, 0, true,
         {0, 0, 1000, 1000}, kCropCanvas},
        {"bleed", 2000, 3000, 254, {}, kCropBleed, 0, 0, true, {50, 50, 1900, 2900}, kCropBleed},
        {"bleed, odd margin grows", 2001, 3000, 254, {}, kCropBleed, 0, 0, true, {50, 50, 1901, 2900},
         kCropBleed},
        {"bleed larger, odd margin shrinks", 1001, 1000, 254, small, kCropBleed, 0, 0, true,
         {-149, -150, 1299, 1300}, kCropBleed},
        {"bleed equal to the canvas", 1900, 2900, 254, {}, kCropBleed, 0, 0, true, {0, 0, 1900, 2900},
         kCropCanvas},
        {"crop marks", 2000, 3000, 254, {}, kCropMarks, 0, 0, true, {-150, -150, 2300, 3300}, kCropMarks},
        {"crop marks, odd margin shrinks", 2001, 3000, 254, {}, kCropMarks, 0, 0, true, {-149, -150, 2299, 3300},
         kCropMarks},
        {"custom", 2000, 3000, 254, {}, kCropCustom, 25.0, 35.0, true, {-250, -250, 2500, 3500}, kCropCustom},
        {"custom needs the guide in use", 2000, 3000, 254, unused, kCropCustom, 25.0, 35.0, false, {},
         kCropCustom},
        {"unknown type", 2000, 3000, 254, {}, 8, 0, 0, false, {}, 8},
    };
    for (const TCropCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new document and new options for each case, so a type rewritten by one case cannot
        // reach the next.
        CMangaDocument doc(nullptr, nullptr);
        ASSERT_TRUE(doc.Reset(c.w, c.h));
        doc.dpi = c.dpi;
        TComicGuide& g = doc.comicGuide;
        g.visible = c.guide.visible;
        g.enabled = c.guide.enabled;
        g.spread = c.guide.spread;
        g.outerWidth = c.guide.outerW;
        g.outerHeight = c.guide.outerH;
        g.nuritashi = c.guide.bleed;
        g.spineWidth = c.guide.spine;
        TFlattenOptions options;
        options.cropType = c.type;
        options.customWidthCm = c.customW;
        options.customHeightCm = c.customH;
        EXPECT_EQ(options.ComputeCropRect(doc), c.ok);
        if (c.ok) {
            EXPECT_EQ(options.crop, c.crop) << options.crop.x << "," << options.crop.y << " " << options.crop.width
                                            << "x" << options.crop.height;
        }
        EXPECT_EQ(options.cropType, c.typeAfter);
    }
}

TEST(FlattenCrop, BackgroundFollowsTheDocument)
{
    CMangaDocument doc(nullptr, nullptr);
    TFlattenOptions options;
    EXPECT_EQ(options.composite.background, 0xffffffffu);
    // The checkered background gives a colour with zero alpha, so empty areas stay transparent;
    // with it off, bgColor is taken as it is.
    doc.checkerBG = 1;
    options.SetBackgroundFromDocument(doc);
    EXPECT_EQ(options.composite.background, 0x00ffffffu);
    doc.checkerBG = 0;
    doc.bgColor = 0xff203040u;
    options.SetBackgroundFromDocument(doc);
    EXPECT_EQ(options.composite.background, 0xff203040u);
}

// A canvas of 300 x 200 under one opaque colour, so that in a flattened result a change of alpha
// can come only from the selection mask.
class FlattenSelection : public ::testing::Test {
protected:
    CMangaDocument doc{nullptr, nullptr};
    TiledImage8& mask() { return doc.CurrentSelectionMask()->mask; }
    void SetUp() override
    {
        BuildLayers(doc, {{kLayer32bpp, 1, -1}}, 300, 200);
        doc.GetLayer(0)->store32.Fill(0xff336699u);
    }
};

TEST_F(FlattenSelection, SelectionDecidesTheAutomaticCrop)
{
    TFlattenOptions options;
    EXPECT_TRUE(options.ComputeCropRect(doc));
    EXPECT_EQ(options.cropType, kCropCanvas) << "nothing selected";
    EXPECT_EQ(options.crop, TRect(0, 0, 300, 200));

    options.cropType = kCropSelection;
    EXPECT_FALSE(options.ComputeCropRect(doc));

    // Tiles that hold only zeros select nothing.
    mask().SetPixel(140, 10, 9);
    // Writing a value and then zero leaves the tile allocated with nothing selected in it, which
    // is the state the next checks need.
    mask().SetPixel(140, 10, 0);
    ASSERT_TRUE(mask().HasTiles());
    EXPECT_FALSE(SelectionInUse(doc.CurrentSelectionMask()));
    EXPECT_FALSE(options.ComputeCropRect(doc));
    // The crop type has to be set again before each automatic run, because ComputeCropRect
    // replaces kCropAuto with the type it settled on.
    options.cropType = kCropAuto;
    EXPECT_TRUE(options.ComputeCropRect(doc));
    EXPECT_EQ(options.cropType, kCropCanvas);

    mask().SetPixel(150, 20, 255);
    mask().SetPixel(170, 60, 128);
    options.cropType = kCropAuto;
    EXPECT_TRUE(options.ComputeCropRect(doc));
    EXPECT_EQ(options.cropType, kCropSelection);
    // The box is the tightest one around both pixels, ends included: columns 150 to 170 are 21,
    // rows 20 to 60 are 41. The value 128 counts as selected just as 255 does.
    EXPECT_EQ(options.crop, TRect(150, 20, 21, 41));

    // A selection compacted into fill values still selects: tile (2, 1)
    // reaches past the canvas's bottom edge and is clipped to it.
    mask().Clear();
    mask().SetTileFill(2, 1, 255);
    ASSERT_FALSE(mask().HasTiles());
    options.cropType = kCropSelection;
    EXPECT_TRUE(options.ComputeCropRect(doc));
    // Tile (2, 1) starts at (256, 128), which leaves 300 - 256 = 44 columns and 200 - 128 = 72
    // rows inside the canvas.
    EXPECT_EQ(options.crop, TRect(256, 128, 44, 72));
}

TEST_F(FlattenSelection, SelectionCropCutsAndFadesByTheMask)
{
    mask().FillRect(200, 50, 40, 30, 255);
    // The far corner of the selected rectangle, so it lands at (39, 29) of the 40 x 30 result. Its
    // mask value of 100 becomes the alpha there while the colour stays unchanged.
    mask().SetPixel(239, 79, 100);
    TFlattenOptions options;
    options.cropType = kCropSelection;
    TiledImage32 out;
    FlattenDocument(out, doc, options);
    ASSERT_EQ(out.width, 40);
    ASSERT_EQ(out.height, 30);
    EXPECT_EQ(out.GetPixel(0, 0), 0xff336699u);
    EXPECT_EQ(out.GetPixel(39, 29) >> 24, 100u) << "partly selected";
    EXPECT_EQ(out.GetPixel(39, 29) & 0xffffffu, 0x336699u);

    // Document (210, 60) is (10, 10) in the result. A hole inside the selection leaves the box as
    // it was and clears just that pixel.
    mask().SetPixel(210, 60, 0);
    FlattenDocument(out, doc, options);
    EXPECT_EQ(out.GetPixel(10, 10) >> 24, 0u) << "unselected inside the box";

    // With the mask empty FlattenDocument falls back to the whole canvas, whereas ComputeCropRect
    // refuses kCropSelection in the same state.
    mask().Clear();
    FlattenDocument(out, doc, options);
    EXPECT_EQ(out.width, 300) << "no selection: the whole document";
    EXPECT_EQ(out.GetPixel(299, 199), 0xff336699u);
}

TEST(FlattenGuide, TrimAndPageBoxes)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, 400, 300);
    doc.dpi = 254;
    doc.GetLayer(0)->store32.SetPixel(0, 0, 0xff010203u);
    doc.GetLayer(0)->store32.SetPixel(150, 120, 0xff040506u);
    TComicGuide& g = doc.comicGuide;
    g.visible = true;
    g.enabled = true;
    g.outerWidth = 2.0;
    g.outerHeight = 1.0;
    TFlattenOptions options;
    options.composite.background = 0;
    options.cropType = kCropTrim;
    TiledImage32 out;
    FlattenDocument(out, doc, options);
    ASSERT_EQ(out.width, 200);
    ASSERT_EQ(out.height, 100);
    // The 200 x 100 box sits in the middle of the 400 x 300 canvas, so it starts at (100, 100) and
    // document (150, 120) appears at (50, 20).
    EXPECT_EQ(out.GetPixel(50, 20), 0xff040506u) << "placed at (-100, -100)";

    g.outerWidth = 5.0;
    g.outerHeight = 4.0;
    FlattenDocument(out, doc, options);
    ASSERT_EQ(out.width, 500);
    ASSERT_EQ(out.height, 400);
    EXPECT_EQ(out.GetPixel(50, 50), 0xff010203u) << "a smaller canvas is centred";
    EXPECT_EQ(out.GetPixel(49, 50), 0u);

    // Here the result is the canvas plus 4 cm in both directions, 400 + 400 by 300 + 400, whatever
    // the guide's size. ComputeCropRect measures its box for this type from the guide instead, so
    // the two must not be mixed up.
    options.cropType = kCropMarks;
    FlattenDocument(out, doc, options);
    EXPECT_EQ(out.width, 800);
    EXPECT_EQ(out.height, 700);
    EXPECT_EQ(out.GetPixel(200, 200), 0xff010203u);
    // The page with its 0.3 cm bleed is 560 x 460 around the centre: its
    // top-left corner mark runs up from (120, 120).
    EXPECT_EQ(out.GetPixel(120, 50), 0xff000000u);
    EXPECT_EQ(out.GetPixel(121, 50), 0xff000000u);
    EXPECT_EQ(out.GetPixel(122, 50), 0u);

    // The custom size is taken because it exceeds the canvas plus 4 cm both ways: 900 over 800 and
    // 800 over 700. The canvas then starts at (900 - 400) / 2 = 250.
    options.cropType = kCropCustom;
    options.customWidthCm = 9.0;
    options.customHeightCm = 8.0;
    FlattenDocument(out, doc, options);
    EXPECT_EQ(out.width, 900);
    EXPECT_EQ(out.height, 800);
    EXPECT_EQ(out.GetPixel(250, 250), 0xff010203u);
    // 700 pixels is less than the 800 of the canvas plus 4 cm. One side falling short is enough to
    // drop the custom size altogether.
    options.customWidthCm = 7.0;
    FlattenDocument(out, doc, options);
    EXPECT_EQ(out.width, 800) << "smaller than the canvas plus 4 cm";

    g.visible = false;
    FlattenDocument(out, doc, options);
    EXPECT_EQ(out.width, 400) << "no guide crop while the guide is hidden";
}

// The flat picture as it was made through a composite of the whole canvas:
// the selection's box cut out of it, or the whole of it placed in the
// guide's box (the canvas centred) with the crop marks drawn around.
void WholeCanvasRoad(TiledImage32& out, CMangaDocument& doc, const TFlattenOptions& options)
{
    // Holds the complete composite before anything is cut. A failed ASSERT in this helper returns
    // from the helper alone; the caller goes on and then meets the size checks.
    TiledImage32 whole;
    ASSERT_TRUE(whole.Resize(doc.width, doc.height));
    doc.compositor->CompositeToTiled(whole, options.composite);
    const TRect box =
        options.cropType == kCropSelection ? SelectionBounds(doc.CurrentSelectionMask()->mask) : TRect();
    TPaintOp32 op;
    if (box.width > 0) {
        ASSERT_TRUE(out.Resize(box.width, box.height));
        (void)BlitTiled32To32(op, out, 0, 0, whole, box.x, box.y, box.width, box.height);
        // Changed only after the pixels have been copied, since the same op serves both blits. The
        // second one lowers alpha where the mask is below 255. The mask is shifted by the box's
        // corner so that its pixel (box.x, box.y) meets (0, 0) of the result.
        op.mode = EPaintMode::kEraseInverse;
        const TiledImage8& mask = doc.CurrentSelectionMask()->mask;
        (void)BlitTiled8To32(op, out, -box.x, -box.y, mask, 0, 0, mask.width, mask.height);
        return;
    }
    const TComicGuide& g = doc.comicGuide;
    // The 4 cm are shared by opposite sides, 2 cm each. This size also stands for a custom crop
    // that is not larger in both directions.
    const int m = CmToPixel(4.0, doc.dpi);
    int w = doc.width + m;
    int h = doc.height + m;
    if (options.cropType == kCropTrim) {
        w = CmToPixel(g.outerWidth, doc.dpi);
        h = CmToPixel(g.outerHeight, doc.dpi);
    } else if (options.cropType == kCropCustom && CmToPixel(options.customHeightCm, doc.dpi) > h &&
               CmToPixel(options.customWidthCm, doc.dpi) > w) {
        w = CmToPixel(options.customWidthCm, doc.dpi);
        h = CmToPixel(options.customHeightCm, doc.dpi);
    }
    // The division cuts toward zero, so a box 507 wide over a canvas 700 wide places the canvas at
    // -193 / 2 = -96. The flattening has to round the same way, or the pictures differ by one
    // column.
    ASSERT_TRUE(out.Resize(w, h));
    (void)BlitTiledAll32To32(op, out, (w - doc.width) / 2, (h - doc.height) / 2, whole);
    // A trim box ends at the page edge and gets no marks; the other guide crops do.
    if (options.cropType != kCropTrim)
        DrawCropMarks(g, out, doc.dpi);
}

// A linear congruential generator whose state the caller keeps, so a given seed paints the same
// page on each run. The shift mixes high bits into the low ones, which repeat quickly in such a
// generator and are all that a cast to 8 bits keeps.
std::uint32_t Noise(std::uint32_t& s)
{
    s = s * 214013u + 2531011u;
    return s ^ (s >> 13);
}

// Boxes neither on tile edges nor whole tiles, over a canvas past one chunk
// across and two bands down, of noisy layers (one moved off the corner), and
// a mask with soft parts.
TEST(FlattenRoads, EveryPixelIsWhatTheWholeCanvasRoadGives)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 1, -1}, {kLayer8bpp, 2, -1}}, 700, 300);
    doc.dpi = 254;
    std::uint32_t s = 5;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 700; ++x) {
            // Leaves one in four of the 50 x 70 blocks unpainted, so the background shows through
            // in places.
            if ((x / 50 + y / 70) % 4 != 0)
                doc.GetLayer(0)->store32.SetPixel(x, y, Noise(s));
            if ((x + y) % 3 == 0)
                doc.GetLayer(1)->store8.SetPixel(x, y, static_cast<TBpp8>(Noise(s)));
        }
    doc.GetLayer(1)->ofsx = -21;
    doc.GetLayer(1)->ofsy = 33;
    // Runs after the last pixel is written and before anything is composited.
    for (int i = 0; i < doc.LayerCount(); ++i)
        doc.GetLayer(i)->RebuildLevels();
    TComicGuide& g = doc.comicGuide;
    g.visible = true;
    g.enabled = true;

    struct TCase {
        const char* what;
        TRect selected;  // empty: no selection
        int type;
        double guideW, guideH, customW, customH;
    };
    const TCase cases[] = {
        {"selection off the tile edges", TRect(37, 45, 601, 200), kCropSelection, 0, 0, 0, 0},
        {"selection of one row", TRect(513, 129, 50, 1), kCropSelection, 0, 0, 0, 0},
        {"selection of the whole canvas", TRect(0, 0, 700, 300), kCropSelection, 0, 0, 0, 0},
        {"trim box inside the canvas", TRect(), kCropTrim, 5.07, 1.93, 0, 0},
        {"trim box around the canvas", TRect(), kCropTrim, 8.31, 4.17, 0, 0},
        {"page with crop marks", TRect(), kCropMarks, 5.0, 2.0, 0, 0},
        {"custom box", TRect(), kCropCustom, 5.0, 2.0, 12.13, 7.77},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TiledImage8& mask = doc.CurrentSelectionMask()->mask;
        // The mask belongs to the document, so the selection of the case before would otherwise
        // carry over.
        mask.Clear();
        if (c.selected.width > 0) {
            ASSERT_TRUE(mask.FillRect(c.selected.x, c.selected.y, c.selected.width, c.selected.height, 255));
            // Softens one pixel in every third column. The remainder is below the height, so the
            // pixel stays inside the rectangle. Its value need not be known, because both roads
            // read the same mask.
            for (int x = c.selected.x; x < c.selected.x + c.selected.width; x += 3)
                mask.SetPixel(x, c.selected.y + (x % c.selected.height), static_cast<TBpp8>(Noise(s)));
        }
        g.outerWidth = c.guideW;
        g.outerHeight = c.guideH;
        // Once transparent, where alpha itself must agree, and once opaque, where the blended
        // colours must.
        for (const TBpp32 background : {0u, 0xff336699u}) {
            TFlattenOptions options;
            options.composite.background = background;
            options.cropType = c.type;
            options.customWidthCm = c.customW;
            options.customHeightCm = c.customH;
            TiledImage32 expected;
            WholeCanvasRoad(expected, doc, options);
            TiledImage32 out;
            FlattenDocument(out, doc, options);
            // Stops the test on a size mismatch, as the loop below uses the same coordinates in
            // both pictures.
            ASSERT_EQ(out.width, expected.width);
            ASSERT_EQ(out.height, expected.height);
            // Counting gives a single failure with a total instead of one message for each wrong
            // pixel.
            int differing = 0;
            for (int y = 0; y < out.height; ++y)
                for (int x = 0; x < out.width; ++x)
                    differing += out.GetPixel(x, y) != expected.GetPixel(x, y);
            EXPECT_EQ(differing, 0) << "on " << std::hex << background;
        }
    }
}

// The dot of every tile of a page composited from a dotted layer, placed at
// (dx, dy) in the store.
void ExpectDotsAt(const TiledImage32& store, int pageW, int pageH, int dx, int dy)
{
    // Dots that the shift moves outside the store are skipped, not counted. The white pixel read
    // at the end has no such guard, so the caller must keep the first tile's dot and its right
    // neighbour inside.
    int missing = 0;
    for (int y = ::test::kDotY; y < pageH; y += kTileSize)
        for (int x = ::test::kDotX; x < pageW; x += kTileSize)
            if (x + dx >= 0 && y + dy >= 0 && x + dx < store.width && y + dy < store.height)
                missing += store.GetPixel(x + dx, y + dy) != 0xff000000u;
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(store.GetPixel(::test::kDotX + 1 + dx, ::test::kDotY + dy), 0xffffffffu);
}

// An A4 page at 600 dpi (4960 x 7015) with a dot in every tile holds about
// 140 MB in tiles once flattened. Its selection, or the page with crop marks
// around it, is composited straight into the result: with 200 MB to spare
// it is made whole, where the composite of the whole canvas beside the
// result needed that much again and lost tiles.
TEST(FlattenRoads, AFullPageIsFlattenedWithoutASecondCompositeOfIt)
{
    constexpr int kW = 4960;
    constexpr int kH = 7015;
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(::test::MakeDottedDocument(doc, kW, kH));
    doc.dpi = 600;
    doc.comicGuide.enabled = true;
    doc.comicGuide.visible = true;
    TiledImage8& mask = doc.CurrentSelectionMask()->mask;
    mask.Fill(255);
    // Unselecting the first row makes the box start at row 1, off the tile edges. The result is
    // one row shorter and the dots appear one row higher, hence the -1 below.
    ASSERT_TRUE(mask.FillRect(0, 0, kW, 1, 0));
    TiledImage32 out;
    {
        // The block limits the cap to the flattening. At its end the cap is released first and the
        // thread setting after it, before the result is inspected.
        TFlattenOptions options;
        options.cropType = kCropSelection;
        const ::test::TOneThreadScope oneThread;
        const ::test::TMemoryCap cap(RLIMIT_DATA, rlim_t{200} << 20);
        if (!cap.active())
            GTEST_SKIP() << "the memory cannot be limited here";
        FlattenDocument(out, doc, options);
    }
    ASSERT_EQ(out.width, kW);
    ASSERT_EQ(out.height, kH - 1);
    ExpectDotsAt(out, kW, kH, 0, -1);
    // Drops the first result before the second run is measured, so its tiles do not sit beside the
    // new ones.
    out.Clear();

    mask.Clear();
    // 4 cm at 600 dpi is about 944.9 pixels. Half of that, in whole pixels, is 472 whichever way
    // it was rounded, and this is where the page starts.
    const int m = CmToPixel(4.0, 600);
    {
        TFlattenOptions options;
        options.cropType = kCropMarks;
        const ::test::TOneThreadScope oneThread;
        const ::test::TMemoryCap cap(RLIMIT_DATA, rlim_t{200} << 20);
        if (!cap.active())
            GTEST_SKIP() << "the memory cannot be limited here";
        FlattenDocument(out, doc, options);
    }
    ASSERT_EQ(out.width, kW + m);
    ASSERT_EQ(out.height, kH + m);
    ExpectDotsAt(out, kW, kH, m / 2, m / 2);
}

}  // namespace flatten_test
} // namespace vorn
