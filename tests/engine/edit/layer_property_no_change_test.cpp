// A layer property command that gives every layer it sets the value the
// layer already has (an opacity released where it was, the blend mode or
// colour chosen again) makes no undo step; the same command with a new value on one of its layers stays one
// step that undo and redo take back and forth exactly.
#include "edit_fixture.h"

#include "engine/edit/layer_panel_commands.h"
#include "engine/edit/layer_property_commands.h"

#include <functional>

namespace vorn::test {
namespace layer_property_no_change_test {

class PropertyFixture : public EditFixture {
public:
    void SetUp() override
    {
        EditFixture::SetUp();
        doc->layers.ClearSelection();
        SelectLayers({4});
        for (int i = 0; i < doc->LayerCount(); ++i)
            doc->GetLayer(i)->alpha = 200;
    }
};

struct TCase {
    const char* what;
    std::function<void(PropertyFixture&)> prepare;
    std::function<void(PropertyFixture&)> run;
    const char* undoName; // null: no change, no step
    std::int32_t kind = kHistoryLayerProperties;
};

class LayerPropertyNoChangeTest : public PropertyFixture, public ::testing::WithParamInterface<TCase> {};

using F = PropertyFixture;

std::vector<TCase> Cases()
{
    const auto nothing = [](F&) {};
    const auto two = [](F& f) { f.SelectLayers({2, 4}); };
    return {
        {"opacity released where it was", nothing, [](F& f) { SetLayerOpacityOp(f.context, 200); }, nullptr},
        {"opacity released lower", nothing, [](F& f) { SetLayerOpacityOp(f.context, 90); }, "Opacity"},
        {"opacity of two layers that have it", two, [](F& f) { SetLayerOpacityOp(f.context, 200); }, nullptr},
        {"opacity of two layers, one without it",
         [](F& f) {
             f.SelectLayers({2, 4});
             f.doc->GetLayer(2)->alpha = 7;
         },
         [](F& f) { SetLayerOpacityOp(f.context, 200); }, "Opacity2", kHistoryLayerFlags},
        {"protect alpha toggled", nothing, [](F& f) { ToggleProtectAlpha(f.context); }, "ProtectAlpha"},
        {"blend mode chosen again", nothing, [](F& f) { SetLayerBlendModeOp(f.context, 4, f.doc->GetLayer(4)->mode); },
         nullptr},
        {"blend mode changed", nothing, [](F& f) { SetLayerBlendModeOp(f.context, 4, 7); }, ""},
        {"colour it has, given without alpha", [](F& f) { f.doc->GetLayer(1)->color = 0xff123456u; },
         [](F& f) { EXPECT_FALSE(SetLayerColorOp(f.context, 1, 0x00123456u)); }, nullptr},
        {"colour it has not", nothing, [](F& f) { EXPECT_TRUE(SetLayerColorOp(f.context, 1, 0x00123456u)); }, ""},
    };
}

TEST_P(LayerPropertyNoChangeTest, OnlyANewValueMakesAStep)
{
    const TCase& c = GetParam();
    c.prepare(*this);
    if (c.undoName) {
        ExpectOneStepUndoneAndRedone([&] { c.run(*this); }, c.undoName, c.kind);
        return;
    }
    doc->modified = 0;
    const TDocState before = DocumentStateOf(*doc);
    c.run(*this);
    EXPECT_EQ(history.count, 0) << "a step that changes nothing";
    EXPECT_EQ(DocumentStateOf(*doc), before);
    EXPECT_EQ(doc->modified, 0) << "marked modified without a change";
}

INSTANTIATE_TEST_SUITE_P(Commands, LayerPropertyNoChangeTest, ::testing::ValuesIn(Cases()), CaseName<TCase>);

} // namespace layer_property_no_change_test
} // namespace vorn::test
