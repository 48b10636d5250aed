// A resolution step brings back the screens that depend on the resolution:
// the dots of a halftone layer follow the restored resolution both ways.
#include "engine/document/manga_document.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"

#include <gtest/gtest.h>

#include <memory>

namespace vorn {
namespace resolution_undo_test {

constexpr int kSide = 64;

// A document of one mid-grey 8-bit layer under a line screen of 60 lines per
// inch: cells of 10 pixels at 600 dpi, of 5 at 300.
std::unique_ptr<CMangaDocument> HalftoneDocument(int dpi)
{
    auto doc = std::make_unique<CMangaDocument>(nullptr, nullptr);
    EXPECT_TRUE(doc->Reset(kSide, kSide));
    doc->SetResolution(dpi);
    CMangaLayer* layer = doc->layers.AppendNew();
    EXPECT_NE(layer, nullptr);
    if (!layer)
        return doc;
    layer->document = doc.get();
    layer->kind = kLayer8bpp;
    EXPECT_TRUE(layer->Resize(kSide, kSide));
    layer->store8.FillRect(0, 0, kSide, kSide, 128);
    layer->SetHalftone(2, 60, 0, 50, true);
    layer->RefreshHalftone();
    doc->SetActiveLayer(0);
    return doc;
}

void ExpectSameDots(const TiledImage1& got, const TiledImage1& want)
{
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x)
            ASSERT_EQ(got.GetPixel(x, y), want.GetPixel(x, y)) << x << "," << y;
}

TEST(ResolutionUndo, HalftoneDotsFollowTheResolutionBothWays)
{
    // What a layer made at each resolution shows.
    const auto at600 = HalftoneDocument(600);
    const auto at300 = HalftoneDocument(300);
    const TiledImage1& dots600 = at600->GetLayer(0)->store1;
    const TiledImage1& dots300 = at300->GetLayer(0)->store1;
    bool differ = false;
    for (int y = 0; y < kSide && !differ; ++y)
        for (int x = 0; x < kSide && !differ; ++x)
            differ = dots600.GetPixel(x, y) != dots300.GetPixel(x, y);
    ASSERT_TRUE(differ) << "the two screens must tell the resolutions apart";

    auto doc = HalftoneDocument(600);
    CMangaLayer& layer = *doc->GetLayer(0);
    CMangaHistory history;
    history.RecordResolution(600, 300, "");
    doc->SetResolution(300);
    doc->UpdateForResolution();
    ExpectSameDots(layer.store1, dots300);

    int kind = 0;
    bool complete = false;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NE(UndoRedoStep(0, nullptr, doc.get(), nullptr, &history, &kind, &complete), 0);
        EXPECT_EQ(doc->dpi, 600);
        EXPECT_EQ(layer.halftoneScreen.cellHeight, 10);
        ExpectSameDots(layer.store1, dots600);

        ASSERT_NE(UndoRedoStep(1, nullptr, doc.get(), nullptr, &history, &kind, &complete), 0);
        EXPECT_EQ(doc->dpi, 300);
        EXPECT_EQ(layer.halftoneScreen.cellHeight, 5);
        ExpectSameDots(layer.store1, dots300);
    }
}

}  // namespace resolution_undo_test
} // namespace vorn
