#pragma once
// The geometry of one gradient drag, handed to the gradient renderer.
namespace vorn {

struct TGradientLine {
    double x0 = 100.0;
    double y0 = 100.0;
    double x1 = 200.0;
    double y1 = 150.0;
    // 0 linear, 1 radial.
    int shape = 0;
    // 0 clamp, 1 repeat, 2 mirror.
    int repeat = 0;
    // Sample the table at the pixel's corners and supersample where they
    // differ much.
    bool antialias = false;
    // Keep the target's alpha and stay inside the image.
    bool keepAlpha = false;

    // The two flags stay as they are.
    void Set(double startX, double startY, double endX, double endY, int shapeIndex, int repeatMode)
    {
        x0 = startX;
        y0 = startY;
        x1 = endX;
        y1 = endY;
        shape = shapeIndex;
        repeat = repeatMode;
    }
};

} // namespace vorn
