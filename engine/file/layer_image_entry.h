#pragma once
// One layer's pixel store as one entry of a pack: the document writer and
// the auto-save step writer store every raster layer this way.
#include <string>

namespace vorn {

class CFile;
class CMangaLayer;
struct TKvxSaveOptions;

enum EKvxLayerImageFormat : int {
    kKvxRowBlocks = 1,
    kKvxTileRecords = 2,
};

// Writes the layer's store as the entry entryName at the pack's write
// position: tile records (text layers use their 32-bit store) or zlib row
// blocks (32-, 8- and 1-bit layers). Layers without a store of the form,
// unknown formats, options that ask for no pixels and unmodified layers
// under modifiedLayersOnly write nothing and succeed.
[[nodiscard]] bool WriteKvxLayerImage(CFile& pack, int format, const std::string& entryName, const CMangaLayer& layer,
                                      const TKvxSaveOptions& options);

} // namespace vorn
