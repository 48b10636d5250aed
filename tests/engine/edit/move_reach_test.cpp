// How far a layer move goes, as the window learns it to tell the painter:
// asked before a pending move is committed, or given by the commands that
// move at once. It must be the move the commit records, so the painter is
// told of a move gone short exactly when the step holds less than was asked,
// and of a refused one exactly when no step was added.
#include "edit_fixture.h"

#include "engine/edit/layer_move_commands.h"
#include "engine/edit/layer_property_commands.h"

#include <functional>

namespace vorn::test {
namespace move_reach_test {

constexpr int kFar = 1 << 24;

// The move the newest step recorded since `countBefore`, (0, 0) without one.
TMoveReach Recorded(const EditFixture& f, int countBefore, int askedX, int askedY)
{
    TMoveReach r{askedX, askedY, 0, 0};
    if (f.history.count > countBefore) {
        r.movedX = f.Newest().args[1];
        r.movedY = f.Newest().args[2];
    }
    return r;
}

struct TReachCase {
    const char* what;
    std::function<void(EditFixture&)> prepare;
    int dragX;
    int dragY;
    bool cutShort;
    bool refused;
};

std::vector<TReachCase> Cases()
{
    using F = EditFixture;
    const auto active = [](int index) { return [=](F& f) { f.doc->SetActiveLayer(index); }; };
    // Layer 0's content moved as far right as a store takes it.
    const auto atFarEdge = [](F& f) {
        f.doc->SetActiveLayer(0);
        (void)MoveLayersBy(f.context, kFar, 0);
        ASSERT_EQ(f.history.count, 1);
    };
    return {
        {"a near drag goes whole", active(0), 5, -3, false, false},
        {"a drag past the largest store goes part of the way", active(0), kFar, -7, true, false},
        {"an 8-bit layer dragged up past the largest store", active(1), 3, -2 * kFar, true, false},
        {"a drag on from the far edge goes nowhere", atFarEdge, 300, 0, true, true},
        {"a drag on from the far edge goes only across", atFarEdge, 300, 4, true, false},
        {"a drag back from the far edge goes whole", atFarEdge, -300, 0, false, false},
        {"text goes wherever it is asked", active(3), kFar, 0, false, false},
        {"linked layers go as far as the nearest limit", [](F& f) { f.SelectLayers({0, 1}); }, 11, kFar, true, false},
    };
}

class MoveReachTest : public EditFixture, public ::testing::WithParamInterface<TReachCase> {};

TEST_P(MoveReachTest, PendingReachIsTheMoveTheCommitRecords)
{
    const TReachCase& c = GetParam();
    c.prepare(*this);
    const double offset[2] = {static_cast<double>(c.dragX), static_cast<double>(c.dragY)};
    AddMoveOffsetToMovingLayers(context, offset);
    const TMoveReach reach = PendingMoveReach(context);
    EXPECT_EQ(reach.askedX, c.dragX);
    EXPECT_EQ(reach.askedY, c.dragY);
    EXPECT_EQ(reach.CutShort(), c.cutShort);
    EXPECT_EQ(reach.Refused(), c.refused);

    const int before = history.count;
    (void)CommitLayerMoveAndReset(context, true);
    const TMoveReach recorded = Recorded(*this, before, c.dragX, c.dragY);
    EXPECT_EQ(recorded.movedX, reach.movedX);
    EXPECT_EQ(recorded.movedY, reach.movedY);
    EXPECT_EQ(history.count - before, reach.Refused() ? 0 : 1);
    EXPECT_EQ(PendingMoveReach(context).askedX, 0) << "nothing left pending";
}

TEST_P(MoveReachTest, MoveLayersByGivesTheMoveItRecorded)
{
    const TReachCase& c = GetParam();
    c.prepare(*this);
    const int before = history.count;
    const TMoveReach reach = MoveLayersBy(context, c.dragX, c.dragY);
    const TMoveReach recorded = Recorded(*this, before, c.dragX, c.dragY);
    EXPECT_EQ(reach.askedX, c.dragX);
    EXPECT_EQ(reach.askedY, c.dragY);
    EXPECT_EQ(reach.movedX, recorded.movedX);
    EXPECT_EQ(reach.movedY, recorded.movedY);
    EXPECT_EQ(reach.CutShort(), c.cutShort);
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveReachTest, ::testing::ValuesIn(Cases()), CaseName<TReachCase>);

using AlignReach = EditFixture;

// A folder aligned moves all its layers alike: with one of them at the far
// right edge of what a store takes and another left of the canvas, aligning
// the folder to the right brings the far one back, which the other cannot
// follow all the way.
TEST_F(AlignReach, AFolderAlignedGoesAsFarAsEveryLayerCan)
{
    doc->SetActiveLayer(0);
    (void)MoveLayersBy(context, -600, 0);
    doc->SetActiveLayer(4);
    (void)MoveLayersBy(context, kFar, 0);
    ASSERT_EQ(history.count, 2);
    doc->GetLayer(0)->parentId = 5;
    doc->SetActiveLayer(5);

    const TMoveReach reach = AlignLayers(context, 5);
    ASSERT_EQ(history.count, 3);
    EXPECT_LT(reach.askedX, -kFar / 2) << "the folder's content spans past the canvas's right";
    EXPECT_TRUE(reach.CutShort());
    EXPECT_FALSE(reach.Refused());
    EXPECT_EQ(Newest().args[1], reach.movedX);
    EXPECT_EQ(Newest().args[2], reach.movedY);
}

TEST_F(AlignReach, ALayerAlignedOnTheCanvasGoesWhole)
{
    doc->SetActiveLayer(0);
    const TMoveReach reach = AlignLayers(context, 8);
    ASSERT_EQ(history.count, 1);
    EXPECT_FALSE(reach.CutShort());
    EXPECT_EQ(reach.movedX, Newest().args[1]);
    EXPECT_EQ(reach.movedY, Newest().args[2]);
    EXPECT_FALSE(AlignLayers(context, 8).CutShort()) << "nothing asked when it already sits there";
}

} // namespace move_reach_test
} // namespace vorn::test
