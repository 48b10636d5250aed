// The selection, fill, shape and painting commands: each is one undo step
// under its English name, undo and redo give the document back exactly, and
// a refusal (busy engine, hidden or locked layer, nothing to do) records
// nothing and changes nothing.
#include "edit_fixture.h"

#include "engine/blend/gradient.h"
#include "engine/brush/tool_settings.h"
#include "engine/edit/fill_clear_commands.h"
#include "engine/edit/gradient_commands.h"
#include "engine/edit/material_commands.h"
#include "engine/edit/selection_commands.h"
#include "engine/edit/selection_grow_commands.h"
#include "engine/edit/shape_commands.h"
#include "engine/edit/shape_selection_commands.h"
#include "engine/filter/texture_fill.h"
#include "engine/history/undo_redo_step.h"

#include <cctype>
#include <cmath>
#include <functional>
#include <string>

namespace vorn::test {
namespace paint_commands_undo_test {

// Joins the edit fixture to a set of tool settings and to helpers that build input for the
// commands. The helpers are public because the case tables hold plain lambdas, which reach the
// fixture through a reference and not as members.
class PaintUndoFixture : public EditFixture {
public:
    void SetUp() override
    {
        EditFixture::SetUp();
        // The refusal test runs SetUp again for each of its rows, and one row raises this flag, so
        // it has to be lowered here or the rows after it could be refused for the wrong reason.
        context.pressInProgress = false;
        // The context holds a pointer to the member, so a setting changed inside a case's run
        // reaches the command called on the next line.
        context.toolSettings = &settings;
        settings.SetForeColor(0xff336699u);
    }
    // A soft-edged disc of selection around (150, 100).
    void Feather()
    {
        // The shape tag is written after the disc is selected, so the mask says "other" whatever
        // the selecting left there, and not a rectangle.
        SelectSoftDisc(16);
        Mask().shape = kSelectionOther;
    }
    // Callers keep the result in a named local, because ShapePolygon takes the list by reference
    // and empties it, as the two-point refusal below checks.
    TPointList Points(std::initializer_list<TPointD> p)
    {
        TPointList l;
        for (const TPointD& q : p)
            l.Push(q);
        return l;
    }

    // Builds a two-stop gradient into the table inside the tool settings and then draws with it.
    // The table has to be built before DrawGradation2 is called, and the settings it changes
    // belong to the fixture, not to the document under test.
    void TableGradation(const TEditContext& c)
    {
        TGradient gradient;
        gradient.AddColorStop(0xff102030u, 1.0, 1, 0.0);
        gradient.AddColorStop(0xfff0e0d0u, 0.5, 2, 1.0);
        // A failed ASSERT_TRUE returns from this method, which is why it is void. DrawGradation2
        // is then never called on a table that was not built.
        ASSERT_TRUE(gradient.BuildTable(settings.gradientTable, settings.ForeColor(), settings.BackColor()));
        settings.gradientTableType = 1;
        DrawGradation2(c, 100, 100, 40, 20, nullptr);
    }

    CToolSettings settings;
};

// One row of the table: the command to run and the single step it must leave. The functions take
// the fixture as an argument because the rows are built before any fixture exists.
struct TUndoCase {
    const char* what;
    const char* undoName;
    // The history kind expected of the step. It follows the depth of the layer for pixel commands
    // in this table: 4 on layers 0 and 4, 5 on the 8-bit layer 1, 6 on the 1-bit layer 2.
    // Selection commands expect 7 whatever layer is active.
    std::int32_t kind;
    std::function<void(PaintUndoFixture&, const TEditContext&)> run;
    // Optional: a row that leaves it out holds an empty function, which the test checks for before
    // calling, since calling an empty std::function throws.
    std::function<void(PaintUndoFixture&)> prepare = {};
};

// Adds the parameter for TEST_P. The fixture itself has none, so the plain TEST_F below can use it
// directly.
class PaintUndoTest : public PaintUndoFixture, public ::testing::WithParamInterface<TUndoCase> {};

// Three frames on the 32-bit layer 0, the last current.
std::function<void(PaintUndoFixture&)> ThreeFrames()
{
    // The frames go straight into the layer's materials, not through a command, so that the
    // arranging is not itself the edit under test.
    return [](PaintUndoFixture& f) {
        f.doc->SetActiveLayer(0);
        for (int i = 0; i < 3; ++i) {
            TMaterialState s;
            // The frames differ in x0 and y1, so deleting or reordering one shows in the
            // document's state: i = 0 gives x0 20 and y1 120, i = 2 gives x0 80 and y1 140.
            s.x0 = 20 + 30 * i;
            s.y0 = 20;
            s.x1 = 150;
            s.y1 = 120 + 10 * i;
            s.fw = 3;
            f.doc->GetLayer(0)->materials.AddFrame(s, true, true);
        }
    };
}

std::vector<TUndoCase> Cases()
{
    using F = PaintUndoFixture;
    using C = const TEditContext&;
    // The helpers return a closure that holds the layer index by value, because it is called long
    // after the helper has returned.
    const auto active = [](int i) { return [i](F& f) { f.doc->SetActiveLayer(i); }; };
    const auto rect = [](int i) {
        return [i](F& f) {
            f.doc->SetActiveLayer(i);
            f.SelectRect(40, 30, 150, 90, 200);
        };
    };
    const auto feather = [](int i) {
        return [i](F& f) {
            f.doc->SetActiveLayer(i);
            f.Feather();
        };
    };
    // The rows cover each command at several depths, with and without a selection. Where a row
    // checks a return value, 0x221 is what a fill, border or clear of one layer gives, while a
    // clear of several layers gives 0 and still makes its step.
    return {
        {"select clear", "Select (Clear)", 7, [](F&, C c) { SelectClear(c); }, rect(0)},
        {"select all", "Select (All)", 7, [](F&, C c) { SelectAll(c); }, feather(0)},
        {"select to rect", "Select (to Rect)", 7, [](F&, C c) { SelectToRect(c); }, feather(0)},
        {"select inverse", "Select (Inverse)", 7, [](F&, C c) { SelectInverse(c); }, feather(0)},
        {"select pixels, opacity, offset layer", "Select Pixels", 7,
         [](F&, C c) { SelectFromLayerPixels(c, 0, kSelectFromOpacity, false); },
         [](F& f) {
             // The offset is set on both axes, one of them negative, so the opacity has to be read
             // from a layer that does not lie at the document's origin.
             f.doc->GetLayer(0)->ofsx = 37;
             f.doc->GetLayer(0)->ofsy = -5;
         }},
        {"select pixels, brightness, added", "Select Pixels", 7,
         [](F&, C c) { SelectFromLayerPixels(c, 4, kSelectFromBrightness, true); }, rect(0)},
        {"select pixels from 1bpp, added", "Select Pixels", 7,
         [](F&, C c) { SelectFromLayerPixels(c, 2, kSelectFromOpacity, true); }, feather(0)},
        {"select pixels from a folder", "Select Pixels", 7,
         [](F&, C c) { SelectFromLayerPixels(c, 5, kSelectFromOpacity, false); }},
        {"select range", "Select (Range)", 7, [](F&, C c) { SelectRange(c); }},
        {"select move", "Select (Move)", 7, [](F&, C c) { SelectMove(c, -50, 17); }, feather(0)},
        {"select extend, disc", "Select (Extend)", 7, [](F&, C c) { SelectExtend(c, 6, true, nullptr); }, feather(0)},
        {"select shrink, square", "Select (Shrink)", 7, [](F&, C c) { SelectShrink(c, 4, false, nullptr); }, rect(0)},
        {"border on 32bpp", "Fill (Border)", 4,
         [](F&, C c) { EXPECT_EQ(FillBorder(c, 0xff00ff00u, kBorderOnEdge, 5, true, nullptr), 0x221); }, rect(0)},
        {"border on 8bpp", "Fill (Border)", 5,
         [](F&, C c) { FillBorder(c, 0xff000000u, kBorderOutside, 3, false, nullptr); }, feather(1)},
        {"border on 1bpp", "Fill (Border)", 6,
         [](F&, C c) { FillBorder(c, 0xffffffffu, kBorderInside, 6, false, nullptr); }, rect(2)},
        {"layer extend", "Layer (Extend)", 5, [](F&, C c) { LayerExtend(c, 3, nullptr); }, active(1)},
        {"layer shrink", "Layer (Shrink)", 6, [](F&, C c) { LayerShrink(c, 3, nullptr); }, active(2)},
        {"fill selected 32bpp", "Fill (Selected)", 4, [](F&, C c) { EXPECT_EQ(FillSelection(c, 0x80ffff00u), 0x221); },
         feather(0)},
        {"fill 8bpp without selection", "Fill (Selected)", 5, [](F&, C c) { FillSelection(c, 0xff202020u); },
         active(1)},
        {"fill 1bpp", "Fill (Selected)", 6, [](F&, C c) { FillSelectionForeColor(c); }, rect(2)},
        {"clear selected 32bpp", "Clear (Selected)", 4, [](F&, C c) { EXPECT_EQ(ClearLayers(c), 0x221); },
         feather(0)},
        {"clear 1bpp without selection", "Clear (Selected)", 6, [](F&, C c) { ClearLayers(c); }, active(2)},
        {"clear several layers", "Clear (Selected)", 12, [](F&, C c) { EXPECT_EQ(ClearLayers(c), 0); },
         [](F& f) {
             // Three layers of three depths are cleared by one call, which must still be a single
             // step, so one undo has to bring back all three stores.
             f.SelectLayers({0, 1, 2});
             f.Feather();
         }},
        {"shape rect", "Fill (Rect)", 4, [](F&, C c) { ShapeRect(c, 120, 80, -60, -50, 60, 50, 0xff0000ffu, 200); },
         active(0)},
        {"shape ellipse on 8bpp", "Fill (Ellipse)", 5,
         [](F&, C c) { ShapeEllipse(c, 20, 20, 200, 120, 200, 120, 0xff000000u, 255); }, feather(1)},
        {"shape rect frame on 1bpp", "Fill (RectFrame)", 6,
         [](F&, C c) { ShapeRectFrame(c, 100, 100, 150, 90, 150, 90, 0xff000000u, 255); }, active(2)},
        {"shape polygon", "Fill (Polygon)", 4,
         [](F& f, C c) {
             TPointList p = f.Points({{10, 10}, {250, 40}, {120, 190}});
             ShapePolygon(c, p, 0, 255);
         },
         active(0)},
        {"shape line", "Fill (Line)", 5,
         [](F& f, C c) {
             TPointList p = f.Points({{10, 10}, {250, 40}, {120, 190}});
             ShapeLine(c, p, 0xff808080u, 255);
         },
         active(1)},
        {"shape frame", "Fill (Frame)", 4,
         [](F& f, C c) {
             // The first point is repeated at the end to close the outline. The shape line above
             // gets an open path instead.
             TPointList p = f.Points({{20, 20}, {280, 20}, {280, 180}, {20, 180}, {20, 20}});
             ShapeFrame(c, p, 0xff00ff00u, 255);
         },
         active(4)},
        {"select rect", "Select (Rect)", 7, [](F&, C c) { vorn::SelectRect(c, 10, 10, 100, 50, 100, 50, kSelectReplace); },
         feather(0)},
        {"select added ellipse", "Select (+Ellipse)", 7,
         [](F&, C c) { SelectEllipse(c, 200, 150, -80, -60, 80, 60, kSelectAdd); }, feather(0)},
        {"select subtracted polygon", "Select (-Polygon)", 7,
         [](F& f, C c) {
             TPointList p = f.Points({{100, 50}, {200, 60}, {150, 150}});
             SelectPolygon(c, p, kSelectSubtract);
         },
         feather(0)},
        {"add material", "Add Material", 35,
         [](F&, C c) {
             // The image is gone once run returns, before the step is undone and redone, so
             // neither the material nor the step may depend on it staying alive.
             CImage32 image(20, 10);
             image.Fill(0xff00ff00u);
             EXPECT_TRUE(AddMaterial(c, image, 100, 80));
         },
         active(1)},
        {"add a frame", "Add Material (Koma)", 35,
         [](F&, C c) { EXPECT_TRUE(AddMaterialKoma(c, 10, 10, 200, 150, 4, true)); }, active(0)},
        {"delete material", "Delete Material", 36, [](F&, C c) { DeleteMaterial(c); }, ThreeFrames()},
        {"raise material", "Upper", 38,
         [](F&, C c) {
             // ThreeFrames leaves the last frame current, which has none above it to pass. The
             // first is selected so that there is something to raise.
             c.document->ActiveLayer()->materials.items.SelectOnly(0);
             RaiseMaterial(c, "Upper");
         },
         ThreeFrames()},
        {"lower material", "Lower", 38, [](F&, C c) { LowerMaterial(c, "Lower"); }, ThreeFrames()},
        {"reset material", "", 37, [](F&, C c) { ResetMaterial(c, true, true, ""); },
         [](F& f) {
             f.doc->SetActiveLayer(0);
             CImage32 image(20, 10);
             image.Fill(0xff0000ffu);
             f.doc->GetLayer(0)->materials.AddBitmap(image, TMaterialState{}, true);
             // The state is moved away from its defaults directly, or the reset would have nothing
             // to put back. Render then brings the layer in line with the state before the command
             // runs.
             f.doc->GetLayer(0)->materials.GetCurrent()->state.mulx = 3.0;
             f.doc->GetLayer(0)->materials.GetCurrent()->state.rot = 1.0;
             f.doc->GetLayer(0)->materials.Render();
         }},
        {"merge materials", "Merge Material", 8, [](F&, C c) { RasterizeMaterials(c, "Merge Material"); },
         ThreeFrames()},
        {"texture fill 32bpp through a selection", "Fill (Texture)", 4,
         [](F&, C c) {
             TiledImage32 pattern;
             ASSERT_TRUE(pattern.Resize(3, 2));
             // One pixel in six is painted and the rest stay 0, so the repeated pattern reaches
             // the layer as scattered dots, cut further by the soft selection.
             pattern.SetPixel(1, 1, 0xffff00ffu);
             TTextureParams params;
             params.repeat = true;
             FillTextureOp(c, &pattern, nullptr, nullptr, params);
         },
         feather(0)},
        {"texture fill 1bpp", "Fill (Texture)", 6,
         [](F&, C c) {
             TiledImage32 pattern;
             ASSERT_TRUE(pattern.Resize(3, 3));
             pattern.Fill(0xffffffffu);
             TTextureParams params;
             params.repeat = true;
             FillTextureOp(c, &pattern, nullptr, nullptr, params);
         },
         active(2)},
        {"gradation through a selection", "Gradation", 4,
         [](F& f, C c) {
             // Changing the colour inside run is harmless to the comparison, because the settings
             // are not part of the document that undo must give back.
             f.settings.SetForeColor(0xff00ff00u);
             DrawGradation(c, 20, 30, 250, 180, nullptr);
         },
         feather(0)},
        {"circle gradation on 8bpp", "Gradation", 5,
         [](F& f, C c) {
             f.settings.gradientThird = 1;
             f.settings.gradientEdge = 2;
             DrawGradation(c, 150, 100, 200, 100, nullptr);
         },
         active(1)},
        {"gradation on 1bpp", "Gradation", 6,
         [](F& f, C c) {
             f.settings.gradientType = 0;
             DrawGradation(c, 0, 0, 300, 40, nullptr);
         },
         active(2)},
        {"table gradation", "Gradation2", 4, [](F& f, C c) { f.TableGradation(c); }, feather(4)},
        {"table gradation on 8bpp", "Gradation2", 5, [](F& f, C c) { f.TableGradation(c); }, active(1)},
        {"table gradation on 1bpp", "Gradation2", 6, [](F& f, C c) { f.TableGradation(c); }, active(2)},
    };
}

TEST_P(PaintUndoTest, OneStepUndoneAndRedoneExactly)
{
    const TUndoCase& c = GetParam();
    // Preparation stays outside the measured call, so that its changes belong to the state that
    // undo has to return to.
    if (c.prepare)
        c.prepare(*this);
    ExpectOneStepUndoneAndRedone([&] { c.run(*this, context); }, c.undoName, c.kind);
}

// Cases() is called while GoogleTest registers the tests, before the first SetUp. The names that
// CaseName gives must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Commands, PaintUndoTest, ::testing::ValuesIn(Cases()),
                         CaseName<TUndoCase>);

// Commands that must refuse leave document and history as they were.
TEST_F(PaintUndoFixture, RefusalsRecordNothingAndChangeNothing)
{
    // All rows share one test, so each carries a label for its failure messages. The command gets
    // just the context, as what it must refuse is arranged in prepare.
    struct {
        const char* what;
        std::function<void(PaintUndoFixture&)> prepare;
        std::function<void(const TEditContext&)> run;
    } cases[] = {
        {"busy select all", [](PaintUndoFixture&) { SetEngineBusy(true); }, [](const TEditContext& c) { SelectAll(c); }},
        {"busy shape", [](PaintUndoFixture&) { SetEngineBusy(true); },
         [](const TEditContext& c) { ShapeRect(c, 1, 1, 50, 50, 50, 50, 0xff000000u, 255); }},
        {"hidden layer fill", [](PaintUndoFixture& f) { f.doc->GetLayer(4)->visible = 0; },
         [](const TEditContext& c) { EXPECT_EQ(FillSelection(c, 0xff000000u), 0); }},
        {"locked folder clear", [](PaintUndoFixture& f) { f.doc->GetLayer(5)->locked = 1; },
         [](const TEditContext& c) { EXPECT_EQ(ClearLayers(c), 0); }},
        {"locked layer shape", [](PaintUndoFixture& f) { f.doc->GetLayer(4)->locked = 1; },
         [](const TEditContext& c) { ShapeEllipse(c, 1, 1, 50, 50, 50, 50, 0xff000000u, 255); }},
        {"locked layer extend", [](PaintUndoFixture& f) {
             // The layer is made active as well as locked. The rows above that name no active
             // layer rely on the fixture starting on layer 4, inside folder 5.
             f.doc->SetActiveLayer(1);
             f.doc->GetLayer(1)->locked = 1;
         },
         [](const TEditContext& c) { LayerExtend(c, 2, nullptr); }},
        {"press in progress", [](PaintUndoFixture& f) { f.context.pressInProgress = true; },
         [](const TEditContext& c) { EXPECT_EQ(FillSelection(c, 0xff000000u), 0); }},
        {"border without selection", [](PaintUndoFixture&) {},
         [](const TEditContext& c) { EXPECT_EQ(FillBorder(c, 0xff000000u, 0, 3, false, nullptr), 0); }},
        {"border on text layer", [](PaintUndoFixture& f) {
             // The call returns 0x221 here just as it does for a border that is drawn, though
             // nothing is recorded. The return value therefore does not tell whether a step was
             // made.
             f.doc->SetActiveLayer(3);
             f.SelectRect(10, 10, 50, 50);
         },
         [](const TEditContext& c) { EXPECT_EQ(FillBorder(c, 0xff000000u, 0, 3, false, nullptr), 0x221); }},
        {"fill on text layer", [](PaintUndoFixture& f) { f.doc->SetActiveLayer(3); },
         [](const TEditContext& c) { EXPECT_EQ(FillSelection(c, 0xff000000u), 0x221); }},
        {"clear of an empty layer", [](PaintUndoFixture& f) {
             // Emptied before the snapshot is taken, so the clear finds nothing to remove and has
             // no reason to record a step.
             f.doc->SetActiveLayer(4);
             f.doc->GetLayer(4)->store32.Clear();
         },
         [](const TEditContext& c) { ClearLayers(c); }},
        {"click without selection", [](PaintUndoFixture&) {},
         [](const TEditContext& c) { vorn::SelectRect(c, 50, 50, 0, 0, 0, 0, kSelectReplace); }},
        {"several locked layers", [](PaintUndoFixture& f) {
             // Each of the two selected layers is out of reach for its own reason, one locked and
             // one hidden, so none is left to clear.
             f.SelectLayers({0, 1});
             f.doc->GetLayer(0)->locked = 1;
             f.doc->GetLayer(1)->visible = 0;
         },
         [](const TEditContext& c) { ClearLayers(c); }},
        {"a polygon of two points", [](PaintUndoFixture&) {},
         [](const TEditContext& c) {
             // Two points enclose no area. The list must come back empty even so: the command uses
             // up its points when it refuses too.
             TPointList p;
             p.Push(1, 1);
             p.Push(40, 40);
             ShapePolygon(c, p, 0xff000000u, 255);
             EXPECT_TRUE(p.Empty());
         }},
    };
    for (const auto& c : cases) {
        // GoogleTest has already run SetUp once; running it again gives each row a new start. The
        // count below is compared with 0, so the history must hold nothing from the row before.
        SetUp();
        c.prepare(*this);
        // Taken after prepare, so hiding, locking or emptying a layer does not count as a change
        // made by the command.
        const TDocState before = StateOf(*doc);
        c.run(context);
        // The busy flag is set through a free function and not on the fixture, so it has to be
        // taken back here. Left on, it would make the later rows refuse for the wrong reason.
        SetEngineBusy(false);
        // EXPECT and not ASSERT, so that one failing row does not keep the others from running.
        EXPECT_EQ(history.count, 0) << c.what;
        EXPECT_EQ(StateOf(*doc), before) << c.what;
    }
}

}  // namespace paint_commands_undo_test
} // namespace vorn::test
