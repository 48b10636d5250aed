// A layer's properties copied with the allocations refused from every point
// on: its thumbnail pair is the source's, or blank and due to be drawn again,
// never one image of each or a stray pixel standing for a picture.
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"

#include "support/failing_allocations.h"
#include "support/same_store.h"

#include <gtest/gtest.h>

namespace vorn {
namespace layer_thumbnail_refusal_test {

template <class TImage>
bool Blank(const TImage& image)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.GetPixel(x, y) != 0)
                return false;
    return true;
}

TEST(LayerThumbnail_Refusal, ACopiedThumbnailIsTheSourcesOrBlankAndDue)
{
    CMangaDocument doc(nullptr, nullptr);
    CMangaLayer source;
    source.kind = kLayer8bpp;
    ASSERT_TRUE(source.SetSize(300, 200));
    ASSERT_TRUE(source.thumbnail.Resize(48, 32));
    ASSERT_TRUE(source.thumbnailCoverage.Resize(48, 32));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            source.thumbnail.SetPixel(x, y, 0xff000000u | static_cast<TBpp32>(x * 5 + y * 1000));
            source.thumbnailCoverage.SetPixel(x, y, static_cast<TBpp8>(1 + (x + y) % 250));
        }
    const auto fresh = [](CMangaLayer& layer) {
        // The layer's own former pair, which must not stand for the source's.
        ASSERT_TRUE(layer.thumbnail.Resize(40, 40));
        layer.thumbnail.Fill(0xff00ff00u);
        ASSERT_TRUE(layer.thumbnailCoverage.Resize(40, 40));
        layer.thumbnailCoverage.Fill(200);
        (void)layer.TakeThumbnailDirty();
    };
    const int used = test::CountAllocations([&] {
        CMangaLayer layer;
        fresh(layer);
        (void)layer.CopyProperties(source, &doc);
    });
    for (const int at : test::RefusalPoints(used, 40)) {
        CMangaLayer layer;
        fresh(layer);
        (void)test::RunRefusingFrom(at, [&] { (void)layer.CopyProperties(source, &doc); });
        SCOPED_TRACE(testing::Message() << "refused from " << at);
        const bool copied =
            test::SamePixels(layer.thumbnail, source.thumbnail) && test::SamePixels(layer.thumbnailCoverage, source.thumbnailCoverage);
        if (!copied) {
            EXPECT_TRUE(Blank(layer.thumbnail));
            EXPECT_TRUE(Blank(layer.thumbnailCoverage));
            EXPECT_TRUE(layer.TakeThumbnailDirty());
        }
    }
}

} // namespace layer_thumbnail_refusal_test
} // namespace vorn
