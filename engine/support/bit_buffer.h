#pragma once
// A growable buffer written and read at any bit position, least significant
// bit first: the serialised records of the undo history and several file
// readers and writers.
//
// The buffer keeps no separate length: a writer takes bytePos (plus one when
// bitPos is not 0) as the length of what it wrote, and reads stay within
// `capacity`. Every aligned operation is the plain byte operation; the
// unaligned forms give exactly the bits the byte form would give in a
// shifted stream, so a reader following the writer's sequence of calls
// reads back what was written. Growth happens only in Reserve; a failed
// growth leaves contents and positions as they were. Bytes gained by growth
// start as zero, so bits a writer skips are deterministic. One thread at a
// time.
#include <cstdint>

namespace vorn {

class CBitBuffer {
public:
    int initialGrowStep = 1024;
    int growStep = 1024;
    int capacity = 0;
    int bytePos = 0;
    int bitPos = 0;
    // The owned block; null while nothing is allocated.
    std::uint8_t* data = nullptr;

    // growStep is the amount the block grows by (at least 1); the engine
    // uses 1024 for small records and 0x100000 for tile streams.
    explicit CBitBuffer(int growStep_);
    ~CBitBuffer();
    CBitBuffer(const CBitBuffer&) = delete;
    CBitBuffer& operator=(const CBitBuffer&) = delete;

    // Frees the block and starts over with the initial grow step.
    void Reset();
    // Makes room for n more bytes from the current position. False when
    // memory runs out or the capacity would pass the int range.
    [[nodiscard]] bool Reserve(int n);
    // The same room, not zeroed: for a writer that fills every byte it
    // moves over with whole-byte writes and never ORs bits into it.
    [[nodiscard]] bool ReserveUncleared(std::int64_t n);
    bool Rewind();
    // Moves by whole bytes; forward moves reserve what they pass, backward
    // moves stop at the start.
    [[nodiscard]] bool SkipBytes(int n);
    [[nodiscard]] bool SkipBits(int n);
    // Moves to the next byte boundary, then to the next multiple of n bytes.
    [[nodiscard]] bool AlignTo(int n);

    // Reads count bits into bits 0..count-1 of dst (other bits of dst keep
    // their values). False, without moving, when the bits do not lie within
    // the capacity.
    [[nodiscard]] bool ReadBits(std::uint8_t* dst, int count);
    // An n-bit (1..32) value; 0 when refused.
    std::uint32_t ReadValue(int n);
    // An n-bit (1..32) two's complement value; 0 when refused.
    int ReadSigned(int n);
    // Little-endian values; 0 when they do not lie within the capacity.
    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    // Reads len bytes and moves by exactly len bytes; false, without moving,
    // when they do not lie within the capacity.
    [[nodiscard]] bool ReadBytes(void* dst, int len);

    [[nodiscard]] bool WriteBits(const std::uint8_t* src, int count);
    // The n (1..32) low bits of value.
    [[nodiscard]] bool WriteValue(int value, int n);
    // Fills the rest of the current byte with ones or zeros.
    [[nodiscard]] bool FillToByte(bool ones);
    [[nodiscard]] bool WriteU8(std::uint8_t v);
    [[nodiscard]] bool WriteU16(std::uint16_t v);
    [[nodiscard]] bool WriteU32(std::uint32_t v);
    [[nodiscard]] bool WriteBytes(const void* src, int len);
    // For a writer that fills n bytes from the current byte position itself
    // (several threads may fill parts of them at once): moves the position
    // n bytes on and returns where they start, or null, without moving,
    // when memory runs out or the position is not at a byte boundary. Room
    // gained here is not zeroed first, since every byte of it is written.
    std::uint8_t* ClaimBytes(int n);
    // Fills to the byte boundary, then pads with 0xff (ones) or 0x00 bytes
    // to an even or a multiple-of-4 byte position.
    [[nodiscard]] bool PadToEven(bool ones);
    [[nodiscard]] bool PadTo4(bool ones);

private:
    bool ReserveBytes(std::int64_t n, bool zeroed = true);
    void AdvanceBits(std::int64_t count);
    void CopyOut(std::uint8_t* dst, std::int64_t len);
    void CopyIn(const std::uint8_t* src, std::int64_t len);
};

} // namespace vorn
