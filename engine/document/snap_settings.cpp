/*
 * Resets the drawing guides, mirrors the curve guide, lays a circle out as curve points and blanks
 * the panel icons. A flip changes curvePoints in place and then copies them to curveBackup;
 * MakeCircleCurve replaces the points but leaves the backup alone.
 */
#include "engine/document/snap_settings.h"

#include "engine/support/interface_style.h"
#include "engine/support/numeric.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

constexpr int kCircleSteps = 32;
constexpr double kGuideImageSide = 20.0;

// Mirrors one coordinate of every point within the points' own range.
template <typename Coord>
void FlipCurve(TPointList& points, Coord coord)
{
    if (points.Size() < 2)
        return;
    double low = coord(points[0]);
    double high = low;
    for (const TPointD& p : points) {
        low = std::min(low, coord(p));
        high = std::max(high, coord(p));
    }
    // Reflects about the middle of the range, so the bounds stay put: 10, 15 and 30 become 30, 25
    // and 10.
    for (TPointD& p : points)
        coord(p) = low + (high - coord(p));
}

} // namespace

void TSnapSettings::ResetGuidePoints()
{
    basePointX = basePointY = -1.0;
    secondPointX = secondPointY = -1.0;
}

void TSnapSettings::ResetVanishingPoint()
{
    fourPointCount = 0;
    vanishX = 0;
    vanishY = 0;
}

void TSnapSettings::FlipCurveVertically()
{
    // Leaving here also keeps curveBackup as it was.
    if (curvePoints.Size() < 2)
        return;
    FlipCurve(curvePoints, [](auto& p) -> auto& { return p.y; });
    curveBackup = curvePoints;
}

void TSnapSettings::FlipCurveHorizontally()
{
    if (curvePoints.Size() < 2)
        return;
    FlipCurve(curvePoints, [](auto& p) -> auto& { return p.x; });
    curveBackup = curvePoints;
}

void TSnapSettings::MakeCircleCurve(double x, double y, double radius)
{
    curvePoints.Clear();
    // The end is inclusive so that the last point closes the circle on the first. Step 8 of 32 is
    // a quarter turn, at (x + radius, y).
    for (int i = 0; i <= kCircleSteps; ++i) {
        const double a = i * 2.0 * kPi / kCircleSteps;
        curvePoints.Push(x + std::sin(a) * radius, y + std::cos(a) * radius);
    }
}

void TSnapSettings::ResetGuideImages()
{
    const int side = std::max(1, static_cast<int>(kGuideImageSide * UiScale()));
    for (TCurveButton& button : curveButtons) {
        if (button.icon.Resize(side, side))
            button.icon.Fill(0xffffffffu);
    }
}

} // namespace vorn
