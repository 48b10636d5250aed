/*
 * Finds the ICC profile in a PNG or JPEG stream by walking its chunks or marker segments, without
 * decoding any pixels. The path overloads open the file and pass it to the device overloads, which
 * expect the device to stand at the start of the image. For PNG the first profile chunk is
 * inflated and ends the search. For JPEG the profile may be split, so its pieces are gathered in
 * TJpegIccSegments and joined once the walk stops.
 */
#include "engine/compose/embedded_icc.h"

#include "engine/support/byte_buffer.h"
#include "engine/support/file_bytes.h"
#include "engine/support/zlib_block.h"

#include <QIODevice>
#include <QString>

#include <algorithm>
#include <cstring>

namespace vorn {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// A PNG chunk length is at most 2^31 - 1; the compressed profile is held to
// the same cap as the inflated one.
constexpr std::uint32_t kMaxPngChunkLength = 0x7fffffffu;
constexpr int kMaxPngNameLength = 79;

constexpr std::uint8_t kJpegIccId[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
// The 12 identifier bytes, then one byte for the sequence number and one for the total.
constexpr int kJpegIccHeaderSize = 14;

std::uint32_t BigEndian32(const std::uint8_t* p)
{
    // Each byte is widened to unsigned before the shift; as a plain int, a first byte of 0x80 or
    // more would reach the sign bit.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

int BigEndian16(const std::uint8_t* p) { return (int(p[0]) << 8) | p[1]; }

bool ReadExactly(QIODevice& device, void* dst, qint64 len) { return device.read(static_cast<char*>(dst), len) == len; }

// Skips len bytes that are known to lie inside the device.
bool Skip(QIODevice& device, qint64 len)
{
    // Seeking a file beyond its end can succeed, so the length has to be checked before the call.
    // On a sequential device a short skip shows up in the returned count.
    if (!device.isSequential())
        return device.seek(device.pos() + len);
    return device.skip(len) == len;
}

bool InflateIccp(const std::vector<std::uint8_t>& chunk, std::vector<std::uint8_t>& outProfile)
{
    // The profile name (1 to 79 bytes) ends at a zero inside the chunk.
    const auto searchEnd = chunk.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(chunk.size(), kMaxPngNameLength + 1));
    const auto nameEnd = std::find(chunk.begin(), searchEnd, std::uint8_t{0});
    // No zero within the first 80 bytes, the longest name plus its terminator.
    if (nameEnd == searchEnd)
        return false;
    // For the name "sRGB" the zero is at index 4, the method byte at 5 and the compressed stream
    // starts at 6. A chunk that ends with its name has no method byte, hence the size test before
    // the read.
    const std::size_t methodAt = static_cast<std::size_t>(nameEnd - chunk.begin()) + 1;
    if (methodAt >= chunk.size() || chunk[methodAt] != 0)
        return false;
    const std::size_t streamAt = methodAt + 1;
    CByteBuffer inflated;
    if (!ZlibDecompressToBuffer(chunk.data() + streamAt, static_cast<int>(chunk.size() - streamAt), inflated,
                                kMaxEmbeddedIccSize))
        return false;
    outProfile.assign(inflated.Data(), inflated.Data() + inflated.Size());
    return true;
}

// Collects segments in whatever order they come. The first one fixes the total; any contradiction
// clears consistent for good, and Join then fails.
struct TJpegIccSegments {
    int count = 0;
    std::vector<std::vector<std::uint8_t>> parts;
    bool consistent = true;

    void Add(const std::vector<std::uint8_t>& segment)
    {
        if (segment.size() < kJpegIccHeaderSize || std::memcmp(segment.data(), kJpegIccId, sizeof(kJpegIccId)) != 0)
            return; // another kind of APP2 data
        const int seq = segment[12];
        const int total = segment[13];
        if (total == 0 || seq == 0 || seq > total || (count != 0 && total != count)) {
            consistent = false;
            return;
        }
        if (count == 0) {
            count = total;
            parts.resize(static_cast<std::size_t>(count));
        }
        auto& part = parts[static_cast<std::size_t>(seq - 1)];
        // An empty part means "not seen yet", so a filled one is a repeated number. For the same
        // reason a segment without profile bytes is refused below.
        if (!part.empty()) {
            consistent = false;
            return;
        }
        part.assign(segment.begin() + kJpegIccHeaderSize, segment.end());
        if (part.empty())
            consistent = false;
    }

    // Segments that arrived as 3, 1, 2 are joined as 1, 2, 3; if 2 never came, its part is empty
    // and the result is false.
    bool Join(std::vector<std::uint8_t>& outProfile) const
    {
        if (!consistent || count == 0)
            return false;
        std::size_t size = 0;
        for (const auto& part : parts) {
            if (part.empty())
                return false;
            size += part.size();
        }
        outProfile.clear();
        // No cap is needed here: at most 255 parts of 65519 bytes make about 16.7 million, below
        // kMaxEmbeddedIccSize.
        outProfile.reserve(size);
        for (const auto& part : parts)
            outProfile.insert(outProfile.end(), part.begin(), part.end());
        return true;
    }
};

template <class TReader>
bool ReadFromPath(const QString& path, std::vector<std::uint8_t>& outProfile, TReader reader)
{
    outProfile.clear();
    CPlainFile file;
    if (!OpenPlainFile(file, path))
        return false;
    return reader(file, outProfile);
}

} // namespace

bool ReadPngIccProfile(QIODevice& device, std::vector<std::uint8_t>& outProfile)
{
    outProfile.clear();
    std::uint8_t signature[8];
    if (!ReadExactly(device, signature, 8) || std::memcmp(signature, kPngSignature, 8) != 0)
        return false;
    const qint64 fileSize = device.size();
    for (;;) {
        std::uint8_t header[8];
        if (!ReadExactly(device, header, 8))
            return false;
        const std::uint32_t length = BigEndian32(header);
        // Chunk data and CRC must lie inside the file.
        if (length > kMaxPngChunkLength || static_cast<qint64>(length) + 4 > fileSize - device.pos())
            return false;
        if (std::memcmp(header + 4, "iCCP", 4) == 0) {
            // Checked before the allocation, so a stored length cannot ask for more than the cap;
            // it also keeps the int cast in InflateIccp in range.
            if (length == 0 || length > static_cast<std::uint32_t>(kMaxEmbeddedIccSize))
                return false;
            std::vector<std::uint8_t> chunk(length);
            if (!ReadExactly(device, chunk.data(), length))
                return false;
            return InflateIccp(chunk, outProfile);
        }
        if (std::memcmp(header + 4, "IEND", 4) == 0)
            return false;
        if (!Skip(device, static_cast<qint64>(length) + 4))
            return false;
    }
}

bool ReadPngIccProfile(const QString& path, std::vector<std::uint8_t>& outProfile)
{
    // The lambda selects the device overload; the bare function name would be ambiguous as an
    // argument.
    return ReadFromPath(path, outProfile, [](QIODevice& d, std::vector<std::uint8_t>& o) { return ReadPngIccProfile(d, o); });
}

bool ReadJpegIccProfile(QIODevice& device, std::vector<std::uint8_t>& outProfile)
{
    outProfile.clear();
    std::uint8_t soi[2];
    if (!ReadExactly(device, soi, 2) || soi[0] != 0xff || soi[1] != 0xd8)
        return false;
    TJpegIccSegments segments;
    for (;;) {
        std::uint8_t marker[2];
        // Leaves the loop instead of failing, because a complete set gathered before the damage
        // still counts.
        if (!ReadExactly(device, marker, 2) || marker[0] != 0xff)
            break;
        // Fill bytes may pad a marker.
        while (marker[1] == 0xff) {
            if (!ReadExactly(device, marker + 1, 1))
                return segments.Join(outProfile);
        }
        // End of image or start of scan: after a scan header comes entropy-coded data, which
        // cannot be walked as segments.
        if (marker[1] == 0xd9 || marker[1] == 0xda)
            break;
        std::uint8_t lengthBytes[2];
        if (!ReadExactly(device, lengthBytes, 2))
            break;
        // The stored length includes its own two bytes: 2 means an empty segment, while 0 or 1 is
        // invalid and stops the walk.
        const int length = BigEndian16(lengthBytes) - 2;
        if (length < 0)
            break;
        if (marker[1] != 0xe2) {
            // Skip could seek past the end unnoticed, so the rest of the file is compared first.
            // APP2 segments need no such test, as a short read ends the loop.
            if (!device.isSequential() && length > device.size() - device.pos())
                break;
            if (!Skip(device, length))
                break;
            continue;
        }
        if (length == 0)
            continue;
        std::vector<std::uint8_t> segment(static_cast<std::size_t>(length));
        if (!ReadExactly(device, segment.data(), length))
            break;
        segments.Add(segment);
    }
    return segments.Join(outProfile);
}

bool ReadJpegIccProfile(const QString& path, std::vector<std::uint8_t>& outProfile)
{
    return ReadFromPath(path, outProfile, [](QIODevice& d, std::vector<std::uint8_t>& o) { return ReadJpegIccProfile(d, o); });
}

} // namespace vorn
