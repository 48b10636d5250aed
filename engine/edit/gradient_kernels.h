#pragma once
// The kernels of the gradient tool: a ramp between two points (linear, or a
// circle around the first point) written into a tiled store, with the three
// edge treatments "Clamp", "Repeat" and "Mirror".
//
// The two-colour kernels ramp between the fore and back colours (colour mode
// 0), or paint the fore colour with a coverage falling (mode 1) or rising
// (mode 2) along the ramp; 8-bit and 1-bit stores take ink values (255 minus
// the luminance), 1-bit stores turn grey into bits through the dither. The
// table kernel looks every pixel's colour up in a 65,536-entry gradient table
// and can smooth the ramp by supersampling where neighbouring colours differ.
//
// Coordinates are the store's (layer coordinates); the mask is in document
// coordinates, reached by adding (offsetX, offsetY); a mask value weighs the
// two-colour kernels, and only 0 or not 0 counts for the table kernel (1-bit:
// 128 or more takes part). Only pixels inside `area` change.
//
// Each returns false, drawing nothing, for a line of zero length; the row
// forms also when the progress callback answers stop (the rows already done
// stay drawn). The tile forms run one task per 128 x 128 tile through
// ParallelFor (tiles are made on the calling thread first) and give the same
// pixels as the row forms, which run on the calling thread.
#include "engine/blend/gradient_line.h"
#include "engine/image/tiled_image.h"
#include "engine/support/progress.h"
#include "engine/support/rect.h"

#include <cstdint>

namespace vorn {

struct TDabDither;

// Colour modes of the two-colour kernels.
enum EGradientColourMode : int {
    kGradientForeToBack = 0,
    kGradientForeToClear = 1,
    kGradientClearToFore = 2,
};

struct TGradientTarget {
    const TiledImage8* mask = nullptr;
    TRect area;
    int offsetX = 0;
    int offsetY = 0;
};

bool GradationTiles32(TiledImage32& target, const TGradientTarget& where, const TGradientLine& line, TBpp32 fore,
                      TBpp32 back, int colourMode, TProgressCallback progress);
bool GradationTiles8(TiledImage8& target, const TGradientTarget& where, const TGradientLine& line, std::uint8_t fore,
                     std::uint8_t back, int colourMode, TProgressCallback progress);
bool GradationRows32(TiledImage32& target, const TGradientTarget& where, const TGradientLine& line, TBpp32 fore,
                     TBpp32 back, int colourMode, TProgressCallback progress);
bool GradationRows8(TiledImage8& target, const TGradientTarget& where, const TGradientLine& line, std::uint8_t fore,
                    std::uint8_t back, int colourMode, TProgressCallback progress);
bool GradationRows1(TiledImage1& target, const TGradientTarget& where, const TGradientLine& line, std::uint8_t fore,
                    std::uint8_t back, int colourMode, const TDabDither* dither, TProgressCallback progress);

// The table gradient; `table` holds 65,536 colours.
bool GradationTableTiles32(TiledImage32& target, const TGradientTarget& where, const TGradientLine& line,
                           const TBpp32* table, TProgressCallback progress);
// The table index of a point (layer coordinates), edge treatment applied.
int GradationTableIndex(const TGradientLine& line, double x, double y);
// A pixel's colour: the table colour at its corner, or the alpha-weighted
// mean of 10 x 10 samples where the four corners differ by more than 16 in
// some channel.
TBpp32 GradationTableSampleAA(const TGradientLine& line, const TBpp32* table, int x, int y);

} // namespace vorn
