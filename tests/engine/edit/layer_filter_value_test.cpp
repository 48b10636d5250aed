// A filter value applied to the active layer: for every filter, the pixels
// and the undo step are those of the step the filter dialogs and the
// headless engine built by hand before (kept here as the reference), with a
// selection and without, on colour and grey layers; undo gives the layer
// back whole; a selection compacted into fill values filters as the same
// selection held in tiles; layers a filter does not take are refused
// untouched.
#include "edit_fixture.h"

#include "engine/document/selection.h"
#include "engine/edit/filter_bracket.h"
#include "engine/edit/filter_command.h"
#include "engine/filter/bilateral_filter.h"
#include "engine/filter/gaussian_blur.h"
#include "engine/filter/lens_blur.h"
#include "engine/filter/mosaic.h"
#include "engine/filter/motion_blur.h"
#include "engine/filter/opacity_filters.h"
#include "engine/filter/perlin_filter.h"
#include "engine/filter/through_mask.h"
#include "engine/filter/unsharp_mask.h"
#include "engine/filter/filter_value_apply.h"
#include "support/fake_progress_clock.h"

#include <cmath>
#include <functional>
#include <string>

namespace vorn::test {
namespace layer_filter_value_test {

std::uint32_t Hash(int x, int y)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

TLevel SomeLevel()
{
    TLevel level;
    level.inBlack = 20;
    level.inMid = 140;
    level.inWhite = 230;
    level.outBlack = 10;
    level.outWhite = 240;
    level.gamma = 0.8;
    return level;
}

TToneCurveFilter SomeCurves()
{
    TToneCurveFilter f;
    for (int i = 0; i < 256; ++i) {
        f.grey[i] = 255.0 - i;
        f.red[i] = 255.0 * std::sqrt(i / 255.0);
        f.green[i] = i * i / 255.0;
        f.blue[i] = i < 128 ? i * 1.5 : 192.0 + (i - 128) / 2.0;
    }
    return f;
}

TNoiseFilter SomeNoise()
{
    TNoiseFilter f;
    f.params.seed = 1234;
    f.params.SetKind6();
    f.fore = 0xff102030u;
    f.back = 0xffe0d0c0u;
    f.foreInk = 200;
    f.backInk = 30;
    return f;
}

TPerlinNoiseFilter SomePerlin()
{
    TPerlinNoiseFilter f{DefaultPerlinParams(), 6};
    f.params.scaleX = 24.0;
    f.params.scaleY = 16.0;
    f.params.octaves = 3;
    f.params.persistence = 0.6;
    f.params.angle = 0.4;
    f.params.foreColor = 0xff204060u;
    f.params.backColor = 0xfff0e0a0u;
    return f;
}

TGradientMapFilter SomeGradientMap()
{
    TGradientMapFilter f;
    f.gradient.Reset(L"map", 0, 0);
    f.gradient.AddColorStop(0xff200040u, 1.0, 1, 0.0);
    f.gradient.AddColorStop(0xffe0c020u, 0.6, 1, 0.7);
    f.gradient.AddColorStop(0xff80ff80u, 1.0, 1, 1.0);
    f.fore = 0xff112233u;
    f.back = 0xffddeeffu;
    return f;
}

// The step as the dialogs and the headless engine built it by hand: the
// kernel between the layer's record over the filter area and its
// compaction, on the layer kinds it takes.
using Kernel = std::function<void(CMangaLayer&, TFilterContext&)>;

struct HandBuilt {
    bool grey = false;
    Kernel kernel;
};

HandBuilt Reference(bool grey, Kernel kernel)
{
    return HandBuilt{grey, std::move(kernel)};
}

bool ApplyHandBuilt(const TEditContext& edit, const HandBuilt& run)
{
    CMangaDocument& document = *edit.document;
    CMangaLayer* layer = document.ActiveLayer();
    if (!layer || !(layer->kind == kLayer32bpp || (run.grey && layer->kind == kLayer8bpp)))
        return false;
    TFilterContext context;
    CMangaSelection* selection = document.CurrentSelectionMask();
    TiledImage8* mask = SelectionInUse(selection) ? &selection->mask : nullptr;
    if (layer->kind == kLayer32bpp)
        context.Setup32(layer->store32, layer->ofsx, layer->ofsy, mask, nullptr);
    else
        context.Setup8(layer->store8, layer->ofsx, layer->ofsy, mask, nullptr);
    context.work = FilterArea(document, *layer);
    RecordLayerUndo(edit, "", context.work);
    run.kernel(*layer, context);
    CompactCurrentLayer(edit, context.work);
    return true;
}

template <class T, class Pass>
void FromCopy(TiledImage<T>& store, Pass pass)
{
    TiledImage<T> source;
    if (source.Assign(store))
        pass(source, store);
}

struct Case {
    std::string name;
    TFilterValue value;
    HandBuilt reference;
};

std::vector<Case> Cases()
{
    const TLevel level = SomeLevel();
    const TToneCurveFilter curves = SomeCurves();
    const TNoiseFilter noise = SomeNoise();
    const TPerlinNoiseFilter perlin = SomePerlin();
    const TGradientMapFilter gradientMap = SomeGradientMap();
    TColorBalanceFilter balance;
    balance.balance.red = 30;
    balance.balance.yellow = 20;
    balance.balance.magenta = 15;
    return {
        {"gaussian blur", TGaussianBlurFilter{3.5}, Reference(true, [](CMangaLayer& l, TFilterContext& c) {
             if (l.kind == kLayer32bpp)
                 EXPECT_TRUE(GaussianBlur32(c, l.store32, 3.5));
             else
                 EXPECT_TRUE(GaussianBlur8(c, l.store8, 3.5));
         })},
        {"unsharp mask", TUnsharpMaskFilter{2.0, 150}, Reference(true, [](CMangaLayer& l, TFilterContext& c) {
             if (l.kind == kLayer32bpp)
                 EXPECT_TRUE(UnsharpMask32(c, l.store32, 2.0, 150));
             else
                 EXPECT_TRUE(UnsharpMask8(c, l.store8, 2.0, 150));
         })},
        {"hue and saturation", THueSaturationFilter{40.0, 0.2, -0.3},
         Reference(false, [](CMangaLayer& l, TFilterContext& c) { HueSaturation32(c, l.store32, 40.0, 0.2, -0.3); })},
        {"hsv", THsvFilter{30.0, 0.5, 1.2},
         Reference(false, [](CMangaLayer& l, TFilterContext& c) { AdjustHsv32(c, l.store32, 30.0, 0.5, 1.2); })},
        {"grayscale", TGrayscaleFilter{},
         Reference(false, [](CMangaLayer& l, TFilterContext& c) { GrayscaleY32(c, l.store32); })},
        {"colour balance", balance, Reference(false, [b = balance.balance](CMangaLayer& l, TFilterContext& c) {
             ColorBalance32(c, l.store32, b);
         })},
        {"levels", TLevelsFilter{level}, Reference(true, [level](CMangaLayer& l, TFilterContext& c) {
             if (l.kind == kLayer8bpp)
                 ApplyLevels8(c, l.store8, level);
             else
                 ApplyLevels32(c, l.store32, level, level, level);
         })},
        {"extract line", TExtractLineFilter{level}, Reference(true, [level](CMangaLayer& l, TFilterContext& c) {
             if (l.kind == kLayer8bpp)
                 ApplyLevels8(c, l.store8, level);
             else
                 ExtractLine32(c, level, l.store32);
         })},
        {"extract line, colour only", TExtractLineFilter{level, false},
         Reference(false, [level](CMangaLayer& l, TFilterContext& c) { ExtractLine32(c, level, l.store32); })},
        {"tone curve", curves, Reference(true, [curves](CMangaLayer& l, TFilterContext& c) {
             if (l.kind == kLayer32bpp)
                 ToneCurve32(c, l.store32, curves.red.data(), curves.green.data(), curves.blue.data());
             else
                 ToneCurve8(c, l.store8, curves.grey.data());
         })},
        {"mosaic", TMosaicFilter{10, 10, true}, Reference(true, [](CMangaLayer& l, TFilterContext& c) {
             if (l.kind == kLayer32bpp)
                 (void)MosaicInPlace32(c, l.store32, 10, 10, true);
             else
                 (void)MosaicInPlace8(c, l.store8, 10, 10, true);
         })},
        {"motion blur", TMotionBlurFilter{12.0, 0.7}, Reference(true, [](CMangaLayer& l, TFilterContext& c) {
             if (l.kind == kLayer32bpp)
                 FromCopy(l.store32, [&](const TiledImage32& s, TiledImage32& d) { ASSERT_EQ(MotionBlurPass32(c, s, d, 12.0, 0.7), 1); });
             else
                 FromCopy(l.store8, [&](const TiledImage8& s, TiledImage8& d) { ASSERT_EQ(MotionBlurPass8(c, s, d, 12.0, 0.7), 1); });
         })},
        {"channel operation", TChannelOperationFilter{{0, 3, 1, 2}},
         Reference(false, [](CMangaLayer& l, TFilterContext& c) {
             (void)RunThroughMask<CImage32>(c, l.store32, [](const TFilterContext& k, TiledImage32& image) {
                 ChannelOperation32(k, image, 0, 3, 1, 2);
             });
         })},
        {"chromatic aberration", TChromaticAberrationFilter{5, -3},
         Reference(false, [](CMangaLayer& l, TFilterContext& c) {
             ChromaticAberration32(c, l.store32, l.store32, 5, -3);
         })},
        {"noise", noise, Reference(true, [noise](CMangaLayer& l, TFilterContext& c) {
             if (l.kind == kLayer32bpp)
                 (void)RandomNoise32(c, l.store32, noise.fore, noise.back, noise.params);
             else
                 (void)RandomNoise8(c, l.store8, noise.foreInk, noise.backInk, noise.params);
         })},
        {"uniform opacity", TOpacityUniformFilter{60}, Reference(true, [](CMangaLayer& l, TFilterContext& c) {
             if (l.kind == kLayer32bpp)
                 OpacityUniform32(c, l.store32, 60);
             else
                 OpacityUniform8(c, l.store8, 60);
         })},
        {"opacity grading", TOpacityGradingFilter{0.3}, Reference(true, [](CMangaLayer& l, TFilterContext& c) {
             if (l.kind == kLayer32bpp)
                 OpacityPosterize32(c, l.store32, 0.3);
             else
                 OpacityPosterize8(c, l.store8, 0.3);
         })},
        {"opacity low cut", TOpacityLowCutFilter{100}, Reference(true, [](CMangaLayer& l, TFilterContext& c) {
             if (l.kind == kLayer32bpp)
                 OpacityLowCut32(c, l.store32, 100);
             else
                 OpacityLowCut8(c, l.store8, 100);
         })},
        {"posterize", TPosterizeFilter{5},
         Reference(false, [](CMangaLayer& l, TFilterContext& c) { Posterize32(c, l.store32, 5); })},
        {"bilateral", TBilateralFilter{TBilateralParams(8, 30, 2, BilateralLuminanceKey)},
         Reference(true, [](CMangaLayer& l, TFilterContext& c) {
             const TBilateralParams params(8, 30, 2, BilateralLuminanceKey);
             if (l.kind == kLayer32bpp)
                 (void)BilateralFilter32(c, l.store32, params);
             else
                 (void)BilateralFilter8(c, l.store8, params);
         })},
        {"perlin noise", perlin, Reference(true, [perlin](CMangaLayer& l, TFilterContext& c) {
             if (l.kind == kLayer32bpp) {
                 PerlinNoise32(c, l.store32, perlin.params);
                 Posterize32(c, l.store32, perlin.posterizeLevels);
             } else {
                 PerlinNoise8(c, l.store8, perlin.params);
             }
         })},
        {"lens blur", TLensBlurFilter{6, 3.0}, Reference(false, [](CMangaLayer& l, TFilterContext& c) {
             CLensBlur job;
             job.Setup(c, l.store32, 6, 3.0);
             while (!job.done)
                 job.Step(1000);
             ASSERT_TRUE(l.store32.Assign(job.result));
         })},
        {"gradient map", gradientMap, Reference(false, [gradientMap](CMangaLayer& l, TFilterContext& c) {
             ASSERT_TRUE(GradientMap32(c, l.store32, gradientMap.gradient, gradientMap.fore, gradientMap.back));
         })},
    };
}

class LayerFilterValueTest : public EditFixture {
public:
    // Seeded noise over the colour and grey layers, alpha varying too; the
    // layer at index active; when selected, a selection ending just short of
    // a tile edge, so that whole mosaic cells reach past the selection's tiles.
    void Prepare(int active, bool selected)
    {
        SetUp();
        TiledImage32& colour = doc->GetLayer(0)->store32;
        TiledImage8& grey = doc->GetLayer(1)->store8;
        for (int y = 0; y < kDocH; ++y)
            for (int x = 0; x < kDocW; ++x) {
                const std::uint32_t h = Hash(x, y);
                colour.SetPixel(x, y, (x % 23 == 0 ? 0x40000000u : 0xff000000u) | (h & 0xffffffu));
                grey.SetPixel(x, y, static_cast<TBpp8>(h >> 24));
            }
        doc->GetLayer(0)->RebuildLevels();
        doc->GetLayer(1)->RebuildLevels();
        doc->SetActiveLayer(active);
        if (selected)
            SelectRect(100, 20, 25, 30);
    }
};

TEST_F(LayerFilterValueTest, EveryFilterGivesThePixelsAndUndoStepOfItsHandBuiltStep)
{
    for (const Case& c : Cases())
        for (int layer : {0, 1})
            for (bool selected : {false, true}) {
                SCOPED_TRACE(c.name + (layer ? ", grey" : ", colour") + (selected ? ", selected" : ""));
                Prepare(layer, selected);
                const bool referenceApplied = ApplyHandBuilt(context, c.reference);
                const TDocState expected = StateOf(*doc);
                const int expectedSteps = history.count;
                const std::string expectedName = expectedSteps ? Newest().name : std::string("-");

                Prepare(layer, selected);
                const TDocState before = StateOf(*doc);
                EXPECT_EQ(ApplyLayerFilter(context, c.value), referenceApplied);
                EXPECT_EQ(StateOf(*doc), expected);
                EXPECT_EQ(history.count, expectedSteps);
                if (!referenceApplied)
                    continue;
                EXPECT_NE(StateOf(*doc), before) << "the case filters nothing";
                EXPECT_EQ(Newest().name, expectedName);
                Undo();
                EXPECT_EQ(StateOf(*doc), before);
                Redo();
                EXPECT_EQ(StateOf(*doc), expected);
            }
}

TEST_F(LayerFilterValueTest, ASelectionHeldOnlyAsFillValuesFiltersAsTheSameSelectionInTiles)
{
    // A soft selection over one whole tile: compacted, no mask tile exists
    // and only the position's fill value selects.
    const auto selectSoftTile = [this](bool asTile) {
        Mask().mask.Clear();
        Mask().mask.SetTileFill(1, 0, 160);
        if (asTile) {
            ASSERT_NE(Mask().mask.GetTile(1, 0), nullptr);
        }
        ASSERT_EQ(Mask().mask.FindTile(1, 0) != nullptr, asTile);
        ASSERT_TRUE(SelectionInUse(&Mask()));
    };
    for (const Case& c : Cases())
        for (int layer : {0, 1}) {
            SCOPED_TRACE(c.name + (layer ? ", grey" : ", colour"));
            Prepare(layer, false);
            selectSoftTile(true);
            const TDocState before = StateOf(*doc);
            const bool applied = ApplyLayerFilter(context, c.value);
            const TDocState expected = StateOf(*doc);

            Prepare(layer, false);
            selectSoftTile(false);
            EXPECT_EQ(ApplyLayerFilter(context, c.value), applied);
            if (!applied)
                continue;
            EXPECT_NE(StateOf(*doc), before) << "the soft selection filtered nothing";
            // The fingerprint reads the mask by pixel, so a tile and a fill of
            // the same value are alike in it.
            EXPECT_EQ(StateOf(*doc), expected);
            Undo();
            EXPECT_EQ(StateOf(*doc), before);
        }
}

TEST_F(LayerFilterValueTest, OtherLayerKindsAndEmptyAreasAreRefusedUntouched)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // 1-bit, text and folder layers take no filter.
        for (int index : {2, 3, 5}) {
            Prepare(index, false);
            const TDocState before = StateOf(*doc);
            EXPECT_FALSE(ApplyLayerFilter(context, c.value)) << index;
            EXPECT_EQ(history.count, 0);
            EXPECT_EQ(StateOf(*doc), before);
        }
        // A selection wholly outside the layer, which was moved away.
        Prepare(0, true);
        doc->GetLayer(0)->ofsx = 2000;
        const TDocState before = StateOf(*doc);
        EXPECT_FALSE(ApplyLayerFilter(context, c.value));
        EXPECT_EQ(history.count, 0);
        EXPECT_EQ(StateOf(*doc), before);
    }
}

TEST_F(LayerFilterValueTest, AMosaicCellBelowOnePixelRecordsNothing)
{
    for (int cell : {0, -4}) {
        Prepare(0, false);
        const TDocState before = StateOf(*doc);
        EXPECT_FALSE(ApplyLayerFilter(context, TMosaicFilter{cell, cell, true}));
        EXPECT_EQ(history.count, 0);
        EXPECT_EQ(StateOf(*doc), before);
    }
}

int StopAtFirstReport(TNumberVariant)
{
    return 0;
}

// The filters that stop partway on a progress answer of 0 (the user's
// Cancel) leave the layer as it was, whatever they had written before they
// stopped, and leave nothing to undo, nor to redo: a redo would bring back
// the part done before the stop.
TEST_F(LayerFilterValueTest, ACancelledFilterLeavesTheLayerAndRecordsNothing)
{
    const std::pair<const char*, TFilterValue> filters[] = {
        {"bilateral", TBilateralFilter{TBilateralParams(4, 8, 4, BilateralRgbPlanes)}},
        {"mosaic", TMosaicFilter{2, 2, true}},
        {"Perlin noise", SomePerlin()},
        {"lens blur", TLensBlurFilter{4, 2.0}},
    };
    for (const auto& [name, filter] : filters)
        for (int layer : {0, 1}) {
            if (layer == 1 && !FilterValueTakesGrey(filter))
                continue;
            SCOPED_TRACE(std::string(name) + (layer ? ", grey" : ", colour"));
            Prepare(layer, false);
            const TDocState before = StateOf(*doc);
            const TFakeProgressClock clock;
            EXPECT_FALSE(ApplyLayerFilter(context, filter, StopAtFirstReport));
            EXPECT_FALSE(history.CanUndo());
            EXPECT_FALSE(history.CanRedo());
            EXPECT_EQ(history.count, 0);
            EXPECT_EQ(StateOf(*doc), before);
        }
}

} // namespace layer_filter_value_test
} // namespace vorn::test
