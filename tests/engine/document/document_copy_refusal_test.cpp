// A whole document copied while memory runs out, from every point on or at
// one point only: the copy says it failed (by its answer or a bad_alloc), or
// it holds every layer and mask of the source with their pixels. A copy
// that lost a layer or a tile and says it succeeded would let an undo step
// or a duplicate stand for a document it is not.
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "tests/engine/document/document_fixture.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/same_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn::test {
namespace document_copy_refusal_test {

constexpr int kW = 300;
constexpr int kH = 140;

// Three pixel layers of each depth and a second mask, every store with a
// few tiles written.
void BuildSource(CMangaDocument& doc)
{
    BuildLayers(doc, {{kLayer32bpp, 1}, {kLayer8bpp, 2}, {kLayer1bpp, 3}}, kW, kH);
    for (int y = 0; y < kH; y += 37)
        for (int x = 0; x < kW; x += 41) {
            doc.GetLayer(0)->store32.SetPixel(x, y, 0xff000000u | static_cast<TBpp32>(x * 7 + y));
            doc.GetLayer(1)->store8.SetPixel(x, y, static_cast<TBpp8>(1 + (x + y) % 250));
            doc.GetLayer(2)->store1.SetPixel(x, y, 1);
        }
    int index = 0;
    ASSERT_NE(doc.AddSelectionMask(&index), nullptr);
    ASSERT_TRUE(doc.GetSelectionMask(0)->mask.Resize(kW, kH));
    doc.GetSelectionMask(0)->mask.SetPixel(kW - 1, kH - 1, 200);
}

bool WholeCopy(const CMangaDocument& copy, const CMangaDocument& src)
{
    if (copy.width != src.width || copy.height != src.height || copy.LayerCount() != src.LayerCount()
        || copy.masks.count != src.masks.count || Ids(copy) != Ids(src))
        return false;
    for (int i = 0; i < src.LayerCount(); ++i) {
        const CMangaLayer& a = *copy.GetLayer(i);
        const CMangaLayer& b = *src.GetLayer(i);
        if (a.kind != b.kind || a.document != &copy || !test::SamePixels(a.store32, b.store32) || !test::SamePixels(a.store8, b.store8)
            || !test::SamePixels(a.store1, b.store1))
            return false;
    }
    for (int i = 0; i < src.masks.count; ++i)
        if (!test::SamePixels(copy.GetSelectionMask(i)->mask, src.GetSelectionMask(i)->mask))
            return false;
    return true;
}

TEST(DocumentCopy_Refusal, ACopyThatSaysItSucceededIsWhole)
{
    CMangaDocument src(nullptr, nullptr);
    BuildSource(src);
    const auto copy = [&](CMangaDocument& target) { return target.CopyFrom(src); };
    const int used = CountAllocations([&] {
        CMangaDocument target(nullptr, nullptr);
        ASSERT_TRUE(copy(target));
        EXPECT_TRUE(WholeCopy(target, src));
    });
    int wrong = 0;
    for (const TRefusalSweep& sweep : kRefusalSweeps)
        for (const int at : RefusalPoints(used, 60)) {
            CMangaDocument target(nullptr, nullptr);
            bool copied = false;
            const TRefusedRun run = RunRefusing(at, sweep.refusals, EAllocations::kAny, [&] { copied = copy(target); });
            const bool claimed = copied && !run.threw;
            const bool bad = claimed && !WholeCopy(target, src);
            wrong += bad ? 1 : 0;
            EXPECT_FALSE(bad) << sweep.what << " " << at;
        }
    EXPECT_EQ(wrong, 0);
}

// What of a document its structure copy replaces, to tell whether a copy
// that ran out of memory left the target as it was.
struct TStructure {
    std::wstring name;
    int width = 0;
    int height = 0;
    int dpi = 0;
    std::vector<int> ids;
    int masks = 0;
    TBpp32 pixel = 0;

    static TStructure Of(const CMangaDocument& doc)
    {
        TStructure s;
        s.name = doc.name;
        s.width = doc.width;
        s.height = doc.height;
        s.dpi = doc.dpi;
        s.ids = Ids(doc);
        s.masks = doc.masks.count;
        s.pixel = doc.LayerCount() > 0 ? doc.GetLayer(0)->store32.GetPixel(5, 5) : 0;
        return s;
    }
    bool operator==(const TStructure& o) const
    {
        return name == o.name && width == o.width && height == o.height && dpi == o.dpi && ids == o.ids
               && masks == o.masks && pixel == o.pixel;
    }
};

// The target has a picture of its own: two 32-bit layers, another size,
// name and resolution.
void BuildTarget(CMangaDocument& doc)
{
    BuildLayers(doc, {{kLayer32bpp, 7}, {kLayer32bpp, 8}}, 90, 70);
    doc.name = L"Target";
    doc.SetResolution(72);
    doc.GetLayer(0)->store32.SetPixel(5, 5, 0xff123456u);
}

// The undo of a whole-document step puts the structure back with Assign
// before it fills the layers: one that ran out of memory must throw with the
// document untouched, never leave it with some of its layers gone.
TEST(DocumentCopy_Refusal, AStructureCopyIsWholeOrLeavesTheTargetAsItWas)
{
    CMangaDocument src(nullptr, nullptr);
    BuildSource(src);
    src.name = L"Source";
    src.SetResolution(144);
    CMangaDocument probe(nullptr, nullptr);
    BuildTarget(probe);
    const TStructure before = TStructure::Of(probe);
    const int used = CountAllocations([&] {
        CMangaDocument target(nullptr, nullptr);
        BuildTarget(target);
        target.Assign(src);
        EXPECT_EQ(target.LayerCount(), src.LayerCount());
    });
    int wrong = 0;
    for (const TRefusalSweep& sweep : kRefusalSweeps)
        for (const int at : RefusalPoints(used, 60)) {
            CMangaDocument target(nullptr, nullptr);
            BuildTarget(target);
            const TRefusedRun run = RunRefusing(at, sweep.refusals, EAllocations::kAny, [&] { target.Assign(src); });
            const TStructure after = TStructure::Of(target);
            bool good = false;
            if (run.threw) {
                good = after == before;
            } else {
                good = target.LayerCount() == src.LayerCount() && target.masks.count == src.masks.count
                       && target.width == src.width && target.height == src.height && target.name == src.name
                       && target.dpi == src.dpi;
                for (int i = 0; good && i < target.LayerCount(); ++i)
                    good = target.GetLayer(i)->document == &target;
                for (int i = 0; good && i < target.masks.count; ++i)
                    good = target.GetSelectionMask(i)->document == &target;
            }
            wrong += good ? 0 : 1;
            EXPECT_TRUE(good) << sweep.what << " " << at << (run.threw ? " (threw)" : "");
        }
    EXPECT_EQ(wrong, 0);
}

} // namespace document_copy_refusal_test
} // namespace vorn::test
