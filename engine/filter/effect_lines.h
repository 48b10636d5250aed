#pragma once
// Comic effect lines: concentration lines (wedges from beyond an area's
// corners toward a centre), urchin flashes (strokes along the radii of the
// ellipse inscribed in the area) and speed lines (parallel strokes across
// the area). Each generator lays out its lines from its parameters and the
// engine's random sequence, then fills each line's outline (or, in thin-line
// mode, a one-pixel line) at full opacity into every bound target.
//
// Every line takes all its random numbers before its clip test, so a
// clipped, scaled preview and the full drawing lay out the same lines when
// the caller reseeds the sequence (EngineRandom().Seed) before each.
// A record serves one drawing: Draw moves its clip by the offset.
#include "engine/image/tiled_image.h"
#include "engine/support/point_list.h"
#include "engine/support/progress.h"
#include "engine/support/rect.h"

#include <cstdint>

namespace vorn {

class CEffectLines {
public:
    // A line with both ends beyond the same side is skipped; all zero: none.
    TRect clip;
    bool thinLines = false;
    bool highQuality = false;
    TiledImage32* target32 = nullptr;
    TiledImage8* target8 = nullptr;
    TiledImage1* target1 = nullptr;
    TBpp32 value32 = 0;
    std::uint8_t value8 = 0;
    std::uint8_t value1 = 0;
    // When set, the area becomes the bounds of its non-zero pixels.
    const TiledImage8* mask = nullptr;
    // Target coordinates are document coordinates minus the offset.
    int offsetX = 0;
    int offsetY = 0;
    TProgressCallback progress = nullptr;
    bool antialias = true;
    double length = 0.5;
    // Half-width in pixels at a line's wide end.
    double width = 10.0;
    double density = 0.5;
    double lengthJitter = 0.1;
    double spacingJitter = 0.2;
    double widthJitter = 0.0;
    int waveCount = 0;
    double waveAmplitude = 0.1;
    // In turns.
    double wavePhase = 0.0;

protected:
    // The area from the mask when there is one (written back).
    void ResolveArea(TRect& area) const;
    void MoveByOffset(double& cx, double& cy);
    // The clip test in unscaled target coordinates; grow widens the clip.
    bool Skipped(const TPointD& p0, const TPointD& p1, int grow = 0) const;
    // Fills the outline (or draws the thin line p0 -> p1) into every target.
    void DrawLine(const TPointList& outline, const TPointD& p0, const TPointD& p1);
    double WaveDrop(double a) const;

private:
    TiledImage8 scratch1_;
};

class CConcentrationLines : public CEffectLines {
public:
    // Positive: squashed vertically by 1 - f/2; negative: horizontally.
    double flatten = 0.0;

    void Draw(TRect& area, double scale, double centreX, double centreY);
    void Draw32(TiledImage32* target, TRect& area, double scale, double centreX, double centreY, TBpp32 value);
    void Draw8(TiledImage8* target, TRect& area, double scale, double centreX, double centreY, std::uint8_t value);
    void Draw1(TiledImage1* target, TRect& area, double scale, double centreX, double centreY, std::uint8_t value);
};

class CUrchinLines : public CEffectLines {
public:
    bool pointedOuter = true;
    bool pointedInner = true;
    // Where a line pointed at both ends is widest, from its outer end.
    double bulgePosition = 0.5;
    double offsetJitter = 0.0;

    void Draw(TRect& area, double scale, double centreX, double centreY);
    void Draw32(TiledImage32* target, TRect& area, double scale, double centreX, double centreY, TBpp32 value);
    void Draw8(TiledImage8* target, TRect& area, double scale, double centreX, double centreY, std::uint8_t value);
    void Draw1(TiledImage1* target, TRect& area, double scale, double centreX, double centreY, std::uint8_t value);
};

class CSpeedLines : public CEffectLines {
public:
    bool pointedEnd = true;
    // Direction of the lines, radians.
    double angle = 0.0;

    void Draw(TRect& area, double scale);
    void Draw32(TiledImage32* target, TRect& area, double scale, TBpp32 value);
    void Draw8(TiledImage8* target, TRect& area, double scale, std::uint8_t value);
    void Draw1(TiledImage1* target, TRect& area, double scale, std::uint8_t value);
};

// Outlines of one line from p0 to p1 with half-width hw: the wedge has its
// base across p0 and its tip at p1; the band keeps hw; the spindle is
// pointed at both ends and widest over the stretch [t0, t1] of the way.
void MakeEffectWedge(TPointList& out, const TPointD& p0, const TPointD& p1, double hw);
void MakeEffectBand(TPointList& out, const TPointD& p0, const TPointD& p1, double hw);
void MakeEffectSpindle(TPointList& out, const TPointD& p0, const TPointD& p1, double hw, double t0, double t1);

// One-pixel lines into tiled images. The Wu line shares each step between
// the two pixels either side of the minor coordinate (16.16 fixed point);
// the 1-bit line rounds to the nearest pixel.
void DrawWuLineTiled32(TiledImage32& image, int x0, int y0, int opacity0, int x1, int y1, int opacity1, TBpp32 value);
void DrawWuLineTiled8(TiledImage8& image, int x0, int y0, int opacity0, int x1, int y1, int opacity1,
                      std::uint8_t value);
void DrawThinLineTiled1(TiledImage1& image, double x0, double y0, double x1, double y1, std::uint8_t value,
                        int opacity);

} // namespace vorn
