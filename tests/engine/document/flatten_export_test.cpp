/*
 * Runs the banded flatten exports on small documents and checks which bands reach the callback and
 * what they hold. The callbacks are plain functions, so they report through globals: the fixture
 * points g_seen at its own record before a test and clears the pointer afterwards. A test sets a
 * crop type and box in the options, runs an export, then compares band sizes and pixels with
 * values worked out by hand. Band edges follow document rows 128, 256 and so on, not the top of
 * the crop box.
 */
#include "engine/document/flatten_export.h"

#include "engine/document/flatten.h"
#include "engine/document/manga_document.h"
#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "tests/engine/document/document_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn {
namespace flatten_export_test {

using test::BuildLayers;

// What the callbacks saw; the export's user value is an index into it.
struct TSeen {
    std::vector<int> widths;
    std::vector<int> rows;
    // Owned copies, deleted by the destructor; the tests read them after the export has returned.
    std::vector<CImage32*> copies;
    // Index of the band whose callback returns 5. Band indices start at 0, so -1 lets the export
    // run through.
    int stopAt = -1;
    ~TSeen()
    {
        for (CImage32* c : copies)
            delete c;
    }
};
TSeen* g_seen = nullptr;

int Record32(CImage32& band, int)
{
    g_seen->widths.push_back(band.width);
    g_seen->rows.push_back(band.height);
    auto* copy = new CImage32(band);
    g_seen->copies.push_back(copy);
    // The row was pushed above, so size minus one is this band's index. The cast keeps the
    // comparison with -1 signed.
    return static_cast<int>(g_seen->rows.size()) - 1 == g_seen->stopAt ? 5 : 0;
}

int g_firstInk = -1;
int g_lastInk = -1;
int Record8(CImage8& band, int)
{
    // Must run before the push below: an empty list is what marks the first band.
    if (g_seen->rows.empty())
        g_firstInk = band.GetPixel(0, 0);
    g_lastInk = band.GetPixel(band.width - 1, band.height - 1);
    g_seen->rows.push_back(band.height);
    return 0;
}

std::vector<int> g_bits;
int RecordBits(CImage1& band, int)
{
    for (int x = 0; x < 4; ++x)
        g_bits.push_back(band.GetPixel(x, 0));
    return 0;
}

class FlattenExport : public ::testing::Test {
protected:
    CMangaDocument doc{nullptr, nullptr};
    TSeen seen;
    TFlattenOptions options;
    void SetUp() override { g_seen = &seen; }
    void TearDown() override { g_seen = nullptr; }
};

TEST_F(FlattenExport, WholeCanvasInTheDocumentsBands)
{
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, 30, 300);
    doc.GetLayer(0)->store32.SetPixel(4, 290, 0xff112233u);
    options.cropType = kCropCanvas;
    EXPECT_EQ(FlattenBands32(doc, options, Record32, 0), 0);
    EXPECT_EQ(seen.rows, (std::vector<int>{128, 128, 44}));
    EXPECT_EQ(seen.widths, (std::vector<int>{30, 30, 30}));
    // Row 290 lies in the third band, which starts at document row 256, so it is row 34 there.
    EXPECT_EQ(seen.copies[2]->GetPixel(4, 290 - 256), 0xff112233u);
    EXPECT_EQ(seen.copies[2]->GetPixel(5, 290 - 256), 0xffffffffu);
}

TEST_F(FlattenExport, CropTypesWithoutABoxAreRefused)
{
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, 30, 30);
    for (int type : {0, 1, 2, 8}) {
        options.cropType = type;
        EXPECT_EQ(FlattenBands32(doc, options, Record32, 0), -1) << type;
        EXPECT_EQ(FlattenBands8(doc, options, Record8, 0), -1) << type;
    }
    // Refusal comes before any delivery: neither callback ran for any of the four types.
    EXPECT_TRUE(seen.rows.empty());
}

TEST_F(FlattenExport, TrimBoxDeliversOnlyItsBands)
{
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, 2000, 3000);
    doc.GetLayer(0)->store32.SetPixel(100, 100, 0xff000000u);
    doc.GetLayer(0)->store32.SetPixel(1899, 2899, 0xff000000u);
    options.cropType = kCropTrim;
    options.crop = TRect(100, 100, 1800, 2800);
    EXPECT_EQ(FlattenBands8(doc, options, Record8, 0), 0);
    // The box covers rows 100 to 2899: 28 rows up to the edge at 128, 21 whole bands (2688 rows),
    // then 84 rows from 2816, together 2800.
    ASSERT_EQ(seen.rows.size(), 23u) << "bands 0 to 22";
    EXPECT_EQ(g_firstInk, 255) << "document (100, 100) at the box's corner";
    EXPECT_EQ(g_lastInk, 255) << "document (1899, 2899) at the box's far corner";
    EXPECT_EQ(seen.rows.front(), 28);
    EXPECT_EQ(seen.rows.back(), 84);
    int total = 0;
    for (int r : seen.rows)
        total += r;
    EXPECT_EQ(total, 2800);
}

TEST_F(FlattenExport, BoxLargerThanTheCanvasGetsMargins)
{
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, 20, 200);
    doc.GetLayer(0)->store32.Fill(0xff445566u);
    options.composite.background = 0xff000000u;
    options.cropType = kCropBleed;
    options.crop = TRect(-3, -10, 26, 220);
    EXPECT_EQ(FlattenBands32(doc, options, Record32, 0), 0);
    // Margins join the outer bands: 10 rows above plus canvas rows 0 to 127 give 138, and canvas
    // rows 128 to 199 plus 10 below give 82.
    EXPECT_EQ(seen.rows, (std::vector<int>{138, 82}));
    EXPECT_EQ(seen.widths, (std::vector<int>{26, 26}));
    const CImage32& first = *seen.copies[0];
    EXPECT_EQ(first.GetPixel(3, 10), 0xff445566u);
    EXPECT_EQ(first.GetPixel(2, 10), 0xff000000u) << "left margin";
    EXPECT_EQ(first.GetPixel(3, 9), 0xff000000u) << "top margin";
    const CImage32& last = *seen.copies[1];
    EXPECT_EQ(last.GetPixel(22, 71), 0xff445566u) << "document row 199";
    EXPECT_EQ(last.GetPixel(22, 72), 0xff000000u) << "bottom margin";
    EXPECT_EQ(last.GetPixel(23, 0), 0xff000000u) << "right margin";
}

TEST_F(FlattenExport, PageWithMarksBoxGetsTheCompositeOver)
{
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, 20, 100);
    doc.GetLayer(0)->store32.SetPixel(0, 0, 0x80ff0000u);
    // At 254 dpi: bleed 5 px, the page with bleed 30 x 110 around the
    // centre (15, 56) of the 30 x 112 box, so the top centre mark runs up
    // from about (15, 1), two columns wide.
    doc.dpi = 254;
    doc.comicGuide.nuritashi = 0.05;
    doc.comicGuide.outerWidth = 0.2;
    doc.comicGuide.outerHeight = 1.0;
    options.composite.background = 0;
    options.cropType = kCropMarks;
    options.crop = TRect(-5, -6, 30, 112);
    EXPECT_EQ(FlattenBands32(doc, options, Record32, 0), 0);
    EXPECT_EQ(seen.rows, (std::vector<int>{112}));
    EXPECT_EQ(seen.copies[0]->GetPixel(5, 6), 0x80ff0000u);
    EXPECT_EQ(seen.copies[0]->GetPixel(4, 6), 0u);
    EXPECT_EQ(seen.copies[0]->GetPixel(15, 0), 0xff000000u);
    EXPECT_EQ(seen.copies[0]->GetPixel(16, 0), 0xff000000u);
    EXPECT_EQ(seen.copies[0]->GetPixel(14, 0), 0u);
}

TEST_F(FlattenExport, CallbackResultStopsTheExport)
{
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, 10, 300);
    options.cropType = kCropCanvas;
    // The 300 rows would make three bands. The second returns 5, which becomes the export's
    // result, and the third is not delivered.
    seen.stopAt = 1;
    EXPECT_EQ(FlattenBands32(doc, options, Record32, 0), 5);
    EXPECT_EQ(seen.rows.size(), 2u);
}

TEST_F(FlattenExport, OneBitBandsSetBitsUnderDarkOpaquePixels)
{
    BuildLayers(doc, {{kLayer32bpp, 1, -1}}, 4, 1);
    CMangaLayer& layer = *doc.GetLayer(0);
    layer.store32.SetPixel(0, 0, 0xff000000u);
    layer.store32.SetPixel(1, 0, 0xff808080u);
    layer.store32.SetPixel(2, 0, 0x7f000000u);
    layer.store32.SetPixel(3, 0, 0xff202020u);
    // With a transparent background the third pixel keeps its alpha of 0x7f, so its clear bit
    // comes from coverage, not from a lighter colour.
    options.composite.background = 0;
    options.cropType = kCropCanvas;
    // The vector is global and callbacks append to it, so it starts empty here.
    g_bits.clear();
    EXPECT_EQ(FlattenBands1(doc, options, RecordBits, 0), 0);
    EXPECT_EQ(g_bits, (std::vector<int>{1, 0, 0, 1}));
}

}  // namespace flatten_export_test
} // namespace vorn
