// A selection command that leaves every pixel of the mask as it was makes no
// undo step, marks nothing modified and leaves the shape code alone: points
// on one line, a subtraction where nothing is selected, an addition inside
// what is selected, the selection drawn again, clear without a selection,
// select all with all selected, a move by nothing, growing an empty
// selection, pixels or a colour that give the selection there is. Each
// sits beside the same command in a state where it does change the mask,
// which stays exactly one step that undo and redo take back and forth. So
// does Delete through a selection where the layer holds nothing.
#include "edit_fixture.h"

#include "engine/brush/tool_settings.h"
#include "engine/edit/auto_select.h"
#include "engine/edit/fill_clear_commands.h"
#include "engine/edit/selection_commands.h"
#include "engine/edit/selection_grow_commands.h"
#include "engine/edit/shape_selection_commands.h"

#include <functional>
#include <initializer_list>

namespace vorn::test {
namespace selection_no_change_test {

class NoChangeFixture : public EditFixture {
public:
    void SetUp() override
    {
        EditFixture::SetUp();
        context.toolSettings = &settings;
        settings.wandTarget = 1; // the active layer: its 30..130 x 40..100 block
    }
    void Polygon(std::initializer_list<TPointD> points, int mode)
    {
        TPointList list;
        for (const TPointD& p : points)
            list.Push(p);
        SelectPolygon(context, list, mode);
        EXPECT_TRUE(list.Empty()) << "the point list is emptied whatever the outcome";
    }
    void EverythingSelected() { Mask().mask.Fill(255); }

    CToolSettings settings;
};

struct TCase {
    const char* what;
    std::function<void(NoChangeFixture&)> prepare;
    std::function<void(NoChangeFixture&)> run;
    // The step's name, or null when the command must change nothing.
    const char* undoName;
};

class SelectionNoChangeTest : public NoChangeFixture, public ::testing::WithParamInterface<TCase> {};

using F = NoChangeFixture;

const auto kNothing = [](F&) {};
const auto kRect = [](F& f) { f.SelectRect(40, 30, 150, 90); };
const auto kAll = [](F& f) { f.EverythingSelected(); };
const auto kRound = [](F& f) { f.settings.selectRound = true; };
const auto kWandOnce = [](F& f) {
    ASSERT_TRUE(SelectAuto(f.context, 50, 50, 0, 0, nullptr));
    f.history.Clear();
};

std::vector<TCase> Cases()
{
    const auto line = [](int mode) {
        return [mode](F& f) { f.Polygon({{20, 20}, {80, 50}, {140, 80}, {200, 110}}, mode); };
    };
    const auto triangle = [](int mode) {
        return [mode](F& f) { f.Polygon({{60, 40}, {180, 50}, {120, 110}}, mode); };
    };
    return {
        // Polygons and lassos.
        {"collinear lasso, nothing selected", kNothing, line(kSelectReplace), nullptr},
        {"collinear lasso with round corners", kRound, line(kSelectReplace), nullptr},
        {"collinear lasso added", kRect, line(kSelectAdd), nullptr},
        {"collinear lasso subtracted", kRect, line(kSelectSubtract), nullptr},
        {"collinear lasso replacing a selection", kRect, line(kSelectReplace), "Select (Polygon)"},
        {"polygon subtracted with nothing selected", kNothing, triangle(kSelectSubtract), nullptr},
        {"polygon subtracted from a selection", kRect, triangle(kSelectSubtract), "Select (-Polygon)"},
        {"polygon added inside the selection", kRect, triangle(kSelectAdd), nullptr},
        {"polygon added with nothing selected", kNothing, triangle(kSelectAdd), "Select (+Polygon)"},
        {"polygon replacing nothing", kNothing, triangle(kSelectReplace), "Select (Polygon)"},
        // Boxes.
        {"rectangle drawn again", kRect,
         [](F& f) { SelectRect(f.context, 40, 30, 150, 90, 150, 90, kSelectReplace); }, nullptr},
        {"rectangle drawn one pixel wider", kRect,
         [](F& f) { SelectRect(f.context, 40, 30, 151, 90, 151, 90, kSelectReplace); }, "Select (Rect)"},
        {"rectangle subtracted with nothing selected", kNothing,
         [](F& f) { SelectRect(f.context, 10, 10, 50, 50, 50, 50, kSelectSubtract); }, nullptr},
        {"ellipse added with all selected", kAll,
         [](F& f) { SelectEllipse(f.context, 20, 20, 90, 60, 90, 60, kSelectAdd); }, nullptr},
        {"ellipse added to a selection", kRect,
         [](F& f) { SelectEllipse(f.context, 150, 90, 120, 80, 120, 80, kSelectAdd); }, "Select (+Ellipse)"},
        // Select menu.
        {"clear with nothing selected", kNothing, [](F& f) { SelectClear(f.context); }, nullptr},
        {"clear of a selection", kRect, [](F& f) { SelectClear(f.context); }, "Select (Clear)"},
        {"all with all selected", kAll, [](F& f) { SelectAll(f.context); }, nullptr},
        {"all with a rectangle of the whole canvas", [](F& f) { f.SelectRect(0, 0, kDocW, kDocH); },
         [](F& f) { SelectAll(f.context); }, nullptr},
        {"all with a selection", kRect, [](F& f) { SelectAll(f.context); }, "Select (All)"},
        // Moves, growing and softening.
        {"move by nothing", kRect, [](F& f) { SelectMove(f.context, 0, 0); }, nullptr},
        {"move with nothing selected", kNothing, [](F& f) { SelectMove(f.context, 12, -7); }, nullptr},
        {"move of a selection", kRect, [](F& f) { SelectMove(f.context, 12, -7); }, "Select (Move)"},
        {"extend with nothing selected", kNothing, [](F& f) { SelectExtend(f.context, 5, true, nullptr); }, nullptr},
        {"extend with all selected", kAll, [](F& f) { SelectExtend(f.context, 5, false, nullptr); }, nullptr},
        {"extend of a selection", kRect, [](F& f) { SelectExtend(f.context, 5, true, nullptr); }, "Select (Extend)"},
        {"shrink with nothing selected", kNothing, [](F& f) { SelectShrink(f.context, 5, false, nullptr); }, nullptr},
        {"shrink of a selection", kRect, [](F& f) { SelectShrink(f.context, 5, false, nullptr); }, "Select (Shrink)"},
        {"soften with nothing selected", kNothing, [](F& f) { SelectGauss(f.context, 3); }, nullptr},
        {"soften of a selection", kRect, [](F& f) { SelectGauss(f.context, 3); }, "Select (Gauss)"},
        // From pixels and colours.
        {"pixels of a text layer with nothing selected", kNothing,
         [](F& f) { SelectFromLayerPixels(f.context, 3, kSelectFromOpacity, false); }, nullptr},
        {"pixels of an empty layer added",
         [](F& f) {
             f.SelectRect(40, 30, 150, 90);
             f.doc->GetLayer(0)->store32.Clear();
         },
         [](F& f) { SelectFromLayerPixels(f.context, 0, kSelectFromOpacity, true); }, nullptr},
        {"pixels of a layer", kNothing,
         [](F& f) { SelectFromLayerPixels(f.context, 0, kSelectFromOpacity, false); }, "Select Pixels"},
        {"range of a colour nowhere, nothing selected", kNothing,
         [](F& f) {
             f.settings.SetForeColor(0xff010203u);
             SelectRange(f.context);
         },
         nullptr},
        {"range of a colour there", kNothing,
         [](F& f) {
             f.settings.SetForeColor(0xff336699u);
             SelectRange(f.context);
         },
         "Select (Range)"},
        // Magic wand.
        {"wand clicked again on its region", kWandOnce, [](F& f) { EXPECT_TRUE(SelectAuto(f.context, 60, 70, 0, 0, nullptr)); },
         nullptr},
        {"wand added with all selected", kAll, [](F& f) { EXPECT_TRUE(SelectAuto(f.context, 50, 50, 1, 0, nullptr)); },
         nullptr},
        {"wand subtracted with nothing selected", kNothing,
         [](F& f) { EXPECT_TRUE(SelectAuto(f.context, 50, 50, 2, 0, nullptr)); }, nullptr},
        {"wand on a region", kNothing, [](F& f) { EXPECT_TRUE(SelectAuto(f.context, 50, 50, 0, 0, nullptr)); },
         "Select (Auto)"},
    };
}

TEST_P(SelectionNoChangeTest, OnlyAChangeOfTheMaskMakesAStep)
{
    const TCase& c = GetParam();
    c.prepare(*this);
    ASSERT_EQ(history.count, 0);
    if (c.undoName) {
        ExpectOneStepUndoneAndRedone([&] { c.run(*this); }, c.undoName, kHistorySelection);
        return;
    }
    Mask().SetModified(false);
    const TDocState before = StateOf(*doc);
    c.run(*this);
    EXPECT_EQ(history.count, 0) << "a step that changes nothing";
    EXPECT_EQ(StateOf(*doc), before) << "the mask or its shape code changed";
    EXPECT_FALSE(Mask().IsModified()) << "marked modified without a change";
}

INSTANTIATE_TEST_SUITE_P(Commands, SelectionNoChangeTest, ::testing::ValuesIn(Cases()), CaseName<TCase>);

// A step that would change nothing leaves the steps that can be redone: the
// painter who undid a selection and drew nothing still has it to redo.
TEST_F(NoChangeFixture, NoStepKeepsWhatCanBeRedone)
{
    SelectRect(40, 30, 150, 90);
    SelectAll(context);
    Undo();
    ASSERT_TRUE(history.CanRedo());
    Polygon({{10, 10}, {20, 20}, {30, 30}}, kSelectSubtract);
    vorn::SelectRect(context, 40, 30, 150, 90, 150, 90, kSelectReplace);
    SelectMove(context, 0, 0);
    EXPECT_TRUE(history.CanRedo());
    Redo();
    EXPECT_EQ(Mask().shape, kSelectionAll);
}

// Delete with a selection where the layer holds nothing clears nothing and
// makes no step; over the layer's pixels it is one step undo takes back.
TEST_F(NoChangeFixture, ClearingWhereTheLayerHoldsNothingMakesNoStep)
{
    struct {
        const char* what;
        int layer;
        TRect selected;
        std::int32_t kind; // of the step; 0: no step
    } const cases[] = {
        {"32-bit, beside its pixels", 0, {260, 170, 30, 20}, 0},
        {"32-bit, over its pixels", 0, {150, 100, 80, 80}, kHistoryPixels32},
        {"8-bit, beside its pixels", 1, {0, 140, 40, 40}, 0},
        {"8-bit, over its pixels", 1, {40, 10, 30, 30}, kHistoryPixels8},
        {"1-bit, beside its bits", 2, {260, 150, 30, 40}, 0},
        {"1-bit, over its bits", 2, {100, 100, 80, 80}, kHistoryPixels1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        doc->SetActiveLayer(c.layer);
        SelectRect(c.selected.x, c.selected.y, c.selected.width, c.selected.height);
        if (c.kind != 0) {
            ExpectOneStepUndoneAndRedone([&] { ClearLayers(context); }, "Clear (Selected)", c.kind);
            continue;
        }
        const TDocState before = StateOf(*doc);
        EXPECT_EQ(ClearLayers(context), 0x221);
        EXPECT_EQ(history.count, 0) << "a step that clears nothing";
        EXPECT_EQ(StateOf(*doc), before);
    }
}

} // namespace selection_no_change_test
} // namespace vorn::test
