#pragma once
// A lookup table of values 0..65535 (falloffs, ramps, gamma curves and
// curves sampled through control points). Entry i of an n-entry table
// stands for u = i / n. Every builder replaces the whole table; when the
// new table cannot be allocated it gives false and the old one stays.
#include "engine/support/point_list.h"

namespace vorn {

class TValueCurve {
public:
    TValueCurve() = default;
    ~TValueCurve();
    TValueCurve(const TValueCurve&) = delete;
    TValueCurve& operator=(const TValueCurve&) = delete;
    TValueCurve(TValueCurve&& other) noexcept;
    TValueCurve& operator=(TValueCurve&& other) noexcept;

    int Count() const { return count_; }
    // Null while the table is empty.
    const int* Values() const { return values_; }
    // No bounds check: 0 <= i < Count() is the caller's duty.
    int Y(int i) const { return values_[i]; }

    // n zero entries; 0 gives an empty table, a negative n fails.
    [[nodiscard]] bool Allocate(int n);

    [[nodiscard]] bool MakeLinear(int n);
    // Zero for the first half, then a ramp from 0 towards 65535. Tables of
    // fewer than 2 entries have no rising half: they are all zero.
    [[nodiscard]] bool MakeHalfRamp(int n);
    [[nodiscard]] bool MakeGamma(int n, double g);
    [[nodiscard]] bool MakeGaussFalloff(int n, double s);
    [[nodiscard]] bool MakeGaussGamma(int n, double s, double g);
    [[nodiscard]] bool MakeShapedFalloff(int n, double s);
    // Points have x in entry units (0..n - 1) and y in 0..1; the table
    // follows the smooth open curve through them, clamped to 0..65535.
    [[nodiscard]] bool SampleFromPoints(int n, const TPointList& points);

private:
    void Release();

    int count_ = 0;
    int* values_ = nullptr;
};

} // namespace vorn
