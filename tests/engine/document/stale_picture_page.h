#pragma once
// A page whose one vector layer holds a picture drawn at a quarter of its
// size (from its level 2), changed after its levels were built and with the
// levels' rebuild refused: the levels keep the picture from before the
// change and carry the mark, as when memory ran out. And the check that a
// reader of such a page (a save, an export, a copy) never hands out a page
// built from the stale levels as whole.
#include "engine/document/compositor.h"
#include "engine/document/manga_document.h"
#include "engine/document/vector_object.h"
#include "tests/engine/document/document_fixture.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/varied_layer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace vorn::test {

// The picture, drawn at a quarter of its size onto the page: its level 2.
inline constexpr int kStalePictureW = 1024;
inline constexpr int kStalePictureH = 768;
inline constexpr int kStalePageW = kStalePictureW / 4;
inline constexpr int kStalePageH = kStalePictureH / 4;
// Painted before the levels are built, then where nothing was: the levels
// need new tiles for the change.
inline const TRect kStaleBefore(0, 0, 350, 250);
inline const TRect kStaleChange(560, 420, 400, 300);

inline bool PictureLevelsMarked(const CMangaVectorObject& object)
{
    return object.levels32.incomplete || object.levels8.incomplete || object.levels1.incomplete;
}

// A page with one vector layer holding the picture of the depth, changed
// after its levels were built and its levels' rebuild refused: the levels
// keep the picture from before and carry the mark.
inline std::unique_ptr<CMangaDocument> StalePage(int bpp)
{
    auto doc = std::make_unique<CMangaDocument>(nullptr, nullptr);
    BuildLayers(*doc, {{kLayerVector, 1, -1}}, kStalePageW, kStalePageH);
    CMangaVectorObject* object = doc->GetLayer(0)->objects.AppendNew();
    EXPECT_NE(object, nullptr);
    if (!object)
        return doc;
    CMangaLayer pixels;
    pixels.kind = bpp == 32 ? kLayer32bpp : bpp == 8 ? kLayer8bpp : kLayer1bpp;
    EXPECT_TRUE(pixels.SetSize(kStalePictureW, kStalePictureH));
    PaintVaried(pixels, kStaleBefore, 1);
    const auto setPicture = [&] {
        if (bpp == 32)
            return object->SetImage32(pixels.store32, kVectorImage);
        if (bpp == 8)
            return object->SetImage8(pixels.store8, kVectorImage);
        return object->SetImage1(pixels.store1, kVectorImage);
    };
    EXPECT_TRUE(setPicture());
    object->zoomx = 0.25;
    object->zoomy = 0.25;
    PaintVaried(pixels, kStaleChange, 2);
    if (bpp == 32)
        EXPECT_TRUE(object->image32.Assign(pixels.store32));
    else if (bpp == 8)
        EXPECT_TRUE(object->image8.Assign(pixels.store8));
    else
        EXPECT_TRUE(object->image1.Assign(pixels.store1));
    {
        const TFailingAllocations refused(0, -1, EAllocations::kChecked);
        (void)object->Update();
    }
    EXPECT_TRUE(PictureLevelsMarked(*object));
    return doc;
}

inline CMangaVectorObject& StalePicture(CMangaDocument& doc)
{
    return *doc.GetLayer(0)->objects.Get(0);
}

// A reader of the whole page: true with its pixels, row after row, or false
// when it reports that it could not read the page whole.
using TPageRead = std::function<bool(CMangaDocument&, std::vector<TBpp32>&)>;

// The reader run on stale pages with memory refused from each point of the
// mend it makes first (CMangaCompositor::MendEdgeResults) on, and back for
// the composite after it: it must hand out the page as levels made whole
// give it, or report that it could not, never a page of stale levels. The
// mend's reductions are few enough to run on the calling thread, where
// allocations are refused.
inline void ExpectPageWholeOrReportedShort(int bpp, const TPageRead& read)
{
    std::vector<TBpp32> expected;
    {
        const std::unique_ptr<CMangaDocument> doc = StalePage(bpp);
        ASSERT_TRUE(StalePicture(*doc).Update());
        ASSERT_TRUE(read(*doc, expected));
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(kStalePageW) * kStalePageH);
    }
    int used = 0;
    {
        const std::unique_ptr<CMangaDocument> doc = StalePage(bpp);
        used = CountAllocations([&] { doc->compositor->MendEdgeResults(); }, EAllocations::kChecked);
        ASSERT_FALSE(PictureLevelsMarked(StalePicture(*doc)));
    }
    ASSERT_GT(used, 0);

    int stale = 0;
    int stillMarked = 0;
    for (const int at : RefusalPoints(used, 30)) {
        // As many refusals as the mend alone meets from `at` on.
        int refusals = 0;
        {
            const std::unique_ptr<CMangaDocument> doc = StalePage(bpp);
            refusals = RunRefusing(at, -1, EAllocations::kChecked, [&] {
                           doc->compositor->MendEdgeResults();
                       }).refused;
        }
        if (refusals == 0)
            continue;
        const std::unique_ptr<CMangaDocument> doc = StalePage(bpp);
        std::vector<TBpp32> page;
        bool whole = false;
        (void)RunRefusing(at, refusals, EAllocations::kChecked, [&] { whole = read(*doc, page); });
        if (!whole) {
            // A merge that failed after its composite may have left no
            // picture to ask.
            const CMangaLayer* layer = doc->LayerCount() > 0 ? doc->GetLayer(0) : nullptr;
            if (layer && layer->kind == kLayerVector && layer->objects.Count() > 0)
                stillMarked += PictureLevelsMarked(StalePicture(*doc));
            continue;
        }
        if (page != expected) {
            ++stale;
            ADD_FAILURE() << "refused from " << at << " of " << used << " for " << refusals
                          << ": the page was handed out as whole with pixels other than the levels made whole give";
        }
    }
    EXPECT_EQ(stale, 0) << "runs that handed out a stale page as whole";
    EXPECT_GT(stillMarked, 0) << "no run left the levels stale for the composite";
}

} // namespace vorn::test
