#pragma once
// A document as the two parts of a native file: the XML part (root
// `Kvwapp`: canvas, times, thumbnail, snaps, guides, colour settings, comic
// guide and the layer list) and the binary part, a pack of named entries
// (thumbnail, ICC profiles, layer stores). The container around them is
// kvx_container.h's.
//
// Application thread only; the document must not change meanwhile.
#include <cstdint>
#include <string>

#include "engine/support/progress.h"

class TiXmlDocument;

namespace vorn {

class CPacReader;
class CFontList;
class CMangaDocument;
struct TKvxReadInfo;
struct TKvxSaveOptions;

// Writes the XML part to xmlPath and the entries to the pack of the options
// (left open) or, without one, to a binary part file created at binaryPath.
// Sets the document's creation time when it is 0, increments its revision
// (also when the write then fails) and compacts its raster stores. False when
// the binary part, the thumbnail, a layer or the XML file cannot be written;
// no XML file and no binary part file of its own is left then (memory
// running out included), only the pack of the options. False, writing
// nothing, when both parts would have one name.
[[nodiscard]] bool WriteKvxParts(CMangaDocument& document, const std::wstring& xmlPath,
                                 const std::wstring& binaryPath, const TKvxSaveOptions& options);
// The same with the entries going to the options' pack, which must be
// given, and the XML part into outXml instead of a file.
[[nodiscard]] bool WriteKvxXmlText(CMangaDocument& document, std::string& outXml, const TKvxSaveOptions& options);

// Reads the XML part file into the document, the entries from the container
// file, whose binary part starts at binaryStart and which must be exactly
// binaryEnd bytes long. False, document untouched, when either file cannot
// be opened, the size differs, the XML is not well formed or the canvas
// size is malformed; once past those checks the read is true, and layers
// whose pixels could not be read are named in readInfo.missingLayers, layer
// elements that did not become layers in readInfo.droppedLayers.
// fontList may be null; progress too.
[[nodiscard]] bool ReadKvxParts(CMangaDocument& document, const std::wstring& xmlPartPath,
                                const std::wstring& containerPath, std::int64_t binaryStart, std::int64_t binaryEnd,
                                const CFontList* fontList, TKvxReadInfo& readInfo, TProgressCallback progress);
// The same from a parsed XML part and a pack reader already set to the
// binary part.
[[nodiscard]] bool ReadKvxXmlDocument(CMangaDocument& document, TiXmlDocument& xml, CPacReader& pack,
                                      const CFontList* fontList, TKvxReadInfo& readInfo, TProgressCallback progress);

} // namespace vorn
