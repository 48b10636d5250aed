// The option layout of every brush type: the one place that defines which
// options a type offers, their captions, ranges and defaults. The captions
// are the program's own Japanese texts, shown by the brush panel as they are.
#include "engine/brush/brush_info.h"

#include "engine/brush/brush_types.h"

namespace vorn {

namespace {

// Calls SetRange first, which also sets the value to def, zeroes the display offset and turns
// needsSeveralTips off. A preset that wants an offset or that flag has to set it after this call,
// or it is lost.
void SetOption(TBrushOptions& options, int i, const wchar_t* caption, int lo, int hi, int def)
{
    options.SetRange(i, lo, hi, def);
    // SetRange ignores a bad index by itself, but the caption is written straight into the array
    // and needs its own check.
    if (i >= 0 && i < TBrushOptions::kCapacity)
        options.name[i] = caption;
}

} // namespace

// Each preset returns at once when its type is already set, so choosing the current type again
// keeps the option values. A t that matches no case leaves both type and options as they were.
void CBrushInfo::SetType(int t)
{
    switch (t) {
    case kBrushPen: SetTypePen(); break;
    case kBrushAir: SetTypeAir(); break;
    case kBrushWatercolor: SetTypeWatercolor(); break;
    case kBrushEraser: SetTypeEraser(); break;
    case kBrushEdge: SetTypeEdge(); break;
    case kBrushEdge2: SetTypeEdge2(); break;
    case kBrushBlur: SetTypeBlur(); break;
    case kBrushFinger: SetTypeFinger(); break;
    case kBrushMix: SetTypeMix(); break;
    case kBrushProgram: SetTypeProgram(); break;
    case kBrushBitmap: SetTypeBitmap(); break;
    case kBrushBitmapWc: SetTypeBitmapWc(); break;
    case kBrushScatter: SetTypeScatter(); break;
    case kBrushScatterWc: SetTypeScatterWc(); break;
    case kBrushPattern: SetTypePattern(); break;
    case kBrushRoller: SetTypeRoller(); break;
    default: break;
    }
}

// The types without options of their own leave the captions of the previous
// layout in the arrays; count 0 hides them.

void CBrushInfo::SetTypePen()
{
    if (type == kBrushPen)
        return;
    type = kBrushPen;
    options.count = 0;
}

void CBrushInfo::SetTypeAir()
{
    if (type == kBrushAir)
        return;
    type = kBrushAir;
    options.count = 0;
}

void CBrushInfo::SetTypeWatercolor()
{
    // Without this return, setting the type again would put slots 0 and 1 back to 70 and 30 and
    // lose the values set since.
    if (type == kBrushWatercolor)
        return;
    type = kBrushWatercolor;
    options.count = 2;
    SetOption(options, 0, L"周辺影響", 0, 100, 70);
    // KeepOfCanvas in brush_renderer.cpp reads this option by its slot number, 1. If it moves to
    // another slot, the number there has to move with it.
    SetOption(options, 1, L"色補充", 0, 100, 30);
}

void CBrushInfo::SetTypeEraser()
{
    if (type == kBrushEraser)
        return;
    type = kBrushEraser;
    options.count = 0;
}

void CBrushInfo::SetTypeEdge()
{
    if (type == kBrushEdge)
        return;
    type = kBrushEdge;
    options.count = 1;
    SetOption(options, 0, L"ふち幅", 5, 80, 25);
}

void CBrushInfo::SetTypeEdge2()
{
    if (type == kBrushEdge2)
        return;
    type = kBrushEdge2;
    options.count = 1;
    SetOption(options, 0, L"ふち幅 (px)", 1, 100, 2);
}

void CBrushInfo::SetTypeBlur()
{
    if (type == kBrushBlur)
        return;
    type = kBrushBlur;
    options.count = 1;
    SetOption(options, 0, L"ぼかし量", 0, 100, 40);
}

void CBrushInfo::SetTypeFinger()
{
    if (type == kBrushFinger)
        return;
    type = kBrushFinger;
    options.count = 0;
}

void CBrushInfo::SetTypeMix()
{
    if (type == kBrushMix)
        return;
    type = kBrushMix;
    options.count = 0;
}

// The script's param1..param10 supply the options of a program brush.
void CBrushInfo::SetTypeProgram()
{
    if (type == kBrushProgram)
        return;
    type = kBrushProgram;
    options.count = 0;
}

void CBrushInfo::SetTypeBitmap()
{
    if (type == kBrushBitmap)
        return;
    type = kBrushBitmap;
    // The layout sits in its own method, past the same-type check, so a direct call to
    // InitBitmapOptions restores the defaults even when the type is already set.
    InitBitmapOptions();
}

void CBrushInfo::SetTypeBitmapWc()
{
    if (type == kBrushBitmapWc)
        return;
    type = kBrushBitmapWc;
    InitBitmapWcOptions();
}

void CBrushInfo::SetTypeScatter()
{
    if (type == kBrushScatter)
        return;
    type = kBrushScatter;
    InitScatterOptions();
}

void CBrushInfo::SetTypeScatterWc()
{
    if (type == kBrushScatterWc)
        return;
    type = kBrushScatterWc;
    InitScatterWcOptions();
}

void CBrushInfo::SetTypePattern()
{
    if (type == kBrushPattern)
        return;
    type = kBrushPattern;
    options.count = 2;
    // A range of 0..1 is what makes both options check boxes; the last argument leaves them off at
    // first.
    SetOption(options, 0, L"前景色の適用", 0, 1, 0);
    SetOption(options, 1, L"ランダムずらし", 0, 1, 0);
}

void CBrushInfo::SetTypeRoller()
{
    if (type == kBrushRoller)
        return;
    type = kBrushRoller;
    InitRollerOptions();
}

void CBrushInfo::InitBitmapOptions()
{
    // The count has to be one more than the highest slot filled below, here 6, because the panel
    // shows only the options below it.
    options.count = 7;
    SetOption(options, 0, L"描画間隔", 2, 100, 50);
    AddRotationOptions(1, 2, 3, false);
    SetOption(options, 4, L"前景色の適用", 0, 1, 1);
    AddColorJitterOptions(5, 6, false);
}

void CBrushInfo::InitBitmapWcOptions()
{
    options.count = 6;
    SetOption(options, 0, L"描画間隔", 2, 100, 25);
    AddRotationOptions(1, 2, 3, false);
    // Puts the refill option in slot 5, the one KeepOfCanvas reads for this type.
    AddMixOptions(4, 5);
    pressTrans = true;
}

void CBrushInfo::InitScatterOptions()
{
    // Three scatter options, three rotation options, one check box and two jitter options make 9,
    // one short of kCapacity.
    options.count = 9;
    AddScatterOptions(0, 1, 2, false);
    AddRotationOptions(3, 4, 5, true);
    SetOption(options, 6, L"前景色の適用", 0, 1, 1);
    AddColorJitterOptions(7, 8, true);
    pressTrans = true;
}

void CBrushInfo::InitScatterWcOptions()
{
    options.count = 8;
    // The dense form starts at strength 80 and particle size 50, where the plain scatter brush
    // starts at 20 and 30.
    AddScatterOptions(0, 1, 2, true);
    AddRotationOptions(3, 4, 5, true);
    // Puts the refill option in slot 7, the one KeepOfCanvas reads for this type.
    AddMixOptions(6, 7);
    pressTrans = true;
}

void CBrushInfo::InitRollerOptions()
{
    options.count = 6;
    SetOption(options, 0, L"色の適用", 0, 1, 1);
    SetOption(options, 1, L"色相", 0, 100, 0);
    SetOption(options, 2, L"色相ジッター", 0, 100, 0);
    SetOption(options, 3, L"一巡だけ描画", 0, 1, 0);
    SetOption(options, 4, L"繰り返し描画", 0, 1, 1);
    // The flags below have to come after these calls, since SetRange inside SetOption turns
    // needsSeveralTips off again.
    SetOption(options, 5, L"ランダム描画", 0, 1, 0);
    // Cycling and random choice need several tips to choose from.
    options.needsSeveralTips[4] = true;
    options.needsSeveralTips[5] = true;
}

void CBrushInfo::AddRotationOptions(int i, int j, int k, bool randomOn)
{
    SetOption(options, i, L"沿って回転", 0, 1, 1);
    SetOption(options, j, L"回転角", 0, 100, 50);
    // Has to follow SetOption, which zeroes the offset. The stored 0..100 is shown as -50..50, so
    // the default 50 reads as 0, no extra turn.
    if (j >= 0 && j < TBrushOptions::kCapacity)
        options.displayOffset[j] = -50;
    // The scatter types pass true and start with random rotation at 100; the bitmap types pass
    // false and start at 0.
    SetOption(options, k, L"ランダム回転", 0, 100, randomOn ? 100 : 0);
}

void CBrushInfo::AddColorJitterOptions(int i, int j, bool jitterOn)
{
    // Only the first of the two jitters depends on jitterOn; the hue jitter starts at 0 either
    // way.
    SetOption(options, i, L"色ジッター", 0, 100, jitterOn ? 40 : 0);
    SetOption(options, j, L"色相ジッター", 0, 100, 0);
}

void CBrushInfo::AddScatterOptions(int i, int j, int k, bool dense)
{
    SetOption(options, i, L"散布強さ", 1, 100, dense ? 80 : 20);
    SetOption(options, j, L"粒子サイズ", 5, 100, dense ? 50 : 30);
    SetOption(options, k, L"粒子ランダム", 0, 100, 20);
}

// The second slot, j, is the one the renderer turns into the share of canvas colour kept at stroke
// start. The default 30 gives 1 - 30 / 100 = 0.7.
void CBrushInfo::AddMixOptions(int i, int j)
{
    SetOption(options, i, L"混ざりやすさ", 0, 100, 70);
    SetOption(options, j, L"色補充", 0, 100, 30);
}

} // namespace vorn
