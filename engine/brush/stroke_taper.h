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

    // Each length limited to 0..1, both divided by their sum when it
    // exceeds 1; shape stored as given.
    void Set(double in, double out, int newShape);
    // The pressure at the fraction t of the stroke's length for pressure p,
    // limited to 0..1; 0 at an end sample.
    double Factor(double t, double p, bool isEnd) const;
};

// A fixed taper: rise over the first 0.4, plateau, fall over the last 0.4.
double PlateauTaperFactor(double t, double p, bool isEnd);

} // namespace vorn
