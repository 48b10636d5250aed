#pragma once
// Pixel routines behind the material library: whole-image resampling, tiling,
// and the preview and icon pictures that the library stores beside each
// material image.
#include "engine/image/image32.h"
#include "engine/support/progress.h"

namespace vorn {

// Resamples the whole source into the whole destination at the destination's
// present size: area average while the destination is less than twice the
// source in both directions (quality 1), nearest pixel otherwise or at
// quality 0. Always 1.
int ScaleImage32Whole(CImage32& dst, const CImage32& src, int quality, TProgressCallback progress);

// Covers the destination with copies of the source from its top-left corner.
void TileFill(CImage32& dst, const CImage32& src);

// Material kinds as the library stores them.
constexpr int kMaterialTile = 1;
constexpr int kMaterialTone = 2;
constexpr int kMaterialItem = 3;

// Icon size of a kind: a 48 x 48 thumbnail, and for tiles and tones an 8
// pixel gap and a 48 x 48 sample beside it.
int MaterialIconWidth(int kind);
constexpr int kMaterialIconHeight = 48;
// The widest icon, that of tiles and tones; no side of any icon is larger.
constexpr int kMaterialIconMaxSide = 104;

// The preview: a tile at full size, other kinds fitted into 256 x 256.
// False when the preview cannot be allocated.
[[nodiscard]] bool MakeMaterialPreview(CImage32& out, const CImage32& source, int kind);
// The icon over a 4 x 4 checkerboard. False when it cannot be allocated.
[[nodiscard]] bool MakeMaterialIcon(CImage32& out, const CImage32& source, int kind);

} // namespace vorn
