#pragma once
// PNG files written straight from rows of pixels, deflated in parallel.
//
// The rows are cut into bands; each band is filtered and deflated on its own
// worker (primed with the 32 KiB of filtered bytes before it, so nothing is
// lost at band edges) and ends on a byte boundary, so the bands join into one
// ordinary zlib stream whose Adler-32 is combined from theirs. Readers see a
// standard PNG: IHDR, pHYs when a resolution is given, iCCP when a profile
// is given, the IDAT chunks (one per band) and IEND.
//
// Every row of 8-bit pixels gets the filter whose output has the smallest sum
// of absolute byte values (None, Sub, Up, Average, Paeth, first one on a
// tie), as libpng chooses by default; 1-bit rows are not filtered.
#include "engine/file/byte_sink.h"
#include "engine/image/tiled_image.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vorn {

enum class TPngPixels {
    kGrey1,  // 1 bit a pixel, most significant bit leftmost, 1 = white
    kGrey8,
    kRgb8,   // red, green, blue
    kRgba8,  // red, green, blue, straight alpha
};

struct TPngWriteOptions {
    TPngPixels pixels = TPngPixels::kRgb8;
    int level = 6;                        // zlib level 0..9 (clamped)
    int dotsPerMetre = 0;                 // pHYs on both axes; none when 0 or less
    std::vector<std::uint8_t> iccProfile; // iCCP when not empty
    int maxWorkers = 12;                  // workers for the bands (1 = calling thread only)
};

// Bytes of one row of the given pixel kind.
std::size_t PngRowBytes(int width, TPngPixels pixels);

// Fills `row` (PngRowBytes long) with row y. Called from several threads at
// once, for different rows, with `worker` (0 .. maxWorkers - 1) naming the
// calling worker for its scratch memory; false stops the write.
using TPngRowSource = std::function<bool(int worker, int y, std::uint8_t* row)>;
// Called on the calling thread.
using TPngSink = TByteSink;

// False for a size outside 1 .. 2^31 - 1 on either side, a row source or sink
// that failed, or memory that could not be had; the sink may then have taken
// part of the file.
[[nodiscard]] bool WritePng(int width, int height, const TPngWriteOptions& options, const TPngRowSource& rows,
                            const TPngSink& sink);

// The picture's pixels (absent tiles as their fill values) as kRgb8 (alpha
// dropped) or kRgba8; other kinds in the options are replaced by kRgba8.
[[nodiscard]] bool WritePngPicture(const TiledImage32& picture, TPngWriteOptions options, const TPngSink& sink);

} // namespace vorn
