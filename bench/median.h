#pragma once
// The median of the rounds of an interleaved comparison: the upper middle
// value for an even count.
#include <algorithm>
#include <vector>

namespace bench_support {

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace bench_support
