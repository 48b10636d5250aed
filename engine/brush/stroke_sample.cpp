/*
 * Fills, limits and sums stroke samples in place; Add does not limit its sums, so they may leave
 * the ranges that Clamp enforces.
 */
#include "engine/brush/stroke_sample.h"

#include <algorithm>

namespace vorn {

void TStrokeSample::Set(double newX, double newY, double newPressure, double newAux2, std::uint32_t newTimeMs)
{
    // Clearing first leaves aux1 and aux3 at 0 rather than at their earlier values.
    Clear();
    x = newX;
    y = newY;
    pressure = newPressure;
    aux2 = newAux2;
    timeMs = newTimeMs;
}

TStrokeSample& TStrokeSample::Clamp()
{
    pressure = std::clamp(pressure, 0.0, 1.0);
    aux1 = std::clamp(aux1, 0.0, 1.0);
    aux2 = std::clamp(aux2, -1.0, 1.0);
    aux3 = std::clamp(aux3, 0.0, 1.0);
    return *this;
}

void TStrokeSample::Add(const TStrokeSample& other)
{
    x += other.x;
    y += other.y;
    pressure += other.pressure;
    aux1 += other.aux1;
    aux2 += other.aux2;
    aux3 += other.aux3;
    timeMs += other.timeMs;
}

} // namespace vorn
