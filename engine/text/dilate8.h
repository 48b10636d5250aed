#pragma once
// Dilation of a plain 8-bit coverage image (the text engine's outline):
// every pixel becomes the maximum of the image over a square of side
// 2 r + 1, or over the disc of radius r whose row half-widths are
// floor(sqrt(r^2 - dy^2)), centred on it. Pixels outside the image count as
// 0. This is the result the tiled dilation kernels give for a store holding
// the same pixels, computed on the plain image directly. A radius of 0 or
// below leaves the image as it is.
namespace vorn {

class CImage8;

void DilateSquare8(CImage8& image, int radius);
void DilateRound8(CImage8& image, int radius);

} // namespace vorn
