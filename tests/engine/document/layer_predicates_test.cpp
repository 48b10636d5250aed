/*
 * Builds small documents from layer plans and checks the yes or no answers a document gives before
 * a layer command, then its whole-document queries, vector object lookup and copying of raster
 * content. A plan gives a layer's kind, its id and optionally the id of the folder it sits in,
 * bottom layer first. BuildLayers called again on the same document begins a new stack, and it
 * leaves the top layer active, so a test that doesn't call SetActiveLayer judges the top layer.
 * Many checks change one field after another on a shared document, so their order matters.
 */
#include "engine/document/manga_document.h"

#include "tests/engine/document/document_fixture.h"

#include <gtest/gtest.h>

namespace vorn {
namespace layer_predicates_test {

using test::BuildLayers;
using test::TLayerPlan;

TEST(LayerPredicates, AddAndMove)
{
    // A lone layer has no neighbour to pass, and deleting it would leave the document empty.
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}});
    EXPECT_TRUE(doc.CanAddLayer());
    EXPECT_FALSE(doc.CanMoveLayerUp());
    EXPECT_FALSE(doc.CanMoveLayerDown());
    EXPECT_FALSE(doc.CanDeleteLayer());

    // Up means towards higher indices: layer 0 may pass layer 1 but has nothing beneath it.
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer32bpp, 1}});
    doc.SetActiveLayer(0);
    EXPECT_TRUE(doc.CanMoveLayerUp());
    EXPECT_FALSE(doc.CanMoveLayerDown());
    // Layer 0 is the lowest again but now a folder's member, and it may still move down, since
    // stepping out of the folder counts as a move.
    BuildLayers(doc, {{kLayer32bpp, 0, 1}, {kLayerFolder, 1}});
    doc.SetActiveLayer(0);
    EXPECT_TRUE(doc.CanMoveLayerDown());
    doc.SetActiveLayer(1);
    EXPECT_FALSE(doc.CanMoveLayerUp());
}

TEST(LayerPredicates, DropRules)
{
    CMangaDocument doc(nullptr, nullptr);
    // 0 plain; 1, 2 in folder F (id 3) at 3; 4 plain.
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer32bpp, 1, 3}, {kLayer32bpp, 2, 3}, {kLayerFolder, 3}, {kLayer32bpp, 4}});
    const struct {
        // Gap n lies just under layer n, so 0 is below the whole stack and 5 is above the top one
        // of five layers.
        int gap;
        int source;
        bool result;
        // Tells two refusals apart. A drop just above the source's own place, such as gap 3 for
        // layer 2 or gap 4 for folder 3, changes nothing and is not forbidden; putting folder 3 at
        // gap 1 or 2, beside its own members, is.
        bool forbidden;
    } single[] = {
        {3, 2, false, false},
        {2, 2, false, true},
        {0, 2, true, false},
        {5, 0, true, false},
        {4, 3, false, false},
        {2, 3, false, true},
        {1, 3, false, true},
        {0, 3, true, false},
        {5, 3, true, false},
    };
    for (const auto& c : single) {
        doc.SetActiveLayer(c.source);
        bool forbidden = false;
        EXPECT_EQ(doc.CanDropLayer(c.gap, c.source, &forbidden), c.result) << c.gap << " " << c.source;
        EXPECT_EQ(forbidden, c.forbidden) << c.gap << " " << c.source;
    }

    // Two layers dragged together: plain layer 4 and layer 1 from inside the folder.
    doc.SetActiveLayer(4);
    doc.layers.SetSelected(1, true);
    bool forbidden = false;
    EXPECT_FALSE(doc.CanDropLayer(3, 4, &forbidden));
    EXPECT_TRUE(forbidden);
    // The flag still holds true from the refused drop, so the call has to write false itself. The
    // loop above starts each row from false and could not show that.
    EXPECT_TRUE(doc.CanDropLayer(0, 4, &forbidden));
    EXPECT_FALSE(forbidden);
}

TEST(LayerPredicates, DuplicateAndDeleteLimits)
{
    // Both stacks hold 1000 layers and differ just in how many belong to the folder, so the answer
    // depends on the members being copied too: 20 members and the folder would make 1021 layers,
    // which is accepted, while 30 would make 1031, which is not.
    const struct {
        int members;
        bool canDuplicate;
    } cases[] = {{30, false}, {20, true}};
    for (const auto& c : cases) {
        std::vector<TLayerPlan> plans;
        for (int i = 0; i < 1000; ++i) {
            // The members are the layers directly under the folder at 999: with 30 of them,
            // indices 969 to 998.
            const bool member = i >= 1000 - 1 - c.members && i < 999;
            plans.push_back({i == 999 ? kLayerFolder : kLayer32bpp, i, member ? 999 : -1});
        }
        CMangaDocument doc(nullptr, nullptr);
        BuildLayers(doc, plans, 8, 8);
        doc.SetActiveLayer(999);
        EXPECT_EQ(doc.CanDuplicate(), c.canDuplicate) << c.members;
        // Deleting the folder is allowed because layers outside it remain, 969 or 979 of them.
        EXPECT_TRUE(doc.CanDeleteLayer());
    }

    CMangaDocument doc(nullptr, nullptr);
    // The folder holds the rest of the document, so deleting it would leave no layer, although
    // duplicating it is fine.
    BuildLayers(doc, {{kLayer32bpp, 0, 2}, {kLayer32bpp, 1, 2}, {kLayerFolder, 2}});
    EXPECT_FALSE(doc.CanDeleteLayer());
    EXPECT_TRUE(doc.CanDuplicate());
    doc.SetActiveLayer(0);
    EXPECT_TRUE(doc.CanDeleteLayer());
    // A locked folder protects its members: layer 0 itself is not locked.
    doc.GetLayer(2)->locked = 1;
    EXPECT_FALSE(doc.CanDeleteLayer());
    doc.GetLayer(2)->locked = 0;
    // The lock is off again, so this refusal comes from the selection, which together with active
    // layer 0 now covers the whole stack.
    doc.layers.SetSelected(1, true);
    doc.layers.SetSelected(2, true);
    EXPECT_FALSE(doc.CanDeleteLayer());

    // An empty folder counts like a leaf, and layer 0 would survive its deletion.
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayerFolder, 1}});
    EXPECT_TRUE(doc.ActiveIsLeafOrEmptyFolder());
    EXPECT_TRUE(doc.CanDeleteLayer());
}

TEST(LayerPredicates, MergeDown)
{
    struct Side {
        std::uint32_t kind;
        int mode;
        bool clipping;
    };
    // In these rows a 32-bit lower layer takes any raster depth, mode or clipping from above,
    // unless it clips as well. A shallower one needs an upper layer of the same mode, without
    // clipping and no deeper than itself: 1 onto 8 bits passes, 8 onto 1 does not. Vector and text
    // layers don't merge.
    const struct {
        Side below;
        Side above;
        bool result;
    } cases[] = {
        {{kLayer32bpp, 1, false}, {kLayer1bpp, 1, false}, true},
        {{kLayer8bpp, 1, false}, {kLayer32bpp, 1, false}, false},
        {{kLayer8bpp, 1, false}, {kLayer8bpp, 2, false}, false},
        {{kLayer8bpp, 2, false}, {kLayer8bpp, 2, false}, true},
        {{kLayer8bpp, 1, false}, {kLayer1bpp, 1, false}, true},
        {{kLayer1bpp, 1, false}, {kLayer8bpp, 1, false}, false},
        {{kLayer32bpp, 1, false}, {kLayer32bpp, 3, true}, true},
        {{kLayer8bpp, 1, false}, {kLayer8bpp, 1, true}, false},
        {{kLayer32bpp, 1, false}, {kLayer8bpp, 1, true}, true},
        {{kLayer32bpp, 2, false}, {kLayer32bpp, 9, false}, true},
        {{kLayerVector, 1, false}, {kLayer32bpp, 1, false}, false},
        {{kLayer32bpp, 1, false}, {kLayerText, 1, false}, false},
        {{kLayer32bpp, 1, true}, {kLayer32bpp, 1, true}, false},
    };
    for (const auto& c : cases) {
        CMangaDocument doc(nullptr, nullptr);
        // The top layer is active, so the question is about layer 2 onto layer 1; layer 0 stays
        // out of it.
        BuildLayers(doc, {{kLayer32bpp, 0}, {c.below.kind, 1}, {c.above.kind, 2}});
        doc.GetLayer(1)->mode = c.below.mode;
        doc.GetLayer(1)->clipping = c.below.clipping;
        doc.GetLayer(2)->mode = c.above.mode;
        doc.GetLayer(2)->clipping = c.above.clipping;
        EXPECT_EQ(doc.CanMergeDown(), c.result)
            << c.above.kind << "/" << c.above.mode << " onto " << c.below.kind << "/" << c.below.mode;
    }

    // Layer 1 is the lowest in its folder and layer 0 lies outside, so there is no partner at the
    // same depth of nesting; layer 0 has nothing below it at all.
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer32bpp, 1, 3}, {kLayerFolder, 3}});
    doc.SetActiveLayer(1);
    EXPECT_FALSE(doc.CanMergeDown());
    doc.SetActiveLayer(0);
    EXPECT_FALSE(doc.CanMergeDown());
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer32bpp, 1}});
    // The lower layer receives the pixels, so its lock is enough to refuse.
    doc.GetLayer(0)->locked = 1;
    EXPECT_FALSE(doc.CanMergeDown());
}

TEST(LayerPredicates, ClippingAndMaskToggles)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer32bpp, 1}, {kLayer32bpp, 2}});
    doc.GetLayer(0)->clipping = 1;
    EXPECT_FALSE(doc.CanToggleClipping(1));
    EXPECT_TRUE(doc.CanToggleClipping(2));
    // The same question was answered yes just before, so the mask is what turns it to no.
    doc.GetLayer(2)->masking = 1;
    EXPECT_FALSE(doc.CanToggleClipping(2));
    EXPECT_TRUE(doc.CanToggleMask(false));
    doc.GetLayer(2)->masking = 0;
    // The reverse holds too: with clipping on, a mask can't be switched on, until clipping is
    // cleared below.
    doc.GetLayer(2)->clipping = 1;
    EXPECT_TRUE(doc.CanToggleClipping(0));
    EXPECT_FALSE(doc.CanToggleMask(true));
    doc.GetLayer(2)->clipping = 0;
    EXPECT_TRUE(doc.CanToggleMask(true));
}

TEST(LayerQueries, WholeDocument)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer1bpp, 0}, {kLayer32bpp, 1}, {kLayerFolder, 2}, {kLayerVector, 3}});
    // Hidden layers don't raise the depth: without the 32-bit layer, 8 is enough.
    doc.GetLayer(1)->visible = 0;
    EXPECT_EQ(doc.RequiredColorDepth(), 8);
    doc.GetLayer(1)->visible = 1;
    EXPECT_EQ(doc.RequiredColorDepth(), 32);
    doc.GetLayer(1)->visible = 0;
    // A 1-bit layer drawn in a colour needs 32 bits as well, even with the 32-bit layer hidden.
    doc.GetLayer(0)->color = 0xffff0000u;
    EXPECT_EQ(doc.RequiredColorDepth(), 32);
    EXPECT_TRUE(doc.HasColoredMonoLayers());
    // Hiding it lowers the depth again, but the search for coloured mono layers ignores
    // visibility.
    doc.GetLayer(0)->visible = 0;
    EXPECT_EQ(doc.RequiredColorDepth(), 8);
    EXPECT_TRUE(doc.HasColoredMonoLayers());

    EXPECT_FALSE(doc.HasOffsetOrSizedLayers());
    // Layer 1 is hidden here, so offsets count whether or not a layer shows.
    doc.GetLayer(1)->ofsx = -128;
    EXPECT_TRUE(doc.HasOffsetOrSizedLayers());
    doc.GetLayer(1)->ofsx = 0;
    // The offset is back at 0, which leaves the 10 by 10 store, unlike the document's size, as the
    // sole reason for the answer.
    ASSERT_TRUE(doc.GetLayer(0)->store1.Resize(10, 10));
    EXPECT_TRUE(doc.HasOffsetOrSizedLayers());

    EXPECT_TRUE(doc.HasVectorLayers());
    EXPECT_FALSE(doc.HasClippingLayers());
    EXPECT_FALSE(doc.HasMaskLayers());
    EXPECT_FALSE(doc.HasHalftoneLayers());
    EXPECT_EQ(doc.CountNonFolderLayers(), 3);
    // Layers 0 and 1 are both hidden, yet their flags are found.
    doc.GetLayer(1)->clipping = 1;
    doc.GetLayer(0)->masking = 1;
    EXPECT_TRUE(doc.HasClippingLayers());
    EXPECT_TRUE(doc.HasMaskLayers());

    doc.SetActiveLayer(1);
    EXPECT_FALSE(doc.ActiveIsEditableRaster());
    doc.GetLayer(1)->visible = 1;
    EXPECT_TRUE(doc.ActiveIsEditableRaster());
    EXPECT_FALSE(doc.ActiveIsVectorOrFolderWithRoom());
    doc.SetActiveLayer(3);
    EXPECT_TRUE(doc.ActiveIsVectorOrFolderWithRoom());
}

}  // namespace layer_predicates_test
} // namespace vorn

namespace vorn {
namespace layer_predicates_test {

// Vector layers: objects by index, the active layer's list and whether it
// can be edited, comic objects and text strings over the whole document.
TEST(LayerQueries, VectorObjectsAcrossTheDocument)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayerVector, 0}, {kLayer32bpp, 1}, {kLayerVector, 2}, {kLayerText, 3}, {kLayerFolder, 4}});
    CMangaLayer& first = *doc.GetLayer(0);
    CMangaLayer& second = *doc.GetLayer(2);
    // A failed ASSERT leaves just this lambda, not the test. Index -1 appends, which the lookups
    // by index below rely on.
    const auto add = [&](CMangaLayer& layer, int kind, const wchar_t* name) {
        CMangaVectorObject* o = doc.AddVectorObject(&layer, -1);
        ASSERT_NE(o, nullptr);
        o->kind = kind;
        o->name = name;
    };
    add(first, kVectorText, L"Hello");
    add(first, kVectorComicGuide, L"Page");
    add(first, kVectorText, L"Hell");
    add(second, kVectorText, L"Hello");
    add(second, kVectorComicGuide, L"Page 2");
    add(second, kVectorRect, L"Box");
    add(second, kVectorText, L"");

    EXPECT_EQ(doc.GetVectorObject(2, 2)->name, L"Box");
    // The layer has four objects, so 4 is the first index past the end.
    EXPECT_EQ(doc.GetVectorObject(2, 4), nullptr);
    EXPECT_EQ(doc.GetVectorObject(2, -1), nullptr);
    EXPECT_EQ(doc.GetVectorObject(1, 0), nullptr) << "a raster layer has no objects";
    EXPECT_EQ(doc.GetVectorObject(9, 0), nullptr);
    EXPECT_EQ(doc.CountComicObjects(), 2);

    // The list starts with one string to show that existing entries are kept and not repeated.
    // "Hello" occurs in two layers but is added once, "Hell" is told apart from it by its full
    // text, and an empty string counts as a text.
    std::vector<std::wstring> texts = {L"Hell"};
    doc.CollectTextObjectStrings(texts);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"Hell", L"Hello", L""}));

    struct Case {
        int active;
        bool visible;
        bool locked;
        bool editable;
        bool hasList;
    };
    // Hiding or locking a vector layer stops editing but not access to its list. A raster layer
    // can be edited without having a list; text layers and folders have neither.
    for (const Case& c : {Case{0, true, false, true, true}, Case{0, false, false, false, true},
                          Case{0, true, true, false, true}, Case{1, true, false, true, false},
                          Case{3, true, false, false, false}, Case{4, true, false, false, false}}) {
        doc.SetActiveLayer(c.active);
        CMangaLayer& layer = *doc.ActiveLayer();
        layer.visible = c.visible ? 1 : 0;
        layer.locked = c.locked ? 1 : 0;
        EXPECT_EQ(doc.ActiveIsEditableKind(), c.editable) << c.active;
        EXPECT_EQ(doc.ActiveVectorObjects() == &layer.objects, c.hasList) << c.active;
        // Needed beside the comparison above, which a pointer to some other list would also
        // satisfy when none is expected.
        EXPECT_EQ(doc.ActiveVectorObjects() != nullptr, c.hasList) << c.active;
        // Layer 0 was last left locked by its third row; undoing that makes the empty list the one
        // reason for the refusal after the loop.
        layer.visible = 1;
        layer.locked = 0;
    }
    first.objects.Clear();
    doc.SetActiveLayer(0);
    EXPECT_FALSE(doc.ActiveIsEditableKind()) << "an empty vector layer holds nothing to edit";
}

// The content of each raster depth as 32-bit pixels: colour for 32 bits,
// black with the coverage as alpha for 1 and 8 bits.
TEST(LayerQueries, CopyContentToImageByDepth)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer8bpp, 1}, {kLayer1bpp, 2}, {kLayerVector, 3}}, 300, 200);
    // The two marked pixels span the content: x from 150 to 200 gives a width of 51, y from 20 to
    // 60 a height of 41.
    doc.GetLayer(0)->store32.SetPixel(150, 20, 0x80102030u);
    doc.GetLayer(0)->store32.SetPixel(200, 60, 0xff405060u);
    // A red layer colour that must not appear in the copy: coverage 100 becomes 0x64000000, black
    // with alpha 0x64.
    doc.GetLayer(1)->color = 0xffff0000u;
    doc.GetLayer(1)->store8.SetPixel(150, 20, 100);
    doc.GetLayer(1)->store8.SetPixel(200, 60, 255);
    doc.GetLayer(2)->store1.SetPixel(150, 20, 1);
    doc.GetLayer(2)->store1.SetPixel(200, 60, 1);
    struct Case {
        int layer;
        TBpp32 first;
        TBpp32 second;
    };
    for (const Case& c : {Case{0, 0x80102030u, 0xff405060u}, Case{1, 0x64000000u, 0xff000000u},
                          Case{2, 0xff000000u, 0xff000000u}}) {
        const CMangaLayer& layer = *doc.GetLayer(c.layer);
        CImage32 cropped;
        ASSERT_TRUE(layer.CopyContentToImage(cropped, true)) << c.layer;
        EXPECT_EQ(cropped.width, 51) << c.layer;
        EXPECT_EQ(cropped.height, 41) << c.layer;
        EXPECT_EQ(cropped.GetPixel(0, 0), c.first) << c.layer;
        EXPECT_EQ(cropped.GetPixel(50, 40), c.second) << c.layer;
        EXPECT_EQ(cropped.GetPixel(1, 0), 0u) << c.layer;
        CImage32 whole;
        ASSERT_TRUE(layer.CopyContentToImage(whole, false)) << c.layer;
        EXPECT_EQ(whole.width, 300) << c.layer;
        EXPECT_EQ(whole.GetPixel(200, 60), c.second) << c.layer;
    }
    // A failed copy must leave its target alone, so the image gets a size and colour that no copy
    // here would produce.
    CImage32 kept(3, 3);
    kept.Fill(0x11223344u);
    EXPECT_FALSE(doc.GetLayer(3)->CopyContentToImage(kept, false)) << "vector layers have no store to copy";
    // Without content there is nothing to crop to, so this too fails.
    doc.GetLayer(0)->store32.Clear();
    EXPECT_FALSE(doc.GetLayer(0)->CopyContentToImage(kept, true));
    EXPECT_EQ(kept.width, 3);
    EXPECT_EQ(kept.GetPixel(1, 1), 0x11223344u);
}

}  // namespace layer_predicates_test
} // namespace vorn
