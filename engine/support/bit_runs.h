#pragma once
// Runs of bits combined into byte arrays at any bit offset: the primitives
// under the 1-bit rows and images. Bits are least significant first (see
// bit_table.h). Combine modes, d the destination bit and s the source bit:
//   0 copy s, 1 d and s, 2 d or s, 3 d and not s, 4 d xor s;
// any other mode leaves the destination unchanged. Bits outside a run are
// never changed, and only the bytes a run covers are touched. Offsets and
// counts are not negative. Safe to call from parallel tasks on disjoint
// destinations.
#include <cstdint>

namespace vorn {

// Combines n bits (1..8) taken from src[0] from bit srcBit into dst from bit
// dstBit (mod 8) of dst[0]; the run may spill into dst[1], never past the
// end of the source byte (n is cut there).
void CombineBits(const std::uint8_t* src, int srcBit, int n, std::uint8_t* dst, int dstBit, int mode);

// Combines n bits of any length from bit offset srcBitOffset of src into
// bit offset dstBitOffset of dst.
void CopyBits(const std::uint8_t* src, int srcBitOffset, int n, std::uint8_t* dst, int dstBitOffset, int mode);

// Combines a run of n bits (1..8, cut at the end of the byte) into dst[0]
// from bit dstBit. The run is the n low bits of -value: value 1 gives ones,
// value 0 zeros.
void CombineValueBits(std::uint8_t* dst, int dstBit, int n, int value, int mode);

// Combines a run of n bits of any length, each the bit of value (0 or 1, as
// for CombineValueBits), into dst from bit offset dstBitOffset: the fill of
// 1-bit rows.
void CopyBitsToBytes(std::uint8_t* dst, int dstBitOffset, int n, int value, int mode);

} // namespace vorn
