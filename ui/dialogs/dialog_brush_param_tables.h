#pragma once
// What the brush editor offers for each brush: the entries of its type list
// (a brush changes type only within its category), the captions of its
// option rows, and the settings a plain type brings when chosen. Pure data
// and lookups, so the rules can be checked without the dialog.
#include <vector>

namespace vorn {
class CBrushInfo;
}

namespace brush_param {

enum class Category { Plain, Image, Script };

struct TypeEntry {
    int textId; // brushEdit text
    int type;
};

// Settings a plain type brings when the user picks it from the list.
struct PlainPreset {
    int type = 0;
    bool pressTrans = false;
    bool pressWidth = true;
    double alpha = 1.0;
    double minR = 0.0;
    double width = 10.0;
    // Option values 0..n-1 go back to their defaults.
    int defaultOptions = 0;
    bool softEdgeOff = false;
};

Category categoryOf(const vorn::CBrushInfo& brush);
const std::vector<TypeEntry>& typeEntries(Category category);
// The list row of the type; types without an entry (edge2) show row 0.
int entryIndexOfType(Category category, int type);
// brushEdit text ids of the option rows of a type, row 0 first; empty for
// the types whose rows keep the names stored in the brush.
const std::vector<int>& optionLabelIds(int type);
// The preset of a plain type; null for any other type.
const PlainPreset* plainPreset(int type);
// Installs the preset's type and settings (size and R both take its width).
void applyPlainPreset(vorn::CBrushInfo& brush, const PlainPreset& preset);
// The types whose option group stays hidden.
bool hidesOptions(int type);
// The width the editor keeps: 15 and more rounds to whole pixels (halves
// away from zero), smaller widths keep their fraction.
double editorWidth(double w);

} // namespace brush_param
