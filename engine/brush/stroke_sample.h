#pragma once
// One pointer sample of a brush stroke. The stroke path averages,
// interpolates and tapers only x, y and pressure; the three aux values and
// the time travel with the sample. The ranges below are the ones a clamp
// enforces; samples are stored as given. A cleared sample is all zero.
#include <cstdint>

namespace vorn {

struct TStrokeSample {
    // Position in document pixels.
    double x = 0.0;
    double y = 0.0;
    // Pen pressure, 0..1.
    double pressure = 0.0;
    // Set by the stroke tool: 0..1, -1..1 and 0..1.
    double aux1 = 0.0;
    double aux2 = 0.0;
    double aux3 = 0.0;
    // Milliseconds of the engine clock.
    std::uint32_t timeMs = 0;

    void Clear() { *this = TStrokeSample(); }
    // A cleared sample with these five fields set.
    void Set(double newX, double newY, double newPressure, double newAux2, std::uint32_t newTimeMs);
    // Limits pressure, aux1 and aux3 to 0..1 and aux2 to -1..1.
    TStrokeSample& Clamp();
    // Adds the six doubles and the time (wrapping) of the other sample.
    void Add(const TStrokeSample& other);
};

} // namespace vorn
