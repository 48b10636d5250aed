// The view's full render on its fast paths (bands composed in place on the
// workers, uniform cells held as one colour, vector rows of the rotated
// copy) against the plain path (one compose on the calling thread, every
// draw written as pixels at once), at several zooms and angles. The
// reference document gets layers of uniform areas on top: flat colour in
// whole tiles, fills of absent tiles, grey and 1-bit fills, on and off the
// tile grid, so that cells stay held through several layers.
#include "engine/document/manga_document.h"
#include "engine/document/engine_settings.h"
#include "engine/support/parallel.h"
#include "engine/view/canvas_view.h"
#include "engine/view/display_compositor.h"
#include "engine/view/view_transform.h"
#include "tests/engine/view/view_fixture.h"

#include <gtest/gtest.h>

namespace vorn {
namespace view_render_paths_test {

constexpr double kDeg = kTwoPi / 360.0;
constexpr int kUniformLayers = 4;

// A layer of the document's size placed at `index` from the bottom.
CMangaLayer& InsertLayer(CMangaDocument& doc, int index, std::uint32_t kind, int id, int mode, int alpha)
{
    CMangaLayer* layer = doc.layers.InsertNew(index);
    EXPECT_NE(layer, nullptr);
    layer->document = &doc;
    EXPECT_TRUE(layer->Resize(doc.width, doc.height));
    layer->kind = kind;
    layer->id = id;
    layer->mode = mode;
    layer->alpha = static_cast<std::uint8_t>(alpha);
    return *layer;
}

// The reference document with uniform layers under it, so that cells stay
// held until its own layers of random pixels arrive (or to the end while
// those are hidden).
void BuildUniformDocument(CMangaDocument& doc)
{
    test::BuildViewDocument(doc);
    const int w = doc.width;
    const int h = doc.height;
    // Flat colour stored as whole tiles, as a fill leaves it before any
    // compaction, with one off-grid edge.
    CMangaLayer& flat = InsertLayer(doc, 0, kLayer32bpp, 30, 1, 200);
    ASSERT_TRUE(flat.store32.FillRect(0, 0, w - 37, h, 0xff4080c0u));
    // Translucent fills of absent tiles under multiply, moved by a whole tile
    // (on the grid at full size, off it at the reduced levels).
    CMangaLayer& fills = InsertLayer(doc, 1, kLayer32bpp, 31, 2, 255);
    for (int row = 0; row < fills.store32.tilesDown; ++row)
        for (int col = 0; col < fills.store32.tilesAcross; ++col)
            fills.store32.SetTileFill(col, row, (col + row) % 2 == 0 ? 0x80ffe010u : 0xc01030f0u);
    fills.ofsx = 128;
    fills.ofsy = -128;
    // Grey coverage fills and a patch of pixels in them.
    CMangaLayer& grey = InsertLayer(doc, 2, kLayer8bpp, 32, 1, 180);
    grey.color = 0xff20a040u;
    grey.store8.SetTileFill(0, 0, 200);
    grey.store8.SetTileFill(1, 1, 255);
    ASSERT_TRUE(grey.store8.FillRect(150, 20, 30, 30, 90));
    // 1-bit fills, off the grid by a few pixels.
    CMangaLayer& bits = InsertLayer(doc, 3, kLayer1bpp, 33, 1, 255);
    bits.color = 0xff802010u;
    bits.store1.SetTileFill(1, 0, 1);
    bits.store1.SetTileFill(2, 1, 1);
    bits.ofsx = 8;
    bits.ofsy = 16;
    doc.SetActiveLayer(doc.LayerCount() - 1);
    doc.RebuildAllLevels();
}

// Both renders' sizes and bytes; at most five differing pixels are named.
void ExpectSameBytes(const CImage32& fast, const CImage32& plain)
{
    ASSERT_EQ(fast.width, plain.width);
    ASSERT_EQ(fast.height, plain.height);
    int bad = 0;
    for (int y = 0; y < plain.height && bad < 5; ++y)
        for (int x = 0; x < plain.width && bad < 5; ++x)
            if (fast.ConstGetPixel(x, y) != plain.ConstGetPixel(x, y)) {
                ++bad;
                ADD_FAILURE() << "at " << x << "," << y << std::hex << ": " << fast.ConstGetPixel(x, y)
                              << " instead of " << plain.ConstGetPixel(x, y);
            }
}

class ViewRenderPathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.showGrid = false;
        BuildUniformDocument(doc);
    }
    void TearDown() override { SetMultithreadingEnabled(true); }

    // A full render through a fresh view on the fast or the plain path.
    CImage32 Render(bool fast, double zoom, double angleDeg, double mirror, int width = 400, int height = 300)
    {
        SetMultithreadingEnabled(fast);
        CMangaView view;
        view.SetDocument(&doc);
        view.Resize(width, height);
        view.compositor->holdCells = fast;
        view.transform->SetZoom(zoom);
        view.transform->SetAngle(angleDeg * kDeg);
        view.transform->mirrorX = mirror;
        view.transform->SetScroll(17, -9);
        view.Redraw();
        CImage32 shown(*view.displayImage);
        SetMultithreadingEnabled(true);
        return shown;
    }

    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
};

TEST_F(ViewRenderPathsTest, FastRenderEqualsThePlainPath)
{
    struct TCase {
        double zoom;
        double angleDeg;
        double mirror;
    };
    const TCase cases[] = {{1.0, 0, 1},  {0.25, 0, 1}, {0.5, 0, 1},   {0.3, 0, 1},    {2.0, 0, 1},
                           {1.0, 30, 1}, {0.25, 30, 1}, {0.5, 90, -1}, {3.0, 200, -1}, {0.7, 330, 1}};
    for (const int variant : {0, 1, 2, 3}) {
        const bool checker = (variant & 1) != 0;
        doc.checkerBG = checker ? 1 : 0;
        doc.bgColor = 0xfff0e0d0u;
        // The reference layers shown, or hidden so that held cells last to
        // the end of the walk.
        const bool shown = (variant & 2) != 0;
        for (int i = kUniformLayers; i < doc.LayerCount(); ++i)
            doc.GetLayer(i)->visible = shown ? 1 : 0;
        for (const TCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << "zoom " << c.zoom << " angle " << c.angleDeg << " mirror "
                                              << c.mirror << " checker " << checker << " shown " << shown);
            const CImage32 plain = Render(false, c.zoom, c.angleDeg, c.mirror);
            const CImage32 fast = Render(true, c.zoom, c.angleDeg, c.mirror);
            ExpectSameBytes(fast, plain);
        }
    }
}

// A turned view smaller than the document shows only part of the work
// image's rows; the fast path composes just those columns (from a shifted
// area) and must still show the plain path's bytes.
TEST_F(ViewRenderPathsTest, TurnedViewShowingPartOfTheDocumentEqualsThePlainPath)
{
    struct TCase {
        double zoom;
        double angleDeg;
        double mirror;
    };
    const TCase cases[] = {{1.0, 30, 1}, {1.0, 200, -1}, {0.5, 30, 1}, {0.7, 330, 1}, {1.0, 75, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "zoom " << c.zoom << " angle " << c.angleDeg << " mirror " << c.mirror);
        const CImage32 plain = Render(false, c.zoom, c.angleDeg, c.mirror, 150, 110);
        const CImage32 fast = Render(true, c.zoom, c.angleDeg, c.mirror, 150, 110);
        ExpectSameBytes(fast, plain);
    }
}

}  // namespace view_render_paths_test
} // namespace vorn
