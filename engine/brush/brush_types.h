#pragma once
// The sixteen brush types. The ids are stored in brush files and the brush
// list; the names are the brush file's, and the brush list file spells three
// of them differently ("water", "eraser", "bitmapWc").
namespace vorn {

constexpr int kBrushPen = 0;
constexpr int kBrushAir = 1;
constexpr int kBrushWatercolor = 2;
constexpr int kBrushEraser = 3;
constexpr int kBrushEdge = 4;
constexpr int kBrushEdge2 = 5;
constexpr int kBrushBlur = 6;
constexpr int kBrushFinger = 7;
constexpr int kBrushMix = 8;
constexpr int kBrushProgram = 9;
constexpr int kBrushBitmap = 10;
constexpr int kBrushBitmapWc = 11;
constexpr int kBrushScatter = 12;
constexpr int kBrushScatterWc = 13;
constexpr int kBrushPattern = 14;
constexpr int kBrushRoller = 15;
constexpr int kBrushTypeCount = 16;

constexpr bool IsBrushType(int type)
{
    return type >= 0 && type < kBrushTypeCount;
}

// The brush file's name of the type; null for an id outside 0..15.
const char* BrushTypeName(int type);
// The brush list file's name of the type; null for an id outside 0..15.
const char* BrushListTypeName(int type);

} // namespace vorn
