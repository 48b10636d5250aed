#include "engine/brush/dab_coverage.h"

#include "engine/support/clock.h"
#include "platform/random15.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace vorn {

namespace {

// exp(-1 / k) is the coverage left at the radius, about 0.00107.
constexpr double kFalloffDivisor = 0.14609203798392983;

std::uint8_t* NoiseBytes()
{
    static std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> t(static_cast<std::size_t>(kNoiseTableSide) * kNoiseTableSide);
        CRandom15 generator(1);
        for (std::uint8_t& v : t)
            v = static_cast<std::uint8_t>(generator.Next());
        return t;
    }();
    return table.data();
}

// Walks the circle spans of radius r around (cx, cy) clipped to a w x h
// image, calling fn(x, y) for every pixel inside; the result is the number
// of span pixels, inside or not. Pixel work is bounded by the image.
template <class TFn>
std::int64_t ForEachCirclePixel(int cx, int cy, int r, int w, int h, TFn&& fn)
{
    std::int64_t spanPixels = 0;
    for (std::int64_t i = -static_cast<std::int64_t>(r); i <= r; ++i) {
        const std::int64_t half = static_cast<std::int64_t>(
            std::floor(std::sqrt(static_cast<double>(r) * r - static_cast<double>(i) * i)));
        spanPixels += 2 * half + 1;
        const std::int64_t y = cy + i;
        if (y < 0 || y >= h)
            continue;
        const std::int64_t x0 = std::max<std::int64_t>(cx - half, 0);
        const std::int64_t x1 = std::min<std::int64_t>(cx + half, static_cast<std::int64_t>(w) - 1);
        for (std::int64_t x = x0; x <= x1; ++x)
            fn(static_cast<int>(x), static_cast<int>(y));
    }
    return spanPixels;
}

} // namespace

double SoftEdgeFalloff(double d, double hardness)
{
    const double p = hardness == 1.0 ? d : std::pow(d, hardness);
    return std::exp(-(p * p) / kFalloffDivisor);
}

int SoftEdgeProfileScale(double radius)
{
    return std::max(1, static_cast<int>(4.0 * radius));
}

namespace {

// The tables of one thread, one slot per hash of the key: the dabs of a
// stroke whose size changes ask for a different table nearly every dab, so
// finding one must not walk a list. A slot's table that nobody holds any
// more is rebuilt in its own storage, so a table the size of a large dab's
// (half a megabyte) costs no fresh pages each time the size changes.
template <class TKey, class TTable, std::size_t kSlots>
class CRecentTables {
public:
    // build(table) fills the table, which may hold an earlier one.
    template <class TBuild>
    std::shared_ptr<const TTable> Get(const TKey& key, TBuild&& build)
    {
        auto& slot = slots_[key.Hash() % kSlots];
        if (!slot.second || !(slot.first == key)) {
            if (!slot.second || slot.second.use_count() != 1)
                slot.second = std::make_shared<TTable>();
            // A build that runs out of memory leaves its table part made,
            // or the earlier key's: the slot goes empty, so that neither
            // passes for this key's table in a later dab, of this stroke or
            // of another.
            try {
                build(*slot.second);
            } catch (...) {
                slot.second.reset();
                throw;
            }
            slot.first = key;
        }
        return slot.second;
    }

private:
    std::array<std::pair<TKey, std::shared_ptr<TTable>>, kSlots> slots_;
};

struct TProfileKey {
    int n = 0;
    int count = 0;
    int scale = 0;
    double hardness = 0.0;
    std::int64_t divisor = 0;
    bool operator==(const TProfileKey& o) const
    {
        return n == o.n && count == o.count && scale == o.scale && hardness == o.hardness && divisor == o.divisor;
    }
    std::size_t Hash() const
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &hardness, sizeof bits);
        std::uint64_t h = 0;
        for (const std::uint64_t v : {std::uint64_t(n), std::uint64_t(count), std::uint64_t(scale), bits,
                                      static_cast<std::uint64_t>(divisor)})
            h = (h ^ v) * 0x9e3779b97f4a7c15ull;
        return static_cast<std::size_t>(h >> 32);
    }
};

// The hardness the profile uses: 1..100, and 1 for a value that is not a
// number (a script may pass anything).
double ProfileHardness(double hardness)
{
    return hardness >= 1.0 ? std::min(hardness, 100.0) : 1.0;
}

TProfileKey ProfileKey(double radius, int scale, double hardness, std::int64_t divisor)
{
    return TProfileKey{SoftEdgeProfileScale(radius), std::max(0, static_cast<int>(4.0 * (radius + 5.0))), scale,
                       ProfileHardness(hardness), divisor};
}

// Key tables up to this divisor (dabs of radius up to 512) are kept 64 to a
// thread; larger ones, up to half a megabyte at radius 1000, 4 to a thread.
constexpr std::int64_t kLargestKeptKeys = 65536;

// keys[k] = profile[k n / divisor] for k = 0 .. divisor, written as runs:
// entry j of the profile serves the keys k with j divisor <= k n <
// (j + 1) divisor, so the table is filled without a division per key.
void FillSoftEdgeKeys(const std::vector<int>& profile, std::int64_t n, std::int64_t divisor,
                      std::vector<std::uint16_t>& keys)
{
    keys.assign(static_cast<std::size_t>(std::max<std::int64_t>(divisor, 0) + 1), 0);
    if (divisor <= 0 || n <= 0)
        return;
    std::int64_t k = 0;
    for (std::int64_t j = 0; k <= divisor && j < static_cast<std::int64_t>(profile.size()); ++j) {
        const std::int64_t end = std::min(((j + 1) * divisor + n - 1) / n, divisor + 1);
        std::fill(keys.begin() + k, keys.begin() + std::max(k, end),
                  static_cast<std::uint16_t>(profile[static_cast<std::size_t>(j)]));
        k = std::max(k, end);
    }
}

} // namespace

std::vector<int> BuildSoftEdgeProfile(double radius, int scale, double hardness)
{
    const int n = SoftEdgeProfileScale(radius);
    const double h = ProfileHardness(hardness);
    const int count = std::max(0, static_cast<int>(4.0 * (radius + 5.0)));
    std::vector<int> profile(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double c = std::clamp(SoftEdgeFalloff(std::sqrt(static_cast<double>(i) / n), h), 0.0, 1.0);
        profile[static_cast<std::size_t>(i)] = static_cast<int>(scale * c);
    }
    return profile;
}

void FillNoiseTable(std::uint32_t seed)
{
    EngineRandom().Seed(seed);
    std::uint8_t* bytes = NoiseBytes();
    for (int i = 0; i < kNoiseTableSide * kNoiseTableSide; ++i)
        bytes[i] = static_cast<std::uint8_t>(Random15());
}

void InitNoiseTable()
{
    FillNoiseTable(static_cast<std::uint32_t>(ElapsedMs()));
}

std::uint8_t NoiseAt(int x, int y)
{
    return NoiseBytes()[(y & (kNoiseTableSide - 1)) * kNoiseTableSide + (x & (kNoiseTableSide - 1))];
}

TBpp64 CircleMean64(const TiledImage64& image, int cx, int cy, int r)
{
    if (r <= 0)
        return 0;
    std::uint64_t n = 0, sumA = 0, sumR = 0, sumG = 0, sumB = 0;
    ForEachCirclePixel(cx, cy, r, image.width, image.height, [&](int x, int y) {
        const TBpp64 p = image.GetPixel(x, y);
        const std::uint64_t a = p >> 48;
        ++n;
        sumA += a;
        sumR += a * ((p >> 32) & 0xffff);
        sumG += a * ((p >> 16) & 0xffff);
        sumB += a * (p & 0xffff);
    });
    if (n == 0 || sumA == 0)
        return 0;
    return ((sumA / n) << 48) | ((sumR / sumA) << 32) | ((sumG / sumA) << 16) | (sumB / sumA);
}

TBpp16 CircleMean16(const TiledImage16& image, int cx, int cy, int r)
{
    if (r <= 0)
        return 0;
    std::uint64_t n = 0, sum = 0;
    ForEachCirclePixel(cx, cy, r, image.width, image.height, [&](int x, int y) {
        ++n;
        sum += image.GetPixel(x, y);
    });
    return n == 0 ? 0 : static_cast<TBpp16>(sum / n);
}

TBpp32 CircleMean32(const TiledImage32& image, int cx, int cy, int r)
{
    if (r <= 0)
        return 0;
    // Pixels outside the image count as transparent black.
    std::uint64_t sumA = 0, sumR = 0, sumG = 0, sumB = 0;
    const std::int64_t spanPixels = ForEachCirclePixel(cx, cy, r, image.width, image.height, [&](int x, int y) {
        const TBpp32 p = image.GetPixel(x, y);
        const std::uint64_t a = p >> 24;
        sumA += a;
        sumR += a * ((p >> 16) & 0xff);
        sumG += a * ((p >> 8) & 0xff);
        sumB += a * (p & 0xff);
    });
    if (sumA == 0)
        return 0;
    const auto n = static_cast<std::uint64_t>(spanPixels);
    return static_cast<TBpp32>(((sumA / n) << 24) | ((sumR / sumA) << 16) | ((sumG / sumA) << 8) | (sumB / sumA));
}


std::shared_ptr<const std::vector<int>> SharedSoftEdgeProfile(double radius, int scale, double hardness)
{
    thread_local CRecentTables<TProfileKey, std::vector<int>, 64> recent;
    return recent.Get(ProfileKey(radius, scale, hardness, 0),
                      [&](std::vector<int>& table) { table = BuildSoftEdgeProfile(radius, scale, hardness); });
}

std::shared_ptr<const std::vector<std::uint16_t>> SharedSoftEdgeKeys(double radius, int scale, double hardness,
                                                                     std::int64_t divisor)
{
    const auto build = [&](std::vector<std::uint16_t>& keys) {
        const std::shared_ptr<const std::vector<int>> profile = SharedSoftEdgeProfile(radius, scale, hardness);
        FillSoftEdgeKeys(*profile, SoftEdgeProfileScale(radius), divisor, keys);
    };
    const TProfileKey key = ProfileKey(radius, scale, hardness, divisor);
    if (divisor > kLargestKeptKeys) {
        thread_local CRecentTables<TProfileKey, std::vector<std::uint16_t>, 4> large;
        return large.Get(key, build);
    }
    thread_local CRecentTables<TProfileKey, std::vector<std::uint16_t>, 64> recent;
    return recent.Get(key, build);
}

} // namespace vorn
