/*
 * Answers the brush editor's lookups from fixed tables, keyed by brush category or by type. A
 * brush is first sorted into a category, which picks the type list, and a type then picks its
 * option captions and, for the plain types, a preset that can be written into a brush. The tables
 * are function-local statics that nothing changes after they are built, so the references and
 * pointers handed out stay valid while the program runs. Only applyPlainPreset changes a brush.
 */
#include "ui/dialogs/dialog_brush_param_tables.h"

#include "engine/brush/brush_info.h"
#include "engine/brush/brush_types.h"

#include <cmath>

namespace brush_param {

Category categoryOf(const vorn::CBrushInfo& brush)
{
    // The image test comes first, so it decides before the type is compared with kBrushProgram.
    if (brush.UsesImageFile())
        return Category::Image;
    if (brush.type == vorn::kBrushProgram)
        return Category::Script;
    return Category::Plain;
}

const std::vector<TypeEntry>& typeEntries(Category category)
{
    using namespace vorn;
    // Order matters: an entry's position is the list row that entryIndexOfType returns, so
    // kBrushEraser is row 2.
    static const std::vector<TypeEntry> plain = {
        {2, kBrushPen},   {3, kBrushAir},    {4, kBrushEraser}, {13, kBrushWatercolor},
        {10, kBrushBlur}, {30, kBrushFinger}, {33, kBrushEdge}, {48, kBrushMix},
    };
    static const std::vector<TypeEntry> image = {
        {17, kBrushBitmap},    {36, kBrushBitmapWc}, {22, kBrushScatter},
        {29, kBrushScatterWc}, {35, kBrushPattern},  {43, kBrushRoller},
    };
    static const std::vector<TypeEntry> script = {{31, kBrushProgram}};
    switch (category) {
    case Category::Image:
        return image;
    case Category::Script:
        return script;
    case Category::Plain:
        break;
    }
    // Plain leaves the switch by its break and ends here, as would a value outside the
    // enumerators.
    return plain;
}

int entryIndexOfType(Category category, int type)
{
    const std::vector<TypeEntry>& entries = typeEntries(category);
    for (int i = 0; i < static_cast<int>(entries.size()); ++i)
        if (entries[static_cast<std::size_t>(i)].type == type)
            return i;
    // Row 0 is also the answer for a real first entry, so callers cannot tell a missing type from
    // it.
    return 0;
}

const std::vector<int>& optionLabelIds(int type)
{
    using namespace vorn;
    static const std::vector<int> none;
    static const std::vector<int> blur = {12};
    static const std::vector<int> watercolor = {14, 15};
    static const std::vector<int> edge = {34};
    static const std::vector<int> bitmap = {18, 40, 41, 42, 21, 27, 28};
    static const std::vector<int> bitmapWc = {18, 40, 41, 42, 14, 15};
    static const std::vector<int> scatter = {23, 24, 25, 40, 41, 42, 21, 27, 28};
    static const std::vector<int> scatterWc = {23, 24, 25, 40, 41, 42, 14, 15};
    // A caption's position is its option row, so one id can serve different rows: 21 is row 0 here
    // but row 6 for scatter.
    static const std::vector<int> pattern = {21, 37};
    static const std::vector<int> roller = {21, 47, 28, 44, 45, 46};
    switch (type) {
    case kBrushBlur:
        return blur;
    case kBrushWatercolor:
        return watercolor;
    case kBrushEdge:
        return edge;
    case kBrushBitmap:
        return bitmap;
    case kBrushBitmapWc:
        return bitmapWc;
    case kBrushScatter:
        return scatter;
    case kBrushScatterWc:
        return scatterWc;
    case kBrushPattern:
        return pattern;
    case kBrushRoller:
        return roller;
    default:
        return none;
    }
}

const PlainPreset* plainPreset(int type)
{
    using namespace vorn;
    //                                type            pressTrans pressWidth alpha minR  width options softOff
    static const PlainPreset presets[] = {
        {kBrushPen, false, true, 1.0, 0.0, 10, 0, false},
        {kBrushAir, true, false, 0.3, 0.8, 70, 0, false},
        {kBrushEraser, true, true, 1.0, 0.5, 20, 0, false},
        {kBrushWatercolor, true, true, 0.7, 0.5, 80, 2, true},
        {kBrushBlur, true, true, 1.0, 0.8, 50, 1, false},
        {kBrushFinger, false, true, 1.0, 0.0, 50, 0, false},
        {kBrushEdge, false, true, 1.0, 0.6, 15, 1, false},
        {kBrushMix, true, true, 0.3, 0.6, 80, 0, false},
    };
    // Returns a pointer into the static table, which the caller must not free.
    for (const PlainPreset& p : presets)
        if (p.type == type)
            return &p;
    return nullptr;
}

void applyPlainPreset(vorn::CBrushInfo& brush, const PlainPreset& preset)
{
    brush.SetType(preset.type);
    brush.pressTrans = preset.pressTrans;
    brush.pressWidth = preset.pressWidth;
    brush.alpha = preset.alpha;
    brush.minR = preset.minR;
    brush.R = preset.width;
    brush.size = preset.width;
    // A preset can only switch the soft edge off; otherwise the brush keeps the setting it has
    // after SetType.
    if (preset.softEdgeOff)
        brush.softEdge = false;
    // Bounded by the brush's own count too: with defaultOptions 2 and a count of 1, only value 0
    // is reset.
    for (int i = 0; i < preset.defaultOptions && i < brush.options.count; ++i)
        brush.options.value[i] = brush.options.defaultValue[i];
}

bool hidesOptions(int type)
{
    using namespace vorn;
    return type == kBrushPen || type == kBrushAir || type == kBrushEraser || type == kBrushFinger
        || type == kBrushMix;
}

double editorWidth(double w)
{
    // The limit is tested before rounding, so 14.7 stays 14.7 while 15.5 becomes 16.
    return w >= 15.0 ? std::round(w) : w;
}

} // namespace brush_param
