/*
 * Checks the brush record: its defaults, the option layout each type installs, copying, size
 * limits, pressure response and the questions asked about a type. The Presets table holds the
 * expected layouts, and ExpectPreset compares a record with one row of it after SetType.
 * FillEveryField and ExpectSameButMix work as a pair for the copy tests, so a field added to the
 * record belongs in both. Several tests first put odd values into the record, so that a step which
 * wrongly does nothing, or wrongly does something, becomes visible.
 */
#include "engine/brush/brush_info.h"

#include "engine/brush/brush_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace brush_info_test {

TEST(BrushInfo_Defaults, NewRecord)
{
    const CBrushInfo brush;
    // Pen is the starting type, so calling SetType with pen on a new record counts as setting the
    // same type and installs nothing.
    EXPECT_EQ(brush.type, kBrushPen);
    EXPECT_EQ(brush.tips, nullptr);
    EXPECT_EQ(brush.name, L"NONAME");
    EXPECT_EQ(brush.group, -1);
    EXPECT_DOUBLE_EQ(brush.size, 10.0);
    EXPECT_DOUBLE_EQ(brush.R, 10.0);
    EXPECT_DOUBLE_EQ(brush.alpha, 1.0);
    EXPECT_DOUBLE_EQ(brush.minR, 0.0);
    EXPECT_TRUE(brush.pressWidth);
    EXPECT_FALSE(brush.pressTrans);
    EXPECT_DOUBLE_EQ(brush.control, 1.0);
    EXPECT_FALSE(brush.softEdge);
    EXPECT_FALSE(brush.iriNuki);
    EXPECT_EQ(brush.correction, -1);
    EXPECT_EQ(brush.sourceOffsetX, 0);
    EXPECT_EQ(brush.sourceOffsetY, 0);
    EXPECT_EQ(brush.lineWidth, 1);
    EXPECT_DOUBLE_EQ(brush.stampCarry, 0.0);
    EXPECT_TRUE(brush.script.empty());
    EXPECT_FALSE(brush.useBase);
    EXPECT_TRUE(brush.bitmapFile.empty());

    EXPECT_EQ(brush.options.count, 0);
    // Slots past count are checked as well: with count at 0 none is in use, yet all hold defined
    // values.
    for (int i = 0; i < TBrushOptions::kCapacity; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(brush.options.name[i], L"name");
        EXPECT_EQ(brush.options.hint[i], L"hint");
        EXPECT_EQ(brush.options.value[i], 50);
        EXPECT_EQ(brush.options.min[i], 0);
        EXPECT_EQ(brush.options.max[i], 100);
        EXPECT_EQ(brush.options.defaultValue[i], 50);
        EXPECT_EQ(brush.options.displayOffset[i], 0);
        EXPECT_FALSE(brush.options.needsSeveralTips[i]);
    }
}

// The expected content of one slot. def is compared with both the default and the current value,
// because installing a layout sets the two alike.
struct Option {
    const wchar_t* name;
    int min, max, def;
    int displayOffset;
    bool needsSeveralTips;
};

// One type with its expected slots in order; the length of options is the expected count.
// setsPressTrans tells whether installing the type switches pressTrans on.
struct Preset {
    int type;
    bool setsPressTrans;
    std::vector<Option> options;
};

// These slots are shared by several rows of the table, so editing one changes what is expected of
// each type that uses it.
const Option kRotationAlong = {L"沿って回転", 0, 1, 1, 0, false};
const Option kRotationAngle = {L"回転角", 0, 100, 50, -50, false};
// The two random rotation slots differ only in their default: 0 for the bitmap types and 100 for
// the scatter types.
const Option kRandomRotationOff = {L"ランダム回転", 0, 100, 0, 0, false};
const Option kRandomRotationOn = {L"ランダム回転", 0, 100, 100, 0, false};
const Option kForeColour1 = {L"前景色の適用", 0, 1, 1, 0, false};
const Option kMixEase = {L"混ざりやすさ", 0, 100, 70, 0, false};
const Option kMixRefill = {L"色補充", 0, 100, 30, 0, false};
const Option kHueJitter = {L"色相ジッター", 0, 100, 0, 0, false};

const std::vector<Preset>& Presets()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that loop over it.
    static const std::vector<Preset> presets = {
        {kBrushPen, false, {}},
        {kBrushAir, false, {}},
        {kBrushWatercolor, false, {{L"周辺影響", 0, 100, 70, 0, false}, kMixRefill}},
        {kBrushEraser, false, {}},
        {kBrushEdge, false, {{L"ふち幅", 5, 80, 25, 0, false}}},
        {kBrushEdge2, false, {{L"ふち幅 (px)", 1, 100, 2, 0, false}}},
        {kBrushBlur, false, {{L"ぼかし量", 0, 100, 40, 0, false}}},
        {kBrushFinger, false, {}},
        {kBrushMix, false, {}},
        {kBrushProgram, false, {}},
        {kBrushBitmap,
         false,
         {{L"描画間隔", 2, 100, 50, 0, false}, kRotationAlong, kRotationAngle, kRandomRotationOff,
          kForeColour1, {L"色ジッター", 0, 100, 0, 0, false}, kHueJitter}},
        {kBrushBitmapWc,
         true,
         {{L"描画間隔", 2, 100, 25, 0, false}, kRotationAlong, kRotationAngle, kRandomRotationOff,
          kMixEase, kMixRefill}},
        {kBrushScatter,
         true,
         {{L"散布強さ", 1, 100, 20, 0, false}, {L"粒子サイズ", 5, 100, 30, 0, false},
          {L"粒子ランダム", 0, 100, 20, 0, false}, kRotationAlong, kRotationAngle, kRandomRotationOn,
          kForeColour1, {L"色ジッター", 0, 100, 40, 0, false}, kHueJitter}},
        {kBrushScatterWc,
         true,
         {{L"散布強さ", 1, 100, 80, 0, false}, {L"粒子サイズ", 5, 100, 50, 0, false},
          {L"粒子ランダム", 0, 100, 20, 0, false}, kRotationAlong, kRotationAngle, kRandomRotationOn,
          kMixEase, kMixRefill}},
        {kBrushPattern,
         false,
         {{L"前景色の適用", 0, 1, 0, 0, false}, {L"ランダムずらし", 0, 1, 0, 0, false}}},
        {kBrushRoller,
         false,
         {{L"色の適用", 0, 1, 1, 0, false}, {L"色相", 0, 100, 0, 0, false}, kHueJitter,
          {L"一巡だけ描画", 0, 1, 0, 0, false}, {L"繰り返し描画", 0, 1, 1, 0, true},
          {L"ランダム描画", 0, 1, 0, 0, true}}},
    };
    return presets;
}

void ExpectPreset(const CBrushInfo& brush, const Preset& preset)
{
    EXPECT_EQ(brush.type, preset.type);
    // Stops this helper when the counts differ, since the loop runs to the brush's count and would
    // otherwise index past the end of the preset's list. It leaves only the helper; the calling
    // test goes on.
    ASSERT_EQ(brush.options.count, static_cast<int>(preset.options.size()));
    for (int i = 0; i < brush.options.count; ++i) {
        SCOPED_TRACE(testing::Message() << "slot " << i);
        const Option& want = preset.options[i];
        EXPECT_EQ(brush.options.name[i], want.name);
        // No preset brings a hint of its own, so slots in use keep the default text.
        EXPECT_EQ(brush.options.hint[i], L"hint");
        EXPECT_EQ(brush.options.min[i], want.min);
        EXPECT_EQ(brush.options.max[i], want.max);
        EXPECT_EQ(brush.options.defaultValue[i], want.def);
        EXPECT_EQ(brush.options.value[i], want.def);
        EXPECT_EQ(brush.options.displayOffset[i], want.displayOffset);
        EXPECT_EQ(brush.options.needsSeveralTips[i], want.needsSeveralTips);
    }
}

// Every type installs its layout whatever type the brush came from; both a
// fresh brush and one coming from another layout with changed values are
// checked, so nothing of the previous layout leaks into the slots in use.
TEST(BrushInfo_SetType, EveryTypeInstallsItsPreset)
{
    for (const Preset& preset : Presets()) {
        SCOPED_TRACE(testing::Message() << "type " << preset.type);
        // The starting layouts have 9, 6 and 2 slots, so the new layout is installed over both
        // longer and shorter ones.
        for (int from : {kBrushScatter, kBrushRoller, kBrushWatercolor}) {
            // Setting the type a brush already has installs nothing, so the altered values below
            // would stay and the comparison would fail.
            if (from == preset.type)
                continue;
            SCOPED_TRACE(testing::Message() << "from " << from);
            CBrushInfo brush;
            brush.SetType(from);
            for (int i = 0; i < TBrushOptions::kCapacity; ++i) {
                // No preset has 77 as a default or 3 as a display offset, so a slot in use that
                // the installer failed to write is caught by ExpectPreset.
                brush.options.value[i] = 77;
                brush.options.displayOffset[i] = 3;
                brush.options.needsSeveralTips[i] = true;
            }
            // Only some presets switch opacity pressure on; none switches it off.
            brush.pressTrans = false;
            brush.SetType(preset.type);
            ExpectPreset(brush, preset);
            EXPECT_EQ(brush.pressTrans, preset.setsPressTrans);
        }
    }
}

TEST(BrushInfo_SetType, SameTypeKeepsOptionValues)
{
    for (const Preset& preset : Presets()) {
        SCOPED_TRACE(testing::Message() << "type " << preset.type);
        CBrushInfo brush;
        // The first call must set a different type, or the second would install nothing. A new
        // brush is already a pen, so pen is reached by way of air.
        brush.SetType(preset.type == kBrushPen ? kBrushAir : kBrushPen);
        brush.SetType(preset.type);
        for (int i = 0; i < TBrushOptions::kCapacity; ++i)
            brush.options.value[i] = i + 1;
        // Cleared after the layout went in: for the types that switch it on, it turning true again
        // would show that the repeated call ran the installer.
        brush.pressTrans = false;
        brush.SetType(preset.type);
        EXPECT_EQ(brush.options.count, static_cast<int>(preset.options.size()));
        // The values also show that the repeated call does not clamp. Slot 1 of the bitmap layout,
        // for example, has the range 0 to 1 but keeps its 2.
        for (int i = 0; i < TBrushOptions::kCapacity; ++i)
            EXPECT_EQ(brush.options.value[i], i + 1);
        EXPECT_FALSE(brush.pressTrans);
    }
}

TEST(BrushInfo_SetType, TypesWithoutOptionsHideButKeepThePreviousLayout)
{
    for (int type : {kBrushAir, kBrushEraser, kBrushFinger, kBrushMix, kBrushProgram}) {
        SCOPED_TRACE(type);
        CBrushInfo brush;
        // Scatter fills nine slots. The second SetType only drops count to 0, so its first name
        // and the particle size default of 30 can still be read. Code that walks the options must
        // therefore stop at count and not judge by what a slot holds.
        brush.SetType(kBrushScatter);
        brush.SetType(type);
        EXPECT_EQ(brush.type, type);
        EXPECT_EQ(brush.options.count, 0);
        EXPECT_EQ(brush.options.name[0], L"散布強さ");
        EXPECT_EQ(brush.options.value[1], 30);
    }
}

TEST(BrushInfo_SetType, IdsOutsideTheRangeAreIgnored)
{
    CBrushInfo brush;
    brush.SetType(kBrushEdge);
    // Valid ids start at 0; -1 and 16 test just past either end. A refused id must leave both the
    // type and the layout as they were.
    for (int t : {-1, 16, 99}) {
        brush.SetType(t);
        EXPECT_EQ(brush.type, kBrushEdge);
        EXPECT_EQ(brush.options.count, 1);
    }
}

// The readers call the layout installers directly too: they act even when
// the type is already set.
TEST(BrushInfo_SetType, LayoutInstallersActWhateverTheType)
{
    CBrushInfo brush;
    brush.SetType(kBrushRoller);
    // The roller default for this slot is 1, so a 0 here shows whether the installer really wrote
    // the slot again.
    brush.options.value[4] = 0;
    brush.InitRollerOptions();
    EXPECT_EQ(brush.options.value[4], 1);
    // An installer replaces the options but not the type: the brush is still a roller while it
    // carries the eight scatter slots. Callers that use installers directly must keep the two in
    // step themselves.
    brush.InitScatterWcOptions();
    EXPECT_EQ(brush.type, kBrushRoller);
    EXPECT_EQ(brush.options.count, 8);
    EXPECT_EQ(brush.options.value[0], 80);
}

// Gives the listed fields values that differ from a new record's, so a field left out of a copy
// shows up as a default. SetType has to come first, because it rewrites the options and pressTrans
// that later lines set.
void FillEveryField(CBrushInfo& brush, TBrushTipSet* tips)
{
    brush.SetType(kBrushScatterWc);
    brush.tips = tips;
    brush.name = L"Ink";
    brush.group = 3;
    brush.size = 12.5;
    // Kept different from size, so a copy that mixed up the two would be noticed.
    brush.R = 13.5;
    brush.alpha = 0.25;
    brush.minR = 0.4;
    brush.pressWidth = false;
    brush.pressTrans = true;
    brush.control = 2.5;
    brush.softEdge = true;
    brush.iriNuki = true;
    brush.correction = 7;
    brush.sourceOffsetX = -4;
    brush.sourceOffsetY = 9;
    brush.lineWidth = 3;
    brush.mix.r = 11.0;
    brush.mix.g = 22.0;
    brush.mix.b = 33.0;
    brush.mix.base = 0xff102030u;
    brush.options.value[2] = 61;
    brush.options.hint[5] = L"h5";
    brush.stampCarry = 0.75;
    brush.script = L"a.bs";
    brush.useBase = true;
    brush.bitmapFile = L"tip.png";
}

// Compares fields one by one and leaves out mix, because what happens to it depends on the kind of
// copy; callers check it themselves.
void ExpectSameButMix(const CBrushInfo& copy, const CBrushInfo& source)
{
    EXPECT_EQ(copy.type, source.type);
    EXPECT_EQ(copy.tips, source.tips);
    EXPECT_EQ(copy.name, source.name);
    EXPECT_EQ(copy.group, source.group);
    EXPECT_EQ(copy.size, source.size);
    EXPECT_EQ(copy.R, source.R);
    EXPECT_EQ(copy.alpha, source.alpha);
    EXPECT_EQ(copy.minR, source.minR);
    EXPECT_EQ(copy.pressWidth, source.pressWidth);
    EXPECT_EQ(copy.pressTrans, source.pressTrans);
    EXPECT_EQ(copy.control, source.control);
    EXPECT_EQ(copy.softEdge, source.softEdge);
    EXPECT_EQ(copy.iriNuki, source.iriNuki);
    EXPECT_EQ(copy.correction, source.correction);
    EXPECT_EQ(copy.sourceOffsetX, source.sourceOffsetX);
    EXPECT_EQ(copy.sourceOffsetY, source.sourceOffsetY);
    EXPECT_EQ(copy.lineWidth, source.lineWidth);
    EXPECT_EQ(copy.options.count, source.options.count);
    // Goes through the whole capacity, so slots beyond count must be copied too.
    for (int i = 0; i < TBrushOptions::kCapacity; ++i) {
        EXPECT_EQ(copy.options.name[i], source.options.name[i]);
        EXPECT_EQ(copy.options.hint[i], source.options.hint[i]);
        EXPECT_EQ(copy.options.value[i], source.options.value[i]);
        EXPECT_EQ(copy.options.min[i], source.options.min[i]);
        EXPECT_EQ(copy.options.max[i], source.options.max[i]);
        EXPECT_EQ(copy.options.defaultValue[i], source.options.defaultValue[i]);
        EXPECT_EQ(copy.options.displayOffset[i], source.options.displayOffset[i]);
        EXPECT_EQ(copy.options.needsSeveralTips[i], source.options.needsSeveralTips[i]);
    }
    EXPECT_EQ(copy.stampCarry, source.stampCarry);
    EXPECT_EQ(copy.script, source.script);
    EXPECT_EQ(copy.useBase, source.useBase);
    EXPECT_EQ(copy.bitmapFile, source.bitmapFile);
}

// The tip set is only pointed to, so its address serves without a real set.
TEST(BrushInfo_Copy, CopiesEverythingButTheMixingPaintAndSharesTheTips)
{
    // These bytes live on the stack and are no real tip set, so the test also relies on no brush
    // reading the tips or freeing them when it is destroyed.
    alignas(8) unsigned char tipStorage[8] = {};
    auto* tips = reinterpret_cast<TBrushTipSet*>(tipStorage);
    CBrushInfo source;
    FillEveryField(source, tips);

    // A constructed copy starts with empty paint: mix.r is 0, not the 11 held by the source.
    const CBrushInfo constructed(source);
    ExpectSameButMix(constructed, source);
    EXPECT_EQ(constructed.tips, tips);
    EXPECT_EQ(constructed.mix.r, 0.0);
    EXPECT_EQ(constructed.mix.base, 0u);

    CBrushInfo assigned;
    // Assignment keeps the target's own paint, so 200 must survive and not turn into the source's
    // 11 or a cleared 0.
    assigned.mix.r = 200.0;
    assigned.mix.base = 0xff00ff00u;
    assigned = source;
    ExpectSameButMix(assigned, source);
    EXPECT_EQ(assigned.mix.r, 200.0);
    EXPECT_EQ(assigned.mix.base, 0xff00ff00u);

    // Assign must follow the same rule as the assignment operator.
    CBrushInfo viaAssign;
    viaAssign.mix.g = 5.0;
    viaAssign.Assign(source);
    ExpectSameButMix(viaAssign, source);
    EXPECT_EQ(viaAssign.mix.g, 5.0);

    // Assigning a record to itself must leave every compared field intact.
    CBrushInfo& self = assigned;
    assigned = self;
    ExpectSameButMix(assigned, source);
}

TEST(BrushInfo_Size, ClampsAndPressure)
{
    CBrushInfo brush;
    // This setter stores what it is given: 2000 is above the limit of 1000 and 1.5 above the ratio
    // limit of 1, and both are kept.
    brush.SetSizeParams(2000.0, true, true, 1.5);
    EXPECT_EQ(brush.size, 2000.0);
    EXPECT_EQ(brush.R, 2000.0);
    EXPECT_TRUE(brush.pressTrans);
    EXPECT_EQ(brush.minR, 1.5);

    // SetSize limits its argument to 0.1 through 1000 and does not touch R, which stays at 2000.
    brush.SetSize(0.01);
    EXPECT_DOUBLE_EQ(brush.size, 0.1);
    EXPECT_EQ(brush.R, 2000.0);
    brush.SetSize(5000.0);
    EXPECT_DOUBLE_EQ(brush.size, 1000.0);
    // Writing the field directly skips the limits. ClampSizes then repairs both fields: size goes
    // from 0 to 0.1 and R from 2000 to 1000.
    brush.size = 0.0;
    brush.ClampSizes();
    EXPECT_DOUBLE_EQ(brush.size, 0.1);
    EXPECT_DOUBLE_EQ(brush.R, 1000.0);

    brush.SetMinSizeRatio(-0.5);
    EXPECT_EQ(brush.minR, 0.0);
    brush.SetMinSizeRatio(2.0);
    EXPECT_EQ(brush.minR, 1.0);
    brush.SetMinSizeRatio(0.25);
    EXPECT_EQ(brush.minR, 0.25);
}

TEST(BrushInfo_Size, PressureSizeAndCurve)
{
    CBrushInfo brush;
    brush.size = 20.0;
    brush.minR = 0.25;
    EXPECT_DOUBLE_EQ(brush.PressureSize(0.0), 5.0);
    EXPECT_DOUBLE_EQ(brush.PressureSize(1.0), 20.0);
    // Size runs linearly from size * minR at no pressure to the full size: 20 * (0.25 + 0.75 *
    // 0.5) = 12.5.
    EXPECT_DOUBLE_EQ(brush.PressureSize(0.5), 12.5);
    EXPECT_DOUBLE_EQ(brush.PressureSizeOf(40.0, 0.5), 25.0);
    // With pressWidth off both methods return the full size, even at pressure 0, and minR has no
    // effect.
    brush.pressWidth = false;
    EXPECT_DOUBLE_EQ(brush.PressureSize(0.0), 20.0);
    EXPECT_DOUBLE_EQ(brush.PressureSizeOf(40.0, 0.0), 40.0);

    brush.control = 2.0;
    // Pressure is raised to the power of control, so 0.5 becomes 0.25. Negative pressure gives 0,
    // where plain squaring of -0.1 would give 0.01.
    EXPECT_DOUBLE_EQ(brush.ApplyPressureCurve(0.5), 0.25);
    EXPECT_DOUBLE_EQ(brush.ApplyPressureCurve(-0.1), 0.0);
    EXPECT_DOUBLE_EQ(brush.ApplyPressureCurve(0.0), 0.0);
}

TEST(BrushInfo_Predicates, TableOverTypes)
{
    // Columns: soft-edge option, taper, mixing, image file, edge, blur.
    struct Row {
        bool softOption, iriNuki, mixing, imageFile, edge, blur;
    };
    // Rows are indexed by type id, so they must stay in id order. A type added without a row would
    // get one that is all false.
    const Row rows[kBrushTypeCount] = {
        {false, true, false, false, false, false}, // pen
        {false, true, false, false, false, false}, // air
        {true, true, true, false, false, false},   // wc
        {true, true, false, false, false, false},  // erase
        {false, true, false, false, true, false},  // edge
        {false, true, false, false, true, false},  // edge2
        {false, false, false, false, false, true}, // blur
        {false, false, false, false, false, false}, // finger
        {false, false, false, false, false, false}, // mix
        {false, false, false, false, false, false}, // program
        {false, true, false, true, false, false},   // bitmap
        {false, true, true, true, false, false},    // bitmapwc
        {false, false, false, true, false, false},  // scatter
        {false, false, true, true, false, false},   // scatterwc
        {true, false, false, true, false, false},   // pattern
        {false, false, false, true, false, false},  // roller
    };
    for (int type = 0; type < kBrushTypeCount; ++type) {
        SCOPED_TRACE(type);
        CBrushInfo brush;
        // Set directly, since these answers depend on the type and the softEdge switch and need no
        // option layout.
        brush.type = type;
        EXPECT_EQ(brush.HasSoftEdgeOption(), rows[type].softOption);
        EXPECT_EQ(brush.SupportsIriNuki(), rows[type].iriNuki);
        EXPECT_EQ(brush.IsMixingType(), rows[type].mixing);
        EXPECT_EQ(brush.UsesImageFile(), rows[type].imageFile);
        EXPECT_EQ(brush.IsEdgeType(), rows[type].edge);
        EXPECT_EQ(brush.IsBlur(), rows[type].blur);

        // Soft edges: air, blur and finger always; wc, erase and pattern by
        // their switch. For strokes: air and wc always, erase by its switch.
        const bool alwaysSoft = type == kBrushAir || type == kBrushBlur || type == kBrushFinger;
        const bool alwaysSoftStroke = type == kBrushAir || type == kBrushWatercolor;
        brush.softEdge = false;
        EXPECT_EQ(brush.IsSoftEdged(), alwaysSoft);
        EXPECT_EQ(brush.IsSoftForStroke(), alwaysSoftStroke);
        brush.softEdge = true;
        EXPECT_EQ(brush.IsSoftEdged(), alwaysSoft || rows[type].softOption);
        // The pattern brush has the soft-edge switch too, but for strokes it stays hard whichever
        // way the switch is set.
        EXPECT_EQ(brush.IsSoftForStroke(), alwaysSoftStroke || type == kBrushEraser);
    }
}

TEST(BrushInfo_Predicates, FullOpacityFixed)
{
    CBrushInfo brush;
    EXPECT_TRUE(brush.IsFullOpacityFixed());
    brush.pressTrans = true;
    EXPECT_FALSE(brush.IsFullOpacityFixed());
    brush.pressTrans = false;
    // Close to 1 is not enough: 0.999 would round to 255 as an 8-bit level, yet it does not count
    // as full opacity.
    brush.alpha = 0.999;
    EXPECT_FALSE(brush.IsFullOpacityFixed());
}

}  // namespace brush_info_test
} // namespace vorn
