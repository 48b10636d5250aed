#pragma once
// The Keys cubic kernel (a = -0.75) in single precision, shared by the
// per-pixel samplers and the vector rows, which must give the same bytes.
#include <cmath>

namespace vorn {

inline float KeysCubic(float x)
{
    x = std::fabs(x);
    if (x <= 1.0f)
        return 1.25f * x * x * x - 2.25f * x * x + 1.0f;
    if (x <= 2.0f)
        return -0.75f * x * x * x + 3.75f * x * x - 6.0f * x + 3.0f;
    return 0.0f;
}

// The four taps of a position t (0..1) between the second and third input.
struct TKeysWeights {
    float w[4];
    explicit TKeysWeights(float t) : w{KeysCubic(t + 1.0f), KeysCubic(t), KeysCubic(1.0f - t), KeysCubic(2.0f - t)} {}
};

// Added before truncating a weighted sum to an integer.
constexpr float kKeysRoundBias = 0.45f;

} // namespace vorn
