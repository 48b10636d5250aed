// Layer > Rotate of content lying far out. A free turn makes a store of the
// turned bounds of the whole store and walks every pixel of it, so a long
// store of far content becomes a wide and tall one that takes gigabytes and
// hours, or no memory at all. The command must refuse before it records a
// step, at once and without taking that memory: each turn runs in a child
// whose memory is capped and whose time is bounded.
#include "edit_fixture.h"

#include "engine/edit/layer_move_commands.h"
#include "engine/edit/layer_rotate_command.h"
#include "support/capped_child.h"
#include "support/layer_bytes.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace vorn::test {
namespace layer_turn_reach_test {

// What the turn may take: far less than the grid of the turned store of any
// far case, more than a turn of near content needs.
constexpr std::int64_t kAllowance = std::int64_t{256} << 20;
constexpr int kTimeoutMs = 20000;

struct TKind {
    const char* what;
    int index; // of the fixture's layer
};

struct TPlace {
    const char* what;
    int dx;
    int dy;
};

constexpr TKind kKinds[] = {{"32-bit", 0}, {"8-bit", 1}, {"1-bit", 2}};
constexpr double kFreeAngles[] = {30.0, -45.0, 100.0};
// Where a move takes the content: to the far edge of the largest store, and
// far enough for a turned store of hundreds of millions of tile positions.
constexpr TPlace kFarPlaces[] = {{"at the largest side", 1 << 24, 0},
                                 {"far left", -(1 << 21), 0},
                                 {"far down", 0, 1 << 21}};

struct TTurnCase {
    std::string what;
    int index;
    TPlace place;
    double degrees;
};

std::ostream& operator<<(std::ostream& os, const TTurnCase& c)
{
    return os << c.what;
}

std::vector<TTurnCase> FarCases()
{
    std::vector<TTurnCase> cases;
    for (const TKind& kind : kKinds)
        for (const TPlace& place : kFarPlaces)
            for (const double degrees : kFreeAngles)
                cases.push_back({std::string(kind.what) + " " + place.what + " by " + std::to_string(static_cast<int>(degrees)),
                                 kind.index, place, degrees});
    return cases;
}

std::string TurnCaseName(const ::testing::TestParamInfo<TTurnCase>& info)
{
    std::string name;
    for (const char ch : info.param.what)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

// What the turn did in the child.
enum EChildValue { kTurnable, kTurned, kStepsAdded, kLayerKept };

class FarLayerTurn : public EditFixture, public ::testing::WithParamInterface<TTurnCase> {};

TEST_P(FarLayerTurn, RefusesBeforeRecordingWithinBoundedMemoryAndTime)
{
    const TTurnCase& c = GetParam();
    doc->SetActiveLayer(c.index);
    MoveLayersBy(context, c.place.dx, c.place.dy);
    ASSERT_EQ(history.count, 1);
    const TLayerBytes before = BytesOf(*doc->GetLayer(c.index));

    const ::test::ChildRun run = ::test::runCapped(
        kAllowance,
        [&] {
            ::test::ChildValues v{};
            v[kTurnable] = LayerTurnable(*doc, c.degrees);
            const int steps = history.count;
            v[kTurned] = RotateActiveLayer(context, c.degrees);
            v[kStepsAdded] = history.count - steps;
            v[kLayerKept] = BytesOf(*doc->GetLayer(c.index)) == before;
            return v;
        },
        kTimeoutMs);
    ASSERT_TRUE(run.reported) << "the turn ran out of memory or time instead of refusing";
    EXPECT_EQ(run.values[kTurnable], 0);
    EXPECT_EQ(run.values[kTurned], 0);
    EXPECT_EQ(run.values[kStepsAdded], 0) << "no step for a refused turn";
    EXPECT_EQ(run.values[kLayerKept], 1) << "the layer as it was";
}

INSTANTIATE_TEST_SUITE_P(Cases, FarLayerTurn, ::testing::ValuesIn(FarCases()), TurnCaseName);

// Content moved out, yet not so far that its turned store is past reach,
// still turns by any angle, as one step that undo takes back.
class ReachableLayerTurn : public EditFixture, public ::testing::WithParamInterface<TTurnCase> {};

std::vector<TTurnCase> ReachableCases()
{
    constexpr TPlace kPlaces[] = {{"on the canvas", 0, 0}, {"out right", 1 << 14, 0}, {"out up", 0, -(1 << 14)}};
    constexpr double kAngles[] = {30.0, 90.0, 180.0};
    std::vector<TTurnCase> cases;
    for (const TKind& kind : kKinds)
        for (const TPlace& place : kPlaces)
            for (const double degrees : kAngles)
                cases.push_back({std::string(kind.what) + " " + place.what + " by " + std::to_string(static_cast<int>(degrees)),
                                 kind.index, place, degrees});
    return cases;
}

TEST_P(ReachableLayerTurn, TurnsAsOneStep)
{
    const TTurnCase& c = GetParam();
    doc->SetActiveLayer(c.index);
    if (c.place.dx != 0 || c.place.dy != 0)
        MoveLayersBy(context, c.place.dx, c.place.dy);
    const int steps = history.count;
    const TLayerBytes before = BytesOf(*doc->GetLayer(c.index));
    ASSERT_TRUE(LayerTurnable(*doc, c.degrees));
    ASSERT_TRUE(RotateActiveLayer(context, c.degrees));
    EXPECT_EQ(history.count, steps + 1);
    const TLayerBytes turned = BytesOf(*doc->GetLayer(c.index));
    EXPECT_FALSE(turned == before);
    EXPECT_GT(turned.content.width, 0);
    UndoRedoWhole(*doc, history, 0);
    EXPECT_TRUE(BytesOf(*doc->GetLayer(c.index)) == before) << "undo puts the layer back";
}

INSTANTIATE_TEST_SUITE_P(Cases, ReachableLayerTurn, ::testing::ValuesIn(ReachableCases()), TurnCaseName);

} // namespace layer_turn_reach_test
} // namespace vorn::test
