#pragma once
// Rotated and scaled copies between tiled stores, and between plain 32-bit
// images: the document's layer rotation and the rotation dialog's preview.
//
// Destination pixel (xx, yy) of the rectangle shows the source point
// (cx, cy) + R(angle) * ((xx - W / 2) * ax, (yy - H / 2) * ay) / scale, with
// W x H the destination size and (ax, ay) the aspect (1, 1 when null). The
// source is read at the nearest pixel or, with `bilinear`, through the
// bilinear samplers; 1-bit copies always take the nearest pixel. Zero source
// values are never written, so a copy paints over the destination and leaves
// it where the source is empty: clear the destination first for a
// replacement. Tiles of a tiled destination are made only where a written
// value differs from the tile's fill value.
//
// A zero scale or a rectangle that is empty after NormalizeClipRect copies
// nothing. Runs on the calling thread, reports progress after every row (the
// answer is not consulted) and takes no lock.
#include "engine/support/progress.h"

namespace vorn {

class CImage1;
class CImage8;
class CImage32;
template <class T>
class TiledImage;

void RotateCopy1(TiledImage<CImage1>& dst, const TiledImage<CImage1>& src, double angle, double scale,
                 bool bilinear, const double* aspect, int x, int y, int w, int h, int cx, int cy,
                 TProgressCallback progress);
void RotateCopy8(TiledImage<CImage8>& dst, const TiledImage<CImage8>& src, double angle, double scale,
                 bool bilinear, const double* aspect, int x, int y, int w, int h, int cx, int cy,
                 TProgressCallback progress);
void RotateCopy32(TiledImage<CImage32>& dst, const TiledImage<CImage32>& src, double angle, double scale,
                  bool bilinear, const double* aspect, int x, int y, int w, int h, int cx, int cy,
                  TProgressCallback progress);
void RotateCopy32Image(CImage32& dst, const CImage32& src, double angle, double scale, bool bilinear,
                       const double* aspect, int x, int y, int w, int h, int cx, int cy,
                       TProgressCallback progress);

} // namespace vorn
