/*
 * Checks when a layer's pixels become a pack entry and that the right pixels come back. MakeLayer
 * fills all three pixel stores, and WriteAndRead writes a real pack file with the layer between
 * two markers, then looks the entry up by name. One test goes through layer kinds and formats and
 * decodes what was written with the matching reader. The other varies the save options and looks
 * only at whether the entry exists.
 */
#include "engine/document/manga_layer.h"
#include "engine/file/layer_image_entry.h"
#include "engine/file/native_save_options.h"
#include "engine/file/pack_entry.h"
#include "engine/file/pack_reader.h"
#include "engine/file/pack_writer.h"
#include "engine/file/row_blocks.h"
#include "engine/file/tile_records.h"
#include "engine/support/file.h"
#include "pack_test_files.h"

#include <vector>

namespace vorn {
namespace layer_image_entry_test {

using LayerImageEntryTest = PackFileTest;

// A 200 x 150 layer of the kind with one drawn pixel in every store.
void MakeLayer(CMangaLayer& layer, std::uint32_t kind)
{
    layer.kind = kind;
    // A failed assertion here leaves only this helper, not the calling test, which then goes on
    // with a half-made layer.
    ASSERT_TRUE(layer.SetSize(200, 150));
    // Each store gets a different value, so an entry made from the wrong store shows up. The point
    // lies far from the origin and near the last row, 149, so data cut short would lose it.
    layer.store32.SetPixel(150, 140, 0xff102030u);
    layer.store8.SetPixel(150, 140, 77);
    layer.store1.SetPixel(150, 140, 1);
}

// Writes the layer between two marker entries and gives back its entry's
// data; `found` tells whether the entry exists at all.
std::vector<std::uint8_t> WriteAndRead(const LayerImageEntryTest& test, const CMangaLayer& layer, int format,
                                       const TKvxSaveOptions& options, bool& found, std::uint32_t& compression)
{
    const std::wstring path = test.Path("layers.bin");
    {
        // The inner scope ends the writer's life before the reader opens the same path.
        CFile f;
        EXPECT_TRUE(f.OpenWrite(path));
        EXPECT_TRUE(WritePacEntry(f, "x", 1, "before", kPacRaw));
        // Writing nothing still counts as success: this must be true for a vector layer or an
        // unknown format too. Only the later lookup tells the two outcomes apart.
        EXPECT_TRUE(WriteKvxLayerImage(f, format, "img", layer, options));
        EXPECT_TRUE(WritePacEntry(f, "y", 1, "after", kPacRaw));
        EXPECT_TRUE(FinishPack(f));
    }
    CPacReader reader;
    EXPECT_TRUE(reader.Open(path));
    TPacEntryHeader header;
    std::vector<std::uint8_t> data;
    found = reader.ReadEntry("img", header, data);
    // Taken before the lookup of the second marker, which reuses the header. It means something
    // only when the entry was found.
    compression = header.compression;
    // The marker behind the layer must be reachable whether or not the layer was written.
    EXPECT_TRUE(reader.FindEntry("after", header));
    return data;
}

TEST_F(LayerImageEntryTest, EachKindWritesItsOwnStoreInBothForms)
{
    struct Case {
        std::uint32_t kind;
        int format;
        bool written;
    };
    // A text layer is written as tile records but not as row blocks. Format 3 is neither form, so
    // even a 32-bit layer gives no entry.
    const Case cases[] = {
        {kLayer32bpp, kKvxTileRecords, true}, {kLayerText, kKvxTileRecords, true},
        {kLayer8bpp, kKvxTileRecords, true},  {kLayer1bpp, kKvxTileRecords, true},
        {kLayerVector, kKvxTileRecords, false}, {kLayerFolder, kKvxTileRecords, false},
        {kLayer32bpp, kKvxRowBlocks, true},   {kLayer8bpp, kKvxRowBlocks, true},
        {kLayer1bpp, kKvxRowBlocks, true},    {kLayerText, kKvxRowBlocks, false},
        {kLayer32bpp, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " format " << c.format);
        CMangaLayer layer;
        MakeLayer(layer, c.kind);
        bool found = false;
        std::uint32_t compression = 0;
        const std::vector<std::uint8_t> data = WriteAndRead(*this, layer, c.format, TKvxSaveOptions{}, found, compression);
        ASSERT_EQ(found, c.written);
        if (!found)
            continue;
        // Row blocks rely on the pack's zlib compression, while tile records are stored raw at
        // pack level.
        EXPECT_EQ(compression, c.format == kKvxRowBlocks ? kPacZlib : kPacRaw);
        CMangaLayer back;
        // Gives the target the same kind and size as the source. Its stores are then cleared, so
        // the pixel found below can only come from the entry's data.
        MakeLayer(back, c.kind);
        back.store32.Clear();
        back.store8.Clear();
        back.store1.Clear();
        const int n = static_cast<int>(data.size());
        // Text layers keep their pixels in the 32-bit store, so they share that branch. The
        // default branch is left with 1-bit layers, since the other kinds in the table are never
        // written.
        switch (c.kind == kLayerText ? kLayer32bpp : c.kind) {
        case kLayer32bpp:
            ASSERT_TRUE(c.format == kKvxRowBlocks ? ReadKvxRows32(back.store32, data.data(), n)
                                                  : ReadKvxTiles32(back.store32, data.data(), n));
            EXPECT_EQ(back.store32.GetPixel(150, 140), 0xff102030u);
            break;
        case kLayer8bpp:
            ASSERT_TRUE(c.format == kKvxRowBlocks ? ReadKvxRows8(back.store8, data.data(), n)
                                                  : ReadKvxTiles8(back.store8, data.data(), n));
            EXPECT_EQ(back.store8.GetPixel(150, 140), 77);
            break;
        default:
            ASSERT_TRUE(c.format == kKvxRowBlocks ? ReadKvxRows1(back.store1, data.data(), n)
                                                  : ReadKvxTiles1(back.store1, data.data(), n));
            EXPECT_EQ(back.store1.GetPixel(150, 140), 1);
            break;
        }
    }
}

TEST_F(LayerImageEntryTest, OptionsThatAskForNoPixelsWriteNothing)
{
    CMangaLayer layer;
    MakeLayer(layer, kLayer32bpp);
    layer.SetModified(false);
    struct Case {
        bool writePixels, modifiedOnly, modified, written;
    };
    // Switching pixels off wins even for a modified layer. With pixels on, an unmodified layer is
    // left out only when modified layers alone are asked for.
    for (const Case& c : {Case{false, false, true, false}, Case{true, true, false, false},
                          Case{true, true, true, true}, Case{true, false, false, true}}) {
        TKvxSaveOptions options;
        options.writePixels = c.writePixels;
        options.modifiedLayersOnly = c.modifiedOnly;
        layer.SetModified(c.modified);
        bool found = false;
        std::uint32_t compression = 0;
        (void)WriteAndRead(*this, layer, kKvxTileRecords, options, found, compression);
        // The flags print as digits: 110 means pixels on, modified only, layer not modified.
        EXPECT_EQ(found, c.written) << c.writePixels << c.modifiedOnly << c.modified;
    }
}

}  // namespace layer_image_entry_test
} // namespace vorn
