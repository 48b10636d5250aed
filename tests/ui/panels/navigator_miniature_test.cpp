// The navigator's miniature as the dock uses it: equal to a reduced
// composite of the document, composited again only when something asks for
// it, its frame following the zoom, nothing drawn for a locked document,
// and the drags: left centres at once, right zooms by one percent a pixel
// each way, nothing after the release.
#include "engine/view/navigator_view.h"

#include "engine/document/flatten.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/image/image32.h"
#include "engine/image/tiled_image.h"
#include "engine/image/tiled_scale.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace navigator_miniature_test {

constexpr vorn::TBpp32 kGround = 0xff808080u;
constexpr vorn::TBpp32 kFrame = 0xffff0000u;

// A document of four 256 x 128 quadrants: red, green, blue and (bottom
// right) nothing, shown on the checkerboard, so white in a composite.
void PaintQuadrants(vorn::CMangaEditor& editor)
{
    (void)editor.NewDocument(512, 256, 2, 600);
    vorn::CMangaLayer& layer = *editor.Document()->GetLayer(0);
    ASSERT_TRUE(layer.store32.FillRect(0, 0, 256, 128, 0xffff0000u));
    ASSERT_TRUE(layer.store32.FillRect(256, 0, 256, 128, 0xff00ff00u));
    ASSERT_TRUE(layer.store32.FillRect(0, 128, 256, 128, 0xff0000ffu));
    layer.RebuildLevels();
    editor.Document()->checkerBG = 1;
}

vorn::TBpp32 Quadrant(int x, int y, int w, int h)
{
    if (y < h / 2)
        return x < w / 2 ? 0xffff0000u : 0xff00ff00u;
    return x < w / 2 ? 0xff0000ffu : 0xffffffffu;
}

TEST(NavigatorView_Resample, NearestWhenEnlargingAverageWhenReducing)
{
    vorn::CImage32 src(4, 2);
    src.Fill(0xff000000u);
    src.SetPixel(1, 0, 0xffffffffu);
    vorn::CImage32 big(8, 4);
    vorn::ResamplePreview32(big, src, true);
    EXPECT_EQ(big.GetPixel(2, 0), 0xffffffffu);
    EXPECT_EQ(big.GetPixel(3, 1), 0xffffffffu);
    EXPECT_EQ(big.GetPixel(4, 0), 0xff000000u);
    vorn::CImage32 half(2, 1);
    vorn::ResamplePreview32(half, src, true);
    EXPECT_EQ(half.GetPixel(0, 0) & 0xffu, 255u / 4) << "a quarter of the 2 x 2 block is white";
}

TEST(NavigatorView_Render, TheMiniatureIsTheReducedCompositeFittedAndCentred)
{
    vorn::CMangaEditor editor;
    PaintQuadrants(editor);
    editor.ResizeView(512, 256);
    vorn::CNavigatorView navi;
    navi.SetBackground(kGround);
    // A wide document in a square panel fills its width.
    navi.Render(editor.View(), 128, 128, true, 1, false);
    const vorn::CImage32& preview = *editor.Document()->previewScratch;
    ASSERT_EQ(preview.width, 128);
    ASSERT_EQ(preview.height, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(preview.GetPixel(x, y), Quadrant(x, y, 128, 64)) << x << "," << y;
    EXPECT_TRUE(editor.Document()->dirtyRect.IsNull()) << "the navigator consumes the dirty rectangle";

    navi.Draw(nullptr, editor.View());
    const vorn::CImageView& image = *navi.image;
    EXPECT_EQ(image.GetPixel(64, 31), kGround) << "above the miniature, whose top lies at 64 - 32";
    EXPECT_EQ(image.GetPixel(64, 96), kGround);
    EXPECT_EQ(image.GetPixel(20, 50), 0xffff0000u);
    EXPECT_EQ(image.GetPixel(100, 80), 0xffffffffu);
}

// A document whose reduction is not trivial: a grey ramp under half-opaque
// red stripes one pixel wide. The miniature, composited from the layers'
// reduced levels, equals the full-size composite averaged down.
TEST(NavigatorView_Render, TheMiniatureEqualsTheFullCompositeAveragedDown)
{
    vorn::CMangaEditor editor;
    (void)editor.NewDocument(512, 256, 2, 600);
    vorn::CMangaDocument& doc = *editor.Document();
    doc.checkerBG = 0;
    doc.bgColor = 0xffffffffu;
    vorn::CMangaLayer& ramp = *doc.GetLayer(0);
    for (int x = 0; x < 512; ++x) {
        const auto grey = static_cast<vorn::TBpp32>(x / 2);
        ASSERT_TRUE(ramp.store32.FillRect(x, 0, 1, 256, 0xff000000u | grey * 0x010101u));
    }
    int index = 0;
    vorn::CMangaLayer* stripes = doc.AddLayer32(&index, false);
    ASSERT_NE(stripes, nullptr);
    for (int x = 0; x < 512; x += 2)
        ASSERT_TRUE(stripes->store32.FillRect(x, 64, 1, 128, 0xffff0000u));
    stripes->alpha = 128;
    ramp.RebuildLevels();
    stripes->RebuildLevels();
    editor.ResizeView(512, 256);

    vorn::CNavigatorView navi;
    navi.Render(editor.View(), 128, 64, true, 1, false);
    const vorn::CImage32& miniature = *doc.previewScratch;
    ASSERT_EQ(miniature.width, 128);
    ASSERT_EQ(miniature.height, 64);

    vorn::TFlattenOptions options;
    options.composite.background = 0xffffffffu;
    options.cropType = vorn::kCropCanvas;
    ASSERT_TRUE(options.ComputeCropRect(doc));
    vorn::TiledImage32 flat;
    vorn::FlattenDocument(flat, doc, options);
    vorn::CImage32 full(512, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x)
            full.SetPixel(x, y, flat.GetPixel(x, y));
    int worst = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            const vorn::TBpp32 expected = vorn::AreaAverageSample32(full, 4u << 16, 4u << 16, x, y);
            const vorn::TBpp32 actual = miniature.GetPixel(x, y);
            for (int shift : {0, 8, 16, 24})
                worst = std::max(worst, std::abs(static_cast<int>((expected >> shift) & 0xffu)
                                                 - static_cast<int>((actual >> shift) & 0xffu)));
        }
    EXPECT_LE(worst, 2) << "largest channel difference";
    // The stripes show as a half-strength red wash over the ramp.
    const vorn::TBpp32 washed = miniature.GetPixel(100, 32);
    EXPECT_GT((washed >> 16) & 0xffu, ((washed >> 8) & 0xffu) + 40);
}

TEST(NavigatorView_Render, CompositesAgainOnlyWhenAStampViewOrForceSaysSo)
{
    vorn::CMangaEditor editor;
    PaintQuadrants(editor);
    editor.ResizeView(512, 256);
    vorn::CNavigatorView navi;
    navi.Render(editor.View(), 128, 64, true, 7, false);
    // Change the document behind the navigator's back.
    vorn::CMangaLayer& layer = *editor.Document()->GetLayer(0);
    ASSERT_TRUE(layer.store32.FillRect(0, 0, 512, 256, 0xff000000u));
    layer.RebuildLevels();
    navi.Render(editor.View(), 128, 64, true, 7, false);
    EXPECT_EQ(editor.Document()->previewScratch->GetPixel(10, 10), 0xffff0000u) << "same stamp: kept";
    navi.Render(editor.View(), 128, 64, true, 8, false);
    EXPECT_EQ(editor.Document()->previewScratch->GetPixel(10, 10), 0xff000000u) << "new stamp: composited";
}

TEST(NavigatorView_Draw, TheFrameShowsWhatTheViewShows)
{
    vorn::CMangaEditor editor;
    PaintQuadrants(editor);
    editor.ResizeView(512, 256); // zoom 1, centred: the whole document
    vorn::CNavigatorView navi;
    navi.Render(editor.View(), 128, 64, true, 1, false);
    navi.Draw(nullptr, editor.View());
    const vorn::CImageView& image = *navi.image;
    // Two red pixels at the edge, then a faint white line over the picture.
    EXPECT_EQ(image.GetPixel(0, 30), kFrame);
    EXPECT_EQ(image.GetPixel(1, 30), kFrame);
    EXPECT_EQ(image.GetPixel(127, 50), kFrame);
    const vorn::TBpp32 faint = image.GetPixel(2, 20); // white at 96 over red
    EXPECT_EQ((faint >> 16) & 0xffu, 255u);
    EXPECT_NEAR(static_cast<int>(faint & 0xffu), 96, 2);
    EXPECT_EQ(image.GetPixel(20, 20), 0xffff0000u) << "inside, the picture";

    // Zoomed in twice about the centre: a frame half as wide.
    editor.View()->transform->SetZoom(2.0);
    navi.Draw(nullptr, editor.View());
    EXPECT_EQ(image.GetPixel(32, 30), kFrame);
    EXPECT_EQ(image.GetPixel(95, 30), kFrame);
    EXPECT_EQ(image.GetPixel(10, 30), 0xffff0000u);

    // A locked document paints nothing new.
    editor.Document()->documentLock = 1;
    editor.View()->transform->SetZoom(1.0);
    navi.Draw(nullptr, editor.View());
    EXPECT_EQ(image.GetPixel(10, 30), kGround) << "the ground was filled, nothing else";
}

TEST(NavigatorView_Drag, RightDragZoomsLeftPressCentres)
{
    vorn::CMangaEditor editor;
    PaintQuadrants(editor);
    editor.ResizeView(512, 256);
    vorn::CNavigatorView navi;
    navi.Render(editor.View(), 128, 64, true, 1, false);
    vorn::CMangaToolController* tools = editor.Tools();
    vorn::CViewTransform& transform = *editor.View()->transform;

    navi.OnPointerPress(nullptr, tools, 64, 40, 2);
    EXPECT_DOUBLE_EQ(transform.zoom, 1.0) << "the press itself does not zoom";
    navi.OnPointerMove(nullptr, tools, 64, 30, 2);
    EXPECT_NEAR(transform.zoom, 0.9, 1e-12) << "10 pixels up";
    navi.OnPointerMove(nullptr, tools, 64, 40, 2);
    EXPECT_NEAR(transform.zoom, 0.99, 1e-12) << "10 pixels down multiply by 1.1";
    navi.OnPointerRelease(tools);
    EXPECT_FALSE(navi.pressed);
    navi.OnPointerMove(nullptr, tools, 64, 0, 2);
    EXPECT_NEAR(transform.zoom, 0.99, 1e-12) << "nothing after the release";

    // A left press centres on the point at once: (96, 16) of the miniature
    // is document point (384, 64).
    navi.OnPointerPress(nullptr, tools, 96, 16, 1);
    double cx = 0.0;
    double cy = 0.0;
    editor.View()->GetViewCenterInDoc(cx, cy);
    EXPECT_NEAR(cx, 384.0, 1.0);
    EXPECT_NEAR(cy, 64.0, 1.0);
    navi.OnPointerRelease(tools);

    // Without a target nothing moves.
    navi.OnPointerPress(nullptr, nullptr, 10, 10, 2);
    navi.OnPointerMove(nullptr, nullptr, 10, 0, 2);
    EXPECT_NEAR(transform.zoom, 0.99, 1e-12);
}

}  // namespace navigator_miniature_test
