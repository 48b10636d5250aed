// The one-pass clipping table against the document's own per-layer queries
// on random layer trees with nested folders (pass-through and composited),
// clipping and mask flags everywhere, folders included.
#include "engine/document/clip_groups.h"

#include "engine/document/manga_document.h"
#include "tests/engine/document/document_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn {
namespace clip_groups_test {

using test::BuildLayers;
using test::TLayerPlan;

// Grows a random layer tree from a seed. The test goes on drawing from the same generator for the
// layer flags, so one seed fixes a whole round.
struct TGen {
    std::uint32_t seed = 1;
    int nextId = 1;
    std::vector<TLayerPlan> plans;

    std::uint32_t Next()
    {
        // Unsigned overflow wraps, so a seed repeats its sequence. Bits 16 to 30 are returned (0
        // to 32767), as the lowest bits of such a generator have short cycles.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    }
    // The contents of one folder, bottom to top; folders after their own
    // contents.
    void Contents(int parentId, int depth)
    {
        const int count = 1 + static_cast<int>(Next() % 6);
        for (int k = 0; k < count; ++k) {
            // Folders open at depths 0 to 2 only, so the recursion ends at depth 3, where the
            // depth test also skips the draw.
            if (depth < 3 && Next() % 4 == 0) {
                // Taken before the contents are made, since they name it as their parent although
                // the folder is pushed after them.
                const int id = nextId++;
                Contents(id, depth + 1);
                plans.push_back({kLayerFolder, id, parentId});
            } else {
                plans.push_back({kLayer32bpp, nextId++, parentId});
            }
        }
    }
};

TEST(ClipGroups, EqualTheDocumentsQueriesOnRandomTrees)
{
    for (std::uint32_t round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        TGen gen;
        gen.seed = round * 7919u + 1u;
        gen.Contents(-1, 0);
        CMangaDocument doc(nullptr, nullptr);
        BuildLayers(doc, gen.plans, 4, 4);
        for (int i = 0; i < doc.LayerCount(); ++i) {
            CMangaLayer& layer = *doc.GetLayer(i);
            // One draw settles the flags: r = 21 divides by 3 and by 7, so that layer both clips
            // and masks.
            const std::uint32_t r = gen.Next();
            layer.clipping = r % 3 == 0 ? 1 : 0;
            layer.masking = r % 7 == 0 ? 1 : 0;
            if (layer.IsFolder() && (r >> 4) % 2 == 0)
                layer.mode = 1;
        }
        TClipGroups groups;
        groups.Build(doc);
        for (int i = 0; i < doc.LayerCount(); ++i) {
            const auto at = static_cast<std::size_t>(i);
            TRect* rect = nullptr;
            const CImage32* buffer = doc.GetClipBaseBuffer(i, &rect, -1);
            // The table holds layer indices, negative for no base. Pointers are compared, so an
            // equal picture in another buffer would fail.
            const CImage32* fromTable = groups.clipBase[at] >= 0 ? doc.GetLayer(groups.clipBase[at])->GetClipBuffer(-1)
                                                                 : nullptr;
            EXPECT_EQ(fromTable, buffer) << "clip base of " << i;
            EXPECT_EQ(groups.hasClippedAbove[at], doc.HasClippedLayersAbove(i)) << "group start at " << i;
            EXPECT_EQ(groups.groupEndBase[at], doc.FindClipGroupBase(doc.GetLayer(i), i)) << "group end at " << i;
        }
    }
}

}  // namespace clip_groups_test
} // namespace vorn
