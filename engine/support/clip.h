#pragma once
// Clipping of blit areas, scaled blit areas, rectangles and line segments
// against image sizes. Every blit clips before its first row is read; a
// false result means nothing is left to draw.
#include "engine/support/rect.h"

namespace vorn {

// The area of a rectangle blit.
struct TBlitRect {
    int srcX = 0;
    int srcY = 0;
    int width = 0;
    int height = 0;
    int dstX = 0;
    int dstY = 0;
};

// The areas of a scaled blit; stepX and stepY are outputs: source pixels per
// destination pixel.
struct TScaledBlitRect {
    double srcX = 0.0;
    double srcY = 0.0;
    double srcWidth = 0.0;
    double srcHeight = 0.0;
    double dstX = 0.0;
    double dstY = 0.0;
    double dstWidth = 0.0;
    double dstHeight = 0.0;
    double stepX = 0.0;
    double stepY = 0.0;
};

// Clips r in place so that both its source and destination areas lie inside
// their images. False when nothing is left; r is unchanged when the areas
// miss an image from the start.
[[nodiscard]] bool ClipBlit(const TSize& src, const TSize& dst, TBlitRect& r);

// Clips both rectangles of r in place, keeping them in proportion, and sets
// the steps from the rectangles as given. False when nothing is left.
[[nodiscard]] bool ClipScaledBlit(const TSize& src, const TSize& dst, TScaledBlitRect& r);

// Clips r to (0, 0, s.width, s.height). False, with r unchanged, when
// nothing is left.
[[nodiscard]] bool ClipRectToSize(const TSize& s, TRect& r);

// Shortens the segment (x0, y0)-(x1, y1) along its major axis to r's span on
// that axis. The end points come back ordered along the major axis (swapped
// tells whether they were exchanged; xMajor which axis is major); the minor
// coordinates may still lie outside r. False when the segment lies wholly
// to one side of r.
[[nodiscard]] bool ClipLine(double& x0, double& y0, double& x1, double& y1, const TRect& r, bool& swapped,
                            bool& xMajor);

} // namespace vorn
