#pragma once
// Writing entries of a pack into a file wrapper opened for writing. The
// entry writers report refused names and failed compression; failed file
// writes mark the wrapper and show in FinishPack, so a series of entries is
// written first and checked once. A refused entry writes nothing, so the
// pack stays well-formed.
//
// An entry of unknown size is streamed: WritePacPlaceholder reserves its
// header, the caller writes the data straight to the file, and
// RewritePacHeader fills the header in as a raw entry.
#include "engine/file/pack_entry.h"

#include <cstdint>
#include <string>

namespace vorn {

class CFile;

// Writes one whole entry, its data stored raw (kPacRaw) or as a zlib stream
// (kPacZlib). False, nothing written, for a name of 64 or more bytes, an
// unknown compression, a negative length, or a failed compression.
[[nodiscard]] bool WritePacEntry(CFile& file, const void* data, int length, const std::string& name,
                                 std::uint32_t compression);
// Reserves a header: outPosition receives the current write position, then
// 132 zero bytes are written.
void WritePacPlaceholder(CFile& file, std::int64_t& outPosition);
// Writes a raw header for size data bytes at position and returns to the
// current write position. False, nothing written, for a name that does not
// fit or a size that does not fit a pack (sizes stay below 2 GiB).
[[nodiscard]] bool RewritePacHeader(CFile& file, std::int64_t position, std::int64_t size, const std::string& name);
// Closes the file (a file from OpenWrite replaces its target now); true
// when no write failed since it was opened.
[[nodiscard]] bool FinishPack(CFile& file);

} // namespace vorn
