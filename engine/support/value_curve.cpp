/*
 * Fills an owned table of ints from a formula of the entry index. A builder first calls Allocate,
 * which puts a zeroed block in place, then FillEntries evaluates the formula at each index and
 * ToEntry clamps and truncates the result. Moving a table hands over its block and leaves the
 * source empty, so a block has one owner to free it.
 */
#include "engine/support/value_curve.h"

#include <cmath>
#include <utility>

#include "engine/support/curve_path.h"
#include "engine/support/memory.h"

namespace vorn {

namespace {

// Formulas with odd parameters (a gamma or a spread of 0, a negative
// gamma) give infinities or NaN, whose conversion to int is undefined:
// every entry is held to the table's range first.
int ToEntry(double v)
{
    // The negated test also catches NaN, for which every comparison is false, and turns it into 0.
    if (!(v > 0.0))
        return 0;
    if (v >= 65535.0)
        return 65535;
    return static_cast<int>(v);
}

template <typename Formula>
void FillEntries(int* values, int n, Formula formula)
{
    for (int i = 0; i < n; ++i)
        values[i] = ToEntry(formula(static_cast<double>(i)));
}

} // namespace

TValueCurve::~TValueCurve()
{
    Release();
}

TValueCurve::TValueCurve(TValueCurve&& other) noexcept
    : count_(std::exchange(other.count_, 0)), values_(std::exchange(other.values_, nullptr))
{
}

TValueCurve& TValueCurve::operator=(TValueCurve&& other) noexcept
{
    // On self-assignment Release would free the block before it could be taken over.
    if (&other != this) {
        Release();
        count_ = std::exchange(other.count_, 0);
        values_ = std::exchange(other.values_, nullptr);
    }
    return *this;
}

void TValueCurve::Release()
{
    Free(values_);
    values_ = nullptr;
    count_ = 0;
}

bool TValueCurve::Allocate(int n)
{
    if (n < 0)
        return false;
    if (n == 0) {
        Release();
        return true;
    }
    auto* block = static_cast<int*>(Malloc(static_cast<std::int64_t>(n) * sizeof(int)));
    if (!block)
        return false;
    for (int i = 0; i < n; ++i)
        block[i] = 0;
    // The old block goes only once the new one exists, so a failed Malloc leaves the table as it
    // was.
    Release();
    values_ = block;
    count_ = n;
    return true;
}

bool TValueCurve::MakeLinear(int n)
{
    if (!Allocate(n))
        return false;
    // Dividing by n keeps the last entry short of 65535: with n = 256, entry 255 gives 65279.
    FillEntries(values_, n, [n](double i) { return i / n * 65535.0; });
    return true;
}

bool TValueCurve::MakeHalfRamp(int n)
{
    if (!Allocate(n))
        return false;
    if (n < 2)
        return true;
    const int h = n / 2;
    // With n = 5, h is 2: entries 0 to 2 are 0, entry 3 is 32767 and entry 4 reaches 65535.
    FillEntries(values_, n, [h](double i) { return i < h ? 0.0 : (i - h) / h * 65535.0; });
    return true;
}

bool TValueCurve::MakeGamma(int n, double g)
{
    if (!Allocate(n))
        return false;
    FillEntries(values_, n, [n, g](double i) { return std::pow(i / n, 1.0 / g) * 65535.0; });
    return true;
}

bool TValueCurve::MakeGaussFalloff(int n, double s)
{
    if (!Allocate(n))
        return false;
    // s is measured in entries, not as a fraction of n: entry 0 is 0, and the entry at i = s has
    // about 39% of full scale.
    FillEntries(values_, n,
                [s](double i) { return (1.0 - std::exp(-i * i / (2.0 * s * s))) * 65535.0; });
    return true;
}

bool TValueCurve::MakeGaussGamma(int n, double s, double g)
{
    if (!Allocate(n))
        return false;
    FillEntries(values_, n, [s, g](double i) {
        return std::pow(1.0 - std::exp(-i * i / (2.0 * s * s)), 1.0 / g) * 65535.0;
    });
    return true;
}

bool TValueCurve::MakeShapedFalloff(int n, double s)
{
    if (!Allocate(n))
        return false;
    FillEntries(values_, n, [n, s](double i) {
        const double u = i / n;
        // The exponent falls from 1 towards 0.3 as u grows, so b runs ahead of u (0.5 gives about
        // 0.64) and the curve rises sooner than in MakeGaussFalloff.
        const double b = std::pow(u, 1.0 - 0.7 * u);
        const double d = n * b;
        return (1.0 - std::exp(-d * d / (2.0 * s * s))) * 65535.0;
    });
    return true;
}

bool TValueCurve::SampleFromPoints(int n, const TPointList& points)
{
    if (!Allocate(n))
        return false;
    CCurvePath path;
    path.SetSmoothOpen(points, 1.0);
    FillEntries(values_, n, [&path](double i) {
        int segment = 0;
        double t = 0.0;
        CurveParamAtX(path, i, segment, t);
        double x = 0.0;
        double y = 0.0;
        if (!path.PointAt(segment, t, x, y))
            return 0.0;
        return y * 65535.0;
    });
    return true;
}

} // namespace vorn
