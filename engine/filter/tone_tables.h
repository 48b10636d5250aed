#pragma once
// Adjustments in which a channel's new value depends only on its old value,
// as 256-entry byte tables (entry i = the new value of old value i): levels,
// posterisation, tone curves, inversion, homogenisation, the opacity and
// power tables of other filters. The drivers apply tables in place to a
// tiled store under a filter context: three tables to the colour channels of
// a 32-bit store (alpha never changes), one table to an 8-bit store.
//
// Builders evaluate their floating-point steps in extended precision and
// truncate toward zero, so the documented off-by-one entries (the default
// levels are not the identity; 0.6 x 255 gives 152) come out as stated.
// Where a formula has no clamp the low byte of the integer is stored.
#include "engine/filter/filter_context.h"

#include <cstdint>

namespace vorn {

class CImage32;
class CImage8;

struct TLevel {
    int inBlack = 0;
    // Slider position only; reaches the table through gamma.
    int inMid = 128;
    int inWhite = 255;
    int outBlack = 0;
    int outWhite = 255;
    // The normalised input is raised to 1 / gamma.
    double gamma = 1.0;
};

using TToneTable = std::uint8_t[256];

// Equal input points make a threshold: values up to the point give
// outBlack, values above it outWhite. A gamma that is not positive counts as
// 1.
void BuildLevelTable(TToneTable& table, const TLevel& level);
// n levels; n below 1 counts as 1.
void BuildPosterizeTable(TToneTable& table, int n);
// trunc((i / 256)^(1 / x) x 256); x not positive leaves the table as it was.
void BuildPowerTable(TToneTable& table, double x);
// Every non-zero value raised to the next multiple of a step above it.
void BuildOpacityPosterizeTable(TToneTable& table, double x);
void BuildPercentTable(TToneTable& table, int percent);
// Entry i = trunc(curve[i]), low byte; values beyond the int range give 0.
void BuildCurveTable(TToneTable& table, const double* curve);
void BuildInvertTable(TToneTable& table);

// --- Drivers -----------------------------------------------------------------
// Tile walk of the context (absent tiles of fill 0 skipped). Without a mask
// at offset 0 every pixel of a walked tile takes the tables, transparent
// ones included; otherwise pixels with alpha 0 are left and the others move
// toward their table colour by alpha x mask / 255 (the colour-only blend).
void ApplyTables32(const TFilterContext& context, TiledImage32& store, const TToneTable& r, const TToneTable& g,
                   const TToneTable& b);
// Every tile of the walk is made, whatever its fill (a table may map 0 to
// something); a partial mask value mixes; the store is compacted after.
void ApplyTable8(const TFilterContext& context, TiledImage8& store, const TToneTable& table);

// --- Entry points --------------------------------------------------------------
void ApplyLevels32(const TFilterContext& context, TiledImage32& store, const TLevel& red, const TLevel& green,
                   const TLevel& blue);
void ApplyLevels8(const TFilterContext& context, TiledImage8& store, const TLevel& level);
void Posterize32(const TFilterContext& context, TiledImage32& store, int n);
void Posterize8(const TFilterContext& context, TiledImage8& store, int n);
// Curves of 256 values 0..255 each.
void ToneCurve32(const TFilterContext& context, TiledImage32& store, const double* red, const double* green,
                 const double* blue);
void ToneCurve8(const TFilterContext& context, TiledImage8& store, const double* curve);
void Invert32(const TFilterContext& context, TiledImage32& store);
void Invert8(const TFilterContext& context, TiledImage8& store);
// Every non-zero value becomes the low byte of v; 0 stays.
void HomogenizeAlpha8(const TFilterContext& context, TiledImage8& store, int v);
void ScalePercent32(const TFilterContext& context, TiledImage32& store, int percentRed, int percentGreen,
                    int percentBlue);
// Posterisation in luminance and chroma, alpha through the table too.
void PosterizeYcc32(const TFilterContext& context, TiledImage32& store, int n);

// --- Pixel operation -----------------------------------------------------------
void ApplyTableYcc(TBpp32& pixel, const TToneTable& table);
void ApplyTableYccIf(TBpp32& pixel, int flag, const TToneTable& table);

// --- Plain images ----------------------------------------------------------------
// Coverage images have the image's size; coverage c > 0 applies at opacity c.
void ApplyTablesToImage32(CImage32& image, const TToneTable& r, const TToneTable& g, const TToneTable& b);
void ApplyTablesMasked32(CImage32& image, const CImage8& coverage, const TToneTable& r, const TToneTable& g,
                         const TToneTable& b);
void ApplyTableToImage8(CImage8& image, const TToneTable& table);
void ApplyTableMasked8(CImage8& image, const CImage8& coverage, const TToneTable& table);
void InvertImage32(CImage32& image);
void InvertImageMasked32(CImage32& image, const CImage8& coverage);
void InvertImage8(CImage8& image);
void InvertImageMasked8(CImage8& image, const CImage8& coverage);

} // namespace vorn
