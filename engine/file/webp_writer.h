#pragma once
// WebP files written straight from a flat picture's rows through libwebp,
// with the settings Qt's WebP writer uses, so the file is the one a QImage of
// the same pixels would give: libwebp's default configuration (method 4, no
// sharp YUV, the colours under fully transparent pixels not kept); below
// quality 100 lossy, the colours and the alpha both at the quality (75 when
// none is given), so the alpha is lossy too; from 100 on lossless, at
// libwebp's effort for quality 70. The alpha is written when kept, and
// libwebp leaves it out of the file when every pixel is opaque. No
// resolution and no colour profile, as Qt writes none.
#include "engine/file/byte_sink.h"
#include "engine/image/tiled_image.h"

#include <cstddef>
#include <cstdint>

namespace vorn {

struct TWebpWriteOptions {
    int quality = -1;       // 0..99 lossy, 100 and above lossless; below 0 for 75
    bool keepAlpha = false; // false: every pixel written opaque
    int maxWorkers = 12;    // workers reading the rows and libwebp's own thread (1 = calling thread only)
};

// Called on the calling thread.
using TWebpSink = TByteSink;

// False for an empty picture or one wider or taller than WebP allows
// (16,383), memory that could not be had, a sink that failed or an error of
// the encoder; the sink may then have taken part of the file.
[[nodiscard]] bool WriteWebpPicture(const TiledImage32& picture, const TWebpWriteOptions& options,
                                    const TWebpSink& sink);

} // namespace vorn
