/*
 * Computes gradient noise at a 3D point and sums octaves of it into a fractal value.
 * PerlinFractal3 calls PerlinNoise3 once per octave; that hashes the eight corners of the point's
 * unit cell through a permutation table, takes a PerlinGrad value at each and blends them with
 * faded weights. The one shared state is the built-in table, constant once built, so equal
 * arguments give equal results.
 */
#include "engine/compose/perlin_noise.h"

#include <array>

namespace vorn {
namespace {

constexpr int kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// The 256 entries are stored twice so that a hash plus a cell index needs no masking: the largest
// sum is 255 + 256 = 511, the last slot.
std::array<int, 512> MakeTable()
{
    std::array<int, 512> t{};
    for (int i = 0; i < 512; ++i)
        t[static_cast<std::size_t>(i)] = kPermutation[i & 255];
    return t;
}

// Runs from 0 to 1 with zero first and second derivatives at both ends, so neighbouring cells join
// without a crease; 0.5 gives 0.5.
double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
double Lerp(double t, double a, double b) { return a + t * (b - a); }

// Keeps the fraction: 9.25 with period 4 gives 9.25 - 4 * 2 = 1.25.
double Wrap(double v, int period)
{
    return v - period * (static_cast<int>(v) / period);
}

} // namespace

const int* PerlinPermutation()
{
    static const std::array<int, 512> table = MakeTable();
    return table.data();
}

// Dot product of the corner offset with a cube-edge direction picked by the low four bits. There
// are twelve directions, so 12 to 15 repeat cases 0, 9, 1 and 11.
double PerlinGrad(int hash, double x, double y, double z)
{
    switch (hash & 15) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x + z;
    case 5: return -x + z;
    case 6: return x - z;
    case 7: return -x - z;
    case 8: return y + z;
    case 9: return -y + z;
    case 10: return y - z;
    case 11: return -y - z;
    case 12: return x + y;
    case 13: return -y + z;
    case 14: return -x + y;
    default: return -y - z;
    }
}

double PerlinNoise3(double x, double y, double z, int period, const int* table)
{
    // A caller's table needs the same layout: 512 entries, each 0 to 255.
    const int* p = table ? table : PerlinPermutation();
    if (period > 0) {
        x = Wrap(x, period);
        y = Wrap(y, period);
        z = Wrap(z, period);
    }
    const int ix = static_cast<int>(x), iy = static_cast<int>(y), iz = static_cast<int>(z);
    const double fx = x - ix, fy = y - iy, fz = z - iz;
    // With period 4, cell 3 has neighbour 0, which makes the pattern tile.
    const auto next = [period](int i) { return period > 0 ? (i + 1) % period : i + 1; };
    const int X = ix & 255, Y = iy & 255, Z = iz & 255;
    const int X1 = next(X), Y1 = next(Y), Z1 = next(Z);
    const double u = Fade(fx), v = Fade(fy), w = Fade(fz);
    const int aa = p[p[X] + Y], ab = p[p[X] + Y1], ba = p[p[X1] + Y], bb = p[p[X1] + Y1];
    // Blends along x, then y, then z; each corner sees the point relative to itself, hence the - 1
    // terms.
    const double n = Lerp(w,
                          Lerp(v, Lerp(u, PerlinGrad(p[aa + Z], fx, fy, fz), PerlinGrad(p[ba + Z], fx - 1, fy, fz)),
                               Lerp(u, PerlinGrad(p[ab + Z], fx, fy - 1, fz),
                                    PerlinGrad(p[bb + Z], fx - 1, fy - 1, fz))),
                          Lerp(v,
                               Lerp(u, PerlinGrad(p[aa + Z1], fx, fy, fz - 1),
                                    PerlinGrad(p[ba + Z1], fx - 1, fy, fz - 1)),
                               Lerp(u, PerlinGrad(p[ab + Z1], fx, fy - 1, fz - 1),
                                    PerlinGrad(p[bb + Z1], fx - 1, fy - 1, fz - 1))));
    // Moves the signed sum to be centred on 0.5, the value at every lattice point.
    return (n + 1) / 2;
}

double PerlinFractal3(double x, double y, double z, int octaves, double persistence, int period,
                      const int* table)
{
    double total = 0, weights = 0, frequency = 1, amplitude = 1;
    for (int i = 0; i < octaves; ++i) {
        total += PerlinNoise3(x * frequency, y * frequency, z * frequency, period, table) * amplitude;
        weights += amplitude;
        amplitude *= persistence;
        frequency *= 2;
    }
    // Dividing by the summed amplitudes keeps the range of one octave; zero octaves give 0.
    return weights != 0 ? total / weights : 0;
}

} // namespace vorn
