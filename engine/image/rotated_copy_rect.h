#pragma once
// The destination rectangle of the rotated copies: a rectangle dragged out
// to the left or upwards (negative width or height) is turned into the same
// area with a positive size, then clipped to the image.

namespace vorn {

// A negative w becomes -w with x moved left by it, likewise h and y; the
// rectangle is then clipped to (0, 0, width, height). The four values are
// written back only when something is left; gives whether something is.
bool NormalizeClipRect(int width, int height, int& x, int& y, int& w, int& h);

} // namespace vorn
