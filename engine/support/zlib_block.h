#pragma once
// Compressed blocks of the engine's file formats: plain zlib streams
// (RFC 1950, zlib's default level) without the 4-byte size prefix that Qt's
// qCompress puts in front. A block carries no length of its own; the record
// around it stores the uncompressed size. Trailing bytes after the end of
// the stream (record padding) are ignored.
//
// Blocks come from files, so the readers never trust them: the output is
// bounded by what the caller says it can take, and a truncated, corrupt or
// oversized block is a clean false. All functions are re-entrant.
#include <cstdint>

namespace vorn {

class CByteBuffer;

// Compresses len bytes. outLen receives the block's length in every case;
// the block is copied to dst only when it fits in capacity bytes.
[[nodiscard]] bool ZlibCompress(const std::uint8_t* src, int len, std::uint8_t* dst, int& outLen, int capacity);

// Inflates a block into dst, which holds expectedSize bytes; nothing beyond
// them is ever written or allocated. True when the block is a complete, valid
// stream that inflates to 1..expectedSize bytes; outLen then receives the
// length. A complete stream that is longer than expectedSize gives false with
// its true length in outLen (counted without storing it). A truncated or
// corrupt block gives false and leaves outLen alone. After a false, dst is
// untouched.
[[nodiscard]] bool ZlibDecompress(const std::uint8_t* src, int len, std::uint8_t* dst, int& outLen, int expectedSize);

// ZlibDecompress for a caller that owns dst outright: the block inflates
// straight into it, without a scratch copy, so after a false dst holds
// undefined bytes. The answer and, after a true, outLen are those of
// ZlibDecompress.
[[nodiscard]] bool ZlibDecompressInto(const std::uint8_t* src, int len, std::uint8_t* dst, int& outLen,
                                      int expectedSize);

// The largest output ZlibDecompressToBuffer accepts unless told otherwise.
constexpr int kZlibDefaultOutputCap = 256 * 1024 * 1024;

// Inflates a block whose size is not known and appends the output to out.
// False, with out unchanged, when nothing came out, the block is truncated
// or corrupt, or the output would pass maxSize bytes.
[[nodiscard]] bool ZlibDecompressToBuffer(const std::uint8_t* src, int len, CByteBuffer& out,
                                          int maxSize = kZlibDefaultOutputCap);

} // namespace vorn
