#pragma once
// The taper of a stroke: pressure rises from 0 over the first inLength of
// the stroke's length and falls to 0 over the last outLength. Both lengths
// are fractions 0..1 whose sum is at most 1. Shape 1 eases with a sine,
// every other shape ramps linearly.
namespace vorn {

struct TStrokeTaper {
    double inLength = 0.5;
    double outLength = 0.5;
    int shape = 1;
};

} // namespace vorn
