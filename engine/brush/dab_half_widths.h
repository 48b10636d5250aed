#pragma once
// Half widths of a circle on whole rows, for the dab row kernels: for a
// squared radius R2 (0 <= R2 < 2^52), row t has the largest L with
// L^2 + t^2 < R2, floor(sqrt(R2 - t^2 - 1)), or -1 when t^2 >= R2 (the
// circle misses it). A dab reads the runs of its pixel rows (in eighths)
// and of its edge sub-sample rows from tables of them instead of taking a
// square root per row, and the dabs of a stroke whose size changes find the
// tables of the sizes they meet again in the cache. Not thread-safe: each
// thread's dab scratch owns its caches.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace vorn {

// floor(sqrt(n)) for 0 <= n < 2^52, where the double root is off by less
// than one.
inline std::int64_t FloorSqrt(std::int64_t n)
{
    std::int64_t r = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
    if (r * r > n)
        --r;
    else if ((r + 1) * (r + 1) <= n)
        ++r;
    return r;
}

// The half widths of one squared radius, borrowed from a cache. Rows
// 0 .. count - 1 are tabled, and entry count holds the -1 of every row past
// them; a radius too large for a table (no widths) answers by a square root.
struct THalfWidths {
    const std::int32_t* widths = nullptr;
    std::int64_t count = 0;
    std::int64_t radius2 = 0;

    // At(t) for a tabled radius.
    std::int32_t Tabled(std::int64_t t) const { return widths[std::min(t < 0 ? -t : t, count)]; }

    std::int64_t At(std::int64_t t) const
    {
        const std::int64_t row = t < 0 ? -t : t;
        if (row < count)
            return widths[row];
        if (widths || row * row >= radius2)
            return -1;
        return FloorSqrt(radius2 - row * row - 1);
    }
};

// The rows 0 .. floor(sqrt(R2 - 1)) a circle of squared radius R2 reaches,
// their half widths in order (none for R2 <= 0), then -1, without a square
// root per row.
void BuildHalfWidths(std::int64_t radius2, std::vector<std::int32_t>& out);

// The tables of the squared radii asked for last, one slot per hash; a
// table stays valid until the cache is next asked for another.
class CHalfWidthCache {
public:
    CHalfWidthCache();
    ~CHalfWidthCache();
    THalfWidths Get(std::int64_t radius2);

private:
    struct TSlot {
        std::int64_t radius2 = -1;
        std::vector<std::int32_t> widths;
    };
    std::unique_ptr<TSlot[]> slots_;
};

} // namespace vorn
