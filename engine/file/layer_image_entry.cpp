/*
 * Stores one layer's pixels as a named pack entry. The layer's kind picks the store and the format
 * picks the encoding: tile records are written at once or queued when the options carry a queue,
 * while row blocks are always encoded in memory and written directly. True can also mean that
 * there was nothing to write.
 */
#include "engine/file/layer_image_entry.h"

#include "engine/document/manga_layer.h"
#include "engine/file/native_save_options.h"
#include "engine/file/pack_entry.h"
#include "engine/file/pack_writer.h"
#include "engine/file/row_blocks.h"
#include "engine/file/tile_records.h"
#include "engine/support/bit_buffer.h"
#include "engine/support/file.h"

namespace vorn {

namespace {

// Writes the entry, or queues it at the pack's position when a queue is given.
template <class TStore>
bool WriteOrQueueTileEntry(CFile& pack, const std::string& entryName, const TStore& store, bool zlib,
                           const TTileRecordReuse& reuse, CKvxTileEntryQueue* queue)
{
    if (!queue)
        return WriteKvxTileEntry(pack, entryName, store, zlib, reuse);
    // The queue's Add reports nothing back here, so a bad name has to fail the save now.
    if (!IsValidPacName(entryName))
        return false;
    queue->Add(pack.position, entryName, store, zlib, reuse);
    return true;
}

bool WriteTileRecords(CFile& pack, const std::string& entryName, const CMangaLayer& layer, bool zlib,
                      const TTileRecordReuse& reuse, CKvxTileEntryQueue* queue)
{
    switch (layer.kind) {
    case kLayer32bpp:
    case kLayerText:
        return WriteOrQueueTileEntry(pack, entryName, layer.store32, zlib, reuse, queue);
    case kLayer8bpp:
        return WriteOrQueueTileEntry(pack, entryName, layer.store8, zlib, reuse, queue);
    case kLayer1bpp:
        return WriteOrQueueTileEntry(pack, entryName, layer.store1, zlib, reuse, queue);
    // Vector and folder layers end here, with no entry and no error.
    default:
        return true;
    }
}

bool WriteRowBlocks(CFile& pack, const std::string& entryName, const CMangaLayer& layer)
{
    CBitBuffer buffer(kRowBlockGrowStep);
    bool written = false;
    switch (layer.kind) {
    case kLayer32bpp:
        written = WriteKvxRows32(layer.store32, buffer);
        break;
    case kLayer8bpp:
        written = WriteKvxRows8(layer.store8, buffer);
        break;
    case kLayer1bpp:
        written = WriteKvxRows1(layer.store1, buffer);
        break;
    // Text layers land here too: unlike tile records, row blocks leave their 32-bit store
    // unwritten.
    default:
        return true;
    }
    // A failed encoding stops before the pack is touched, so no partial entry is written from the
    // buffer.
    return written && WritePacEntry(pack, buffer.data, buffer.bytePos, entryName, kPacZlib);
}

} // namespace

bool WriteKvxLayerImage(CFile& pack, int format, const std::string& entryName, const CMangaLayer& layer,
                        const TKvxSaveOptions& options)
{
    // An unmodified layer skipped here still returns true, so the caller can't take success as
    // proof that the entry exists.
    if (!options.writePixels || (options.modifiedLayersOnly && !layer.IsModified()))
        return true;
    switch (format) {
    case kKvxTileRecords:
        return WriteTileRecords(pack, entryName, layer, options.zlibTiles, options.tileRecords, options.tileEntries);
    case kKvxRowBlocks:
        return WriteRowBlocks(pack, entryName, layer);
    default:
        return true;
    }
}

} // namespace vorn
