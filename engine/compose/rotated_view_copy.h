#pragma once
// The view's rotated, zoomed and mirrored copy of its work image into a
// 32-bit image of the window's size, before that image is drawn.
//
// Destination pixel (i, r) shows the source point at its centre: with
// c = 1 / scale and the aspect (px, py) (1, 1 when null), a step to the right
// moves c * px along the rotated x axis (a negative px mirrors), a step down
// moves c along the rotated y axis, and py enters only the origin, so that
// the destination's centre shows (centreX, centreY). Positions are 16.16
// fixed point, stepped by integers along a row.
//
// Pixels are copied, never blended. Nearest sampling leaves destination
// pixels outside the source untouched; bilinear sampling writes the opaque
// weighted mean of the four neighbours, and 0 where they are not all inside
// (the source's last row and column included). A zero scale or an empty
// rectangle (after NormalizeClipRect) copies nothing; nothing reports
// failure.
//
// Both images are reached through their unchecked pixel access, assuming rows
// at a constant distance (plain images and the views over Qt and DIB
// buffers).
#include "engine/support/parallel.h"

namespace vorn {

class CImage32;

// One band of destination rows; the parallel form fills one per task.
struct TRotateCopyTask {
    CImage32* dst = nullptr;
    const CImage32* src = nullptr;
    int rowsPerTask = 0;
    double angle = 0.0;
    double scale = 1.0;
    bool smooth = false;
    const double* aspect = nullptr;  // {px, py}, or null for {1, 1}
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int centreX = 0;
    int centreY = 0;
    // Which band this record fills: rows y + band * rowsPerTask onwards. It
    // travels in the record, not in the worker slot, so a serial run, where
    // every task sees slot 0, still fills every band.
    int band = 0;
};

// TParallelFunc body: param is the loop's TParallelFuncParam, whose item is
// a TRotateCopyTask. Writes only the rows of its band.
void RotateCopyBandTask(void* param);

void RotateCopyRect(CImage32& dst, const CImage32& src, double angle, double scale, bool smooth,
                    const double* aspect, int x, int y, int w, int h, int centreX, int centreY);
void RotateCopy(CImage32& dst, const CImage32& src, double angle, double scale, bool smooth, const double* aspect,
                int centreX, int centreY);
// Samples at pixel corners: the origin takes half a pixel only for nearest
// sampling, no half-step offsets are added, the bilinear position is not
// lowered by half a pixel, and pixels outside the source keep their value in
// both samplings.
void RotateCopyRectCentred(CImage32& dst, const CImage32& src, double angle, double scale, bool smooth,
                           const double* aspect, int x, int y, int w, int h, int centreX, int centreY);
// RotateCopyRect cut into WorkerCount4To12() bands run as parallel tasks;
// returns when all have run. Gives the same bytes as RotateCopyRect. The
// caller must not change either image until it returns.
void RotateCopyRectParallel(CImage32& dst, const CImage32& src, double angle, double scale, bool smooth,
                            const double* aspect, int x, int y, int w, int h, int centreX, int centreY);
void RotateCopyParallel(CImage32& dst, const CImage32& src, double angle, double scale, bool smooth,
                        const double* aspect, int centreX, int centreY);

// Where in the source a whole RotateCopy reads: the parallelogram through
// the source positions of the destination's corner pixels.
struct TRotatedFootprint {
    double x[4] = {};
    double y[4] = {};
    // Source columns x0 .. x1 - 1 that can be read on source rows
    // top .. top + rows - 1, the parallelogram grown by margin pixels every
    // way; false when none can.
    bool Columns(int top, int rows, double margin, int& x0, int& x1) const;
};

// The footprint of RotateCopy with these arguments (either sampling) into a
// dstWidth x dstHeight destination.
TRotatedFootprint RotateCopyFootprint(int dstWidth, int dstHeight, double angle, double scale, const double* aspect,
                                      int centreX, int centreY);

} // namespace vorn
