// Effect lines as a filter value: on every raster layer one undo step that
// undo reverts exactly; through the selection, whether its mask is held in
// tiles or only as a tile position's fill value; the same seed lays out the
// same lines for the preview and the application; other layers refused.
#include "edit_fixture.h"

#include "engine/document/selection.h"
#include "engine/edit/filter_command.h"
#include "engine/edit/filter_effect_lines.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::test {
namespace filter_effect_lines_test {

// Runs the effect-line filter through the layer command and through its coverage painter, always
// on settings built here. Each test takes its filters from this list, which gives all three kinds
// one density, seed and colour so that only the geometry differs. The fixture selects a tile
// position and reads pixels back, and the tests compare document states taken before and after a
// run. Where a test loops over cases it calls SetUp again before each layer run, so that no pixels
// or undo steps carry over.
std::vector<TEffectLinesFilter> Values()
{
    using Kind = TEffectLinesFilter::Kind;
    TEffectLinesFilter concentration;
    concentration.kind = Kind::Concentration;
    // This centre and the burst's (170, 60) both lie in tile position (1, 0), the one area
    // SelectTile ever selects.
    concentration.centreX = 150;
    concentration.centreY = 90;
    concentration.flatten = 0.3;
    TEffectLinesFilter speed;
    speed.kind = Kind::Speed;
    speed.angle = 0.6;
    speed.width = 6;
    TEffectLinesFilter burst;
    burst.kind = Kind::Burst;
    burst.centreX = 170;
    burst.centreY = 60;
    burst.offsetJitter = 0.2;
    std::vector<TEffectLinesFilter> values{concentration, speed, burst};
    for (TEffectLinesFilter& v : values) {
        v.density = 0.8;
        v.seed = 77;
        v.colour = 0xff102030u;
    }
    return values;
}

const char* KindName(const TEffectLinesFilter& v)
{
    // The default returns burst, so a kind added later would be traced under that name until it
    // gets its own case.
    switch (v.kind) {
    case TEffectLinesFilter::Kind::Concentration:
        return "concentration";
    case TEffectLinesFilter::Kind::Speed:
        return "speed";
    default:
        return "burst";
    }
}

// The first test's trace prints these as 0, 1 and 2, so reordering them changes how a failure
// reads.
enum class Selected { None, Tiles, FillOnly };

class FilterEffectLinesTest : public EditFixture {
public:
    // Selects the tile position (1, 0), a soft 170, held in a tile or only as
    // the position's fill value.
    void SelectTile(Selected selected)
    {
        // Cleared first, so that None leaves no selection and the other two start from an empty
        // mask.
        Mask().mask.Clear();
        if (selected == Selected::None)
            return;
        Mask().mask.SetTileFill(1, 0, 170);
        if (selected == Selected::Tiles) {
            // Called for its effect: asking for the tile makes the mask hold one at a position
            // that so far had only a fill value.
            ASSERT_NE(Mask().mask.GetTile(1, 0), nullptr);
        }
        // FindTile only looks, so it can tell the two forms apart without turning FillOnly into
        // Tiles.
        ASSERT_EQ(Mask().mask.FindTile(1, 0) != nullptr, selected == Selected::Tiles);
    }

    // The active layer's pixels of its own depth.
    std::uint32_t PixelAt(int x, int y) const
    {
        // Coordinates are the layer's own; they match canvas positions only while the layer has no
        // offset.
        const CMangaLayer& layer = *doc->ActiveLayer();
        if (layer.kind == kLayer32bpp)
            return layer.store32.GetPixel(x, y);
        if (layer.kind == kLayer8bpp)
            return layer.store8.GetPixel(x, y);
        return layer.store1.GetPixel(x, y);
    }
    std::vector<std::uint32_t> Pixels() const
    {
        // Row by row, so pixel (x, y) sits at y * kDocW + x, the index the first test uses.
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < kDocH; ++y)
            for (int x = 0; x < kDocW; ++x)
                pixels.push_back(PixelAt(x, y));
        return pixels;
    }
};

TEST_F(FilterEffectLinesTest, EveryKindIsOneUndoStepOnEveryRasterLayerThroughTheSelection)
{
    for (const TEffectLinesFilter& value : Values())
        for (int index : {0, 1, 2})
            for (Selected selected : {Selected::None, Selected::Tiles, Selected::FillOnly}) {
                SCOPED_TRACE(std::string(KindName(value)) + ", layer " + std::to_string(index) + ", selection "
                             + std::to_string(static_cast<int>(selected)));
                SetUp();
                doc->SetActiveLayer(index);
                // Selected before the state is taken, so the undo is compared with a document that
                // already has this selection.
                SelectTile(selected);
                const std::vector<std::uint32_t> before = Pixels();
                const TDocState state = StateOf(*doc);

                ASSERT_TRUE(ApplyLayerFilter(context, value));
                EXPECT_EQ(history.count, 1);
                EXPECT_EQ(Newest().name, "");
                int inside = 0;
                int outside = 0;
                for (int y = 0; y < kDocH; ++y)
                    for (int x = 0; x < kDocW; ++x) {
                        // Tile position (1, 0) covers x 128 to 255 and y 0 to 127: (130, 10) is in
                        // it, (256, 10) is not.
                        const bool selectedPixel = x >= 128 && x < 256 && y < 128;
                        // With no selection every changed pixel counts as inside, so the check on
                        // outside can fail only for the two selected cases.
                        if (PixelAt(x, y) != before[static_cast<std::size_t>(y) * kDocW + x])
                            ++(selected == Selected::None || selectedPixel ? inside : outside);
                    }
                EXPECT_GT(inside, 0) << "no line reached the layer";
                EXPECT_EQ(outside, 0) << "lines painted outside the selection";
                const TDocState after = StateOf(*doc);
                Undo();
                EXPECT_EQ(StateOf(*doc), state);
                Redo();
                EXPECT_EQ(StateOf(*doc), after);
            }
}

TEST_F(FilterEffectLinesTest, ASelectionInFillValuesDrawsTheLinesOfTheSameSelectionInTiles)
{
    for (const TEffectLinesFilter& value : Values()) {
        SCOPED_TRACE(KindName(value));
        SetUp();
        doc->SetActiveLayer(0);
        SelectTile(Selected::Tiles);
        ASSERT_TRUE(ApplyLayerFilter(context, value));
        const TDocState expected = StateOf(*doc);
        SetUp();
        doc->SetActiveLayer(0);
        SelectTile(Selected::FillOnly);
        ASSERT_TRUE(ApplyLayerFilter(context, value));
        EXPECT_EQ(StateOf(*doc), expected);
    }
}

TEST_F(FilterEffectLinesTest, TheSeedLaysOutTheLines)
{
    const auto draw = [](const TEffectLinesFilter& value) {
        TiledImage8 coverage;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // lambda returns the pixels.
        EXPECT_TRUE(coverage.Resize(kDocW, kDocH));
        TRect bounds(0, 0, kDocW, kDocH);
        DrawEffectLineCoverage(value, TEffectLineFrame(), coverage, bounds, 1.0);
        std::vector<TBpp8> pixels;
        for (int y = 0; y < kDocH; ++y)
            for (int x = 0; x < kDocW; ++x)
                pixels.push_back(coverage.GetPixel(x, y));
        return pixels;
    };
    // Taken by value, since the seed is raised from 77 to 78 below.
    for (TEffectLinesFilter value : Values()) {
        SCOPED_TRACE(KindName(value));
        const std::vector<TBpp8> first = draw(value);
        // Each draw starts from a new coverage image, so equal results show that the layout
        // depends on the value and not on an earlier call.
        EXPECT_EQ(draw(value), first);
        value.seed += 1;
        EXPECT_NE(draw(value), first);
    }
}

TEST_F(FilterEffectLinesTest, TextAndFolderLayersAreRefusedUntouched)
{
    for (int index : {3, 5}) {
        SetUp();
        doc->SetActiveLayer(index);
        const TDocState before = StateOf(*doc);
        EXPECT_FALSE(ApplyLayerFilter(context, Values().front())) << index;
        EXPECT_EQ(history.count, 0);
        EXPECT_EQ(StateOf(*doc), before);
    }
}

} // namespace filter_effect_lines_test
} // namespace vorn::test
