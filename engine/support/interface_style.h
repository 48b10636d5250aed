#pragma once
// Fixed interface colours and the program-wide scale factors of dialogs,
// panels and the canvas. The scale factors are GUI-thread values.
#include "engine/support/pixel_types.h"

namespace vorn {

constexpr TBpp32 ListHighlightColor()  // the selected row of list panels
{
    return 0xff80c4f7u;
}

constexpr TBpp32 ListHoverColor()  // the row under the pointer
{
    return 0xffc8e3f3u;
}

constexpr TBpp32 ListAccentColor()  // marks and frames
{
    return 0xff3399ffu;
}

// The factor by which dialogs and panels scale their pixel sizes, 0.1..3.0.
double UiScale();
void SetUiScale(double scale);

// The factor between logical and device coordinates of the canvas, 0.1..10.0.
double ViewScale();
void SetViewScale(double scale);

// Logical to device coordinates and back.
void ApplyViewScale(double& x, double& y);
void RemoveViewScale(double& x, double& y);

} // namespace vorn
