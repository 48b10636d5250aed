/*
 * Keeps the option slots of a brush as parallel arrays, where one index addresses the same option
 * in each. Single-slot calls ignore an index outside the capacity or answer false for it. The
 * migrate methods move values from an older slot layout to the current one and leave names and
 * ranges alone.
 */
#include "engine/brush/brush_info_options.h"

#include <algorithm>
#include <climits>

namespace vorn {

namespace {

bool IsSlot(int i)
{
    return i >= 0 && i < TBrushOptions::kCapacity;
}

// The old random-rotation check box (0 or 1) as a percentage. Values come
// from files, so the product saturates instead of overflowing; the reader's
// clamp follows.
int CheckToPercent(int v)
{
    const long long p = static_cast<long long>(v) * 100;
    return static_cast<int>(std::clamp<long long>(p, INT_MIN, INT_MAX));
}

} // namespace

void TBrushOptions::Reset()
{
    count = 0;
    for (int i = 0; i < kCapacity; ++i)
        ResetOption(i);
}

void TBrushOptions::ResetOption(int i)
{
    if (!IsSlot(i))
        return;
    name[i] = L"name";
    hint[i] = L"hint";
    value[i] = 50;
    min[i] = 0;
    max[i] = 100;
    defaultValue[i] = 50;
    displayOffset[i] = 0;
    needsSeveralTips[i] = false;
}

void TBrushOptions::SetRange(int i, int lo, int hi, int def)
{
    if (!IsSlot(i))
        return;
    min[i] = lo;
    max[i] = hi;
    defaultValue[i] = def;
    value[i] = def;
    displayOffset[i] = 0;
    needsSeveralTips[i] = false;
}

void TBrushOptions::ClampValues()
{
    // Not std::clamp: a stored range may be inverted, and then max wins.
    for (int i = 0; i < kCapacity; ++i)
        value[i] = std::min(std::max(value[i], min[i]), max[i]);
}

bool TBrushOptions::IsCheckBox(int i) const
{
    // The range alone marks a check box, so any option running from 0 to 1 counts as one.
    return IsSlot(i) && min[i] == 0 && max[i] == 1;
}

bool TBrushOptions::IsChecked(int i) const
{
    return IsCheckBox(i) && value[i] == 1;
}

void TBrushOptions::MigrateBitmap()
{
    // The old values are read first because the writes below overlap them. A second run would
    // shift them again, so this may run only once per loaded set.
    const int o2 = value[2], o3 = value[3], o4 = value[4], o5 = value[5];
    value[2] = 50;
    value[3] = CheckToPercent(o2);
    value[4] = o3;
    value[5] = o4;
    value[6] = o5;
}

void TBrushOptions::MigrateBitmapWc()
{
    const int o2 = value[2], o3 = value[3], o4 = value[4];
    value[2] = 50;
    value[3] = CheckToPercent(o2);
    value[4] = o3;
    value[5] = o4;
}

void TBrushOptions::MigrateScatter()
{
    // Old slots 3 to 6 move to 5 to 8, freeing 3 and 4 for fixed values; an old check of 1 becomes
    // 100 in slot 5.
    const int o3 = value[3], o4 = value[4], o5 = value[5], o6 = value[6];
    value[3] = 0;
    value[4] = 50;
    value[5] = CheckToPercent(o3);
    value[6] = o4;
    value[7] = o5;
    value[8] = o6;
}

void TBrushOptions::MigrateScatterWc()
{
    const int o3 = value[3], o4 = value[4], o5 = value[5];
    value[3] = 0;
    value[4] = 50;
    value[5] = CheckToPercent(o3);
    value[6] = o4;
    value[7] = o5;
}

} // namespace vorn
