#pragma once
// The option block of a brush: up to ten numeric options whose captions,
// ranges and defaults depend on the brush type. The brush panel shows
// option i for i < count: a check box when its range is 0..1, else a slider
// from min to max with value + displayOffset written beside it. An option
// marked needsSeveralTips is enabled only when the brush has more than one
// tip image.
#include <string>

namespace vorn {

struct TBrushOptions {
    static constexpr int kCapacity = 10;

    int count = 0;
    std::wstring name[kCapacity];
    // Second text per option; no preset changes it.
    std::wstring hint[kCapacity];
    int value[kCapacity] = {};
    int min[kCapacity] = {};
    int max[kCapacity] = {};
    int defaultValue[kCapacity] = {};
    // Added to value for display only.
    int displayOffset[kCapacity] = {};
    bool needsSeveralTips[kCapacity] = {};

    TBrushOptions() { Reset(); }

    // count 0 and every option reset.
    void Reset();
    // Option i back to name "name", hint "hint", value and default 50, range
    // 0..100, no display offset, flag off. Indexes outside 0..9 are ignored.
    void ResetOption(int i);
    // Range and default of option i, its value set to the default, display
    // offset 0, flag off; name and hint stay. Indexes outside 0..9 are ignored.
    void SetRange(int i, int lo, int hi, int def);
    // Each value raised to its min, then lowered to its max.
    void ClampValues();
    bool IsCheckBox(int i) const;
    bool IsChecked(int i) const;

    // Brushes stored in the older layout lack the rotation-angle option (the
    // bitmap types) or both the along-the-stroke and the angle options (the
    // scatter types), and kept random rotation as a check box. These move
    // the stored values into the current layout after the type's preset has
    // been installed and the old values read; only values change, no clamp.
    void MigrateBitmap();
    void MigrateBitmapWc();
    void MigrateScatter();
    void MigrateScatterWc();
};

} // namespace vorn
