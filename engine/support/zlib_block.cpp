#include "engine/support/zlib_block.h"

#include "engine/support/byte_buffer.h"

#include <QByteArray>

#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include <zlib.h>

namespace vorn {
namespace {

constexpr int kQtPrefixBytes = 4;
constexpr std::size_t kChunkBytes = 32 * 1024;
constexpr int kScratchLimit = 4 * 1024 * 1024;

enum class InflateResult { Complete, Stopped, Corrupt };

// Inflates the block piece by piece and hands each piece to take(bytes, n),
// which returns false to stop. Qt's qUncompress is not used because it
// allocates whatever size the prefix claims and keeps doubling its buffer
// for as long as the stream produces output.
template <class Take>
InflateResult InflateBlock(const std::uint8_t* src, int len, Take take)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return InflateResult::Corrupt;
    zs.next_in = const_cast<Bytef*>(src);
    zs.avail_in = static_cast<uInt>(len);
    std::uint8_t chunk[kChunkBytes];
    InflateResult result = InflateResult::Corrupt;
    for (;;) {
        zs.next_out = chunk;
        zs.avail_out = static_cast<uInt>(kChunkBytes);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const std::size_t produced = kChunkBytes - zs.avail_out;
        if (produced > 0 && !take(chunk, produced)) {
            result = InflateResult::Stopped;
            break;
        }
        if (rc == Z_STREAM_END) {
            result = InflateResult::Complete;
            break;
        }
        // With a fresh output chunk each round, Z_BUF_ERROR means the input
        // ran out before the stream ended: the block is truncated.
        if (rc != Z_OK)
            break;
    }
    inflateEnd(&zs);
    return result;
}

} // namespace

bool ZlibCompress(const std::uint8_t* src, int len, std::uint8_t* dst, int& outLen, int capacity)
{
    outLen = 0;
    if (len < 0 || (len > 0 && !src))
        return false;
    const QByteArray packed = qCompress(src, len, -1);
    if (packed.size() < kQtPrefixBytes)
        return false;
    outLen = packed.size() - kQtPrefixBytes;
    if (capacity < outLen || (outLen > 0 && !dst))
        return false;
    if (outLen > 0)
        std::memcpy(dst, packed.constData() + kQtPrefixBytes, static_cast<std::size_t>(outLen));
    return true;
}

bool ZlibDecompress(const std::uint8_t* src, int len, std::uint8_t* dst, int& outLen, int expectedSize)
{
    if (!src || len <= 0 || expectedSize < 0 || (expectedSize > 0 && !dst))
        return false;
    // The destination is written only once the whole stream has proved
    // complete and small enough. Small blocks (tiles, the common case) go
    // through a scratch copy; for large ones a second scratch buffer would
    // double the peak memory, so the stream is checked once and then inflated
    // again into place.
    std::vector<std::uint8_t> scratch;
    const bool viaScratch = expectedSize <= kScratchLimit;
    if (viaScratch) {
        try {
            scratch.resize(static_cast<std::size_t>(expectedSize));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    long long total = 0;
    const InflateResult result = InflateBlock(src, len, [&](const std::uint8_t* bytes, std::size_t n) {
        if (viaScratch && total + static_cast<long long>(n) <= expectedSize)
            std::memcpy(scratch.data() + total, bytes, n);
        total += static_cast<long long>(n);
        // Past the int range the length cannot be reported; stop counting.
        return total <= INT_MAX;
    });
    if (result != InflateResult::Complete || total == 0)
        return false;
    outLen = static_cast<int>(total);
    if (total > expectedSize)
        return false;
    if (viaScratch) {
        std::memcpy(dst, scratch.data(), static_cast<std::size_t>(total));
        return true;
    }
    long long written = 0;
    const InflateResult again = InflateBlock(src, len, [&](const std::uint8_t* bytes, std::size_t n) {
        std::memcpy(dst + written, bytes, n);
        written += static_cast<long long>(n);
        return true;
    });
    return again == InflateResult::Complete && written == total;
}

bool ZlibDecompressInto(const std::uint8_t* src, int len, std::uint8_t* dst, int& outLen, int expectedSize)
{
    if (!src || len <= 0 || expectedSize < 0 || (expectedSize > 0 && !dst))
        return false;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = const_cast<Bytef*>(src);
    zs.avail_in = static_cast<uInt>(len);
    zs.next_out = dst;
    zs.avail_out = static_cast<uInt>(expectedSize);
    int rc = inflate(&zs, Z_FINISH);
    const long long total = static_cast<long long>(expectedSize) - zs.avail_out;
    if (rc != Z_STREAM_END && zs.avail_out == 0 && rc != Z_DATA_ERROR && rc != Z_MEM_ERROR &&
        rc != Z_NEED_DICT) {
        // dst is full: the stream may still end here, or run on past it.
        std::uint8_t beyond[1];
        zs.next_out = beyond;
        zs.avail_out = 1;
        rc = inflate(&zs, Z_FINISH);
        if (zs.avail_out == 0)
            rc = Z_BUF_ERROR;
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END || total == 0)
        return false;
    outLen = static_cast<int>(total);
    return true;
}

bool ZlibDecompressToBuffer(const std::uint8_t* src, int len, CByteBuffer& out, int maxSize)
{
    if (!src || len <= 0 || maxSize <= 0)
        return false;
    try {
        std::vector<std::uint8_t> inflated;
        const InflateResult result = InflateBlock(src, len, [&](const std::uint8_t* bytes, std::size_t n) {
            if (inflated.size() + n > static_cast<std::size_t>(maxSize))
                return false;
            inflated.insert(inflated.end(), bytes, bytes + n);
            return true;
        });
        if (result != InflateResult::Complete || inflated.empty())
            return false;
        out.Append(inflated.data(), static_cast<int>(inflated.size()));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace vorn
