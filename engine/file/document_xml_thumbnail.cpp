#include "engine/file/document_xml_thumbnail.h"

#include "engine/compose/compositor.h"
#include "engine/document/manga_document.h"
#include "engine/image/image32.h"
#include <algorithm>
#include <cstdint>
#include <new>

namespace vorn {
namespace {

constexpr int kThumbnailBox = 256;
constexpr int kBandRows = 128;

// Alpha-weighted channel sums of one thumbnail pixel.
struct TAreaSum {
    std::uint64_t b = 0;
    std::uint64_t g = 0;
    std::uint64_t r = 0;
    std::uint64_t a = 0;
    std::uint64_t n = 0;
};

TBpp32 AreaMean(const TAreaSum& s)
{
    if (s.n == 0 || s.a == 0)
        return 0;
    const auto channel = [&](std::uint64_t sum) { return static_cast<TBpp32>((sum + s.a / 2) / s.a); };
    const auto alpha = static_cast<TBpp32>((s.a + s.n / 2) / s.n);
    return (alpha << 24) | (channel(s.r) << 16) | (channel(s.g) << 8) | channel(s.b);
}

} // namespace

void KvxThumbnailSize(int canvasWidth, int canvasHeight, int& outWidth, int& outHeight)
{
    if (canvasWidth <= 0 || canvasHeight <= 0) {
        outWidth = 0;
        outHeight = 0;
        return;
    }
    if (canvasWidth >= canvasHeight) {
        outWidth = kThumbnailBox;
        outHeight = static_cast<int>(std::int64_t{kThumbnailBox} * canvasHeight / canvasWidth);
    } else {
        outWidth = static_cast<int>(std::int64_t{kThumbnailBox} * canvasWidth / canvasHeight);
        outHeight = kThumbnailBox;
    }
}

bool RenderKvxThumbnail(CMangaDocument& document, int width, int height, std::vector<TBpp32>& outPixels)
{
    outPixels.clear();
    if (width <= 0 || height <= 0)
        return true;
    const int sw = document.width;
    const int sh = document.height;
    std::vector<TAreaSum> sums;
    std::vector<int> columnOf;
    try {
        sums.resize(static_cast<std::size_t>(width) * height);
        columnOf.resize(static_cast<std::size_t>(sw));
        outPixels.resize(static_cast<std::size_t>(width) * height);
    } catch (const std::bad_alloc&) {
        outPixels.clear();
        return false;
    }
    CImage32 band;
    if (!document.compositor || !band.Resize(sw, kBandRows))
        return false;
    for (int x = 0; x < sw; ++x)
        columnOf[static_cast<std::size_t>(x)] = static_cast<int>(std::int64_t{x} * width / sw);
    TCompositeOptions options;
    options.background = document.checkerBG ? 0xffffffffu : document.bgColor;
    const int bands = (sh + kBandRows - 1) / kBandRows;
    for (int b = 0; b < bands; ++b) {
        document.compositor->Composite(band, options, b, 0, -1);
        const int rows = std::min(kBandRows, sh - b * kBandRows);
        for (int y = 0; y < rows; ++y) {
            const int sy = b * kBandRows + y;
            TAreaSum* row = &sums[static_cast<std::size_t>(std::int64_t{sy} * height / sh) * width];
            const TBpp32* src = band.ConstPixelPtrFast(0, y);
            for (int x = 0; x < sw; ++x) {
                const TBpp32 p = src[x];
                const std::uint64_t a = p >> 24;
                TAreaSum& s = row[columnOf[static_cast<std::size_t>(x)]];
                s.b += a * (p & 0xff);
                s.g += a * ((p >> 8) & 0xff);
                s.r += a * ((p >> 16) & 0xff);
                s.a += a;
                ++s.n;
            }
        }
    }
    for (std::size_t i = 0; i < sums.size(); ++i)
        outPixels[i] = AreaMean(sums[i]);
    return true;
}

} // namespace vorn
