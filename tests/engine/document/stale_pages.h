#pragma once
// Pages with a store that memory left stale and marked: a vector layer's
// picture drawn at a quarter of its size (from its level 2), changed after
// its levels were built and with the levels' rebuild refused, or a material
// overlay drawn with its tiles refused. And the check that a reader of such
// a page (a save, an export, a copy, a merge) never hands out a page built
// from the stale pixels as whole.
#include "engine/document/compositor.h"
#include "engine/document/manga_document.h"
#include "engine/document/material_list.h"
#include "engine/document/vector_object.h"
#include "engine/image/image32.h"
#include "tests/engine/document/document_fixture.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/varied_layer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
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

// A page whose 32-bit layer holds a scaled material picture, its overlay
// drawn with every tile refused: the overlay has holes and carries the mark.
inline std::unique_ptr<CMangaDocument> StaleOverlayPage()
{
    auto doc = std::make_unique<CMangaDocument>(nullptr, nullptr);
    BuildLayers(*doc, {{kLayer32bpp, 1, -1}}, kStalePageW, kStalePageH);
    CMangaLayer& layer = *doc->GetLayer(0);
    PaintVaried(layer, TRect(0, 0, kStalePageW, 40), 3);
    CImage32 picture(300, 200);
    EXPECT_EQ(picture.width, 300);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.SetPixel(x, y, 0xff000000u | VariedValue(x, y, 4));
    TMaterialState placed;
    placed.x = 130;
    placed.y = 100;
    placed.mulx = 0.5;
    placed.muly = 0.5;
    EXPECT_TRUE(layer.materials.AddBitmap(picture, placed, false));
    {
        const TFailingAllocations refused(0, -1, EAllocations::kChecked);
        layer.materials.Render();
    }
    EXPECT_TRUE(layer.materials.overlayIncomplete);
    return doc;
}

// What memory left stale on a page, how such a page is made, whether it is
// still marked stale (false too when it is gone, as after a merge) and what
// makes it whole with all memory.
struct TStaleKind {
    const char* name;
    std::function<std::unique_ptr<CMangaDocument>()> make;
    std::function<bool(CMangaDocument&)> marked;
    std::function<bool(CMangaDocument&)> mend;
};

inline void PrintTo(const TStaleKind& kind, std::ostream* os)
{
    *os << kind.name;
}

inline std::vector<TStaleKind> StaleKinds()
{
    const auto picture = [](const char* name, int bpp) {
        return TStaleKind{name, [bpp] { return StalePage(bpp); },
                          [](CMangaDocument& doc) {
                              const CMangaLayer* layer = doc.LayerCount() > 0 ? doc.GetLayer(0) : nullptr;
                              return layer && layer->kind == kLayerVector && layer->objects.Count() > 0
                                     && PictureLevelsMarked(StalePicture(doc));
                          },
                          [](CMangaDocument& doc) { return StalePicture(doc).Update(); }};
    };
    return {picture("Picture32", 32), picture("Picture8", 8), picture("Picture1", 1),
            {"MaterialOverlay", StaleOverlayPage,
             [](CMangaDocument& doc) { return doc.LayerCount() > 0 && doc.GetLayer(0)->materials.overlayIncomplete; },
             [](CMangaDocument& doc) { return doc.GetLayer(0)->materials.MendOverlay(); }}};
}

// A reader of the whole page: true with its pixels, row after row, or false
// when it reports that it could not read the page whole.
using TPageRead = std::function<bool(CMangaDocument&, std::vector<TBpp32>&)>;

// The reader run on stale pages with memory refused from each point of the
// mend it makes first (CMangaCompositor::MendEdgeResults) on, and back for
// the composite after it: it must hand out the page as the page made whole
// gives it, or report that it could not, never a page of stale pixels. The
// mend's work is small enough to run on the calling thread, where
// allocations are refused.
inline void ExpectPageWholeOrReportedShort(const TStaleKind& kind, const TPageRead& read)
{
    std::vector<TBpp32> expected;
    {
        const std::unique_ptr<CMangaDocument> doc = kind.make();
        ASSERT_TRUE(kind.mend(*doc));
        ASSERT_TRUE(read(*doc, expected));
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(kStalePageW) * kStalePageH);
    }
    int used = 0;
    {
        const std::unique_ptr<CMangaDocument> doc = kind.make();
        used = CountAllocations([&] { doc->compositor->MendEdgeResults(); }, EAllocations::kChecked);
        EXPECT_FALSE(kind.marked(*doc)) << "the mend must make the page whole";
    }

    int stale = 0;
    int stillMarked = 0;
    for (const int at : RefusalPoints(used, 30)) {
        // As many refusals as the mend alone meets from `at` on: none at
        // the end, where the reader has all its memory.
        int refusals = 0;
        {
            const std::unique_ptr<CMangaDocument> doc = kind.make();
            refusals = RunRefusing(at, -1, EAllocations::kChecked, [&] {
                           doc->compositor->MendEdgeResults();
                       }).refused;
        }
        const std::unique_ptr<CMangaDocument> doc = kind.make();
        std::vector<TBpp32> page;
        bool whole = false;
        (void)RunRefusing(at, refusals, EAllocations::kChecked, [&] { whole = read(*doc, page); });
        if (!whole) {
            stillMarked += kind.marked(*doc);
            continue;
        }
        if (page != expected) {
            ++stale;
            ADD_FAILURE() << "refused from " << at << " of " << used << " for " << refusals
                          << ": the page was handed out as whole with pixels other than the page made whole gives";
        }
    }
    EXPECT_EQ(stale, 0) << "runs that handed out a stale page as whole";
    EXPECT_GT(stillMarked, 0) << "no run left the page stale for the composite";
}

} // namespace vorn::test
