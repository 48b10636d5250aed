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
};

} // namespace vorn
