// libFuzzer entry for the readers of native document files, fed from
// memory so that one core runs thousands of inputs a second. The first byte
// chooses the road: 0 decodes the rest as the tile records of a 32-, 8- and
// 1-bit store, 1 reads it as a pack, 3 writes it to a file and verifies,
// peeks and opens it there (the slow road of the file functions), anything
// else opens it as a whole document from memory; only road 4 rebuilds the
// reduced levels, which cost more than all the reading.
#include "engine/document/manga_document.h"
#include "engine/file/document_peek.h"
#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "engine/file/pack_reader.h"
#include "engine/file/tile_records.h"
#include "fuzz_support.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

void DecodeTiles(const std::uint8_t* data, int size)
{
    vorn::TiledImage32 s32;
    vorn::TiledImage8 s8;
    vorn::TiledImage1 s1;
    if (s32.Resize(300, 200))
        (void)vorn::ReadKvxTiles32(s32, data, size);
    if (s8.Resize(300, 200))
        (void)vorn::ReadKvxTiles8(s8, data, size);
    if (s1.Resize(300, 200))
        (void)vorn::ReadKvxTiles1(s1, data, size);
}

void ReadPack(const std::uint8_t* data, std::size_t size)
{
    vorn::CPacReader reader;
    if (!reader.OpenMemory(data, size))
        return;
    for (const char* name : {"thumb", "icc_rgb", "layer0img", "layer0vector0", "layer0overlay0", "missing"}) {
        vorn::TPacEntryHeader header;
        std::vector<std::uint8_t> bytes;
        (void)reader.ReadEntry(name, header, bytes);
    }
}

void OpenFile(const std::uint8_t* data, std::size_t size)
{
    const QString name = vorn::fuzz::WriteInput(QStringLiteral("input.kvx"), data, size);
    if (name.isEmpty())
        return;
    const std::wstring path = name.toStdWString();
    (void)vorn::VerifyKvxFile(path);
    vorn::TKvxPeekInfo peek;
    (void)vorn::PeekKvxFile(path, peek);
    vorn::CImage32 thumb;
    int w = 0;
    int h = 0;
    (void)vorn::PeekKvxThumbnail(thumb, path, w, h);
    vorn::CMangaDocument doc(nullptr, nullptr);
    vorn::TKvxReadInfo info;
    (void)vorn::LoadKvxDocument(doc, path, nullptr, info, nullptr);
}

void OpenMemory(const std::uint8_t* data, std::size_t size, bool rebuildLevels)
{
    vorn::CMangaDocument doc(nullptr, nullptr);
    vorn::TKvxReadInfo info;
    info.rebuildLevels = rebuildLevels;
    (void)vorn::LoadKvxDocumentFromMemory(doc, data, size, nullptr, info, nullptr);
}

} // namespace

// Text objects without stored pixels are drawn anew through Qt's fonts.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vorn::fuzz::StartGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint8_t road = 0;
    if (!vorn::fuzz::TakeRoad(data, size, road))
        return 0;
    switch (road) {
    case 0:
        DecodeTiles(data, static_cast<int>(size));
        break;
    case 1:
        ReadPack(data, size);
        break;
    case 3:
        OpenFile(data, size);
        break;
    default:
        OpenMemory(data, size, road == 4);
        break;
    }
    return 0;
}
