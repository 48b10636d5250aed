#pragma once
// The hue/saturation/value picker behind the colour dock and the colour
// choosers: it builds the picker's pictures for a widget size, keeps the
// marker positions, turns pointer input into marker moves, reads the colour
// under the marker and finds the markers for a given colour. Two layouts:
// type 0, a saturation/value square with a vertical hue strip on its right;
// type 1, a hue ring with the square inside. Also the drawing routines of
// the pickers and the colour swatches. GUI thread only.
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/image/image_view.h"
#include "engine/support/rect.h"

#include <cstdint>

namespace vorn {

struct TDiscStyle;

// The disc of DrawAntialiasedDisc drawn into an 8-bit mask: each touched
// byte moves toward `value` by the pixel's coverage. False when the disc's
// box misses the image.
bool DrawAntialiasedDisc8(CImage8& image, std::uint8_t value, double cx, double cy, double r);

// White at the top left, the pure hue at the top right, black along the
// bottom; the hue's alpha is kept on the right column.
void DrawSaturationValueSquare(TBpp32 hue, CImage32& image);
// Three discs about (x, y): a grey ring (darker on light colours), a white
// ring and the colour that was under the centre.
void DrawPickerMarker(CImage32& image, int x, int y);
// The pure hue (opaque) of the direction (dx, dy); rows grow downward, so
// hues run clockwise on screen with red to the right.
TBpp32 HueColorAt(int dx, int dy);
// Back colour square at the bottom right, fore colour square at the top
// left, each `swatch` pixels on a side in a `size` square; `selected` frames
// the fore square in red.
void DrawForeBackSwatches(CImage32& image, TBpp32 fore, TBpp32 back, int size, int swatch, bool selected);
// A checkerboard inset by `margin`; `selected` frames the whole image red.
void DrawTransparentSwatch(CImage32& image, int margin, bool selected, int cell);

class CColorPickerModel {
public:
    enum : int { kTypeBar = 0, kTypeWheel = 1 };

    CColorPickerModel();

    // Clamped into 0..1; the caller rebuilds afterwards.
    int SetPickerType(int type);
    int PickerType() const { return pickerType; }

    // Builds every picture for a widget of w x h; the markers are kept (and
    // clamped) once the model is initialised, else put to their defaults.
    void Rebuild(int w, int h);
    void Redraw(bool rebuildSquare);
    void ResetMarkers();
    // Drag flags off, markers to their defaults.
    void Reset();
    void SwapSlots();
    // The picture the widget paints, on the given background.
    void ComposeView(TBpp32 background);

    // View coordinates; the button is not used.
    void OnPointerPress(int x, int y, int button);
    void OnPointerMove(int x, int y, int button);
    void OnPointerRelease(int x, int y, int button);

    // The square's pixel under the marker, opaque.
    TBpp32 GetSelectedColor() const;
    // Moves the markers to the position whose colour is nearest; they stay
    // where they were when the search finds no memory.
    void LocateColor(TBpp32 colour);

    double RingAngleAt(int x, int y) const;
    TBpp32 HueAtAngle(double angle) const;
    int RingWidth() const;

    bool IsInitialised() const { return initialised; }
    bool IsDragging() const { return draggingSquare || draggingHue; }
    bool IsDraggingSquare() const { return draggingSquare; }
    bool IsDraggingHue() const { return draggingHue; }
    const CImageView& View() const { return view; }
    // The composed picture, for the owner's display conversion before it
    // paints; the next ComposeView draws it anew.
    CImageView& View() { return view; }
    const TRect& SquareRect() const { return squareRect; }
    const TRect& HueStripRect() const { return hueStripRect; }
    const CImage32& Square() const { return square; }
    const CImage8& RingMask() const { return ringMask; }
    int HueRow() const { return hueRow[activeSlot]; }
    int SquareX() const { return squareX[activeSlot]; }
    int SquareY() const { return squareY[activeSlot]; }
    double WheelAngle() const { return wheelAngle[activeSlot]; }

private:
    void ClampMarkers();
    // The first strictly nearest pixel of the image, rows top to bottom.
    static int NearestPixel(const CImage32& image, TBpp32 colour, int& outX, int& outY);

    int activeSlot = 0;
    int pickerType = kTypeBar;
    CImageView view;
    CImage32 hueStrip;
    CImage32 square;
    CImage32 hueStripMarked;
    CImage32 squareMarked;
    CImage8 ringMask;
    CImage32 ring;
    bool initialised = false;
    TRect hueStripRect;
    TRect squareRect;
    int hueRow[2] = {0, 0};
    int squareX[2] = {0, 0};
    int squareY[2] = {0, 0};
    double wheelAngle[2] = {0.0, 0.0};
    bool draggingSquare = false;
    bool draggingHue = false;
};

} // namespace vorn
