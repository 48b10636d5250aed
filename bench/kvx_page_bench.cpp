// Saving and opening a painted page in the native format beside libvips
// writing and reading the same ten layers as one multi-page deflate TIFF
// (what `vips copy layers.v page.tif[compression=deflate]` does), in the
// same run, interleaved round by round, median of the rounds.
//
// The page: A4 at 600 dpi (4960 x 7015), ten 32-bit layers. The bottom one
// is paper over the whole page (a light tone with grain); each of the nine
// above holds painted strokes (discs swept along wandering paths, soft
// edges, colour varying along the stroke, grain in every pixel) over about
// a fifth to a third of the page, the rest empty. Every pixel of a stroke
// differs from its neighbours a little, so no tile is uniform and zlib works
// as hard as on real paint.
//
// Arguments, one row each: 0 the first save of a page never compressed
// (the document's tile records are dropped before each round), 1 open,
// 2 a save of a page just opened, 3 a save after one stroke on one layer
// since the last save, 4 an open of a file no longer in the system's
// cache (its pages, and the TIFF's, are dropped before each round), as
// opening a page after a restart reads it from the disk. Rows 2 and 3 reuse the records of the last file
// for every tile that did not change; vips writes the whole TIFF again in
// every save row, as it has nothing to reuse. Counters: ours_ms and vips_ms
// (median wall time of the rounds, all cores on both sides), the file
// sizes, for an open the minor page faults of our read (the pixels' first
// touch), and the records the document keeps after the round (records_MB,
// their compressed bytes; records_rss_MB, the resident memory given back
// when they are dropped at the end of the row). Run it in several fresh
// processes to see the spread from one program run to the next; the
// first_ms counter is the first round alone. BM_KvxPageFloor times what no
// open can beat on this machine: the page's tile bytes faulted into fresh
// memory and written on every core, in small and in huge pages, and in huge
// pages after the memory freed before has lain idle (see BM_KvxPageOurs).
#ifdef VORN_BENCH_HAS_VIPS
// Before Qt: glib names a member `signals`, a Qt keyword.
#include <vips/vips.h>
#endif

#include "bench/median.h"
#include "bench/painted_page.h"
#include "engine/document/manga_document.h"
#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "engine/image/tile_memory.h"
#include "engine/support/file_system.h"
#include "engine/support/parallel_indices.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace kvx_page_bench {

using bench_support::Median;

using bench_support::Grain;
using bench_support::kPageH;
using bench_support::kPageLayers;
using bench_support::kPageW;
using bench_support::PaintPage;

constexpr int kRounds = 5;

enum ERow : int {
    kFirstSave = 0,
    kOpen = 1,
    kSaveAfterOpen = 2,
    kSaveAfterStroke = 3,
    kColdOpen = 4,
};

bool IsOpen(int row) { return row == kOpen || row == kColdOpen; }

struct TPage {
    std::unique_ptr<vorn::CMangaDocument> doc;
    // The layers as RGBA rows for libvips.
    std::vector<std::vector<std::uint8_t>> rgba;
};

TPage& Page()
{
    static TPage page;
    if (page.doc)
        return page;
    auto doc = std::make_unique<vorn::CMangaDocument>(nullptr, nullptr);
    if (!doc->Create(kPageW, kPageH, 2))
        return page;
    std::vector<std::vector<std::uint8_t>> rgba;
    const bool painted = PaintPage(*doc, [&](int, const std::vector<vorn::TBpp32>& pixels) {
        std::vector<std::uint8_t> bytes(pixels.size() * 4);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            bytes[i * 4] = static_cast<std::uint8_t>(pixels[i] >> 16);
            bytes[i * 4 + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
            bytes[i * 4 + 2] = static_cast<std::uint8_t>(pixels[i]);
            bytes[i * 4 + 3] = static_cast<std::uint8_t>(pixels[i] >> 24);
        }
        rgba.push_back(std::move(bytes));
    });
    if (!painted)
        return page;
    page.rgba = std::move(rgba);
    page.doc = std::move(doc);
    return page;
}

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

std::wstring KvxPath()
{
    return Folder().filePath(QStringLiteral("page.kvx")).toStdWString();
}

std::wstring OpenedKvxPath()
{
    return Folder().filePath(QStringLiteral("opened.kvx")).toStdWString();
}

std::string NativeKvxPath()
{
    return QString::fromStdWString(KvxPath()).toStdString();
}

std::string TiffPath()
{
    return Folder().filePath(QStringLiteral("page.tif")).toStdString();
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

template <class TBody>
double Seconds(TBody&& body)
{
    const auto start = std::chrono::steady_clock::now();
    if (!body())
        return -1.0;
    const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
    return t.count();
}

// A stroke of grainy paint, a disc swept a little way, on the layer in
// the middle of the stack; round moves it.
void PaintStroke(TPage& page, int round)
{
    vorn::TiledImage32& store = page.doc->GetLayer(kPageLayers / 2)->store32;
    const int cx = 600 + round * 397;
    const int cy = 900 + round * 611;
    constexpr int kRadius = 40;
    for (int step = 0; step < 6; ++step) {
        const int x0 = cx + step * 12;
        for (int y = cy - kRadius; y <= cy + kRadius; ++y)
            for (int x = x0 - kRadius; x <= x0 + kRadius; ++x) {
                const int dx = x - x0;
                const int dy = y - cy;
                if (dx * dx + dy * dy > kRadius * kRadius)
                    continue;
                const std::uint32_t n = Grain(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                              77u + static_cast<std::uint32_t>(round));
                store.SetPixel(x, y, 0xff000000u | (n & 0x3f3f3fu) | 0x804020u);
            }
    }
}

// Drops the file's pages from the system's cache; they are clean, as every
// save flushes its file, so the next read of them goes to the disk.
bool DropFromCache(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    return ::close(fd) == 0 && ok;
}

// What comes before a timed round of a row, untimed: no records for a
// first save, the saved file opened for a save after open, a stroke since
// the last save (made once when there is none) for a save after a stroke,
// the files dropped from the cache for a cold open; the document of the
// last open closed for an open.
bool PrepareRound(TPage& page, int row, int round, std::unique_ptr<vorn::CMangaDocument>& opened)
{
    switch (row) {
    case kFirstSave:
        page.doc->tileRecords.Clear();
        return true;
    case kOpen:
        // Closing the last round's document is no part of an open.
        opened.reset();
        return true;
    case kSaveAfterOpen: {
        opened = std::make_unique<vorn::CMangaDocument>(nullptr, nullptr);
        vorn::TKvxReadInfo info;
        return vorn::LoadKvxDocument(*opened, KvxPath(), nullptr, info, nullptr);
    }
    case kColdOpen:
        opened.reset();
        return DropFromCache(NativeKvxPath()) && (!std::ifstream(TiffPath()) || DropFromCache(TiffPath()));
    case kSaveAfterStroke:
        if (page.doc->tileRecords.Count() == 0 &&
            !vorn::SaveKvxDocument(*page.doc, KvxPath(), vorn::TKvxSaveOptions()))
            return false;
        PaintStroke(page, round);
        return true;
    default:
        return true;
    }
}

// One timed round of a row; below 0 on failure.
double OurRound(TPage& page, int row, std::unique_ptr<vorn::CMangaDocument>& opened)
{
    return Seconds([&] {
        switch (row) {
        case kOpen:
        case kColdOpen: {
            opened = std::make_unique<vorn::CMangaDocument>(nullptr, nullptr);
            vorn::TKvxReadInfo info;
            return vorn::LoadKvxDocument(*opened, KvxPath(), nullptr, info, nullptr) &&
                   opened->LayerCount() == kPageLayers;
        }
        case kSaveAfterOpen:
            return vorn::SaveKvxDocument(*opened, OpenedKvxPath(), vorn::TKvxSaveOptions());
        default:
            return vorn::SaveKvxDocument(*page.doc, KvxPath(), vorn::TKvxSaveOptions());
        }
    });
}

// The process's resident set in bytes.
double ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The records a document keeps after a row, in compressed bytes and in the
// resident memory that dropping them gives back; the records are dropped.
void CountRecords(benchmark::State& state, vorn::CMangaDocument& doc)
{
    state.counters["records_MB"] = static_cast<double>(doc.tileRecords.Bytes()) / 1e6;
    state.counters["records_k"] = doc.tileRecords.Count() / 1e3;
    (void)malloc_trim(0);
    const double before = ResidentBytes();
    doc.tileRecords.Clear();
    (void)malloc_trim(0);
    state.counters["records_rss_MB"] = (before - ResidentBytes()) / 1e6;
}

#ifdef VORN_BENCH_HAS_VIPS
bool VipsSave(TPage& page)
{
    std::vector<VipsImage*> layers;
    for (auto& rgba : page.rgba) {
        VipsImage* image = vips_image_new_from_memory(rgba.data(), rgba.size(), kPageW, kPageH, 4, VIPS_FORMAT_UCHAR);
        image->Type = VIPS_INTERPRETATION_sRGB;
        layers.push_back(image);
    }
    VipsImage* tall = nullptr;
    bool ok = vips_arrayjoin(layers.data(), &tall, static_cast<int>(layers.size()), "across", 1, nullptr) == 0;
    if (ok) {
        vips_image_set_int(tall, "page-height", kPageH);
        ok = vips_tiffsave(tall, TiffPath().c_str(), "compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE, nullptr) ==
             0;
        g_object_unref(tall);
    }
    for (VipsImage* image : layers)
        g_object_unref(image);
    return ok;
}

// Every page decoded into memory of its own, as an open must.
bool VipsOpen()
{
    VipsImage* pages = vips_image_new_from_file(TiffPath().c_str(), "n", -1, nullptr);
    if (!pages)
        return false;
    std::size_t size = 0;
    void* pixels = vips_image_write_to_memory(pages, &size);
    g_object_unref(pages);
    const bool ok = pixels && size == std::size_t{kPageW} * kPageH * 4 * kPageLayers;
    g_free(pixels);
    return ok;
}
#endif

// The four rows of a page benchmark, each one pass of its own rounds.
void PageRows(benchmark::internal::Benchmark* b)
{
    b->Arg(kFirstSave)->Arg(kOpen)->Arg(kSaveAfterOpen)->Arg(kSaveAfterStroke)->Arg(kColdOpen);
    b->Unit(benchmark::kMillisecond)->Iterations(1);
}

const char* RowName(int row)
{
    switch (row) {
    case kFirstSave:
        return "first save";
    case kOpen:
        return "open";
    case kColdOpen:
        return "open from the disk";
    case kSaveAfterOpen:
        return "save after open";
    default:
        return "save after one stroke";
    }
}

void BM_KvxPageVersusVips(benchmark::State& state)
{
    const int row = static_cast<int>(state.range(0));
    const bool open = IsOpen(row);
    TPage& page = Page();
    if (!page.doc) {
        state.SkipWithError("page could not be built");
        return;
    }
#ifdef VORN_BENCH_HAS_VIPS
    if (VIPS_INIT("vorn_bench") != 0) {
        state.SkipWithError("libvips did not start");
        return;
    }
    vips_cache_set_max(0);
    if (open && !VipsSave(page)) {
        state.SkipWithError("vips could not write the page");
        return;
    }
#endif
    if (row != kFirstSave && !vorn::SaveKvxDocument(*page.doc, KvxPath(), vorn::TKvxSaveOptions())) {
        state.SkipWithError("page could not be saved");
        return;
    }
    std::unique_ptr<vorn::CMangaDocument> opened;
    std::vector<double> ours, theirs, faults;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            if (!PrepareRound(page, row, round, opened)) {
                state.SkipWithError("the round could not be prepared");
                return;
            }
            const long before = MinorFaults();
            const double a = OurRound(page, row, opened);
            faults.push_back(static_cast<double>(MinorFaults() - before));
#ifdef VORN_BENCH_HAS_VIPS
            const double b = Seconds([&] { return open ? VipsOpen() : VipsSave(page); });
#else
            const double b = 0.0;
#endif
            if (a < 0 || b < 0) {
                state.SkipWithError(a < 0 ? "our run failed" : "the vips run failed");
                return;
            }
            ours.push_back(a);
            theirs.push_back(b);
        }
    }
    state.counters["ours_ms"] = Median(ours) * 1e3;
    state.counters["first_ms"] = ours.front() * 1e3;
    state.counters["max_ms"] = *std::max_element(ours.begin(), ours.end()) * 1e3;
    state.counters["vips_ms"] = Median(theirs) * 1e3;
    state.counters["kvx_MB"] = static_cast<double>(vorn::FileSize(KvxPath())) / 1e6;
    state.counters["tiff_MB"] =
        static_cast<double>(vorn::FileSize(QString::fromStdString(TiffPath()).toStdWString())) / 1e6;
    if (open)
        state.counters["faults_k"] = Median(faults) / 1e3;
    if (!IsOpen(row))
        CountRecords(state, row == kSaveAfterOpen ? *opened : *page.doc);
    state.SetLabel(std::string("A4 600 dpi, 10 painted 32-bit layers, ") + RowName(row) +
                   ", all cores, libvips deflate TIFF beside");
}
BENCHMARK(BM_KvxPageVersusVips)->Apply(PageRows);

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string FloorPath()
{
    return Folder().filePath(QStringLiteral("floor.bin")).toStdString();
}

// The plain way to put a saved file's bytes on the disk: already in memory,
// written to a new file with one write and then flushed; below 0 on
// failure. The file of the last round is removed untimed first. The disk
// starts only when the write has ended, and the write needs as many fresh
// page-cache pages as the file has bytes, so a save that sends its bytes
// to the disk as it writes them, past the cache, can take less.
double FloorRound(const std::vector<char>& bytes)
{
    (void)::unlink(FloorPath().c_str());
    return Seconds([&] {
        const int fd = ::open(FloorPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        const bool ok = done == bytes.size() && ::fsync(fd) == 0;
        return ::close(fd) == 0 && ok;
    });
}

std::vector<char> FileBytes(const std::wstring& path)
{
    std::ifstream in(QString::fromStdWString(path).toStdString(), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Our save or open alone, round after round, for profiling (perf record)
// and for a first look without the peer's minutes; the peer's figures come
// from BM_KvxPageVersusVips. cpu_ms is the process's CPU time of a round
// (every thread), which a loaded machine inflates less than the wall time;
// faults_k the minor page faults of a round, first_ alone the first round.
// The save rows also time floor_ms after each round: the bytes of the file
// just saved written with one write and flushed (FloorRound), what the
// disk asks of the plainest save of that file at that moment.
//
// A second argument of 1 leaves the machine idle for kIdleSeconds before
// each timed round, as a painter's save or open comes after a while of
// painting rather than straight after the last one. A virtual machine whose
// host takes back the memory its guest has freed (free page reporting
// hands back free 2 MiB blocks about 2 s after they are freed) then serves
// the round's new memory, the file's page cache on a save and the tiles on
// an open, from the host again; BM_KvxPageFloor/2 times that alone.
constexpr int kIdleSeconds = 3;

void BM_KvxPageOurs(benchmark::State& state)
{
    const int row = static_cast<int>(state.range(0));
    const bool idle = state.range(1) != 0;
    TPage& page = Page();
    if (!page.doc ||
        (row != kFirstSave && !vorn::SaveKvxDocument(*page.doc, KvxPath(), vorn::TKvxSaveOptions()))) {
        state.SkipWithError("page could not be built or saved");
        return;
    }
    std::unique_ptr<vorn::CMangaDocument> opened;
    std::vector<double> wall, cpu, faults, floor;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            if (!PrepareRound(page, row, round, opened)) {
                state.SkipWithError("the round could not be prepared");
                return;
            }
            if (idle)
                std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
            const long faultsBefore = MinorFaults();
            const double before = CpuSeconds();
            const double a = OurRound(page, row, opened);
            if (a < 0) {
                state.SkipWithError("our run failed");
                return;
            }
            cpu.push_back(CpuSeconds() - before);
            faults.push_back(static_cast<double>(MinorFaults() - faultsBefore));
            wall.push_back(a);
            if (!IsOpen(row))
                floor.push_back(FloorRound(FileBytes(row == kSaveAfterOpen ? OpenedKvxPath() : KvxPath())));
        }
    }
    (void)::unlink(FloorPath().c_str());
    if (!floor.empty())
        state.counters["floor_ms"] = Median(floor) * 1e3;
    state.counters["ours_ms"] = Median(wall) * 1e3;
    state.counters["first_ms"] = wall.front() * 1e3;
    state.counters["max_ms"] = *std::max_element(wall.begin(), wall.end()) * 1e3;
    state.counters["cpu_ms"] = Median(cpu) * 1e3;
    state.counters["first_cpu_ms"] = cpu.front() * 1e3;
    state.counters["faults_k"] = Median(faults) / 1e3;
    state.counters["first_faults_k"] = faults.front() / 1e3;
    state.counters["kvx_MB"] = static_cast<double>(vorn::FileSize(KvxPath())) / 1e6;
    if (!IsOpen(row))
        CountRecords(state, row == kSaveAfterOpen ? *opened : *page.doc);
    state.SetLabel(std::string("A4 600 dpi, 10 painted 32-bit layers, ") + RowName(row) + ", all cores, ours alone" +
                   (idle ? ", each round after " + std::to_string(kIdleSeconds) + " s idle" : std::string()));
}

void OurRows(benchmark::internal::Benchmark* b)
{
    for (int row : {kFirstSave, kOpen, kSaveAfterOpen, kSaveAfterStroke, kColdOpen})
        b->Args({row, 0});
    for (int row : {kOpen, kSaveAfterOpen})
        b->Args({row, 1});
    b->Unit(benchmark::kMillisecond)->Iterations(1);
}
BENCHMARK(BM_KvxPageOurs)->Apply(OurRows);

// The machine's floor under an open: the page's tile bytes (every tile the
// painted page holds, 64 KiB each) mapped fresh and written once on every
// core, in 4 KiB pages (argument 0) or advised as huge pages (1), round
// after round in the same process as the open rows. No open can put its
// pixels into fresh memory faster than this. Argument 2 is 1 with the
// round before's memory left freed for kIdleSeconds first: where the host
// takes freed memory back, this is the floor of the idle rows above.
// Argument 3 is the floor of the first open of a process: every byte such
// an open makes resident for the first time (the tiles, their reduced
// levels and the file's records the document keeps) in huge pages, each
// round after kColdSeconds idle, long enough for the host to have taken
// all of the memory freed before back.
constexpr int kColdSeconds = 20;

void BM_KvxPageFloor(benchmark::State& state)
{
    const bool huge = state.range(0) >= 1;
    const bool cold = state.range(0) == 3;
    const bool idle = state.range(0) >= 2;
    TPage& page = Page();
    if (!page.doc || (cold && !vorn::SaveKvxDocument(*page.doc, KvxPath(), vorn::TKvxSaveOptions()))) {
        state.SkipWithError("page could not be built or saved");
        return;
    }
    // The levels as an open makes them: the painted page has none.
    auto opened = std::make_unique<vorn::CMangaDocument>(nullptr, nullptr);
    vorn::TKvxReadInfo info;
    if (cold && !vorn::LoadKvxDocument(*opened, KvxPath(), nullptr, info, nullptr)) {
        state.SkipWithError("page could not be opened");
        return;
    }
    vorn::CMangaDocument& counted = cold ? *opened : *page.doc;
    std::int64_t tiles = 0;
    for (int i = 0; i < counted.LayerCount(); ++i) {
        const vorn::CMangaLayer& layer = *counted.GetLayer(i);
        tiles += vorn::AllocatedTiles(layer.store32);
        for (const vorn::TiledImage32* level : layer.levels32.levels)
            tiles += cold && level ? vorn::AllocatedTiles(*level) : 0;
    }
    opened.reset();
    constexpr std::size_t kPiece = std::size_t{2} << 20;
    const std::size_t records = cold ? static_cast<std::size_t>(vorn::FileSize(KvxPath())) : 0;
    const std::size_t bytes = static_cast<std::size_t>(tiles) * 65536 + records;
    const int pieces = static_cast<int>((bytes + kPiece - 1) / kPiece);
    std::vector<double> wall, faults;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            if (idle)
                std::this_thread::sleep_for(std::chrono::seconds(cold ? kColdSeconds : kIdleSeconds));
            const long faultsBefore = MinorFaults();
            const double a = Seconds([&] {
                void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                if (mapped == MAP_FAILED)
                    return false;
                if (huge)
                    (void)madvise(mapped, bytes, MADV_HUGEPAGE);
                auto* base = static_cast<std::uint8_t*>(mapped);
                vorn::ParallelForIndices(pieces, vorn::ParallelThreadCount(), [&](int, int piece) {
                    const std::size_t at = static_cast<std::size_t>(piece) * kPiece;
                    std::memset(base + at, piece & 0xff, std::min(kPiece, bytes - at));
                });
                benchmark::DoNotOptimize(base[bytes - 1]);
                return munmap(mapped, bytes) == 0;
            });
            if (a < 0) {
                state.SkipWithError("the memory could not be had");
                return;
            }
            faults.push_back(static_cast<double>(MinorFaults() - faultsBefore));
            wall.push_back(a);
        }
    }
    state.counters["floor_ms"] = Median(wall) * 1e3;
    state.counters["first_ms"] = wall.front() * 1e3;
    state.counters["max_ms"] = *std::max_element(wall.begin(), wall.end()) * 1e3;
    state.counters["faults_k"] = Median(faults) / 1e3;
    state.counters["fresh_MB"] = static_cast<double>(bytes) / 1e6;
    state.SetLabel(std::string(cold ? "the bytes a first open makes resident (tiles, levels, records)"
                                    : "the page's tile bytes") +
                   " faulted and written fresh, all cores, " + (huge ? "huge pages" : "4 KiB pages") +
                   (idle ? ", each round after " + std::to_string(cold ? kColdSeconds : kIdleSeconds) + " s idle"
                         : std::string()));
}
BENCHMARK(BM_KvxPageFloor)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace kvx_page_bench
