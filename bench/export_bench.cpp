// The export of an A4 page at 600 dpi (4960 x 7015) against libvips in
// process, on the same flat picture, rounds interleaved, medians of five.
//
// BM_ExportPngVersusVips/<threads>: our PNG writer (rows straight from the
// tiles, bands deflated in parallel, level 6, adaptive filters) against
// vips_pngsave_buffer at compression 6 with every filter, and the former
// road (rows converted into a QImage, Qt's writer through libpng). Counters:
// the times, the file sizes, the share of our CPU time spent converting the
// tiles to the encoder's rows, and whether libpng reads our file back with
// the same pixels as libvips' file.
//
// BM_ExportJpegVersusVips: our JPEG writer (rows straight from the tiles into
// libjpeg-turbo) and the former road through a QImage and Qt's writer, at
// quality 90, against vips_jpegsave_buffer at Q 90 with 4:2:0 chroma as ours.
//
// BM_ExportWebpVersusVips/<quality>: our WebP writer (rows straight from the
// tiles into libwebp's picture, libwebp's threads on) and the former road
// through a QImage and Qt's writer against vips_webpsave_buffer at the same
// quality and effort 4 (libwebp's method 4, as ours), each on up to four
// threads; 100 is lossless on every road (libwebp's quality 70 for all). Counters: the times, the file sizes, and whether our file is
// the one Qt's writer makes.
//
// The picture: white paper, flat colour areas, ink lines, a soft gradient
// and a band of fine grain, the kinds of pixels a finished page holds.
#ifdef VORN_BENCH_HAS_VIPS
#include <vips/vips.h>
#endif

#include "bench/median.h"
#include "bench/thread_limit.h"
#include "engine/file/jpeg_writer.h"
#include "engine/file/png_writer.h"
#include "engine/file/webp_writer.h"
#include "engine/image/qt_image_exchange.h"
#include "engine/image/word_rows.h"

#include <benchmark/benchmark.h>
#include <webp/encode.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#ifdef VORN_BENCH_HAS_VIPS
namespace {

using bench_support::Median;
using namespace vorn;

constexpr int kPageW = 4960;
constexpr int kPageH = 7015;

double ExportCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

template <class TBody>
double WallSeconds(TBody&& body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

void PaintPage(TiledImage32& page)
{
    (void)page.Resize(kPageW, kPageH);
    page.Fill(0xffffffffu);
    std::mt19937 random(42);
    // Panels of flat colour with ink borders.
    for (int p = 0; p < 24; ++p) {
        const int x = 200 + static_cast<int>(random() % 4200);
        const int y = 200 + static_cast<int>(random() % 6300);
        const int w = 200 + static_cast<int>(random() % 900);
        const int h = 200 + static_cast<int>(random() % 900);
        (void)page.FillRect(x, y, w, h, 0xff000000u | (random() & 0x00ffffffu));
        (void)page.FillRect(x, y, w, 6, 0xff101010u);
        (void)page.FillRect(x, y + h - 6, w, 6, 0xff101010u);
        (void)page.FillRect(x, y, 6, h, 0xff101010u);
        (void)page.FillRect(x + w - 6, y, 6, h, 0xff101010u);
    }
    // Ink strokes, a soft gradient and a band of grain, row by row.
    std::vector<TBpp32> buffer(static_cast<std::size_t>(page.tilesAcross) * TiledImage32::Traits::kSegmentElements);
    for (int y = 0; y < kPageH; ++y) {
        TBpp32* row = page.ReadRow(buffer.data(), 0, y, kPageW);
        for (int s = 0; s < 40; ++s) {
            const int cx = static_cast<int>(2480 + 2300 * std::sin(y * 0.0011 * (s + 1) + s));
            for (int x = std::max(0, cx - 2); x < std::min(kPageW, cx + 3); ++x)
                row[x] = 0xff000000u;
        }
        if (y > 1000 && y < 2500)
            for (int x = 0; x < kPageW; ++x) {
                const auto v = static_cast<TBpp32>(128 + 100 * std::sin(x * 0.002) * std::cos(y * 0.003));
                row[x] = 0xff000000u | v << 16 | (v / 2 + 60) << 8 | (255 - v);
            }
        if (y > 4000 && y < 4600)
            for (int x = 0; x < kPageW; ++x)
                row[x] = 0xff000000u | ((row[x] & 0x00fefefeu) - (random() & 0x00070707u));
        (void)page.WriteRow(row, 0, y, kPageW);
    }
}

const TiledImage32& Page()
{
    static TiledImage32 page;
    if (page.width != kPageW)
        PaintPage(page);
    return page;
}

// The picture as packed RGB bytes, what libvips is handed.
const std::vector<std::uint8_t>& PageRgb()
{
    static std::vector<std::uint8_t> rgb;
    if (rgb.empty()) {
        const TiledImage32& page = Page();
        rgb.resize(static_cast<std::size_t>(kPageW) * kPageH * 3);
        std::vector<TBpp32> buffer(static_cast<std::size_t>(page.tilesAcross) * TiledImage32::Traits::kSegmentElements);
        for (int y = 0; y < kPageH; ++y)
            WordsToRgbBytes(rgb.data() + static_cast<std::size_t>(y) * kPageW * 3,
                            page.ReadRow(buffer.data(), 0, y, kPageW), kPageW);
    }
    return rgb;
}

bool StartVips(benchmark::State& state)
{
    if (VIPS_INIT("vorn_bench") != 0) {
        state.SkipWithError("libvips did not start");
        return false;
    }
    vips_cache_set_max(0);
    return true;
}

VipsImage* VipsPage()
{
    const std::vector<std::uint8_t>& rgb = PageRgb();
    VipsImage* image = vips_image_new_from_memory(rgb.data(), rgb.size(), kPageW, kPageH, 3, VIPS_FORMAT_UCHAR);
    image->Type = VIPS_INTERPRETATION_sRGB;
    return image;
}

// The file libvips writes; empty on failure.
template <class TSave>
QByteArray VipsSave(TSave&& save)
{
    VipsImage* image = VipsPage();
    void* data = nullptr;
    size_t size = 0;
    QByteArray file;
    if (save(image, &data, &size) == 0 && data)
        file = QByteArray(static_cast<const char*>(data), static_cast<int>(size));
    g_free(data);
    g_object_unref(image);
    return file;
}

QByteArray QtSave(const QImage& image, const char* format, int quality)
{
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    return writer.write(image) ? file : QByteArray();
}

QImage PageQImage()
{
    QImage image(kPageW, kPageH, QImage::Format_RGB888);
    TiledImageToQImage(Page(), image, 600);
    return image;
}

// The CPU time of turning every row of the page into encoder rows, one thread.
double RowConversionSeconds()
{
    const TiledImage32& page = Page();
    std::vector<TBpp32> buffer(static_cast<std::size_t>(page.tilesAcross) * TiledImage32::Traits::kSegmentElements);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(kPageW) * 3);
    const double start = ExportCpuSeconds();
    for (int y = 0; y < kPageH; ++y) {
        WordsToRgbBytes(row.data(), page.ReadRow(buffer.data(), 0, y, kPageW), kPageW);
        benchmark::DoNotOptimize(row.data());
    }
    return ExportCpuSeconds() - start;
}

void BM_ExportPngVersusVips(benchmark::State& state)
{
    if (!StartVips(state))
        return;
    const int threads = state.range(0) > 0 ? static_cast<int>(state.range(0)) : IdealThreadCount();
    vips_concurrency_set(threads);
    const TiledImage32& page = Page();
    (void)PageRgb();
    std::vector<double> ours, oursCpu, vips, qt, convert;
    std::vector<std::uint8_t> ourFile;
    QByteArray vipsFile, qtFile;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            const bench_support::CThreadLimit limit(threads);
            ourFile.clear();
            const double cpu = ExportCpuSeconds();
            ours.push_back(WallSeconds([&] {
                TPngWriteOptions options;
                options.dotsPerMetre = DotsPerMetre(600);
                (void)WritePngPicture(page, options, [&](const std::uint8_t* data, std::size_t size) {
                    ourFile.insert(ourFile.end(), data, data + size);
                    return true;
                });
            }));
            oursCpu.push_back(ExportCpuSeconds() - cpu);
            vips.push_back(WallSeconds([&] {
                vipsFile = VipsSave([](VipsImage* in, void** data, size_t* size) {
                    return vips_pngsave_buffer(in, data, size, "compression", 6, "filter",
                                               VIPS_FOREIGN_PNG_FILTER_ALL, nullptr);
                });
            }));
            qt.push_back(WallSeconds([&] { qtFile = QtSave(PageQImage(), "png", -1); }));
            convert.push_back(RowConversionSeconds());
        }
    }
    if (ourFile.empty() || vipsFile.isEmpty() || qtFile.isEmpty()) {
        state.SkipWithError("an export failed");
        return;
    }
    const QImage ourBack = QImage::fromData(ourFile.data(), static_cast<int>(ourFile.size()), "PNG");
    const QImage vipsBack = QImage::fromData(vipsFile, "PNG");
    state.counters["ours_ms"] = Median(ours) * 1e3;
    state.counters["vips_ms"] = Median(vips) * 1e3;
    state.counters["qt_road_ms"] = Median(qt) * 1e3;
    state.counters["vips_over_ours"] = Median(vips) / Median(ours);
    state.counters["ours_MB"] = static_cast<double>(ourFile.size()) / 1e6;
    state.counters["vips_MB"] = vipsFile.size() / 1e6;
    state.counters["size_ours_over_vips"] = static_cast<double>(ourFile.size()) / vipsFile.size();
    state.counters["convert_ms_1thread"] = Median(convert) * 1e3;
    state.counters["convert_share_of_cpu"] = Median(convert) / Median(oursCpu);
    state.counters["same_pixels"] = !ourBack.isNull() && ourBack == vipsBack ? 1 : 0;
    state.SetLabel("A4 600 dpi RGB, " + std::to_string(threads) + " thread(s), libvips " + vips_version_string() +
                   ", load " + LoadAverage());
}
BENCHMARK(BM_ExportPngVersusVips)->Arg(0)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// Our PNG writer alone on one thread at a zlib level: level 0 stores the
// filtered rows, so it times the filtering and the conversion alone.
void BM_PngWriterOneThread(benchmark::State& state)
{
    const TiledImage32& page = Page();
    const bench_support::CThreadLimit limit(1);
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        TPngWriteOptions options;
        options.level = static_cast<int>(state.range(0));
        (void)WritePngPicture(page, options, [&](const std::uint8_t*, std::size_t size) {
            bytes += size;
            return true;
        });
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.SetLabel("A4 600 dpi RGB, load " + LoadAverage());
}
BENCHMARK(BM_PngWriterOneThread)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond)->Iterations(3);

// JPEG as the export writes it (rows straight from the tiles into
// libjpeg-turbo, the file Qt's writer makes of the same pixels) beside
// libvips' jpegsave and the former road through a QImage.
void BM_ExportJpegVersusVips(benchmark::State& state)
{
    if (!StartVips(state))
        return;
    vips_concurrency_set(4);
    const TiledImage32& page = Page();
    (void)PageRgb();
    std::vector<double> ours, qt, vips;
    std::vector<std::uint8_t> ourFile;
    QByteArray qtFile, vipsFile;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            ourFile.clear();
            ours.push_back(WallSeconds([&] {
                TJpegWriteOptions options;
                options.quality = 90;
                options.dotsPerMetre = DotsPerMetre(600);
                (void)WriteJpegPicture(page, options, [&](const std::uint8_t* data, std::size_t size) {
                    ourFile.insert(ourFile.end(), data, data + size);
                    return true;
                });
            }));
            qt.push_back(WallSeconds([&] { qtFile = QtSave(PageQImage(), "jpg", 90); }));
            vips.push_back(WallSeconds([&] {
                vipsFile = VipsSave([](VipsImage* in, void** data, size_t* size) {
                    return vips_jpegsave_buffer(in, data, size, "Q", 90, "subsample_mode", VIPS_FOREIGN_SUBSAMPLE_ON,
                                            nullptr);
                });
            }));
        }
    }
    if (ourFile.empty() || qtFile.isEmpty() || vipsFile.isEmpty()) {
        state.SkipWithError("an export failed");
        return;
    }
    state.counters["ours_ms"] = Median(ours) * 1e3;
    state.counters["qt_road_ms"] = Median(qt) * 1e3;
    state.counters["vips_ms"] = Median(vips) * 1e3;
    state.counters["vips_over_ours"] = Median(vips) / Median(ours);
    state.counters["ours_MB"] = static_cast<double>(ourFile.size()) / 1e6;
    state.counters["vips_MB"] = vipsFile.size() / 1e6;
    state.counters["same_file_as_qt"] =
        qtFile.size() == static_cast<int>(ourFile.size()) && std::memcmp(qtFile.constData(), ourFile.data(), ourFile.size()) == 0;
    state.SetLabel(std::string("A4 600 dpi RGB, quality 90, libvips ") + vips_version_string() + ", load " +
                   LoadAverage());
}
BENCHMARK(BM_ExportJpegVersusVips)->Unit(benchmark::kMillisecond)->Iterations(1);

// WebP as the export writes it beside libvips' webpsave and the former road
// through a QImage, lossy at the quality or lossless at 100.
void BM_ExportWebpVersusVips(benchmark::State& state)
{
    if (!StartVips(state))
        return;
    vips_concurrency_set(4);
    const int quality = static_cast<int>(state.range(0));
    const TiledImage32& page = Page();
    (void)PageRgb();
    std::vector<double> ours, qt, vips;
    std::vector<std::uint8_t> ourFile;
    QByteArray qtFile, vipsFile;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            const bench_support::CThreadLimit limit(4);
            ourFile.clear();
            ours.push_back(WallSeconds([&] {
                TWebpWriteOptions options;
                options.quality = quality;
                options.maxWorkers = 4;
                (void)WriteWebpPicture(page, options, [&](const std::uint8_t* data, std::size_t size) {
                    ourFile.insert(ourFile.end(), data, data + size);
                    return true;
                });
            }));
            qt.push_back(WallSeconds([&] { qtFile = QtSave(PageQImage(), "webp", quality); }));
            vips.push_back(WallSeconds([&] {
                vipsFile = VipsSave([quality](VipsImage* in, void** data, size_t* size) {
                    // Lossless, libwebp's quality is its effort; ours is 70.
                    return vips_webpsave_buffer(in, data, size, "Q", quality >= 100 ? 70 : quality, "lossless",
                                                quality >= 100, "effort", 4, nullptr);
                });
            }));
        }
    }
    if (ourFile.empty() || qtFile.isEmpty() || vipsFile.isEmpty()) {
        state.SkipWithError("an export failed");
        return;
    }
    state.counters["ours_ms"] = Median(ours) * 1e3;
    state.counters["qt_road_ms"] = Median(qt) * 1e3;
    state.counters["vips_ms"] = Median(vips) * 1e3;
    state.counters["vips_over_ours"] = Median(vips) / Median(ours);
    state.counters["ours_MB"] = static_cast<double>(ourFile.size()) / 1e6;
    state.counters["vips_MB"] = vipsFile.size() / 1e6;
    state.counters["same_file_as_qt"] = qtFile.size() == static_cast<int>(ourFile.size()) &&
                                        std::memcmp(qtFile.constData(), ourFile.data(), ourFile.size()) == 0;
    const int version = WebPGetEncoderVersion();
    state.SetLabel(std::string("A4 600 dpi RGB, 4 threads, quality ") + std::to_string(quality) + ", libwebp " +
                   std::to_string(version >> 16) + "." + std::to_string((version >> 8) & 0xff) + "." +
                   std::to_string(version & 0xff) + ", libvips " + vips_version_string() + ", load " + LoadAverage());
}
BENCHMARK(BM_ExportWebpVersusVips)->Arg(90)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
#endif
