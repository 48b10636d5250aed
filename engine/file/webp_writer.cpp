#include "engine/file/webp_writer.h"

#include "engine/support/parallel_indices.h"

#include <webp/encode.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace vorn {

namespace {

// Rows a worker reads at a time: enough to keep the pool's overhead small,
// few enough that an A4 page spreads over every worker.
constexpr int kWebpRowsPerJob = 64;

struct TWebpTarget {
    const TWebpSink* sink = nullptr;
    bool sinkFailed = false;
};

int WebpPassToSink(const std::uint8_t* data, std::size_t size, const WebPPicture* picture)
{
    auto& target = *static_cast<TWebpTarget*>(picture->custom_ptr);
    if (!target.sinkFailed && size && !(*target.sink)(data, size))
        target.sinkFailed = true;
    return target.sinkFailed ? 0 : 1;
}

// libwebp's ARGB words are TBpp32's own layout (0xAARRGGBB, straight
// alpha), so each row is read from the tiles in place. The stride is whole
// tile rows: ReadRow writes whole segments, which then stay inside their
// row. Each job owns its rows.
bool ReadWebpArgbRows(const TiledImage32& picture, bool keepAlpha, int maxWorkers, TBpp32* argb,
                      std::size_t stride)
{
    const int jobs = (picture.height + kWebpRowsPerJob - 1) / kWebpRowsPerJob;
    std::vector<char> jobRead(static_cast<std::size_t>(jobs), 0);
    ParallelForIndices(jobs, maxWorkers, [&](int, int job) {
        const int end = std::min(picture.height, (job + 1) * kWebpRowsPerJob);
        for (int y = job * kWebpRowsPerJob; y < end; ++y) {
            TBpp32* row = argb + stride * static_cast<std::size_t>(y);
            if (!picture.ReadRow(row, 0, y, picture.width))
                return;
            if (!keepAlpha)
                for (int x = 0; x < picture.width; ++x)
                    row[x] |= 0xff000000u;
        }
        jobRead[static_cast<std::size_t>(job)] = 1;
    });
    return std::all_of(jobRead.begin(), jobRead.end(), [](char read) { return read != 0; });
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

    const std::size_t stride =
        static_cast<std::size_t>(picture.tilesAcross) * TiledImage32::Traits::kSegmentElements;
    std::unique_ptr<TBpp32[]> argb(new (std::nothrow) TBpp32[stride * static_cast<std::size_t>(picture.height)]);
    if (!argb || !ReadWebpArgbRows(picture, options.keepAlpha, options.maxWorkers, argb.get(), stride))
        return false;

    TWebpTarget target;
    target.sink = &sink;
    encoded.width = picture.width;
    encoded.height = picture.height;
    encoded.use_argb = 1;
    // Borrowed: WebPPictureFree leaves memory it did not allocate alone.
    encoded.argb = argb.get();
    encoded.argb_stride = static_cast<int>(stride);
    encoded.writer = WebpPassToSink;
    encoded.custom_ptr = &target;
    bool written = true;
    if (!config.lossless) {
        // The conversion WebPEncode would make, made first so the page of
        // ARGB words is freed before the long lossy encoding.
        written = WebPPictureARGBToYUVA(&encoded, WEBP_YUV420) != 0;
        encoded.use_argb = 0;
        encoded.argb = nullptr;
        argb.reset();
    }
    written = written && WebPEncode(&config, &encoded) != 0;
    WebPPictureFree(&encoded);
    return written && !target.sinkFailed;
}

} // namespace vorn
