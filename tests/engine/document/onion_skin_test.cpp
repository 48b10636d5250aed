/*
 * Checks how a layer stack is divided into frames and how the frames on either side of a layer
 * become ink images. Each top-level layer makes one frame, and a folder shares its frame with the
 * layers inside it. The lookups translate between layer indices and frame numbers, giving -1 where
 * there is no match. UpdateNeighbourFrames takes a layer index and fills the two inks, from which
 * the reduced levels follow.
 */
#include "engine/document/onion_skin.h"

#include "engine/document/manga_document.h"
#include "tests/engine/document/document_fixture.h"

#include <gtest/gtest.h>

namespace vorn {
namespace onion_skin_test {

using test::BuildLayers;

// Bottom to top: A (top level), m1 and m2 (inside folder F), F, B.
class OnionSkinFrames : public ::testing::Test {
protected:
    CMangaDocument doc{nullptr, nullptr};
    COnionSkin& skin() { return *doc.onionSkin; }
    void SetUp() override
    {
        BuildLayers(doc, {{kLayer32bpp, 1, -1}, {kLayer32bpp, 2, 9}, {kLayer32bpp, 3, 9}, {kLayerFolder, 9, -1},
                          {kLayer32bpp, 4, -1}});
    }
};

TEST_F(OnionSkinFrames, DefaultsAndTints)
{
    EXPECT_FALSE(skin().enabled);
    EXPECT_TRUE(skin().showNeighbours);
    EXPECT_EQ(skin().currentFrame, 0);
    EXPECT_FALSE(skin().baseFrame);
    // The pyramid has to point at the ink held in the same skin, so that its full-size level and
    // the ink are one image.
    EXPECT_EQ(skin().previousLevels.base, &skin().previousInk);
    EXPECT_EQ(skin().nextLevels.levels[6]->width, 1);
    EXPECT_EQ(OnionTintRed(), 0xffff0000u);
    EXPECT_EQ(OnionTintGreen(), 0xff00ff00u);
    EXPECT_EQ(OnionTintAmount(), 64);
}

TEST_F(OnionSkinFrames, FramesFollowTopLevelLayers)
{
    // Layers 1 to 3 are m1, m2 and their folder F, so they share frame 1 and B becomes frame 2.
    const int frames[] = {0, 1, 1, 1, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(skin().FrameOfLayer(i), frames[i]) << i;
    EXPECT_EQ(skin().FrameOfLayer(5), -1);
    EXPECT_EQ(skin().FrameOfLayer(-1), -1);
    EXPECT_EQ(skin().LayerOfFrame(0), 0);
    // A folder frame is represented by the folder itself at index 3, not by its lowest member at
    // index 1.
    EXPECT_EQ(skin().LayerOfFrame(1), 3);
    EXPECT_EQ(skin().LayerOfFrame(2), 4);
    EXPECT_EQ(skin().LayerOfFrame(3), -1);
    EXPECT_EQ(skin().LayerOfFrame(-1), -1);

    TFrameList list;
    list.Build(skin());
    EXPECT_EQ(list.items, (std::vector<std::int32_t>{0, 3, 4}));

    // The answers are layer indices: from B in frame 2 the previous frame is 1, given as its
    // folder's index 3.
    doc.SetActiveLayer(4);
    EXPECT_EQ(skin().PrevFrameIndex(), 3);
    EXPECT_EQ(skin().NextFrameIndex(), -1);
    // Layer 1 is inside the folder, so its neighbours are those of frame 1, layers 0 and 4, and
    // not the adjacent layers 0 and 2.
    doc.SetActiveLayer(1);
    EXPECT_EQ(skin().PrevFrameIndex(), 0);
    EXPECT_EQ(skin().NextFrameIndex(), 4);
    doc.SetActiveLayer(0);
    EXPECT_EQ(skin().PrevFrameIndex(), -1);
    EXPECT_EQ(skin().SetCurrentFrameFromLayer(2), 1);
    EXPECT_EQ(skin().currentFrame, 1);
}

TEST_F(OnionSkinFrames, BottomLayerInsideAFolderIsFrameZero)
{
    // The stack starts with a folder's member, so counting must not wait for the first top-level
    // layer: both member and folder are frame 0.
    BuildLayers(doc, {{kLayer32bpp, 1, 9}, {kLayerFolder, 9, -1}, {kLayer32bpp, 2, -1}});
    EXPECT_EQ(skin().FrameOfLayer(0), 0);
    EXPECT_EQ(skin().FrameOfLayer(1), 0);
    EXPECT_EQ(skin().FrameOfLayer(2), 1);
}

TEST_F(OnionSkinFrames, BaseFrameJoinsEveryFrame)
{
    skin().baseFrame = true;
    skin().currentFrame = 2;
    // Frame 2 is current, which selects layer 4; layer 0 is added only because it is the base
    // frame.
    const bool current[] = {true, false, false, false, true};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(skin().IsCurrentFrameLayer(i), current[i]) << i;
    // The frame before layer 1 is the base, which is on show already, so it gives no previous ink.
    // Layer 4 has the folder frame before it and keeps its ink.
    EXPECT_FALSE(skin().ShowsPreviousInk(1));
    EXPECT_TRUE(skin().ShowsPreviousInk(4));
    EXPECT_FALSE(skin().ShowsNextInk(0));
    EXPECT_TRUE(skin().ShowsNextInk(1));
    skin().baseFrame = false;
    EXPECT_TRUE(skin().ShowsPreviousInk(1));
    EXPECT_TRUE(skin().ShowsNextInk(0));
    EXPECT_FALSE(skin().IsCurrentFrameLayer(0));

    skin().baseFrame = true;
    TFrameList list;
    int base = -1;
    list.BuildWithoutBase(skin(), &base);
    EXPECT_EQ(base, 0);
    EXPECT_EQ(list.items, (std::vector<std::int32_t>{3, 4}));

    BuildLayers(doc, {{kLayer32bpp, 1, 9}, {kLayerFolder, 9, -1}});
    // Reset so that the 0 left by the earlier call cannot pass for a fresh answer.
    base = -1;
    list.BuildWithoutBase(skin(), &base);
    EXPECT_EQ(base, 0);
    // The only frame is listed by its folder at index 1 while the base is reported as layer 0, so
    // the list is not empty.
    EXPECT_EQ(list.items, (std::vector<std::int32_t>{1}));
}

TEST_F(OnionSkinFrames, EmptyDocumentHasNoFrames)
{
    ASSERT_TRUE(doc.Reset(8, 8));
    EXPECT_EQ(skin().FrameOfLayer(0), -1);
    EXPECT_EQ(skin().LayerOfFrame(0), -1);
    EXPECT_EQ(skin().NextFrameIndex(), -1);
}

// Frames: A (top level), folder F holding m, and B, which is hidden. Each
// frame has one opaque black pixel of its own.
class OnionSkinInks : public ::testing::Test {
protected:
    CMangaDocument doc{nullptr, nullptr};
    COnionSkin& skin() { return *doc.onionSkin; }
    void SetUp() override
    {
        BuildLayers(doc, {{kLayer32bpp, 1, -1}, {kLayer32bpp, 2, 9}, {kLayerFolder, 9, -1}, {kLayer32bpp, 3, -1}},
                    300, 200);
        doc.GetLayer(0)->store32.SetPixel(3, 4, 0xff000000u);
        // Opaque but white, to show that ink depends on darkness and not on opacity alone.
        doc.GetLayer(0)->store32.SetPixel(200, 150, 0xffffffffu);
        doc.GetLayer(1)->store32.SetPixel(5, 6, 0xff000000u);
        doc.GetLayer(3)->store32.SetPixel(7, 8, 0xff000000u);
        doc.GetLayer(3)->visible = 0;
    }
};

TEST_F(OnionSkinInks, NeighbourFramesBecomeInksWithLevels)
{
    // A leftover value that the update has to wipe, since no layer has a pixel there.
    skin().previousInk.SetPixel(9, 9, 77);
    // Layer 2 is the folder, frame 1, so A supplies the previous ink and B the next.
    skin().UpdateNeighbourFrames(2);
    const TiledImage8& prev = skin().previousInk;
    const TiledImage8& next = skin().nextInk;
    ASSERT_EQ(prev.width, 300);
    ASSERT_EQ(prev.height, 200);
    EXPECT_EQ(prev.GetPixel(3, 4), 255) << "dark opaque line";
    EXPECT_EQ(prev.GetPixel(200, 150), 0) << "white gives no ink";
    EXPECT_EQ(prev.GetPixel(9, 9), 0) << "old ink gone";
    EXPECT_EQ(prev.FindTile(1, 1), nullptr) << "a uniform tile is kept as its fill";
    EXPECT_EQ(next.GetPixel(7, 8), 255) << "a hidden frame still gives its ink";
    EXPECT_EQ(next.GetPixel(3, 4), 0);

    const TiledImage8& level1 = *skin().previousLevels.levels[0];
    EXPECT_EQ(skin().previousLevels.base, &prev);
    EXPECT_EQ(level1.width, 150);
    EXPECT_EQ(level1.height, 100);
    // Halving takes (3, 4) to (1, 2). The value is only required to be above 0, because the dot
    // shares its two by two block with empty pixels.
    EXPECT_GT(level1.GetPixel(1, 2), 0);
    EXPECT_EQ(level1.GetPixel(3, 3), 0);

    // Layer 0 has no frame before it, so the previous ink and its levels must both be emptied; the
    // references taken above see the new state.
    skin().UpdateNeighbourFrames(0);
    EXPECT_EQ(prev.width, 300) << "a cleared ink keeps its size";
    EXPECT_FALSE(prev.HasTiles());
    EXPECT_EQ(prev.GetPixel(3, 4), 0);
    EXPECT_EQ(skin().previousLevels.levels[0]->GetPixel(1, 2), 0);
    EXPECT_EQ(next.GetPixel(5, 6), 255) << "a folder frame gives its contents";
    EXPECT_EQ(next.GetPixel(7, 8), 0);

    skin().UpdateNeighbourFrames(3);
    EXPECT_EQ(next.GetPixel(5, 6), 0) << "past the last frame";
    EXPECT_FALSE(next.HasTiles());
    EXPECT_EQ(prev.GetPixel(5, 6), 255);
}

}  // namespace onion_skin_test
} // namespace vorn
