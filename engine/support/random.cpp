/*
 * Scales 15-bit draws into fractions, ranges and bell-shaped values.
 */
#include "engine/support/random.h"

#include "platform/random15.h"

namespace vorn {

double Random01()
{
    return Random15() / static_cast<double>(kRandom15Max);
}

double RandomRange(double a, double b)
{
    return a + (b - a) * Random01();
}

double RandomGauss(double mean, double scale)
{
    constexpr int kTerms = 48;
    double sum = 0.0;
    for (int i = 0; i < kTerms; ++i)
        sum += Random01() - 0.5;
    // The sum's variance is about 48/12 = 4, deviation 2, which 0.5 halves to 1.
    return mean + scale * 0.5 * sum;
}

} // namespace vorn
