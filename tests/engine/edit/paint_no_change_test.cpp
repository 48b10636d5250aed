// A layer command that leaves every pixel as it was makes no undo step,
// marks nothing modified and leaves the document exactly as it was: a fill
// with the colour the area has, a clear of layers that hold nothing there,
// a flip of what reads as one value (in fill values or in tiles), a filter
// over an area where the layer is empty or with settings that keep every
// pixel there (a tone curve as first drawn, a balance of nothing, an
// opacity the pixels have), a bucket fill or gradation in the area's own
// colour, objects centred again, the rasterize of a layer without a
// halftone, a homogenize to the value there, a layer or folder dropped in
// the panel where it lies, a resample to the size and resolution the
// document has. Each sits beside the same command in a state where it does
// change the document, which stays exactly one step that undo and redo take
// back and forth.
#include "edit_fixture.h"

#include "engine/brush/tool_settings.h"
#include "engine/edit/bucket_fill.h"
#include "engine/edit/canvas_size_commands.h"
#include "engine/edit/document_commands.h"
#include "engine/edit/fill_clear_commands.h"
#include "engine/edit/filter_command.h"
#include "engine/edit/gradient_commands.h"
#include "engine/edit/layer_order_commands.h"
#include "engine/edit/layer_panel_commands.h"
#include "engine/edit/mirror_commands.h"
#include "engine/edit/pixel_step.h"
#include "engine/filter/tone_curve_editor.h"

#include <algorithm>
#include <functional>

namespace vorn::test {
namespace paint_no_change_test {

// Layer 0's block, 10..210 x 10..160.
constexpr TBpp32 kBlue = 0xff336699u;
// A grey whose ink is layer 1's value 200.
constexpr TBpp32 kGreyOfInk200 = 0xff373737u;

// Sets up the tool settings and small helpers that bring a layer into the state where a command
// has nothing left to change. Both the table test and the ring test build on it.
class PaintStepFixture : public EditFixture {
public:
    void SetUp() override
    {
        EditFixture::SetUp();
        context.toolSettings = &settings;
        settings.bucketPointCheck = false;
        settings.bucketTarget = 1;
        // No layer starts out selected in the panel, so a case works on several layers only when
        // it calls SelectLayers itself.
        doc->layers.ClearSelection();
    }
    void Active(int index) { doc->SetActiveLayer(index); }
    // Clears the 32-bit store alone, so it suits layers 0 and 4. Cases on the 8-bit layer 1 clear
    // store8 themselves.
    void Empty(int index) { doc->GetLayer(index)->store32.Clear(); }
    // A vector layer, active, with a frame and a triangle off the centre.
    void AddFrames()
    {
        int index = 0;
        CMangaLayer* layer = doc->AddVectorLayer(&index, false);
        // A failed ASSERT ends this method but not the lambda that called it; the check on the
        // value CenterVectorObjects returns would then run on an unfinished layer.
        ASSERT_NE(layer, nullptr);
        CMangaVectorObject* frame = doc->AddVectorObject(layer, -1);
        ASSERT_NE(frame, nullptr);
        frame->SetRectFrame(20, 20, 210, 150, 3);
        CMangaVectorObject* triangle = doc->AddVectorObject(layer, -1);
        ASSERT_NE(triangle, nullptr);
        TPointList p;
        p.Push(100, 100);
        p.Push(160, 110);
        p.Push(120, 170);
        triangle->SetFrame(p, 2);
    }

    // Every pixel of the store reads v, held in a tile at every position;
    // the parts of the edge tiles beyond the store stay as the tiles were
    // made (0 where the layer was empty), which a flip never shows.
    template <class T>
    void OneValueInTiles(TiledImage<T>& store, typename TiledImage<T>::Pixel v)
    {
        // Asks for the tile at each position first, so that the store is held in tiles before a
        // pixel is written. Store.Fill would give the same picture through fill values, which is
        // the other path that a comparison has to handle.
        for (int row = 0; row < store.tilesDown; ++row)
            for (int col = 0; col < store.tilesAcross; ++col)
                ASSERT_NE(store.GetTile(col, row), nullptr);
        for (int y = 0; y < store.height; ++y)
            for (int x = 0; x < store.width; ++x)
                store.SetPixel(x, y, v);
        // Checks that writing one value everywhere did not let a tile go back to a fill value. If
        // it had, the case would pass without testing tiles at all.
        for (int i = 0; i < store.tileCount; ++i)
            ASSERT_NE(store.tiles[i], nullptr);
    }

    CToolSettings settings;
};

// A tone curve of the editor's first drawing, or one with a single entry
// raised.
TToneCurveFilter FirstCurves(int raised = -1)
{
    // A newly made editor holds the curves of the first drawing. They are copied out of it, so the
    // filter does not depend on this local.
    const CToneCurveEditor editor;
    TToneCurveFilter f;
    // The order has to match the editor's channels 0 to 3, as the loop pairs the two by index.
    TToneCurveFilter::Curve* curves[] = {&f.grey, &f.red, &f.green, &f.blue};
    for (int c = 0; c < 4; ++c) {
        std::copy(editor.channels[c].Table(), editor.channels[c].Table() + 256, curves[c]->begin());
        // The raised entry must be a value that the layer's pixels hold, or the filter would still
        // change nothing. The cases pass kBlue & 0xff, which is 0x99 or 153, for layer 0, and 200
        // for the ink of layer 1.
        if (raised >= 0)
            (*curves[c])[static_cast<std::size_t>(raised)] += 1.0;
    }
    return f;
}

using F = PaintStepFixture;

// A row either names the step it must make or holds a null name, and the test takes one of two
// branches on that. Rows mostly come in pairs, a state where the command changes nothing beside
// one where it does.
struct TCase {
    const char* what;
    // Called without a check for an empty function, so every row has to give one; rows with
    // nothing to arrange pass the lambda named nothing.
    std::function<void(F&)> prepare;
    std::function<void(F&)> run;
    // The step's name and kind, or null when the command must change nothing.
    const char* undoName;
    // Read only when undoName is set, so the rows that expect no step leave it at 0.
    std::int32_t kind = 0;
};

class PaintNoChangeTest : public PaintStepFixture, public ::testing::WithParamInterface<TCase> {};

std::vector<TCase> Cases()
{
    // Makes a layer active and selects a rectangle if one is given. The default TRect() is null
    // and leaves the document without a selection, so the command works on the whole layer.
    const auto on = [](int layer, TRect selected = TRect()) {
        return [layer, selected](F& f) {
            f.Active(layer);
            if (!selected.IsNull())
                f.SelectRect(selected.x, selected.y, selected.width, selected.height);
        };
    };
    // Like on, but empties the layer as well. It goes through Empty, so it is for 32-bit layers.
    const auto emptyOn = [](int layer, TRect selected = TRect()) {
        return [layer, selected](F& f) {
            f.Active(layer);
            f.Empty(layer);
            if (!selected.IsNull())
                f.SelectRect(selected.x, selected.y, selected.width, selected.height);
        };
    };
    const auto fill = [](TBpp32 colour) { return [colour](F& f) { FillSelection(f.context, colour); }; };
    const auto clearLayers = [](F& f) { ClearLayers(f.context); };
    const auto mirror = [](F& f) { MirrorLayer(f.context); };
    const auto flip = [](F& f) { FlipLayerVertical(f.context); };
    // Expects ApplyLayerFilter to return false, so it serves only rows where nothing may change.
    // The row where the blur does change the layer has its own lambda that expects true.
    const auto blur = [](F& f) { EXPECT_FALSE(ApplyLayerFilter(f.context, TGaussianBlurFilter{3.0})); };
    // The starting point (50, 50) lies inside layer 0's block, so the region found is the block
    // and its colour is kBlue.
    const auto bucket = [](TBpp32 colour) { return [colour](F& f) { BucketFill(f.context, 50, 50, colour); }; };
    const auto nothing = [](F&) {};
    // Covers 20..70 on both axes, wholly inside layer 0's block, so each pixel in it reads kBlue.
    const TRect inBlock(20, 20, 50, 50);
    // Covers 260..290 x 170..190, inside the 300 x 200 document but past the pixels of layers 0, 1
    // and 2.
    const TRect besideAll(260, 170, 30, 20);
    // Several pairs sit right at a limit: on layer 4 an opacity cut at 128 keeps every pixel and
    // one at 129 does not, and on layer 0 a uniform opacity of 255 is already there while 254 is a
    // change. Noise is the exception among the filters on an empty layer, as it puts pixels there
    // and must make a step. In the panel, dropping layer 1 at 1 or at 2 leaves it in place, and 3
    // is the first target that moves it up.
    return {
        // Fill.
        {"fill of a selection with its colour", on(0, inBlock), fill(kBlue), nullptr},
        {"fill of a selection with another colour", on(0, inBlock), fill(0xff000000u), "Fill (Selected)",
         kHistoryPixels32},
        {"fill of a layer with the colour all over it",
         [](F& f) {
             // Fills the whole store, not just the block. With the block alone, the same command
             // would also paint the empty pixels around it, which the row with the block's colour
             // expects to be a step.
             f.Active(0);
             f.doc->GetLayer(0)->store32.Fill(kBlue);
         },
         fill(kBlue), nullptr},
        {"fill of a layer with its block's colour", on(0), fill(kBlue), "Fill (Selected)", kHistoryPixels32},
        {"fill keeping alpha with the colour all over",
         [](F& f) {
             f.Active(0);
             f.doc->GetLayer(0)->store32.Fill(kBlue);
             f.doc->GetLayer(0)->protectAlpha = 1;
         },
         fill(kBlue), nullptr},
        {"fill keeping alpha with another colour",
         [](F& f) {
             // Protected alpha keeps the empty surroundings empty, but the opaque block still
             // takes the new colour, so this is a change.
             f.Active(0);
             f.doc->GetLayer(0)->protectAlpha = 1;
         },
         fill(0xff000000u), "Fill (Selected)", kHistoryPixels32},
        {"fill of an 8-bit layer with the ink all over",
         [](F& f) {
             // The grey's channels are 0x37, or 55, and 255 - 55 = 200, so the fill writes the ink
             // value that the store already holds.
             f.Active(1);
             f.doc->GetLayer(1)->store8.Fill(200);
         },
         fill(kGreyOfInk200), nullptr},
        {"fill of 8-bit ink where it is", on(1, TRect(60, 30, 40, 40)), fill(kGreyOfInk200), nullptr},
        {"fill of 8-bit ink beside it", on(1, TRect(10, 150, 40, 40)), fill(kGreyOfInk200), "Fill (Selected)",
         kHistoryPixels8},
        {"fill of 1-bit where the bits are set", on(2, inBlock), fill(kBlue), nullptr},
        {"fill of 1-bit beside the bits", on(2, besideAll), fill(kBlue), "Fill (Selected)", kHistoryPixels1},
        // Clear of several layers.
        {"clear of two empty layers",
         [](F& f) {
             // The two layers keep their pixels in different stores, so each is emptied through
             // its own.
             f.Empty(0);
             f.doc->GetLayer(1)->store8.Clear();
             f.SelectLayers({0, 1});
         },
         clearLayers, nullptr},
        {"clear of two layers beside their pixels",
         [besideAll](F& f) {
             // Both layers hold pixels, just not inside the selection. The clear has to look at
             // the selected area and not at whether a layer is empty.
             f.SelectLayers({0, 1});
             f.SelectRect(besideAll.x, besideAll.y, besideAll.width, besideAll.height);
         },
         clearLayers, nullptr},
        {"clear of two layers, one holding pixels",
         [](F& f) {
             // One layer with pixels is enough for a step, and the step is of the layer list kind
             // although the other layer does not change.
             f.doc->GetLayer(1)->store8.Clear();
             f.SelectLayers({0, 1});
         },
         clearLayers, "Clear (Selected)", kHistoryLayerList},
        // Flips.
        {"mirror of an empty layer", emptyOn(0), mirror, nullptr},
        {"upside down of an empty layer", emptyOn(0), flip, nullptr},
        {"mirror of a layer of one colour",
         [](F& f) {
             // Here the one colour is held as fill values. The rows further down repeat the flip
             // with the same colour held in tiles.
             f.Active(0);
             f.doc->GetLayer(0)->store32.Fill(kBlue);
         },
         mirror, nullptr},
        {"mirror of a layer", on(0), mirror, "Layer Mirror", kHistoryLayer},
        {"mirror of a rectangle over nothing", on(0, besideAll), mirror, nullptr},
        {"mirror of a rectangle over pixels", on(0, TRect(150, 100, 80, 80)), mirror, "Layer Mirror",
         kHistoryPixels32},
        {"mirror of a layer of one colour held in tiles",
         [](F& f) {
             f.Active(0);
             f.OneValueInTiles(f.doc->GetLayer(0)->store32, kBlue);
         },
         mirror, nullptr},
        {"mirror of a layer of one colour in tiles but a pixel",
         [](F& f) {
             f.Active(0);
             f.OneValueInTiles(f.doc->GetLayer(0)->store32, kBlue);
             // The last pixel of the last row. A mirror takes x = 299 to 299 - 299 = 0, where the
             // layer is blue, so a single odd pixel in the corner must be enough for a step.
             f.doc->GetLayer(0)->store32.SetPixel(299, 199, 0xff000000u);
         },
         mirror, "Layer Mirror", kHistoryLayer},
        {"upside down of an 8-bit layer of one ink held in tiles",
         [](F& f) {
             f.Active(1);
             f.OneValueInTiles(f.doc->GetLayer(1)->store8, TBpp8{200});
         },
         flip, nullptr},
        {"upside down of an 8-bit layer of one ink in tiles but a pixel",
         [](F& f) {
             f.Active(1);
             f.OneValueInTiles(f.doc->GetLayer(1)->store8, TBpp8{200});
             // Turned upside down, row 0 goes to row 199, where the ink is 200, so this one pixel
             // of 0 makes the flip a change.
             f.doc->GetLayer(1)->store8.SetPixel(5, 0, 0);
         },
         flip, "Layer Upside Down", kHistoryLayer},
        {"mirror of a 1-bit layer all set in tiles",
         [](F& f) {
             f.Active(2);
             f.OneValueInTiles(f.doc->GetLayer(2)->store1, TBpp1{1});
         },
         mirror, nullptr},
        {"upside down of a folder whose layer is one colour in tiles",
         [](F& f) {
             // The folder is the active layer and has no pixels of its own to flip. What decides
             // is layer 4 inside it.
             f.Active(5);
             f.OneValueInTiles(f.doc->GetLayer(4)->store32, 0x80ff0000u);
         },
         flip, nullptr},
        {"upside down of a folder of empty layers",
         [](F& f) {
             f.Active(5);
             f.Empty(4);
         },
         flip, nullptr},
        {"upside down of a folder", on(5), flip, "Folder Upside Down", kHistoryLayerRange},
        // Filters.
        {"blur of an empty layer", emptyOn(0), blur, nullptr},
        {"blur where the layer is empty", on(0, besideAll), blur, nullptr},
        {"blur of a layer", on(0),
         [](F& f) { EXPECT_TRUE(ApplyLayerFilter(f.context, TGaussianBlurFilter{3.0})); }, "", kHistoryPixels32},
        {"opacity filter on an empty layer", emptyOn(0),
         [](F& f) { EXPECT_FALSE(ApplyLayerFilter(f.context, TOpacityUniformFilter{40})); }, nullptr},
        {"tone curve as first drawn", on(0),
         [](F& f) { EXPECT_FALSE(ApplyLayerFilter(f.context, FirstCurves())); }, nullptr},
        {"tone curve with a point raised", on(0),
         [](F& f) { EXPECT_TRUE(ApplyLayerFilter(f.context, FirstCurves(kBlue & 0xff))); }, "", kHistoryPixels32},
        {"tone curve as first drawn on an 8-bit layer", on(1),
         [](F& f) { EXPECT_FALSE(ApplyLayerFilter(f.context, FirstCurves())); }, nullptr},
        {"tone curve with a point raised on an 8-bit layer", on(1),
         [](F& f) { EXPECT_TRUE(ApplyLayerFilter(f.context, FirstCurves(200))); }, "", kHistoryPixels8},
        {"posterization in 256 levels", on(0),
         [](F& f) { EXPECT_FALSE(ApplyLayerFilter(f.context, TPosterizeFilter{256})); }, nullptr},
        {"posterization in 4 levels", on(0),
         [](F& f) { EXPECT_TRUE(ApplyLayerFilter(f.context, TPosterizeFilter{4})); }, "", kHistoryPixels32},
        {"colour balance of nothing", on(0),
         [](F& f) { EXPECT_FALSE(ApplyLayerFilter(f.context, TColorBalanceFilter{})); }, nullptr},
        {"colour balance toward red", on(0),
         [](F& f) { EXPECT_TRUE(ApplyLayerFilter(f.context, TColorBalanceFilter{{120, 0, 0, 0, 0, 0}})); }, "",
         kHistoryPixels32},
        {"channels each from itself", on(0),
         [](F& f) { EXPECT_FALSE(ApplyLayerFilter(f.context, TChannelOperationFilter{})); }, nullptr},
        {"red and blue swapped", on(0),
         [](F& f) { EXPECT_TRUE(ApplyLayerFilter(f.context, TChannelOperationFilter{{0, 3, 2, 1}})); }, "",
         kHistoryPixels32},
        {"chromatic aberration of no offset", on(0),
         [](F& f) { EXPECT_FALSE(ApplyLayerFilter(f.context, TChromaticAberrationFilter{0, 0})); }, nullptr},
        {"chromatic aberration", on(0),
         [](F& f) { EXPECT_TRUE(ApplyLayerFilter(f.context, TChromaticAberrationFilter{3, 0})); }, "",
         kHistoryPixels32},
        {"unsharp mask of amount 0", on(1),
         [](F& f) { EXPECT_FALSE(ApplyLayerFilter(f.context, TUnsharpMaskFilter{3.0, 0})); }, nullptr},
        {"unsharp mask", on(1),
         [](F& f) { EXPECT_TRUE(ApplyLayerFilter(f.context, TUnsharpMaskFilter{3.0, 100})); }, "", kHistoryPixels8},
        {"motion blur below half a pixel", on(1),
         [](F& f) { EXPECT_FALSE(ApplyLayerFilter(f.context, TMotionBlurFilter{0.4, 0.5})); }, nullptr},
        {"motion blur", on(1),
         [](F& f) { EXPECT_TRUE(ApplyLayerFilter(f.context, TMotionBlurFilter{10.0, 0.5})); }, "", kHistoryPixels8},
        {"uniform opacity the pixels have", on(0),
         [](F& f) { EXPECT_FALSE(ApplyLayerFilter(f.context, TOpacityUniformFilter{255})); }, nullptr},
        {"uniform opacity below the pixels'", on(0),
         [](F& f) { EXPECT_TRUE(ApplyLayerFilter(f.context, TOpacityUniformFilter{254})); }, "", kHistoryPixels32},
        {"uniform opacity the ink has on an 8-bit layer", on(1),
         [](F& f) { EXPECT_FALSE(ApplyLayerFilter(f.context, TOpacityUniformFilter{200})); }, nullptr},
        {"uniform opacity on an 8-bit layer", on(1),
         [](F& f) { EXPECT_TRUE(ApplyLayerFilter(f.context, TOpacityUniformFilter{100})); }, "", kHistoryPixels8},
        {"low opacity cut below every opacity", on(4),
         [](F& f) { EXPECT_FALSE(ApplyLayerFilter(f.context, TOpacityLowCutFilter{128})); }, nullptr},
        {"low opacity cut above an opacity", on(4),
         [](F& f) { EXPECT_TRUE(ApplyLayerFilter(f.context, TOpacityLowCutFilter{129})); }, "", kHistoryPixels32},
        {"opacity grading of opaque pixels", on(0),
         [](F& f) { EXPECT_FALSE(ApplyLayerFilter(f.context, TOpacityGradingFilter{0.25})); }, nullptr},
        {"opacity grading of half opaque pixels", on(4),
         [](F& f) { EXPECT_TRUE(ApplyLayerFilter(f.context, TOpacityGradingFilter{0.25})); }, "", kHistoryPixels32},
        {"noise on an empty layer", emptyOn(0),
         [](F& f) { EXPECT_TRUE(ApplyLayerFilter(f.context, TNoiseFilter{})); }, "", kHistoryPixels32},
        // Bucket.
        {"bucket in the region's colour", on(0), bucket(kBlue), nullptr},
        {"bucket in another colour", on(0), bucket(0xff000000u), "Fill (Bucket)", kHistoryPixels32},
        // Gradation.
        {"gradation between the colour the area has",
         [inBlock](F& f) {
             // Both ends of the gradation are the colour that the selected square has, so each
             // step between them gives kBlue again.
             f.Active(0);
             f.SelectRect(inBlock.x, inBlock.y, inBlock.width, inBlock.height);
             f.settings.SetForeColor(kBlue);
             f.settings.SetBackColor(kBlue);
         },
         [](F& f) { DrawGradation(f.context, 20, 20, 70, 70, nullptr); }, nullptr},
        {"gradation between two colours",
         [inBlock](F& f) {
             f.Active(0);
             f.SelectRect(inBlock.x, inBlock.y, inBlock.width, inBlock.height);
             f.settings.SetForeColor(0xff000000u);
             f.settings.SetBackColor(0xffffffffu);
         },
         [](F& f) { DrawGradation(f.context, 20, 20, 70, 70, nullptr); }, "Gradation", kHistoryPixels32},
        // Vector objects.
        {"objects centred again",
         [](F& f) {
             // The first centring is a real command and records a step, so the history is cleared
             // afterwards; the test asserts that it is empty before the run. The second call then
             // finds the objects in place and returns 0, not 0x121.
             f.AddFrames();
             EXPECT_EQ(CenterVectorObjects(f.context), 0x121);
             f.history.Clear();
         },
         [](F& f) { EXPECT_EQ(CenterVectorObjects(f.context), 0); }, nullptr},
        {"objects centred", [](F& f) { f.AddFrames(); },
         [](F& f) { EXPECT_EQ(CenterVectorObjects(f.context), 0x121); }, "Vector Centering", kHistoryVectorMove},
        // Rasterize, homogenize, resample.
        {"rasterize of a grey layer without halftone", nothing,
         [](F& f) { EXPECT_FALSE(EntrenchLayerEffect(f.context, 1)); }, nullptr},
        {"rasterize of a colour layer", nothing,
         [](F& f) { EXPECT_FALSE(EntrenchLayerEffect(f.context, 0)); }, nullptr},
        {"rasterize of a halftone layer", [](F& f) { f.doc->GetLayer(1)->halftoneType = 1; },
         [](F& f) { EXPECT_TRUE(EntrenchLayerEffect(f.context, 1)); }, "Layer Rasterize", kHistoryLayer},
        {"homogenize to the value there", on(1), [](F& f) { HomogenizeLayer(f.context, 200, nullptr); }, nullptr},
        {"homogenize of an empty layer",
         [](F& f) {
             // With no ink in the layer there is nothing to bring to 90, so a value that is a
             // change on the layer as it was is none here.
             f.Active(1);
             f.doc->GetLayer(1)->store8.Clear();
         },
         [](F& f) { HomogenizeLayer(f.context, 90, nullptr); }, nullptr},
        {"homogenize to another value", on(1), [](F& f) { HomogenizeLayer(f.context, 90, nullptr); },
         "Layer (Homogenize)", kHistoryPixels8},
        // Drops in the layer panel.
        {"layer dropped where it lies", [](F& f) { f.SelectLayers({1}); },
         [](F& f) { MoveLayersTo(f.context, 1, 1, -1); }, nullptr},
        {"layer dropped above itself", [](F& f) { f.SelectLayers({1}); },
         [](F& f) { MoveLayersTo(f.context, 2, 1, -1); }, nullptr},
        {"layer dropped one up", [](F& f) { f.SelectLayers({1}); }, [](F& f) { MoveLayersTo(f.context, 3, 1, -1); },
         "Layer (Insert)", kHistoryLayerOrder},
        {"folder dropped where it lies", [](F& f) { f.SelectLayers({5}); },
         [](F& f) { MoveLayersTo(f.context, 4, 5, -1); }, nullptr},
        {"folder dropped to the bottom", [](F& f) { f.SelectLayers({5}); },
         [](F& f) { MoveLayersTo(f.context, 0, 5, -1); }, "Layer (Inserts)", kHistoryLayerTree},
        {"resample to the size and resolution there", nothing,
         [](F& f) {
             // The resolution is read from the document when the case runs, because no document
             // exists yet when the table is built.
             EXPECT_FALSE(ResampleImageCommand(f.context, kDocW, kDocH, f.doc->GetResolution(), nullptr));
         },
         nullptr},
        {"resample to another resolution", nothing,
         [](F& f) {
             // The size stays the same and only the resolution moves by one. That is still a
             // change of the document and makes a step that covers it whole.
             EXPECT_TRUE(ResampleImageCommand(f.context, kDocW, kDocH, f.doc->GetResolution() + 1, nullptr));
         },
         "", kHistoryDocument},
    };
}

TEST_P(PaintNoChangeTest, OnlyAChangedPixelMakesAStep)
{
    const TCase& c = GetParam();
    c.prepare(*this);
    // Checks that preparing left no step behind. The later check compares the count with 0 and
    // could not tell an old step from a new one.
    ASSERT_EQ(history.count, 0);
    if (c.undoName) {
        ExpectOneStepUndoneAndRedone([&] { c.run(*this); }, c.undoName, c.kind);
        return;
    }
    // Preparing may have marked the document, so the flag is lowered before the command runs and
    // anything found in it later comes from the command.
    doc->modified = 0;
    const TDocState before = StateOf(*doc);
    c.run(*this);
    EXPECT_EQ(history.count, 0) << "a step that changes nothing";
    EXPECT_EQ(StateOf(*doc), before);
    // Checked on its own, since a command could leave pixels and history alone and still mark the
    // document as modified.
    EXPECT_EQ(doc->modified, 0) << "marked modified without a change";
}

INSTANTIATE_TEST_SUITE_P(Commands, PaintNoChangeTest, ::testing::ValuesIn(Cases()), CaseName<TCase>);

// A command that changes nothing leaves the steps that can be redone, and
// with a full ring it leaves the oldest step in it.
TEST_F(PaintStepFixture, NoStepKeepsTheRingAsItIs)
{
    Active(0);
    SelectRect(20, 20, 50, 50);
    // Paints the square black and is then undone, so the square is kBlue again and one step waits
    // to be redone.
    FillSelection(context, 0xff000000u);
    Undo();
    ASSERT_TRUE(history.CanRedo());
    // Neither command changes a pixel: the square is already kBlue, and mirroring a square of one
    // colour gives the same square. A recorded step here would drop the one waiting to be redone.
    FillSelection(context, kBlue);
    MirrorLayer(context);
    EXPECT_TRUE(history.CanRedo());
    Redo();
    // Reading black inside the square shows that the step was really redone and did not merely
    // stay listed.
    EXPECT_EQ(doc->GetLayer(0)->store32.GetPixel(30, 30), 0xff000000u);

    // The redo left the square black, so the loop starts with kBlue and alternates, which makes
    // each fill a real change. The colour that it ends on depends on kSlotCount being even: the
    // last index is then odd and the square ends black, as the fill after the loop needs.
    for (int i = 0; i < CMangaHistory::kSlotCount; ++i)
        FillSelection(context, i % 2 ? 0xff000000u : kBlue);
    // The redone step and the loop together make one step more than the ring has slots, so the
    // ring is full and has already dropped its oldest.
    ASSERT_EQ(history.count, CMangaHistory::kSlotCount);
    // In a full ring the count stays at kSlotCount whatever is added, so it cannot show a step
    // that should not be there. The serial can.
    const std::int32_t serial = history.serial;
    FillSelection(context, 0xff000000u); // the last fill's colour
    MirrorLayer(context);
    EXPECT_EQ(history.serial, serial) << "the full ring took a step that changes nothing";
}

// The comparison the steps rest on: alike where every pixel reads alike,
// whether held in tiles or fill values, and different on a single pixel,
// at any depth; rectangles cut tiles at any place.
TEST(SameTiledPixelsTest, OnePixelInATileOrAFillMakesTheDifference)
{
    TiledImage32 a, b;
    ASSERT_TRUE(a.Resize(300, 200));
    ASSERT_TRUE(b.Resize(300, 200));
    a.Fill(kBlue);
    // Paints the same picture by another route, so a comparison of how the stores are held, and
    // not of what they read, would wrongly tell them apart.
    ASSERT_TRUE(b.FillRect(0, 0, 300, 200, kBlue)); // tiles where a has fills
    EXPECT_TRUE(SameTiledPixels(a, b, TRect(0, 0, 300, 200)));
    // From here the stores differ in one pixel, and the rectangles close in on it: the whole store
    // and the single pixel must both show the difference.
    b.SetPixel(130, 5, 0xff000000u);
    EXPECT_FALSE(SameTiledPixels(a, b, TRect(0, 0, 300, 200)));
    EXPECT_FALSE(SameTiledPixels(a, b, TRect(130, 5, 1, 1)));
    // Starts one column to the right of the pixel and runs to the edge, 131 + 169 = 300. The next
    // one starts one row below it, 6 + 194 = 200. Both miss the pixel by one and must compare
    // alike.
    EXPECT_TRUE(SameTiledPixels(a, b, TRect(131, 0, 169, 200)));
    EXPECT_TRUE(SameTiledPixels(a, b, TRect(0, 6, 300, 194)));

    TiledImage1 c, d;
    ASSERT_TRUE(c.Resize(300, 200));
    ASSERT_TRUE(d.Resize(300, 200));
    // Set in one store only, so a store with a single bit is compared with one that was never
    // written to.
    c.SetPixel(257, 129, 1);
    EXPECT_FALSE(SameTiledPixels(c, d, TRect(250, 120, 20, 20)));
    // Begins at x = 258, right beside the set bit, so the comparison has to cut between
    // neighbouring bits.
    EXPECT_TRUE(SameTiledPixels(c, d, TRect(258, 0, 42, 200)));
    // With the same bit set in both, the whole stores must read alike again.
    d.SetPixel(257, 129, 1);
    EXPECT_TRUE(SameTiledPixels(c, d, TRect(0, 0, 300, 200)));

    TiledImage8 e, g;
    ASSERT_TRUE(e.Resize(300, 200));
    // One column wider. Both stores are empty and the 10 x 10 rectangle fits in either, but stores
    // of different sizes count as different before a pixel is looked at.
    ASSERT_TRUE(g.Resize(301, 200));
    EXPECT_FALSE(SameTiledPixels(e, g, TRect(0, 0, 10, 10))) << "stores of two sizes";
}

} // namespace paint_no_change_test
} // namespace vorn::test
