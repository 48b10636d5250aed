#pragma once
// Random numbers of the engine, all drawn from the process-wide 15-bit
// generator (platform/random15.h), which the engine never seeds.

namespace vorn {

// Random15() / 32767.0, in [0, 1].
double Random01();
// a + (b - a) * Random01().
double RandomRange(double a, double b);
// Approximately normal with standard deviation `scale`: the mean plus
// scale * 0.5 * the sum of 48 terms Random01() - 0.5.
double RandomGauss(double mean, double scale);

} // namespace vorn
