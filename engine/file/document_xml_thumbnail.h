#pragma once
// The picture of a whole document that the native file keeps as its
// thumbnail: the document drawn at a reduced scale by the same renderer that
// serves export and printing (white behind a checkerboard background).
#include "engine/support/pixel_types.h"

#include <vector>

namespace vorn {

class CMangaDocument;

// The square every thumbnail fits in.
inline constexpr int kKvxThumbnailBox = 256;

// The thumbnail size of a canvas: the largest rectangle of its proportions
// inside kKvxThumbnailBox x kKvxThumbnailBox (one side may be 0 for an
// extreme canvas).
void KvxThumbnailSize(int canvasWidth, int canvasHeight, int& outWidth, int& outHeight);

// outPixels receives width x height pixels, rows top to bottom. False when
// memory for the composite band cannot be had. The document's tree must not
// change meanwhile; runs on the calling thread.
[[nodiscard]] bool RenderKvxThumbnail(CMangaDocument& document, int width, int height,
                                      std::vector<TBpp32>& outPixels);

} // namespace vorn
