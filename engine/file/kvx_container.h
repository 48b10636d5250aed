#pragma once
// The native document file: a 20-byte header (magic "kvwpack" and a zero
// byte, a reserved word 0, the XML part's length, the binary part's length,
// unsigned 32-bit little-endian), the XML part, then the binary part (a pack)
// which ends the file. Sizes stay below 2 GiB.
//
// Saving builds the XML part first (the small entries wait in memory, the
// layer images are only queued), then writes the header, the XML part and
// the pack in one pass into a file beside the target, the images streamed
// from the layers, flushes it to disk, checks it by reading it back and
// only then renames it over the target, so a failed save leaves the previous
// file as it was. Auto-save and the incremental save write the two parts to
// temporary files and join them the same way. A whole save in zlib tile
// records takes every tile whose content has a record among the document's
// tileRecords from there instead of compressing it (the file is byte for
// byte the file a save without them writes) and, once the file is in place,
// leaves the document the records the file holds. A whole load leaves it the records it read. Loading copies the XML part out to a temporary file and
// reads the binary part in place. The temporary part files have fixed names
// inside the temporary folder, so saving, loading and peeking never overlap:
// application thread only.
#include "engine/file/native_save_options.h"
#include "engine/support/progress.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

class CFontList;
class CMangaDocument;

inline constexpr int kKvxHeaderSize = 20;
inline constexpr char kKvxMagic[8] = {'k', 'v', 'w', 'p', 'a', 'c', 'k', '\0'};

// This process's own temporary folder (created on first use, ending in "/"),
// so two running programs never share the fixed part-file names. Its name
// carries the process id ("kvx-" pid "-" six characters), so the first use
// in a later process can remove the folders of processes that were killed.
std::wstring KvxTempFolder();
// Removes the folders of that shape inside parent whose process is gone;
// the number removed.
int RemoveStaleKvxTempFolders(const QString& parent);
std::wstring KvxXmlPartPath(const std::wstring& temporaryFolder);
std::wstring KvxBinaryPartPath(const std::wstring& temporaryFolder);

// 20 + xmlLength + binaryLength from the header; 0 for a missing file, one
// shorter than the header or with another magic.
std::int64_t GetKvxDeclaredSize(const std::wstring& path);
// The declared size is not 0 and equals the file's size.
bool IsCompleteKvxFile(const std::wstring& path);
// The file is complete, its XML part parses and every raster or text layer
// it lists has its image entry in the binary part.
[[nodiscard]] bool VerifyKvxFile(const std::wstring& path);

// False for options with a pack writer: the entries go into the file.
[[nodiscard]] bool SaveKvxDocument(CMangaDocument& document, const std::wstring& path, const TKvxSaveOptions& options);
// The parts at xmlPath and xmlPath with the extension ".kvwbin"; false,
// writing nothing, for a path without an extension or ending in ".kvwbin".
[[nodiscard]] bool WriteKvxPartFiles(CMangaDocument& document, const std::wstring& xmlPath,
                                     const TKvxSaveOptions& options);
// A container from two part files, which stay; the target is replaced only
// when everything was written.
[[nodiscard]] bool JoinKvxContainer(const std::wstring& xmlPartPath, const std::wstring& binaryPartPath,
                                    const std::wstring& path);

// What an incremental save measured, and how it reads the previous file.
struct TKvxIncrementalStats {
    // Milliseconds of each phase, in order: writing the parts, loading the
    // previous file, joining with the read-back check.
    std::vector<int> phaseTimes;
    // Milliseconds of each layer image copied from the previous file.
    std::vector<int> copyTimes;
    // Used to load the previous file (its pixels are not read).
    TKvxReadInfo readInfo;
    TProgressCallback progress = nullptr;
};

// Saves the document to path writing only the images of modified layers;
// the image of every other raster or text layer is copied as stored from
// the layer of the same id in previousPath. Without a previous file this is
// a plain save. False when previousPath is path, when anything cannot be
// written or when the result does not read back (then path is untouched).
// The part files are the caller's paths and are removed afterwards, also
// when the save fails part way. Clears every layer's modified flag once the
// new file is in place; a failed save leaves the flags.
[[nodiscard]] bool SaveKvxIncremental(CMangaDocument& document, TKvxIncrementalStats& stats,
                                      const std::wstring& previousPath, const std::wstring& xmlPartPath,
                                      const std::wstring& binaryPartPath, const std::wstring& path);

// fontList and progress may be null.
[[nodiscard]] bool LoadKvxDocument(CMangaDocument& document, const std::wstring& path, const CFontList* fontList,
                                   TKvxReadInfo& readInfo, TProgressCallback progress);
[[nodiscard]] bool LoadKvxDocumentVia(CMangaDocument& document, const std::wstring& path,
                                      const std::wstring& temporaryFolder, const CFontList* fontList,
                                      TKvxReadInfo& readInfo, TProgressCallback progress);

// The same from a whole container held in memory (size bytes at data),
// without temporary files: the XML part is parsed in place and the entries
// are read from the bytes.
[[nodiscard]] bool LoadKvxDocumentFromMemory(CMangaDocument& document, const std::uint8_t* data, std::size_t size,
                                             const CFontList* fontList, TKvxReadInfo& readInfo,
                                             TProgressCallback progress);

// Copies the XML part to the temporary folder's XML part file (its path is
// returned in outXmlPath whatever happens) after checking the header: the
// magic, a reserved word of 0 and an XML part inside the file. Memory
// running out throws bad_alloc, here and in the form below.
[[nodiscard]] bool SplitKvxContainer(const std::wstring& path, const std::wstring& temporaryFolder,
                                     std::wstring& outXmlPath, std::int64_t& outBinaryStart,
                                     std::int64_t& outBinaryEnd);
// As the split, but the XML part goes into outXmlText with a terminating
// zero byte.
[[nodiscard]] bool ReadKvxXmlToMemory(const std::wstring& path, std::vector<char>& outXmlText,
                                      std::int64_t& outBinaryStart, std::int64_t& outBinaryEnd);

} // namespace vorn
