#pragma once
// The small pieces dabs and circular kernels are built from: the soft-edge
// profile that turns a squared distance from a dab's centre into coverage,
// the process-wide noise table of grainy brushes and the means of tiled
// images over the spans of a filled circle. Plain computation on the calling
// thread; the noise table is read by many dab tasks at once and written only
// between strokes.
#include "engine/image/tiled_image.h"
#include "engine/support/circle_spans.h"
#include "engine/support/pixel_types.h"
#include "engine/support/point_list.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vorn {

// exp(-(d^hardness)^2 / 0.14609203798392983) for a distance d normalised to
// 1 at the radius; the power is skipped for hardness exactly 1.
double SoftEdgeFalloff(double d, double hardness);

// Coverage by squared normalised distance for a dab of this radius: entry i
// holds trunc(scale * SoftEdgeFalloff(sqrt(i / N), hardness)) with
// N = max(1, trunc(4 radius)), for trunc(4 (radius + 5)) entries, so a row
// kernel indexes it by d2 * N / r2 without a square root. Hardness is
// limited to 1..100. The table reaches past the radius, where it is nearly 0.
std::vector<int> BuildSoftEdgeProfile(double radius, int scale, double hardness);
// The index scale N of a profile for this radius.
int SoftEdgeProfileScale(double radius);

// BuildSoftEdgeProfile's table, shared: the tables built on the calling
// thread are kept by (N, entry count, scale, hardness), one per hash of
// those, so the dabs of a stroke build theirs once per size step and
// hardness instead of once per dab. The table never changes once handed out.
std::shared_ptr<const std::vector<int>> SharedSoftEdgeProfile(double radius, int scale, double hardness);
// The coverage of a soft dab by key, for the row kernels: entry k, for
// k = 0 .. divisor, is profile[k N / divisor] (integer division), so a
// pixel whose squared distance gives key k (d2 >> 8, or d2 for small dabs,
// against a divisor of outer2 >> 8, or outer2) reads its coverage without a
// division. Kept like the profiles while the divisor is at most 65536.
std::shared_ptr<const std::vector<std::uint16_t>> SharedSoftEdgeKeys(double radius, int scale, double hardness,
                                                                     std::int64_t divisor);

// The 512 x 512 table of random bytes that grain thresholds against. It is
// filled with a fixed sequence at first use, so grain works before the tool
// controller first calls InitNoiseTable.
constexpr int kNoiseTableSide = 512;
// Reseeds the engine generator from the engine clock and refills the table
// with the low bytes of its next values, row by row. GUI thread, between
// strokes.
void InitNoiseTable();
// The same from a given seed.
void FillNoiseTable(std::uint32_t seed);
// The table's byte at (x & 511, y & 511): it tiles the plane.
std::uint8_t NoiseAt(int x, int y);

// Means over the circle spans of radius r around (cx, cy); 0 for r <= 0.
// Colour means weight each channel by alpha. The 64- and 16-bit means skip
// pixels outside the image; the 32-bit mean counts them as transparent.
TBpp64 CircleMean64(const TiledImage64& image, int cx, int cy, int r);
TBpp16 CircleMean16(const TiledImage16& image, int cx, int cy, int r);
TBpp32 CircleMean32(const TiledImage32& image, int cx, int cy, int r);

} // namespace vorn
