#include "engine/document/manga_document.h"

#include "tests/engine/document/document_fixture.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::BuildLayers;
using test::TLayerPlan;

TEST(LayerPredicates, AddAndMove)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}});
    EXPECT_TRUE(doc.CanAddLayer());
    EXPECT_FALSE(doc.CanMoveLayerUp());
    EXPECT_FALSE(doc.CanMoveLayerDown());
    EXPECT_FALSE(doc.CanDeleteLayer());

    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer32bpp, 1}});
    doc.SetActiveLayer(0);
    EXPECT_TRUE(doc.CanMoveLayerUp());
    EXPECT_FALSE(doc.CanMoveLayerDown());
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
        int gap;
        int source;
        bool result;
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

    doc.SetActiveLayer(4);
    doc.layers.SetSelected(1, true);
    bool forbidden = false;
    EXPECT_FALSE(doc.CanDropLayer(3, 4, &forbidden));
    EXPECT_TRUE(forbidden);
    EXPECT_TRUE(doc.CanDropLayer(0, 4, &forbidden));
    EXPECT_FALSE(forbidden);
}

TEST(LayerPredicates, DuplicateAndDeleteLimits)
{
    const struct {
        int members;
        bool canDuplicate;
    } cases[] = {{30, false}, {20, true}};
    for (const auto& c : cases) {
        std::vector<TLayerPlan> plans;
        for (int i = 0; i < 1000; ++i) {
            const bool member = i >= 1000 - 1 - c.members && i < 999;
            plans.push_back({i == 999 ? kLayerFolder : kLayer32bpp, i, member ? 999 : -1});
        }
        CMangaDocument doc(nullptr, nullptr);
        BuildLayers(doc, plans, 8, 8);
        doc.SetActiveLayer(999);
        EXPECT_EQ(doc.CanDuplicate(), c.canDuplicate) << c.members;
        EXPECT_TRUE(doc.CanDeleteLayer());
    }

    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0, 2}, {kLayer32bpp, 1, 2}, {kLayerFolder, 2}});
    EXPECT_FALSE(doc.CanDeleteLayer());
    EXPECT_TRUE(doc.CanDuplicate());
    doc.SetActiveLayer(0);
    EXPECT_TRUE(doc.CanDeleteLayer());
    doc.GetLayer(2)->locked = 1;
    EXPECT_FALSE(doc.CanDeleteLayer());
    doc.GetLayer(2)->locked = 0;
    doc.layers.SetSelected(1, true);
    doc.layers.SetSelected(2, true);
    EXPECT_FALSE(doc.CanDeleteLayer());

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
        BuildLayers(doc, {{kLayer32bpp, 0}, {c.below.kind, 1}, {c.above.kind, 2}});
        doc.GetLayer(1)->mode = c.below.mode;
        doc.GetLayer(1)->clipping = c.below.clipping;
        doc.GetLayer(2)->mode = c.above.mode;
        doc.GetLayer(2)->clipping = c.above.clipping;
        EXPECT_EQ(doc.CanMergeDown(), c.result)
            << c.above.kind << "/" << c.above.mode << " onto " << c.below.kind << "/" << c.below.mode;
    }

    CMangaDocument doc(nullptr, nullptr);
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer32bpp, 1, 3}, {kLayerFolder, 3}});
    doc.SetActiveLayer(1);
    EXPECT_FALSE(doc.CanMergeDown());
    doc.SetActiveLayer(0);
    EXPECT_FALSE(doc.CanMergeDown());
    BuildLayers(doc, {{kLayer32bpp, 0}, {kLayer32bpp, 1}});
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
    doc.GetLayer(2)->masking = 1;
    EXPECT_FALSE(doc.CanToggleClipping(2));
    EXPECT_TRUE(doc.CanToggleMask(false));
    doc.GetLayer(2)->masking = 0;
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
    doc.GetLayer(1)->visible = 0;
    EXPECT_EQ(doc.RequiredColorDepth(), 8);
    doc.GetLayer(1)->visible = 1;
    EXPECT_EQ(doc.RequiredColorDepth(), 32);
    doc.GetLayer(1)->visible = 0;
    doc.GetLayer(0)->color = 0xffff0000u;
    EXPECT_EQ(doc.RequiredColorDepth(), 32);
    EXPECT_TRUE(doc.HasColoredMonoLayers());
    doc.GetLayer(0)->visible = 0;
    EXPECT_EQ(doc.RequiredColorDepth(), 8);
    EXPECT_TRUE(doc.HasColoredMonoLayers());

    EXPECT_FALSE(doc.HasOffsetOrSizedLayers());
    doc.GetLayer(1)->ofsx = -128;
    EXPECT_TRUE(doc.HasOffsetOrSizedLayers());
    doc.GetLayer(1)->ofsx = 0;
    ASSERT_TRUE(doc.GetLayer(0)->store1.Resize(10, 10));
    EXPECT_TRUE(doc.HasOffsetOrSizedLayers());

    EXPECT_TRUE(doc.HasVectorLayers());
    EXPECT_FALSE(doc.HasClippingLayers());
    EXPECT_FALSE(doc.HasMaskLayers());
    EXPECT_FALSE(doc.HasHalftoneLayers());
    EXPECT_EQ(doc.CountNonFolderLayers(), 3);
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

} // namespace
} // namespace vorn
