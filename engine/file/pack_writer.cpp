/*
 * Appends entries to a pack, each a fixed-size encoded header followed by its stored bytes. A
 * whole entry goes out in one call, after its arguments, compression and header encoding have been
 * settled. A streamed entry needs three steps in order: reserve a zeroed header and keep its
 * position, write the data, then go back and fill the header in. Both ways share the wrapper's
 * position and its writeFailed flag, which the closing step turns into one result.
 */
#include "engine/file/pack_writer.h"

#include "engine/support/file.h"
#include "engine/support/zlib_block.h"

#include <climits>
#include <memory>
#include <new>

namespace vorn {
namespace {

// Room beyond the data for a stream that does not shrink.
constexpr int kCompressSlack = 65536;

void WriteHeader(CFile& file, const std::uint8_t (&bytes)[kPacHeaderSize])
{
    file.Write(bytes, kPacHeaderSize);
}

} // namespace

bool WritePacEntry(CFile& file, const void* data, int length, const std::string& name, std::uint32_t compression)
{
    if (length < 0 || (length > 0 && !data) || (compression != kPacRaw && compression != kPacZlib) ||
        !IsValidPacName(name))
        return false;
    TPacEntryHeader header;
    header.name = name;
    header.compression = compression;
    header.originalSize = static_cast<std::uint32_t>(length);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::unique_ptr<std::uint8_t[]> packed;
    int storedSize = length;
    if (compression == kPacZlib) {
        // Keeps length + kCompressSlack from overflowing int.
        if (length > INT_MAX - kCompressSlack)
            return false;
        const int capacity = length + kCompressSlack;
        packed.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(capacity)]);
        if (!packed || !ZlibCompress(bytes, length, packed.get(), storedSize, capacity))
            return false;
        bytes = packed.get();
    }
    header.storedSize = static_cast<std::uint32_t>(storedSize);
    std::uint8_t encoded[kPacHeaderSize];
    if (!EncodePacHeader(header, encoded))
        return false;
    WriteHeader(file, encoded);
    if (storedSize > 0)
        file.Write(bytes, storedSize);
    return true;
}

void WritePacPlaceholder(CFile& file, std::int64_t& outPosition)
{
    outPosition = file.position;
    const std::uint8_t zeros[kPacHeaderSize] = {};
    WriteHeader(file, zeros);
}

bool RewritePacHeader(CFile& file, std::int64_t position, std::int64_t size, const std::string& name)
{
    if (size < 0 || size > INT_MAX - kPacHeaderSize || position < 0)
        return false;
    TPacEntryHeader header;
    header.name = name;
    header.storedSize = static_cast<std::uint32_t>(size);
    header.originalSize = header.storedSize;
    std::uint8_t encoded[kPacHeaderSize];
    if (!EncodePacHeader(header, encoded))
        return false;
    // With a placeholder at 1000 and 500 data bytes after it, position is 1632 and back is 632:
    // skip back 632, write 132, skip forward 500.
    const std::int64_t back = file.position - position;
    if (back < kPacHeaderSize || back > INT_MAX)
        return false;
    // A failed skip leaves the position in doubt, so the pack is marked failed and FinishPack
    // reports it.
    if (!file.Skip(static_cast<int>(-back))) {
        file.writeFailed = true;
        return false;
    }
    WriteHeader(file, encoded);
    if (!file.Skip(static_cast<int>(back - kPacHeaderSize))) {
        file.writeFailed = true;
        return false;
    }
    return true;
}

bool FinishPack(CFile& file)
{
    const bool written = !file.writeFailed;
    // Close stands first so that it runs even after a failed write.
    return file.Close() && written;
}

} // namespace vorn
