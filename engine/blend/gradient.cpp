/*
 * Turns an ordered list of colour stops into a flat table of 65536 colours. BuildTable resolves
 * the two stops of a pair to colours with alpha, maps their positions to table indices, then
 * eases, interpolates and hue-shifts the entries between them. Pairs are written in list order, so
 * a later pair overwrites an earlier one where they overlap. The table owns its block through
 * Malloc and Free, and moving a table hands that block over.
 */
#include "engine/blend/gradient.h"

#include "engine/blend/blend_kernels.h"
#include "engine/blend/blend_math.h"
#include "engine/blend/colour_models.h"
#include "engine/support/memory.h"
#include "engine/support/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace vorn {
namespace {

constexpr int kEntries = TGradientTable::kEntryCount;

// Stored gradients may carry anything: NaN becomes 0, the rest is kept to 0..1.
double Unit(double v)
{
    // The negated test is what catches NaN, which fails every comparison; v <= 0.0 would let it
    // through to the integer casts.
    if (!(v > 0.0))
        return 0.0;
    return std::min(v, 1.0);
}

int Channel(TBpp32 c, int shift)
{
    return static_cast<int>((c >> shift) & 0xffu);
}

// For kinds 0 and 1 the opacity replaces the alpha of fore or back: 0.5 gives 127. For kind 2 it
// scales the stop's own alpha: 200 at 0.5 gives 100. Other kinds ignore the opacity.
TBpp32 ResolvedColour(const TGradientStop& s, TBpp32 fore, TBpp32 back)
{
    const double opacity = Unit(s.opacity);
    switch (s.kind) {
    case 0: return WithAlpha(fore, static_cast<std::uint32_t>(opacity * 255));
    case 1: return WithAlpha(back, static_cast<std::uint32_t>(opacity * 255));
    case 2: return WithAlpha(s.colour, static_cast<std::uint32_t>(Channel(s.colour, 24) * opacity));
    default: return s.colour;
    }
}

// The colour a stop stands for before its opacity: what InsertMidStop averages.
TBpp32 BaseColour(const TGradientStop& s, TBpp32 fore, TBpp32 back)
{
    return s.kind == 0 ? fore : (s.kind == 1 ? back : s.colour);
}

// Index of a stop position in the table, 0..65535.
int TableIndex(double position)
{
    return static_cast<int>(Unit(position) * (kEntries - 1));
}

// Turns hues by a fixed number of degrees; a shift of 0 keeps colours as
// they are, without a trip through HSV.
class THueShift {
public:
    explicit THueShift(int degrees)
        : active_(degrees != 0)
        // Any stored value turns by the same angle modulo 360, so the shifted
        // hue stays within what HsvToRgb accepts.
        , degrees_(((degrees % 360) + 360) % 360)
    {
    }

    // With degrees_ in 0..359 and a hue below 360, one subtraction is enough to wrap: 350 turned
    // by 30 is 380, then 20. Alpha is put back from c.
    TBpp32 operator()(TBpp32 c) const
    {
        if (!active_)
            return c;
        double h, s, v;
        (void)RgbToHsv(c, h, s, v);
        h += degrees_;
        if (h >= 360.0)
            h -= 360.0;
        TBpp32 out = c;
        (void)HsvToRgb(h, s, v, out);
        return WithAlpha(out, c >> 24);
    }

private:
    bool active_;
    int degrees_;
};

// The cast truncates toward zero, so a channel rounds toward left in both directions: at t = 0.25,
// 10 to 20 gives 12 and 20 to 10 gives 18. With t in 0..1 the result stays between the two bytes
// and cannot spill into the next channel.
TBpp32 Interpolate(TBpp32 left, TBpp32 right, double t)
{
    TBpp32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int l = Channel(left, shift);
        const int r = Channel(right, shift);
        out |= static_cast<TBpp32>(l + static_cast<int>(t * (r - l))) << shift;
    }
    return out;
}

double Ease(int interpolation, double t)
{
    if (interpolation == 0)
        return 0.0;
    if (interpolation == 2)
        return (1.0 - std::cos(kPi * t)) / 2.0;
    return t;
}

TBpp32* AllocateEntries()
{
    return static_cast<TBpp32*>(Malloc(static_cast<std::int64_t>(kEntries) * sizeof(TBpp32)));
}

} // namespace

TGradientTable::TGradientTable(TGradientTable&& other) noexcept
    : entries(std::exchange(other.entries, nullptr)), opacity(other.opacity)
{
}

TGradientTable& TGradientTable::operator=(TGradientTable&& other) noexcept
{
    // Without this test, self-assignment would free the block it is about to keep.
    if (this != &other) {
        Release();
        entries = std::exchange(other.entries, nullptr);
        opacity = other.opacity;
    }
    return *this;
}

TGradientTable::~TGradientTable()
{
    Release();
}

void TGradientTable::Release()
{
    Free(entries);
    // Cleared so that a later Release or the destructor does not free the same block twice.
    entries = nullptr;
}

void TGradient::Reset(const std::wstring& name, int type, int param)
{
    name_ = name;
    type_ = type;
    param_ = param;
    stops_.clear();
}

// The pointer leads into the vector, so adding, inserting or removing stops can invalidate it.
TGradientStop* TGradient::Stop(int i)
{
    return i >= 0 && i < StopCount() ? &stops_[static_cast<std::size_t>(i)] : nullptr;
}

const TGradientStop* TGradient::Stop(int i) const
{
    return i >= 0 && i < StopCount() ? &stops_[static_cast<std::size_t>(i)] : nullptr;
}

void TGradient::RemoveStop(int i)
{
    if (i >= 0 && i < StopCount())
        stops_.erase(stops_.begin() + i);
}

void TGradient::AddStop(int kind, double opacity, int interpolation, double position)
{
    AppendStop(kind, opacity, 0xff000000u, interpolation, position);
}

void TGradient::AddColorStop(TBpp32 colour, double opacity, int interpolation, double position)
{
    AppendStop(2, opacity, colour, interpolation, position);
}

void TGradient::AppendStop(int kind, double opacity, TBpp32 colour, int interpolation, double position)
{
    stops_.push_back(TGradientStop{kind, opacity, colour, interpolation, position});
}

void TGradient::InsertMidStop(int i, TBpp32 fore, TBpp32 back)
{
    if (i < 0 || i >= StopCount() - 1)
        return;
    const TGradientStop& a = stops_[static_cast<std::size_t>(i)];
    const TGradientStop& b = stops_[static_cast<std::size_t>(i) + 1];
    const TBpp32 ca = BaseColour(a, fore, back);
    const TBpp32 cb = BaseColour(b, fore, back);
    TBpp32 mean = 0;
    // The sum of two bytes needs nine bits, so channels are averaged one by one, rounding down:
    // 255 and 0 give 127.
    for (int shift = 0; shift < 32; shift += 8)
        mean |= static_cast<TBpp32>((Channel(ca, shift) + Channel(cb, shift)) >> 1) << shift;
    // Built in full before the insert, which may move the stops and leave a and b dangling.
    const TGradientStop mid{2, (a.opacity + b.opacity) / 2, mean, a.interpolation, (a.position + b.position) / 2};
    stops_.insert(stops_.begin() + i + 1, mid);
}

bool TGradient::BuildTable(TGradientTable& table, TBpp32 fore, TBpp32 back) const
{
    if (stops_.size() < 2) {
        // Allocated before the old block is released, so a failure leaves the table untouched.
        TBpp32* ramp = AllocateEntries();
        if (!ramp)
            return false;
        table.Release();
        table.entries = ramp;
        const double strength = std::clamp(table.opacity, 0, 255);
        TBpp32 grey[256];
        for (int a = 0; a < 256; ++a) {
            grey[a] = 0xff000000u;
            BlendNormalKeepAlpha32(grey[a], 0xffffffffu, static_cast<std::uint8_t>(a));
        }
        // The 256 greys are blended once and then looked up; at strength 255, entry 32768 takes
        // grey[127].
        for (int i = 0; i < kEntries; ++i)
            ramp[i] = grey[static_cast<int>(static_cast<double>(i) / kEntries * strength)];
        return true;
    }

    if (!table.entries) {
        table.entries = AllocateEntries();
        if (!table.entries)
            return false;
    }
    TBpp32* entries = table.entries;
    const THueShift shift(hue_);

    // Whatever no pair of stops reaches (all stops at one position, or
    // positions running backwards) shows the first stop.
    const TGradientStop& first = stops_.front();
    const TBpp32 firstColour = shift(ResolvedColour(first, fore, back));
    std::fill(entries, entries + kEntries, firstColour);

    // Stays -1 while no pair has covered any entry; the first stop's fill is then the whole
    // result.
    int lastWritten = -1;
    for (std::size_t i = 0; i + 1 < stops_.size(); ++i) {
        const TGradientStop& s0 = stops_[i];
        const TGradientStop& s1 = stops_[i + 1];
        const int start = TableIndex(s0.position);
        const int end = TableIndex(s1.position);
        if (end <= start)
            continue;
        const TBpp32 left = ResolvedColour(s0, fore, back);
        const TBpp32 right = ResolvedColour(s1, fore, back);
        const double length = end - start;
        // The end entry is left to the next pair, so t stays below 1. The hue turns after
        // interpolation, on the mixed colour.
        for (int j = start; j < end; ++j)
            entries[j] = shift(Interpolate(left, right, Ease(s0.interpolation, (j - start) / length)));
        lastWritten = end - 1;
    }
    // The tail repeats the last entry written, not the last stop's exact colour. Stops at 0 and
    // 0.5 write 0..32766, and entry 32766 is copied to the rest.
    if (lastWritten >= 0)
        std::fill(entries + lastWritten + 1, entries + kEntries, entries[lastWritten]);
    // Must come last: with positions 0.5, 0.2, 0.8 the second pair writes entries ahead of the
    // first stop, and this returns them to its colour.
    std::fill(entries, entries + TableIndex(first.position), firstColour);
    return true;
}

} // namespace vorn
