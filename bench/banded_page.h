#pragma once
// A page whose layers are each painted over one band of rows (smooth
// gradients with hatching, opaque) and empty elsewhere: the document the
// save and load benchmarks move through their files.
#include "engine/document/manga_document.h"
#include "engine/image/tiled_image.h"
#include "engine/support/file_system.h"

#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bench_support {

struct TBandedPage {
    int width = 4961;
    int height = 7016;
    int layers = 10;
    int band = 7016 / 3;
    // Added to the width in the horizontal gradient, so no layer's blue
    // channel reaches full scale.
    int gradientPad = 400;

    int BandTop(int layer) const { return layer * (height - band) / (layers - 1); }

    // The bytes of every painted band: what the file benchmarks count as moved.
    std::int64_t PaintedBytes() const { return std::int64_t{layers} * width * band * 4; }

    vorn::TBpp32 Pixel(int x, int y, int layer) const
    {
        const auto b = static_cast<vorn::TBpp32>((x + 37 * layer) * 255 / (width + gradientPad));
        const auto g = static_cast<vorn::TBpp32>(y * 255 / height);
        const auto r = static_cast<vorn::TBpp32>(((x + y + layer) % (20 + layer) < 3) ? 40 : 230);
        return 0xff000000u | r << 16 | g << 8 | b;
    }

    bool PaintBand(vorn::TiledImage32& store, int layer) const
    {
        const int top = BandTop(layer);
        // Row transfers move whole tile segments.
        std::vector<vorn::TBpp32> row(static_cast<std::size_t>(store.tilesAcross) * 128);
        for (int y = top; y < top + band; ++y) {
            for (int x = 0; x < width; ++x)
                row[static_cast<std::size_t>(x)] = Pixel(x, y, layer);
            if (!store.WriteRow(row.data(), 0, y, width))
                return false;
        }
        return true;
    }
};

// One pixel as the raw RGBA bytes the peer tools read.
inline void PutRgba(unsigned char* out, vorn::TBpp32 p)
{
    out[0] = static_cast<unsigned char>(p >> 16);
    out[1] = static_cast<unsigned char>(p >> 8);
    out[2] = static_cast<unsigned char>(p);
    out[3] = static_cast<unsigned char>(p >> 24);
}

// Writes rows top..bottom-1 as raw RGBA for the peer scripts, each row the
// `width` pixels rowAt(y) points to; false when the file cannot be written.
template <class RowAt>
bool WriteRgbaRows(const std::string& path, int width, int top, int bottom, RowAt rowAt)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * 4);
    bool ok = true;
    for (int y = top; ok && y < bottom; ++y) {
        const vorn::TBpp32* p = rowAt(y);
        for (int x = 0; x < width; ++x)
            PutRgba(&rgba[static_cast<std::size_t>(x) * 4], p[x]);
        ok = std::fwrite(rgba.data(), rgba.size(), 1, f) == 1;
    }
    return std::fclose(f) == 0 && ok;
}

// A file of this name in a folder of the run's own, removed at exit.
inline std::wstring ScratchFile(const char* name)
{
    static QTemporaryDir dir;
    return dir.filePath(QString::fromLatin1(name)).toStdWString();
}

// Throughput as the file benchmarks report it: the painted bytes moved, and
// the size of the file beside them.
inline void SetFileThroughput(benchmark::State& state, std::int64_t paintedBytes, const std::wstring& path)
{
    state.SetBytesProcessed(state.iterations() * paintedBytes);
    state.counters["file_MB"] = static_cast<double>(vorn::FileSize(path)) / 1e6;
}

// A painted-looking page over the whole store: smooth colour gradients with
// a hatching pattern in the red channel, opaque.
inline void PaintHatchedPage(vorn::TiledImage32& page)
{
    for (int y = 0; y < page.height; ++y) {
        vorn::TBpp32* row = page.ReadRow(page.RowBuffer(), 0, y, page.width);
        for (int x = 0; x < page.width; ++x) {
            const auto b = static_cast<vorn::TBpp32>(x * 255 / page.width);
            const auto g = static_cast<vorn::TBpp32>(y * 255 / page.height);
            const auto r = static_cast<vorn::TBpp32>(((x + y) % 24 < 3) ? 40 : 230);
            row[x] = 0xff000000u | r << 16 | g << 8 | b;
        }
        (void)page.WriteRow(row, 0, y, page.width);
    }
}

// A document made as a new page is (a paper layer, then the others), every
// layer painted over its band; null where any step failed.
inline std::unique_ptr<vorn::CMangaDocument> MakeBandedDocument(const TBandedPage& page)
{
    auto doc = std::make_unique<vorn::CMangaDocument>(nullptr, nullptr);
    bool ok = doc->Create(page.width, page.height, 2);
    for (int i = 1; ok && i < page.layers; ++i) {
        int index = 0;
        ok = doc->AddLayer32(&index, false) != nullptr;
    }
    for (int i = 0; ok && i < page.layers; ++i)
        ok = page.PaintBand(doc->GetLayer(i)->store32, i);
    if (!ok)
        doc.reset();
    return doc;
}

} // namespace bench_support
