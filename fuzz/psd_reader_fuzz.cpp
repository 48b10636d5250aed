// libFuzzer entry for the PSD readers. The first byte chooses the road: 0
// reads the rest from memory into a document; anything else writes it to a
// file and runs the path readers too (the document reader and the probes,
// thumbnail and merged-image readers).
#include "engine/document/manga_document.h"
#include "engine/file/psd_probes.h"
#include "engine/file/psd_reader.h"
#include "fuzz_support.h"


#include <cstdint>
#include <string>

namespace {

void ReadDocument(const std::uint8_t* data, std::size_t size)
{
    vorn::CMangaDocument doc(nullptr, nullptr);
    vorn::TPsdOpenOptions options;
    (void)vorn::ReadPsdFromMemory(data, size, doc, options, nullptr);
}

void ReadPaths(const std::wstring& path)
{
    vorn::CMangaDocument doc(nullptr, nullptr);
    vorn::TPsdOpenOptions options;
    (void)vorn::ReadPsd(path, doc, options, nullptr);
    int depth = 0;
    (void)vorn::PsdProbeBitDepth(path, depth);
    (void)vorn::PsdIsRgb(path);
    vorn::CImage32 image;
    int w = 0;
    int h = 0;
    (void)vorn::PsdReadThumbnail(path, image, w, h, vorn::DecodePsdJpegThumbnail);
    (void)vorn::ReadPsdMergedImage32(path, image);
    vorn::CImage8 grey;
    vorn::CImage1 bits;
    (void)vorn::ReadPsdMergedImageMono(path, &grey, &bits);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint8_t road = 0;
    if (!vorn::fuzz::TakeRoad(data, size, road))
        return 0;
    if (road == 0) {
        ReadDocument(data, size);
        return 0;
    }
    const QString path = vorn::fuzz::WriteInput(QStringLiteral("input.psd"), data, size);
    if (!path.isEmpty())
        ReadPaths(path.toStdWString());
    return 0;
}
