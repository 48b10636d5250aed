/*
 * Stores and fetches bits, integers and byte runs at one shared cursor, bytePos plus bitPos, in a
 * block that grows on demand. A writer first reserves room, then copies at the cursor and moves
 * it; a reader checks the capacity, copies and moves the same cursor. At a byte boundary the work
 * is plain byte access or memcpy, and elsewhere it goes through CopyBits. To read back what was
 * written, the caller moves the cursor back, for instance with Rewind, and repeats the same
 * sequence of widths and alignments.
 */
#include "engine/support/bit_buffer.h"

#include "engine/support/bit_runs.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace vorn {
namespace {

constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();
// Unaligned byte runs are shifted in pieces whose bit count fits an int.
constexpr std::int64_t kPieceBytes = 1 << 24;

// A block of several megabytes (a whole layer's tile stream in the undo
// history) asks for huge pages: written in 4 KiB pages its first touch costs
// one page fault per page, tens of thousands per record.
void PreferHugePages(void* block, std::int64_t bytes)
{
    constexpr std::int64_t kHugePage = std::int64_t{2} << 20;
    constexpr std::uintptr_t kPage = 4096;
    // Blocks under 8 MiB are left alone.
    if (bytes < 4 * kHugePage)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    // madvise needs a page-aligned start, and the advice should cover no page shared with other
    // allocations. So the start is rounded up and the end down: a block of 0x800000 bytes at
    // 0x1010 is advised from 0x2000 to 0x801000. The result is ignored because the call is a hint.
    const std::uintptr_t begin = (start + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = (start + static_cast<std::uintptr_t>(bytes)) & ~(kPage - 1);
    if (end > begin)
        (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace

// The step is kept at 1 or more because ReserveBytes divides by it.
CBitBuffer::CBitBuffer(int growStep_) : initialGrowStep(std::max(growStep_, 1)), growStep(initialGrowStep) {}

CBitBuffer::~CBitBuffer()
{
    Reset();
}

void CBitBuffer::Reset()
{
    std::free(data);
    data = nullptr;
    capacity = 0;
    bytePos = 0;
    bitPos = 0;
    growStep = initialGrowStep;
}

bool CBitBuffer::Reserve(int n)
{
    return ReserveBytes(n);
}

// Bytes gained this way hold indeterminate values until written.
bool CBitBuffer::ReserveUncleared(std::int64_t n)
{
    return n >= 0 && ReserveBytes(n, false);
}

// Ensures room for n bytes after the cursor, growing in multiples of growStep. With a step of 1024
// and an empty block, 10 bytes give a capacity of 1024 and 3000 bytes give 1024 * (2 + 1) = 3072.
// Growth may move the block, so pointers into it do not outlive this call.
bool CBitBuffer::ReserveBytes(std::int64_t n, bool zeroed)
{
    // In mid-byte, n bytes end one byte further on, so that byte is counted too.
    const std::int64_t partial = bitPos != 0 ? 1 : 0;
    const std::int64_t need = bytePos + n + partial;
    if (capacity >= need)
        return true;
    std::int64_t step = growStep;
    if (n + partial >= growStep)
        step = std::int64_t{growStep} * (n / growStep + 1);
    // bytePos is public and may have been set past the capacity; the growth then has to span that
    // gap as well.
    step = std::max(step, need - capacity);
    // Positions and the capacity are ints: a block past that range fails
    // here rather than wrapping later.
    const std::int64_t newCapacity = capacity + step;
    if (newCapacity > kIntMax)
        return false;
    // When realloc fails the old block stays valid, so data is replaced after the check, not
    // before.
    void* block = std::realloc(data, static_cast<std::size_t>(newCapacity));
    if (!block)
        return false;
    data = static_cast<std::uint8_t*>(block);
    // The advice has to precede the clearing below, which is the first touch of the new pages.
    PreferHugePages(data, newCapacity);
    if (zeroed)
        std::memset(data + capacity, 0, static_cast<std::size_t>(step));
    capacity = static_cast<int>(newCapacity);
    return true;
}

// Block and contents stay. Writing again after this goes over old bytes, so bits skipped then keep
// their old values, not zero.
bool CBitBuffer::Rewind()
{
    bytePos = 0;
    bitPos = 0;
    return true;
}

// Moves without reserving, so the caller has checked the room. From byte 2, bit 6, a count of 5
// gives 16 + 6 + 5 = 27, which is byte 3, bit 3. The sum is 64-bit because a large bytePos times 8
// passes the int range.
void CBitBuffer::AdvanceBits(std::int64_t count)
{
    const std::int64_t p = std::int64_t{bytePos} * 8 + bitPos + count;
    bytePos = static_cast<int>(p / 8);
    bitPos = static_cast<int>(p % 8);
}

// The bit position is kept, except when a backward move is stopped at the start, where it becomes
// 0.
bool CBitBuffer::SkipBytes(int n)
{
    if (n < 0) {
        const std::int64_t p = std::int64_t{bytePos} + n;
        if (p < 0) {
            bytePos = 0;
            bitPos = 0;
        } else {
            bytePos = static_cast<int>(p);
        }
        return true;
    }
    if (!ReserveBytes(n))
        return false;
    bytePos += n;
    return true;
}

bool CBitBuffer::SkipBits(int n)
{
    if (n < 0) {
        // Negated in 64 bits, since the lowest int has no positive counterpart. Going back 13 bits
        // from byte 3, bit 2: 2 - 5 is -3, so a byte is borrowed, giving bit 5 of byte 2, and the
        // one whole byte leaves byte 1, bit 5.
        const std::int64_t m = -std::int64_t{n};
        std::int64_t bits = bitPos - m % 8;
        std::int64_t bytes = bytePos;
        if (bits < 0) {
            bits += 8;
            bytes -= 1;
        }
        bytes -= m / 8;
        if (bytes < 0) {
            bytes = 0;
            bits = 0;
        }
        bytePos = static_cast<int>(bytes);
        bitPos = static_cast<int>(bits);
        return true;
    }
    // bitPos and the odd bits of n can add up to 14, reaching a second byte beyond n / 8; hence
    // the 2.
    if (!ReserveBytes(n / 8 + 2))
        return false;
    AdvanceBits(n);
    return true;
}

// From byte 5, bit 3 with n = 4, the first skip reaches byte 6 and the second adds 2 to reach byte
// 8. An n of zero or less changes nothing.
bool CBitBuffer::AlignTo(int n)
{
    if (n <= 0)
        return true;
    if (bitPos != 0 && !SkipBits(8 - bitPos))
        return false;
    if (n == 1 || bytePos % n == 0)
        return true;
    return SkipBytes(n - bytePos % n);
}

bool CBitBuffer::ReadBits(std::uint8_t* dst, int count)
{
    if (count <= 0 || !data)
        return false;
    // The limit is the capacity, not the end of what was written: reading past the last write
    // yields whatever the block holds there.
    if (std::int64_t{bytePos} * 8 + bitPos + count > std::int64_t{capacity} * 8)
        return false;
    CopyBits(data + bytePos, bitPos, count, dst, 0, 0);
    AdvanceBits(count);
    return true;
}

std::uint32_t CBitBuffer::ReadValue(int n)
{
    if (n < 1 || n > 32)
        return 0;
    // ReadBits leaves the other bits of its target alone, so these zeros become the high bits of a
    // value narrower than 32.
    std::uint8_t bytes[4] = {0, 0, 0, 0};
    if (!ReadBits(bytes, n))
        return 0;
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16
         | std::uint32_t{bytes[3]} << 24;
}

int CBitBuffer::ReadSigned(int n)
{
    std::uint32_t v = ReadValue(n);
    // Copies the sign bit upwards: with n = 4, 1101 becomes -3. A width of 32 is left out because
    // it needs no extension and shifting by 32 is undefined.
    if (n >= 1 && n < 32 && ((v >> (n - 1)) & 1u))
        v |= ~0u << n;
    return static_cast<int>(v);
}

std::uint8_t CBitBuffer::ReadU8()
{
    if (!data || bytePos >= capacity)
        return 0;
    if (bitPos == 0)
        return data[bytePos++];
    std::uint8_t v = 0;
    return ReadBits(&v, 8) ? v : 0;
}

std::uint16_t CBitBuffer::ReadU16()
{
    if (!data || std::int64_t{bytePos} + 1 >= capacity)
        return 0;
    if (bitPos == 0) {
        const std::uint16_t v = static_cast<std::uint16_t>(data[bytePos] | data[bytePos + 1] << 8);
        bytePos += 2;
        return v;
    }
    // The test above covers two bytes; the third one an unaligned value touches is covered by the
    // check inside ReadBits.
    return static_cast<std::uint16_t>(ReadValue(16));
}

std::uint32_t CBitBuffer::ReadU32()
{
    if (!data || std::int64_t{bytePos} + 3 >= capacity)
        return 0;
    if (bitPos == 0) {
        const std::uint8_t* p = data + bytePos;
        bytePos += 4;
        return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
    }
    return ReadValue(32);
}

// The caller has checked the range and moves whole bytes, so bitPos stays as it is. A full piece
// is 2^24 bytes, or 2^27 bits, which fits the int count of CopyBits.
void CBitBuffer::CopyOut(std::uint8_t* dst, std::int64_t len)
{
    for (std::int64_t done = 0; done < len;) {
        const std::int64_t piece = std::min(len - done, kPieceBytes);
        CopyBits(data + bytePos, bitPos, static_cast<int>(piece * 8), dst + done, 0, 0);
        bytePos += static_cast<int>(piece);
        done += piece;
    }
}

void CBitBuffer::CopyIn(const std::uint8_t* src, std::int64_t len)
{
    for (std::int64_t done = 0; done < len;) {
        const std::int64_t piece = std::min(len - done, kPieceBytes);
        CopyBits(src + done, 0, static_cast<int>(piece * 8), data + bytePos, bitPos, 0);
        bytePos += static_cast<int>(piece);
        done += piece;
    }
}

// A length of zero or less is refused here, whereas WriteBytes accepts it as done. A reader of
// possibly empty runs has to skip the call itself.
bool CBitBuffer::ReadBytes(void* dst, int len)
{
    if (len <= 0 || !data || std::int64_t{bytePos} + len > capacity)
        return false;
    auto* out = static_cast<std::uint8_t*>(dst);
    if (bitPos == 0) {
        std::memcpy(out, data + bytePos, static_cast<std::size_t>(len));
        bytePos += len;
        return true;
    }
    // Unaligned, the last byte's bits reach into the byte after the run.
    if (std::int64_t{bytePos} + len + 1 > capacity)
        return false;
    CopyOut(out, len);
    return true;
}

// Replaces the bits under the run and keeps their neighbours, so it can also overwrite earlier
// content. A count of zero or less is refused.
bool CBitBuffer::WriteBits(const std::uint8_t* src, int count)
{
    if (count <= 0 || !ReserveBytes(count / 8 + 2))
        return false;
    CopyBits(src, 0, count, data + bytePos, bitPos, 0);
    AdvanceBits(count);
    return true;
}

bool CBitBuffer::WriteValue(int value, int n)
{
    if (n < 1 || n > 32)
        return false;
    // The unsigned cast keeps the two's complement bits: -3 in 4 bits is stored as 1101, which
    // ReadSigned(4) turns back into -3.
    const auto v = static_cast<std::uint32_t>(value);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    return WriteBits(bytes, n);
}

bool CBitBuffer::FillToByte(bool ones)
{
    if (bitPos == 0)
        return true;
    if (!ReserveBytes(1))
        return false;
    const std::uint8_t fill = ones ? 0xff : 0x00;
    return WriteBits(&fill, 8 - bitPos);
}

bool CBitBuffer::WriteU8(std::uint8_t v)
{
    if (bitPos != 0)
        return WriteBits(&v, 8);
    if (!ReserveBytes(1))
        return false;
    data[bytePos++] = v;
    return true;
}

bool CBitBuffer::WriteU16(std::uint16_t v)
{
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    // Both bytes share one reservation, so a failure cannot leave half a value behind.
    return WriteBytes(bytes, 2);
}

bool CBitBuffer::WriteU32(std::uint32_t v)
{
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    return WriteBytes(bytes, 4);
}

// src must not point into this buffer: the reservation may move the block before the copy.
bool CBitBuffer::WriteBytes(const void* src, int len)
{
    if (len <= 0)
        return true;
    const auto* in = static_cast<const std::uint8_t*>(src);
    if (bitPos != 0) {
        if (!ReserveBytes(std::int64_t{len} + 2))
            return false;
        CopyIn(in, len);
        return true;
    }
    if (!ReserveBytes(len))
        return false;
    std::memcpy(data + bytePos, in, static_cast<std::size_t>(len));
    bytePos += len;
    return true;
}

// The pointer holds until the next growth or Reset, so threads filling the claimed bytes must
// finish before more is written.
std::uint8_t* CBitBuffer::ClaimBytes(int n)
{
    if (n < 0 || bitPos != 0 || !ReserveBytes(n, false))
        return nullptr;
    std::uint8_t* start = data + bytePos;
    bytePos += n;
    return start;
}

bool CBitBuffer::PadToEven(bool ones)
{
    // Kept so that a failed second step also takes back the fill. From byte 4, bit 3, the fill
    // reaches byte 5 and one pad byte reaches 6.
    const int savedByte = bytePos, savedBit = bitPos;
    if (!FillToByte(ones))
        return false;
    if (bytePos % 2 != 0 && !WriteU8(ones ? 0xff : 0x00)) {
        bytePos = savedByte;
        bitPos = savedBit;
        return false;
    }
    return true;
}

bool CBitBuffer::PadTo4(bool ones)
{
    const int savedByte = bytePos, savedBit = bitPos;
    if (!FillToByte(ones))
        return false;
    if (bytePos % 4 == 0)
        return true;
    const std::uint8_t fill = ones ? 0xff : 0x00;
    const std::uint8_t pad[3] = {fill, fill, fill};
    // A position already at a multiple of 4 has returned, so 1 to 3 bytes are due: byte 9 takes 3
    // to reach 12.
    if (!WriteBytes(pad, 4 - bytePos % 4)) {
        bytePos = savedByte;
        bitPos = savedBit;
        return false;
    }
    return true;
}

} // namespace vorn
