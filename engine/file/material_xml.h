#pragma once
// A layer's material items as "Material" children of its element in the
// native document's XML part, in list order: bitmaps with their placement
// and the pack entry of their pixels (base name + item index, zlib row
// blocks of 32 bits), rectangular and polygonal frames with their geometry,
// width and colour.
//
// The reader bounds what a damaged element can ask for: a number that does
// not convert keeps the attribute's default, a bitmap whose pixels are
// missing becomes a transparent 1 x 1 item at its place, and the list's own
// limit refuses items beyond it.
//
// Application thread only.
#include <string>

class TiXmlElement;

namespace vorn {

class CFile;
class CMangaLayer;
class CPacReader;

// Appends one "Material" per item of the layer's list to element and writes
// the bitmaps' entries; false when an entry could not be written.
[[nodiscard]] bool WriteKvxMaterial(const CMangaLayer& layer, TiXmlElement* element, CFile& pack,
                                    const std::string& baseName);

// Appends an item per "Material" child of element to the layer's list, then
// renders the list (also without children). pack may be null: bitmaps then
// get a 1 x 1 image. The drawing is paid from the read's budget (without
// one, from an allowance for the layer's size): an item it refuses stays in
// the list undrawn, and the read is false. Memory running out for a
// picture throws bad_alloc, for the open to fail as out of memory.
[[nodiscard]] bool ReadKvxMaterial(CMangaLayer& layer, const TiXmlElement* element, CPacReader* pack,
                                   const std::string& baseName);

} // namespace vorn
