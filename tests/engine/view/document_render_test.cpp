// The document rendered away from a canvas window: against the document
// compositor at scale 1 and the reduced levels at 1/2, nothing raster
// between levels, and the scaled and region pictures.
#include "engine/document/manga_document.h"
#include "engine/document/engine_settings.h"
#include "engine/view/canvas_view.h"
#include "engine/view/document_render.h"
#include "engine/view/view_transform.h"
#include "tests/engine/view/view_fixture.h"

#include <gtest/gtest.h>

namespace vorn {
namespace document_render_test {

using test::kViewDocH;
using test::kViewDocW;

// Builds the reference picture by running the compositor over the whole page without a view.
// Callers either pass a solid ground, or pass 0 and flatten the result on white themselves.
CImage32 Composite(CMangaDocument& doc, TBpp32 ground)
{
    CImage32 image(doc.width, doc.height);
    TCompositeOptions options;
    options.background = ground;
    CMangaCompositor compositor;
    compositor.SetDocument(&doc);
    compositor.Composite(image, options, 0, 0, -1);
    return image;
}

// Member order matters: doc takes the address of settings, and view is given a pointer to doc, so
// settings must be built first and is destroyed last.
class DocumentRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::BuildViewDocument(doc);
        view.SetDocument(&doc);
    }
    CEngineSettings settings;
    CMangaDocument doc{nullptr, &settings};
    CMangaView view;
};

TEST_F(DocumentRenderTest, FullSizeAndHalfSizeEqualTheCompositor)
{
    doc.checkerBG = 0;
    doc.bgColor = 0xff204060u;
    CImage32 full(kViewDocW, kViewDocH);
    RenderDocumentThroughView(view, full, 1.0, doc.bgColor);
    EXPECT_TRUE(full.Equals(Composite(doc, doc.bgColor)));

    doc.checkerBG = 1;
    RenderDocumentThroughView(view, full, 1.0, 0xffffffffu);
    // With the checkerboard on, the view's picture has to match a composite made on ground 0 and
    // then flattened on white, so no checker pattern may appear in it.
    CImage32 onWhite = Composite(doc, 0);
    ASSERT_TRUE(onWhite.FlattenOnColor(0xffffffffu));
    EXPECT_TRUE(full.Equals(onWhite));

    CMangaDocument levelDoc{nullptr, &settings};
    // The half-size reference is a separate document built at level 1 and then composited.
    // Comparing with a shrunken full-size composite would test the filtering order instead of the
    // reduced levels.
    test::BuildLevelDocument(levelDoc, doc, 1);
    CImage32 half(kViewDocW / 2, kViewDocH / 2);
    RenderDocumentThroughView(view, half, 0.5, 0xffffffffu);
    CImage32 expected = Composite(levelDoc, 0);
    ASSERT_TRUE(expected.FlattenOnColor(0xffffffffu));
    EXPECT_TRUE(half.Equals(expected));

    // Between two levels no raster layer is drawn.
    CImage32 between(kViewDocW * 3 / 4, kViewDocH * 3 / 4);
    RenderDocumentThroughView(view, between, 0.75, 0xff00ff00u);
    for (int y = 0; y < between.height; y += 9)
        for (int x = 0; x < between.width; x += 7)
            ASSERT_EQ(between.GetPixel(x, y), 0xff00ff00u);
}

TEST_F(DocumentRenderTest, ScaledPictureOnItsGround)
{
    // Twice the document size: every picture pixel becomes 2 x 2.
    CImage32 target(2 * kViewDocW, 2 * kViewDocH);
    RenderDocumentScaled(doc, target);
    CImage32 picture(kViewDocW, kViewDocH);
    RenderDocumentThroughView(view, picture, 1.0, 0xffffffffu);
    for (int y = 0; y < kViewDocH; y += 5) {
        for (int x = 0; x < kViewDocW; x += 3) {
            // Opposite corners of each 2 x 2 block are read, which catches a shift by one pixel as
            // well as blending between neighbours. For x = 3, y = 5 these are (7, 11) and (6, 10).
            ASSERT_EQ(target.GetPixel(2 * x + 1, 2 * y + 1), picture.GetPixel(x, y)) << x << "," << y;
            ASSERT_EQ(target.GetPixel(2 * x, 2 * y), picture.GetPixel(x, y)) << x << "," << y;
        }
    }
    // An empty document shows its ground: white with the checkerboard, else
    // the background colour.
    CMangaDocument empty{nullptr, &settings};
    ASSERT_TRUE(empty.Reset(64, 64));
    CImage32 small(20, 20);
    RenderDocumentScaled(empty, small);
    EXPECT_EQ(small.GetPixel(10, 10), 0xffffffffu);
    empty.checkerBG = 0;
    empty.bgColor = 0xff336699u;
    RenderDocumentScaled(empty, small);
    EXPECT_EQ(small.GetPixel(10, 10), 0xff336699u);
    // The document's preview images are given back as they were.
    EXPECT_EQ(empty.previewScale, 0.25);
}

TEST_F(DocumentRenderTest, RegionScaleSizeAndMirror)
{
    CMangaDocument big{nullptr, &settings};
    ASSERT_TRUE(big.Reset(4000, 3000));
    CMangaView bigView;
    bigView.SetDocument(&big);
    CImage32 target;
    double scale = 0.0;
    // The scale has to fit both limits: 4000 x 0.25 = 1000 fills the width, and 3000 x 0.25 gives
    // the height of 750. The target starts empty and is sized by the call.
    RenderDocumentRegion(bigView, target, 1000, 1000, scale);
    EXPECT_EQ(scale, 0.25);
    EXPECT_EQ(target.width, 1000);
    EXPECT_EQ(target.height, 750);
    EXPECT_EQ(target.GetPixel(500, 300), 0xfff0f0f0u);
    CImage32 untouched(3, 3);
    untouched.Fill(0x12345678u);
    // A limit of 1 x 1 leaves no usable picture, so the target must keep both its size and its
    // fill.
    RenderDocumentRegion(bigView, untouched, 1, 1, scale);
    EXPECT_EQ(untouched.width, 3);
    EXPECT_EQ(untouched.GetPixel(1, 1), 0x12345678u);

    CImage32 straight;
    RenderDocumentRegion(view, straight, 200, 200, scale);
    EXPECT_EQ(scale, 0.5);
    // Only the view's transform changes between the two renders, so any difference comes from the
    // mirror. Column x must land on width - 1 - x, for example 0 on 199 in a picture 200 wide.
    view.transform->mirrorX = -1.0;
    CImage32 mirrored;
    RenderDocumentRegion(view, mirrored, 200, 200, scale);
    ASSERT_EQ(mirrored.width, straight.width);
    for (int y = 0; y < straight.height; y += 3)
        for (int x = 0; x < straight.width; ++x)
            ASSERT_EQ(mirrored.GetPixel(straight.width - 1 - x, y), straight.GetPixel(x, y));
}

}  // namespace document_render_test
} // namespace vorn
