#pragma once
// The model of a step bar: one whole value from a small range, drawn as a
// row of cells, those up to the value marked. The model is the image it
// draws into. GUI thread only.
#include "engine/image/image_view.h"
#include "engine/support/rect.h"

class QPainter;

namespace vorn {

class CTrackbarStepModel : public CImageView {
public:
    // Stored as given; the value is not clamped here.
    void SetRange(int minimum, int maximum, int value);
    // Clamped into the range.
    void SetValue(double v);
    double GetValue() const { return value; }
    // trunc(maximum - minimum + 1), at least 1.
    int StepCount() const;
    // The image width over the steps; a bar narrower than its steps still
    // gets cells one pixel wide, so the pointer always gives a value.
    int CellWidth() const;
    void SetFromPixel(int x);

    void OnPointerPress(int x, int y);
    void OnPointerMove(int x, int y);
    void OnPointerRelease(int x, int y);

    void SetRect(int x, int y, int w, int h);
    void Draw();
    void Paint(QPainter* painter);

    TRect rect{0, 0, 100, 10};
    bool enabled = true;
    bool dragging = false;
    double value = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
};

} // namespace vorn
