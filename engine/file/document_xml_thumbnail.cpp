/*
 * Fits a canvas into the thumbnail box and draws the document at that size into a flat pixel
 * array; a side of 0 from an extreme canvas goes through as an empty picture and success.
 */
#include "engine/file/document_xml_thumbnail.h"

#include "engine/view/document_render.h"
#include "engine/image/image32.h"
#include <algorithm>
#include <cstdint>
#include <cstddef>

namespace vorn {

void KvxThumbnailSize(int canvasWidth, int canvasHeight, int& outWidth, int& outHeight)
{
    if (canvasWidth <= 0 || canvasHeight <= 0) {
        outWidth = 0;
        outHeight = 0;
        return;
    }
    if (canvasWidth >= canvasHeight) {
        outWidth = kKvxThumbnailBox;
        // The product is taken in 64 bits so that a large canvas cannot overflow it, and the
        // division rounds down: 3000 x 2000 gives 256 x 170, 1000 x 3 a height of 0.
        outHeight = static_cast<int>(std::int64_t{kKvxThumbnailBox} * canvasHeight / canvasWidth);
    } else {
        outWidth = static_cast<int>(std::int64_t{kKvxThumbnailBox} * canvasWidth / canvasHeight);
        outHeight = kKvxThumbnailBox;
    }
}

bool RenderKvxThumbnail(CMangaDocument& document, int width, int height, std::vector<TBpp32>& outPixels)
{
    outPixels.clear();
    if (width <= 0 || height <= 0)
        return true;
    CImage32 picture;
    if (!picture.Resize(width, height))
        return false;
    RenderDocumentScaled(document, picture);
    outPixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const TBpp32* row = picture.ConstPixelPtr(0, y);
        std::copy(row, row + width, outPixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    return true;
}

} // namespace vorn
