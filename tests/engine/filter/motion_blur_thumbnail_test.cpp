// The motion-blur dialog's thumbnail: the layer fitted on white and smeared
// along the dial's direction only, by the distance shrunk with the fit.
#include "engine/filter/motion_blur_thumbnail.h"

#include "engine/document/document_fixture.h"
#include "engine/document/manga_layer.h"
#include "engine/image/image_view.h"

#include "support/failing_allocations.h"

#include <gtest/gtest.h>

#include <memory>

namespace vorn::test {
namespace motion_blur_thumbnail_test {

constexpr double kPi = 3.14159265358979323846;

// A 400 x 200 layer of the kind with a 4 x 4 block of ink in the middle;
// a 200 x 150 picture fits it at half size, the block near (100, 75).
class MotionBlurThumbnailTest : public ::testing::Test {
public:
    CMangaLayer& Layer(std::uint32_t kind)
    {
        doc = std::make_unique<CMangaDocument>(nullptr, nullptr);
        BuildLayers(*doc, {{kind, 1, -1}}, 400, 200);
        CMangaLayer& layer = *doc->GetLayer(0);
        if (kind == kLayer32bpp)
            layer.store32.FillRect(198, 98, 4, 4, 0xff000000u);
        else if (kind == kLayer8bpp)
            layer.store8.FillRect(198, 98, 4, 4, 255);
        else
            layer.store1.FillRect(198, 98, 4, 4, 1);
        layer.RebuildLevels();
        return layer;
    }

    std::unique_ptr<CMangaDocument> doc;
    CImage32 picture{200, 150};
};

bool IsWhite(TBpp32 p)
{
    return (p & 0xffffffu) == 0xffffffu;
}

TEST_F(MotionBlurThumbnailTest, InkIsSmearedAlongTheDirectionOnly)
{
    struct {
        const char* what;
        std::uint32_t kind;
        double angle;
    } const cases[] = {
        {"32-bit, across", kLayer32bpp, 0.0},
        {"8-bit, across", kLayer8bpp, 0.0},
        {"32-bit, down", kLayer32bpp, kPi / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RenderMotionBlurThumbnail(picture, Layer(c.kind), 20, c.angle);
        const bool across = c.angle == 0.0;
        // 20 document pixels are 10 in the picture: ink 6 pixels away along
        // the direction, none 6 pixels away across it.
        EXPECT_FALSE(IsWhite(picture.GetPixel(across ? 106 : 100, across ? 75 : 81)));
        EXPECT_FALSE(IsWhite(picture.GetPixel(across ? 94 : 100, across ? 75 : 69)));
        EXPECT_TRUE(IsWhite(picture.GetPixel(across ? 100 : 106, across ? 81 : 75)));
        EXPECT_TRUE(IsWhite(picture.GetPixel(across ? 100 : 94, across ? 69 : 75)));
        EXPECT_TRUE(IsWhite(picture.GetPixel(across ? 125 : 100, across ? 75 : 100)));
        EXPECT_TRUE(IsWhite(picture.GetPixel(5, 5)));
    }
}

TEST_F(MotionBlurThumbnailTest, OtherKindsAndTinyPicturesStayAsTheyAre)
{
    RenderMotionBlurThumbnail(picture, Layer(kLayer1bpp), 20, 0.0);
    for (int y = 0; y < picture.height; y += 7)
        for (int x = 0; x < picture.width; x += 7)
            ASSERT_TRUE(IsWhite(picture.GetPixel(x, y))) << x << "," << y;

    // A view not yet laid out has no pixels; a single pixel still works.
    CImageView empty(0, 0);
    RenderMotionBlurThumbnail(empty, Layer(kLayer32bpp), 20, 0.0);
    EXPECT_EQ(empty.width, 0);
    CImage32 dot(1, 1);
    RenderMotionBlurThumbnail(dot, Layer(kLayer32bpp), 300, 0.0);
    EXPECT_EQ(dot.width, 1);
}

// With its allocations refused from each point on, the thumbnail is the
// whole blurred one or the picture as it was: never the layer unblurred.
TEST_F(MotionBlurThumbnailTest, OutOfMemoryThePictureIsWholeOrAsItWas)
{
    const CMangaLayer& layer = Layer(kLayer32bpp);
    CImage32 before(200, 150);
    before.Fill(0xff808080u);
    CImage32 whole(before);
    RenderMotionBlurThumbnail(whole, layer, 20, 0.0);
    ASSERT_FALSE(whole.Equals(before));
    const int used = CountAllocations([&] {
        CImage32 thumb(before);
        RenderMotionBlurThumbnail(thumb, layer, 20, 0.0);
    });
    for (const int at : RefusalPoints(used, 40)) {
        CImage32 thumb(before);
        ASSERT_TRUE(thumb.Equals(before));
        (void)RunRefusingFrom(at, [&] { RenderMotionBlurThumbnail(thumb, layer, 20, 0.0); });
        EXPECT_TRUE(thumb.Equals(whole) || thumb.Equals(before)) << "refused from " << at;
    }
}

} // namespace motion_blur_thumbnail_test
} // namespace vorn::test
