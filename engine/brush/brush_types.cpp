/*
 * Turns a brush type id into its brush file or brush list spelling by a range check and a table
 * lookup.
 */
#include "engine/brush/brush_types.h"

namespace vorn {

namespace {

// Indexed by type id, so the order must follow the kBrush constants: id 3 gives "erase" here and
// "eraser" in kListNames.
constexpr const char* kFileNames[kBrushTypeCount] = {
    "pen",    "air",      "wc",      "erase",     "edge",    "edge2",  "blur",  "finger",
    "mix",    "program",  "bitmap",  "bitmapwc",  "scatter", "scatterwc", "pattern", "roller",
};

constexpr const char* kListNames[kBrushTypeCount] = {
    "pen",    "air",      "water",   "eraser",    "edge",    "edge2",  "blur",  "finger",
    "mix",    "program",  "bitmap",  "bitmapWc",  "scatter", "scatterwc", "pattern", "roller",
};

} // namespace

const char* BrushTypeName(int type)
{
    return IsBrushType(type) ? kFileNames[type] : nullptr;
}

const char* BrushListTypeName(int type)
{
    return IsBrushType(type) ? kListNames[type] : nullptr;
}

} // namespace vorn
