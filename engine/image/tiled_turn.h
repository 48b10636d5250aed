#pragma once
// Quarter turns, half turns and mirrors of whole images, in place: tiled
// stores of 1, 8 and 32 bits and plain 32-bit images. Values are moved, never
// blended (1-bit stores move bits).
//
// For a W x H image, source pixel (x, y) goes to
//   clockwise quarter turn          (H - 1 - y, x)      image becomes H x W
//   counter-clockwise quarter turn  (y, W - 1 - x)      image becomes H x W
//   half turn                       (W - 1 - x, H - 1 - y)
//   mirror left to right            (W - 1 - x, y)
//   mirror top to bottom            (x, H - 1 - y)
//
// Tiled stores: the store's tiles first move, unchanged, into the caller's
// scratch store where one is passed, else into a temporary; the store is
// then emptied and refilled from them, tile row by tile row over every core.
// Positions without a tile and with fill 0 are skipped whole, so a
// sparse layer costs time only where it was drawn; a tile is made only where
// a value differs from what its position reads as, so zero regions stay
// absent. A position whose fill is not 0 is expanded into real tiles and the
// result is not compacted. A scratch store's previous content is lost.
//
// Failure: false when the scratch grid or the re-sized store cannot be
// allocated, or a tile of the result cannot be made; the image is then as it
// was (after a quarter turn, unless its grid cannot be had back either).
//
// Progress: tiled stores report (tile rows done, tile rows) of the result
// from the calling thread; plain images report percentages per row. Null allowed.
#include "engine/image/tiled_image.h"
#include "engine/support/progress.h"

namespace vorn {

[[nodiscard]] bool RotateTiled1Right(TiledImage1& img, TiledImage1& scratch, TProgressCallback progress);
[[nodiscard]] bool RotateTiled1Left(TiledImage1& img, TiledImage1& scratch, TProgressCallback progress);
[[nodiscard]] bool RotateTiled1By180(TiledImage1& img, TiledImage1& scratch, TProgressCallback progress);
[[nodiscard]] bool RotateTiled32Right(TiledImage32& img, TiledImage32& scratch, TProgressCallback progress);
[[nodiscard]] bool RotateTiled32Left(TiledImage32& img, TiledImage32& scratch, TProgressCallback progress);
[[nodiscard]] bool RotateTiled32By180(TiledImage32& img, TiledImage32& scratch, TProgressCallback progress);
[[nodiscard]] bool RotateTiled8RightWithScratch(TiledImage8& img, TiledImage8& scratch, TProgressCallback progress);
[[nodiscard]] bool RotateTiled8LeftWithScratch(TiledImage8& img, TiledImage8& scratch, TProgressCallback progress);
[[nodiscard]] bool RotateTiled8By180WithScratch(TiledImage8& img, TiledImage8& scratch, TProgressCallback progress);
// The 8-bit forms without a scratch store make and free their own.
[[nodiscard]] bool RotateTiled8Right(TiledImage8& img, TProgressCallback progress);
[[nodiscard]] bool RotateTiled8Left(TiledImage8& img, TProgressCallback progress);
[[nodiscard]] bool RotateTiled8By180(TiledImage8& img, TProgressCallback progress);

// The same turns made aside: `to` becomes `from` turned, `from` stays as it
// is, so a caller turning many stores together can make every result before
// it changes any store. `to`'s previous content is lost; false when its grid
// or a tile of the result cannot be made (`to` then holds part of it).
enum class EStoreTurn { kRight, kLeft, kHalf, kMirrorX, kMirrorY };
[[nodiscard]] bool TurnTiledInto(const TiledImage1& from, TiledImage1& to, EStoreTurn turn);
[[nodiscard]] bool TurnTiledInto(const TiledImage8& from, TiledImage8& to, EStoreTurn turn);
[[nodiscard]] bool TurnTiledInto(const TiledImage32& from, TiledImage32& to, EStoreTurn turn);

[[nodiscard]] bool MirrorTiled1Horizontal(TiledImage1& img, TProgressCallback progress);
[[nodiscard]] bool MirrorTiled1Vertical(TiledImage1& img, TProgressCallback progress);
[[nodiscard]] bool MirrorTiled8Horizontal(TiledImage8& img, TProgressCallback progress);
[[nodiscard]] bool MirrorTiled8Vertical(TiledImage8& img, TProgressCallback progress);
[[nodiscard]] bool MirrorTiled32Horizontal(TiledImage32& img, TProgressCallback progress);
[[nodiscard]] bool MirrorTiled32Vertical(TiledImage32& img, TProgressCallback progress);

// Plain images. The quarter turns work through a copy: false leaves the
// image as it was when the copy cannot be made, and a failed re-size leaves
// the 1 x 1 image of a failed CImage32::Resize. The half turn and the mirrors
// work in place, allocate nothing and cannot fail.
[[nodiscard]] bool RotateImage32Right(CImage32& img, TProgressCallback progress);
[[nodiscard]] bool RotateImage32Left(CImage32& img, TProgressCallback progress);
void RotateImage32By180(CImage32& img, TProgressCallback progress);
void MirrorImage32Horizontal(CImage32& img, TProgressCallback progress);
void MirrorImage32Vertical(CImage32& img, TProgressCallback progress);
// Any of the five turns of a plain image in place, as those above.
[[nodiscard]] bool TurnImage32InPlace(CImage32& img, EStoreTurn turn);

} // namespace vorn
