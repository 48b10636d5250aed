#include "engine/support/interface_style.h"

namespace vorn {

namespace {

double uiScale = 1.0;
double viewScale = 1.0;

// Written so that a NaN (a scale read from a damaged settings file) becomes
// the lower limit instead of reaching the divisions of RemoveViewScale.
double Limit(double value, double lo, double hi)
{
    if (!(value >= lo))
        return lo;
    return value > hi ? hi : value;
}

} // namespace

double UiScale()
{
    return uiScale;
}

void SetUiScale(double scale)
{
    uiScale = Limit(scale, 0.1, 3.0);
}

double ViewScale()
{
    return viewScale;
}

void SetViewScale(double scale)
{
    viewScale = Limit(scale, 0.1, 10.0);
}

void ApplyViewScale(double& x, double& y)
{
    x *= viewScale;
    y *= viewScale;
}

void RemoveViewScale(double& x, double& y)
{
    x /= viewScale;
    y /= viewScale;
}

} // namespace vorn
