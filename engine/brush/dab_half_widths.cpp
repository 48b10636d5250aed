#include "engine/brush/dab_half_widths.h"

namespace vorn {

namespace {

// Slots of the cache, and the largest radius it tables: above it (dabs of
// radius 128 in eighths, or 64 on a grid of 16) a dab's pixels outweigh its
// rows, so its tables are built on the spot into one slot of their own, and
// a squared radius of 2^32 or more is left to square roots.
constexpr int kHalfWidthSlotBits = 8;
constexpr std::int64_t kCachedRadius = 1024;
constexpr std::int64_t kTabledRadius2 = std::int64_t{1} << 32;

} // namespace

void BuildHalfWidths(std::int64_t radius2, std::vector<std::int32_t>& out)
{
    out.clear();
    if (radius2 > 0) {
        // The width only shrinks from row to row: each row steps it down to
        // its own, a few steps in all.
        std::int64_t width = FloorSqrt(radius2 - 1);
        const std::int64_t rows = width + 1;
        out.resize(static_cast<std::size_t>(rows));
        for (std::int64_t t = 0; t < rows; ++t) {
            const std::int64_t rest = radius2 - t * t - 1;
            while (width * width > rest)
                --width;
            out[static_cast<std::size_t>(t)] = static_cast<std::int32_t>(width);
        }
    }
    out.push_back(-1);
}

CHalfWidthCache::CHalfWidthCache() : slots_(std::make_unique<TSlot[]>((1 << kHalfWidthSlotBits) + 1)) {}

CHalfWidthCache::~CHalfWidthCache() = default;

THalfWidths CHalfWidthCache::Get(std::int64_t radius2)
{
    if (radius2 >= kTabledRadius2)
        return THalfWidths{nullptr, 0, radius2};
    const bool cached = radius2 <= kCachedRadius * kCachedRadius;
    const std::uint64_t hash = static_cast<std::uint64_t>(radius2) * 0x9e3779b97f4a7c15ull;
    TSlot& slot = slots_[cached ? hash >> (64 - kHalfWidthSlotBits) : std::size_t{1} << kHalfWidthSlotBits];
    if (slot.radius2 != radius2) {
        BuildHalfWidths(radius2, slot.widths);
        slot.radius2 = radius2;
    }
    return THalfWidths{slot.widths.data(), static_cast<std::int64_t>(slot.widths.size()) - 1, radius2};
}

} // namespace vorn
