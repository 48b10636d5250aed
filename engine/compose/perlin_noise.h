#pragma once
// Improved Perlin noise in three dimensions and its fractal sum, used by the
// noise filters. A permutation table has 512 ints: a permutation of 0..255
// stored twice in a row. Pure functions, thread-safe.

namespace vorn {

// The built-in table (the reference permutation of improved noise).
const int* PerlinPermutation();

double PerlinGrad(int hash, double x, double y, double z);
// Noise in about [0, 1] (0.5 at integer coordinates). With period > 0 the
// noise repeats every `period` units on each axis. table may be null.
double PerlinNoise3(double x, double y, double z, int period, const int* table);
// Weighted mean of `octaves` (at least 1) noise layers of doubling frequency.
double PerlinFractal3(double x, double y, double z, int octaves, double persistence, int period,
                      const int* table);

} // namespace vorn
