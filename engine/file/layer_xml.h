#pragma once
// One layer of a document as one `Layer` element of the native document's
// XML part, with its pixel store as the pack entry "layer" N "img" (N the
// layer's index, 0 at the bottom). The document writer and reader call these
// for each layer in table order; the element order is the table order and
// the tree travels as ids and parent ids.
//
// Application thread only; the document must not change meanwhile.
#include <string>
#include <vector>

class TiXmlElement;

namespace vorn {

class CFile;
class CFontList;
class CMangaDocument;
class CPacReader;
class CTileRecordSet;
class CMangaLayer;
struct TKvxLayerFinishes;
struct TKvxReadInfo;
struct TKvxSaveOptions;

// "layer" followed by the index in decimal: the prefix of every entry of
// that layer.
std::string KvxLayerEntryBase(int index);
// KvxLayerEntryBase(index) + "img".
std::string KvxLayerImageEntry(int index);

// Appends the element of layer index to `layers` and writes its store into
// the pack (unless the options ask for no pixels). Raster stores are
// compacted first: uniform tiles become fills, which the document keeps.
// False when the store could not be written.
[[nodiscard]] bool WriteKvxLayerElement(CMangaDocument& document, int index, TiXmlElement* layers, CFile& pack,
                                        const TKvxSaveOptions& options);

// Turns the element into a new layer directly above the active one (or, in
// matchById mode, into the existing layer of its id). Elements without a
// usable size, of an unknown kind, beyond a full table or naming an unknown
// id are skipped; outside matchById mode their names go on
// info.droppedLayers. A pixel entry that is missing, unreadable or damaged
// leaves the layer with what could be decoded and puts its name on
// info.missingLayers; memory running out throws bad_alloc, for the open to
// fail whole. The zlib tile records read whole go into readRecords
// (tile_records.h). fontList and readRecords may be null.
//
// Given finishes, a 32-bit or text layer read whole leaves its reduced
// levels, thumbnail and histogram to FinishKvxLayers instead of making them
// at once; only a read that makes a new layer of every element may pass it.
void ReadKvxLayerElement(CMangaDocument& document, const TiXmlElement* element, int index, CPacReader& pack,
                         const CFontList* fontList, TKvxReadInfo& info, int baseId,
                         CTileRecordSet* readRecords = nullptr, TKvxLayerFinishes* finishes = nullptr);

// Layers whose pixels are read and whose levels, thumbnail and histogram
// wait. Made one layer after another, between the reads of the next
// layers' pixels, they leave every core but one idle; made together after
// the last element they take every core.
struct TKvxLayerFinishes {
    struct TLayer {
        CMangaLayer* layer = nullptr;
        bool rebuildLevels = true;
        // The read made the first reduced level as it decoded the tiles.
        bool firstLevelMade = false;
    };
    std::vector<TLayer> layers;
};
// Finishes every layer waiting, each on one core, and empties the list.
void FinishKvxLayers(TKvxLayerFinishes& finishes);

} // namespace vorn
