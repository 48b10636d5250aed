#pragma once
// JPEG files written straight from a flat picture's rows through libjpeg,
// with the settings Qt's JPEG writer uses, so the file is the one a QImage of
// the same pixels would give: baseline, Huffman tables not optimised, 4:2:0,
// quality 75 unless one in 0..100 is given, and the JFIF density in dots per
// inch or per centimetre, whichever holds the resolution more exactly.
#include "engine/file/byte_sink.h"
#include "engine/image/tiled_image.h"

#include <cstddef>
#include <cstdint>

namespace vorn {

struct TJpegWriteOptions {
    int quality = -1;     // 0..100; below 0 for 75
    int dotsPerMetre = 0; // the JFIF density (none given when 0 or less: 1:1 aspect)
};

using TJpegSink = TByteSink;

// The picture's colours (alpha dropped). False for an empty picture, a sink
// that failed or an error of the encoder; the sink may then have taken part
// of the file.
[[nodiscard]] bool WriteJpegPicture(const TiledImage32& picture, const TJpegWriteOptions& options,
                                    const TJpegSink& sink);

} // namespace vorn
