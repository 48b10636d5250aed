#include "engine/file/webp_writer.h"

#include "engine/support/parallel_indices.h"

#include <webp/encode.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace vorn {

namespace {

// Rows a job reads and converts at a time: even, so the lossy road's 2 x 2
// chroma blocks never straddle two jobs, and few enough that an A4 page
// spreads over every worker.
constexpr int kWebpRowsPerJob = 64;

int WebpJobCount(int height)
{
    return (height + kWebpRowsPerJob - 1) / kWebpRowsPerJob;
}

struct TWebpTarget {
    const TWebpSink* sink = nullptr;
    bool sinkFailed = false;
};

int WebpPassToSink(const std::uint8_t* data, std::size_t size, const WebPPicture* picture)
{
    auto& target = *static_cast<TWebpTarget*>(picture->custom_ptr);
    if (!target.sinkFailed && size && !PassToSinkFromC(*target.sink, data, size))
        target.sinkFailed = true;
    return target.sinkFailed ? 0 : 1;
}

// libwebp's ARGB words are TBpp32's own layout (0xAARRGGBB, straight
// alpha), so rows are read from the tiles in place. The stride is whole
// tile rows: ReadRow writes whole segments, which then stay inside their
// row.
std::size_t WebpRowStride(const TiledImage32& picture)
{
    return static_cast<std::size_t>(picture.tilesAcross) * TiledImage32::Traits::kSegmentElements;
}

bool ReadWebpRows(const TiledImage32& picture, bool keepAlpha, int y0, int rows, TBpp32* argb, std::size_t stride)
{
    for (int r = 0; r < rows; ++r) {
        TBpp32* row = argb + stride * static_cast<std::size_t>(r);
        if (!picture.ReadRow(row, 0, y0 + r, picture.width))
            return false;
        if (!keepAlpha)
            for (int x = 0; x < picture.width; ++x)
                row[x] |= 0xff000000u;
    }
    return true;
}

void CopyWebpPlane(std::uint8_t* to, int toStride, const std::uint8_t* from, int fromStride, int width, int rows)
{
    for (int r = 0; r < rows; ++r)
        std::memcpy(to + static_cast<std::ptrdiff_t>(r) * toStride, from + static_cast<std::ptrdiff_t>(r) * fromStride,
                    static_cast<std::size_t>(width));
}

// Lossless: the whole page of ARGB words, which libwebp's lossless encoder
// takes as it stands. Each job owns its rows.
bool EncodeWebpLossless(const TiledImage32& picture, const TWebpWriteOptions& options, const WebPConfig& config,
                        WebPPicture& encoded)
{
    const std::size_t stride = WebpRowStride(picture);
    std::unique_ptr<TBpp32[]> argb(new (std::nothrow) TBpp32[stride * static_cast<std::size_t>(picture.height)]);
    if (!argb)
        return false;
    const int jobs = WebpJobCount(picture.height);
    std::vector<char> jobRead(static_cast<std::size_t>(jobs), 0);
    ParallelForIndices(jobs, options.maxWorkers, [&](int, int job) {
        const int y0 = job * kWebpRowsPerJob;
        const int rows = std::min(kWebpRowsPerJob, picture.height - y0);
        TBpp32* first = argb.get() + stride * static_cast<std::size_t>(y0);
        jobRead[static_cast<std::size_t>(job)] = ReadWebpRows(picture, options.keepAlpha, y0, rows, first, stride);
    });
    if (!std::all_of(jobRead.begin(), jobRead.end(), [](char read) { return read != 0; }))
        return false;
    encoded.use_argb = 1;
    // Borrowed: WebPPictureFree leaves memory it did not allocate alone.
    encoded.argb = argb.get();
    encoded.argb_stride = static_cast<int>(stride);
    const bool written = WebPEncode(&config, &encoded) != 0;
    encoded.argb = nullptr;
    return written;
}

// One job of the lossy road: its rows converted by libwebp's own import
// (what WebPEncode does to a whole page of ARGB words, made 2 x 2 block by
// block) into a picture of their own, whose planes go to their place.
bool ConvertWebpBand(const TiledImage32& picture, bool keepAlpha, int job, TBpp32* scratch, WebPPicture& encoded,
                     char& bandHasAlpha)
{
    const std::size_t stride = WebpRowStride(picture);
    const int y0 = job * kWebpRowsPerJob;
    const int rows = std::min(kWebpRowsPerJob, picture.height - y0);
    if (!ReadWebpRows(picture, keepAlpha, y0, rows, scratch, stride))
        return false;
    WebPPicture band;
    if (!WebPPictureInit(&band))
        return false;
    band.width = picture.width;
    band.height = rows;
    band.use_argb = 0;
    // The words' bytes are blue, green, red, alpha in memory.
    if (!WebPPictureImportBGRA(&band, reinterpret_cast<const std::uint8_t*>(scratch),
                               static_cast<int>(stride * sizeof(TBpp32)))) {
        WebPPictureFree(&band);
        return false;
    }
    const int chromaWidth = (picture.width + 1) / 2;
    const int chromaRows = (rows + 1) / 2;
    CopyWebpPlane(encoded.y + static_cast<std::ptrdiff_t>(y0) * encoded.y_stride, encoded.y_stride, band.y,
                  band.y_stride, picture.width, rows);
    CopyWebpPlane(encoded.u + static_cast<std::ptrdiff_t>(y0 / 2) * encoded.uv_stride, encoded.uv_stride, band.u,
                  band.uv_stride, chromaWidth, chromaRows);
    CopyWebpPlane(encoded.v + static_cast<std::ptrdiff_t>(y0 / 2) * encoded.uv_stride, encoded.uv_stride, band.v,
                  band.uv_stride, chromaWidth, chromaRows);
    bandHasAlpha = band.a != nullptr;
    if (encoded.a) {
        std::uint8_t* alpha = encoded.a + static_cast<std::ptrdiff_t>(y0) * encoded.a_stride;
        if (band.a)
            CopyWebpPlane(alpha, encoded.a_stride, band.a, band.a_stride, picture.width, rows);
        else
            for (int r = 0; r < rows; ++r)
                std::memset(alpha + static_cast<std::ptrdiff_t>(r) * encoded.a_stride, 0xff,
                            static_cast<std::size_t>(picture.width));
    }
    WebPPictureFree(&band);
    return true;
}

// Lossy: the YUV planes made band by band on the workers, so no page of
// ARGB words is ever held and the conversion runs in parallel. libwebp
// keeps an alpha plane only when some pixel is not opaque; so does this.
bool EncodeWebpLossy(const TiledImage32& picture, const TWebpWriteOptions& options, const WebPConfig& config,
                     WebPPicture& encoded)
{
    encoded.use_argb = 0;
    encoded.colorspace = options.keepAlpha ? WEBP_YUV420A : WEBP_YUV420;
    if (!WebPPictureAlloc(&encoded))
        return false;
    const int jobs = WebpJobCount(picture.height);
    const int workers = ParallelWorkersFor(jobs, options.maxWorkers);
    const std::size_t scratchWords = WebpRowStride(picture) * kWebpRowsPerJob;
    std::vector<std::unique_ptr<TBpp32[]>> scratch(static_cast<std::size_t>(workers));
    for (auto& words : scratch) {
        words.reset(new (std::nothrow) TBpp32[scratchWords]);
        if (!words)
            return false;
    }
    std::vector<char> converted(static_cast<std::size_t>(jobs), 0);
    std::vector<char> hasAlpha(static_cast<std::size_t>(jobs), 0);
    // The first band on this thread alone: libwebp fills its conversion
    // tables on first use without a lock.
    converted[0] = ConvertWebpBand(picture, options.keepAlpha, 0, scratch[0].get(), encoded, hasAlpha[0]);
    if (!converted[0])
        return false;
    ParallelForIndices(jobs - 1, workers, [&](int worker, int index) {
        const std::size_t job = static_cast<std::size_t>(index) + 1;
        if (static_cast<std::size_t>(worker) < scratch.size())
            converted[job] = ConvertWebpBand(picture, options.keepAlpha, static_cast<int>(job),
                                             scratch[static_cast<std::size_t>(worker)].get(), encoded, hasAlpha[job]);
    });
    if (!std::all_of(converted.begin(), converted.end(), [](char done) { return done != 0; }))
        return false;
    scratch.clear();
    if (encoded.a && std::none_of(hasAlpha.begin(), hasAlpha.end(), [](char alpha) { return alpha != 0; })) {
        // The alpha plane lives in the planes' one block, freed with it.
        encoded.colorspace = WEBP_YUV420;
        encoded.a = nullptr;
        encoded.a_stride = 0;
    }
    return WebPEncode(&config, &encoded) != 0;
}

} // namespace

bool WriteWebpPicture(const TiledImage32& picture, const TWebpWriteOptions& options, const TWebpSink& sink)
{
    if (picture.width < 1 || picture.height < 1 || picture.width > WEBP_MAX_DIMENSION ||
        picture.height > WEBP_MAX_DIMENSION || !sink)
        return false;
    WebPConfig config;
    WebPPicture encoded;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&encoded))
        return false;
    if (options.quality >= 100) {
        // Qt's choice: the effort libwebp spends on a lossless file.
        config.lossless = 1;
        config.quality = 70.0f;
        config.alpha_quality = 70;
    } else {
        const int quality = options.quality < 0 ? 75 : options.quality;
        config.quality = static_cast<float>(quality);
        config.alpha_quality = quality;
    }
    config.thread_level = options.maxWorkers > 1 ? 1 : 0;

    TWebpTarget target;
    target.sink = &sink;
    encoded.width = picture.width;
    encoded.height = picture.height;
    encoded.writer = WebpPassToSink;
    encoded.custom_ptr = &target;
    bool written = false;
    // Caught here, so that libwebp's planes are freed whatever happens.
    try {
        written = config.lossless ? EncodeWebpLossless(picture, options, config, encoded)
                                  : EncodeWebpLossy(picture, options, config, encoded);
    } catch (const std::bad_alloc&) {
    }
    WebPPictureFree(&encoded);
    return written && !target.sinkFailed;
}

} // namespace vorn
