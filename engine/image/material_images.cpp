/*
 * Resamples and tiles 32-bit images and composes the material previews and icons from them. The
 * scaler walks the source in 16.16 fixed-point steps, one destination row at a time. Previews
 * other than tiles, and icon thumbnails, go through one fit-and-scale helper; tile and tone icons
 * then get a sample beside the thumbnail.
 */
#include "engine/image/material_images.h"

#include "engine/image/tiled_scale.h"
#include "engine/support/rect.h"

#include <algorithm>
#include <cstdint>

namespace vorn {

int ScaleImage32Whole(CImage32& dst, const CImage32& src, int quality, TProgressCallback progress)
{
    const int dw = dst.width;
    const int dh = dst.height;
    if (dw <= 0 || dh <= 0 || src.width <= 0 || src.height <= 0)
        return 1;
    const double sx = static_cast<double>(src.width) / dw;
    const double sy = static_cast<double>(src.height) / dh;
    const auto stepX = static_cast<std::uint32_t>(sx * 65536.0);
    const auto stepY = static_cast<std::uint32_t>(sy * 65536.0);
    // From 100 pixels to 150 the ratio is 0.67 and pixels are averaged; to 200 it is exactly 0.5
    // and the nearest pixel is taken.
    const bool average = sx > 0.5 && sy > 0.5 && quality == 1;
    std::uint32_t fy = 0;
    for (int y = 0; y < dh; ++y, fy += stepY) {
        TBpp32* row = dst.PixelPtr(0, y);
        if (average) {
            for (int x = 0; x < dw; ++x)
                row[x] = AreaAverageSample32(src, stepX, stepY, static_cast<std::uint32_t>(x),
                                             static_cast<std::uint32_t>(y));
        } else {
            // The high 16 bits are the source position: 100 rows to 300 gives a step of 21845, so
            // row 150 reads row 49.
            const int srcY = std::min(static_cast<int>(fy >> 16), src.height - 1);
            std::uint32_t fx = 0;
            for (int x = 0; x < dw; ++x, fx += stepX)
                row[x] = src.GetPixelFast(std::min(static_cast<int>(fx >> 16), src.width - 1), srcY);
        }
        if (progress)
            ReportProgress(progress, y, dh);
    }
    return 1;
}

void TileFill(CImage32& dst, const CImage32& src)
{
    if (src.width <= 0 || src.height <= 0)
        return;
    const int nx = dst.width / src.width;
    const int ny = dst.height / src.height;
    // Runs one copy past the whole ones to cover the remainder: 48 over 20 gives copies at 0, 20
    // and 40. It relies on Copy clipping what passes the edge.
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            dst.Copy(i * src.width, j * src.height, src);
}

int MaterialIconWidth(int kind)
{
    return kind == kMaterialTile || kind == kMaterialTone ? kMaterialIconMaxSide : kMaterialIconHeight;
}

namespace {

// The source fitted into a square box, resampled; sides that truncate to 0
// are allocated as 1.
bool FittedCopy(CImage32& out, const CImage32& source, int box)
{
    TRect fit;
    FitAspect(box, box, source.width, source.height, fit);
    if (!out.Resize(fit.width, fit.height))
        return false;
    ScaleImage32Whole(out, source, 1, nullptr);
    return true;
}

} // namespace

bool MakeMaterialPreview(CImage32& out, const CImage32& source, int kind)
{
    if (kind == kMaterialTile)
        return out.Assign(source);
    return FittedCopy(out, source, 256);
}

bool MakeMaterialIcon(CImage32& out, const CImage32& source, int kind)
{
    if (!out.Resize(MaterialIconWidth(kind), kMaterialIconHeight))
        return false;
    out.FillChecker(0xFFF0F0F0u, 0xFFFFFFFFu, 8);

    CImage32 thumb;
    // A failure from here on leaves out resized and checkered but unfinished.
    if (!FittedCopy(thumb, source, 48))
        return false;
    // Placed by the fitted size, so a side that truncated to 0 still centres
    // as 0 (the allocated single row sits at the middle).
    TRect fit;
    FitAspect(48, 48, source.width, source.height, fit);
    out.Blend((48 - fit.width) / 2, (48 - fit.height) / 2, thumb, 255);
    if (kind == kMaterialItem)
        return true;

    out.FillRect(48, 0, 8, 48, 0);
    CImage32 sample(48, 48);
    // The constructor returns no result; a size other than 48 x 48 shows that the allocation
    // failed.
    if (sample.width != 48 || sample.height != 48)
        return false;
    sample.Fill(0);
    if (kind == kMaterialTile) {
        TileFill(sample, source);
    } else {
        // A square from the top-left corner keeps the proportions: 300 x 200 gives 192, reduced 4
        // to 1, and 30 x 100 gives 30, enlarged to 48.
        const int c = std::min({source.width, source.height, 192});
        CImage32 square;
        if (!square.Resize(c, c))
            return false;
        square.Copy(0, 0, source);
        ScaleImage32Whole(sample, square, 1, nullptr);
    }
    out.Blend(56, 0, sample, 255);
    return true;
}

} // namespace vorn
