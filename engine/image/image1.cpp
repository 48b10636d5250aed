/*
 * Keeps a picture of one bit per pixel and reads, sets, fills, copies and compares it. Point
 * operations test the coordinates and then reach the bit through Row; the Fast forms skip the test
 * and leave it to the caller. Fill, Assign, IsUniform and Equals work on the whole buffer as
 * bytes. Resize to another size and Release give up the rows, so pointers into them must not be
 * kept across either call.
 */
#include "engine/image/image1.h"

#include "engine/support/bit_runs.h"
#include "engine/support/clip.h"
#include "engine/support/numeric.h"
#include "engine/support/rect.h"

#include <cstring>
#include <new>

namespace vorn {
namespace {

std::uint8_t BitMask(int x)
{
    return static_cast<std::uint8_t>(1u << (x & 7));
}

// Coverage of two adjacent bits (b and b + 1 of each byte; a bit past 7
// counts as clear) in two stacked bytes, in steps of 64.
std::uint8_t CoverageOfBytes(std::uint8_t top, std::uint8_t bottom, int bit)
{
    if (top == 0 && bottom == 0)
        return 0;
    if (top == 0xff && bottom == 0xff)
        return 255;
    const unsigned pair = 3u << bit;
    const int count = __builtin_popcount(top & pair & 0xffu) + __builtin_popcount(bottom & pair & 0xffu);
    // Four set bits would make 256, which does not fit a byte, so full coverage is 255; three give
    // 192.
    return count == 4 ? 255 : static_cast<std::uint8_t>(count * 64);
}

} // namespace

CImage1::CImage1()
{
    pixels = &fallback_;
    SetGeometry(1, 1, 0.125);
}

CImage1::CImage1(int w, int h) : CImage1()
{
    (void)Resize(w, h);
}

// Delegating first makes this a complete object, so the destructor still runs when the body
// throws.
CImage1::CImage1(const CImage1& other) : CImage1()
{
    // A copy left 1 x 1 by an allocation that failed would pass for a
    // whole one with everything that reads it at the other's size.
    if (!Resize(other.width, other.height))
        throw std::bad_alloc();
    (void)Assign(other);
}

CImage1::~CImage1()
{
    FreePixels(&fallback_);
}

void CImage1::Release()
{
    FreePixels(&fallback_);
}

bool CImage1::Resize(int w, int h)
{
    // A call with the present size keeps the rows and their content. With another size the old
    // rows go before the new ones are requested, so a failure cannot bring the old picture back.
    if (w == width && h == height && pixels)
        return true;
    Release();
    return AllocatePixels(w, h, 1, &fallback_);
}

TBpp1* CImage1::BitPtr(int x, int y, int& outBit)
{
    TBpp1* p = BytePtr(x, y);
    if (p)
        outBit = x & 7;
    return p;
}

void CImage1::SetPixel(int x, int y, int value)
{
    if (Contains(x, y))
        SetPixelFast(x, y, value);
}

void CImage1::SetPixelFast(int x, int y, int value)
{
    // Pixel 10 is bit 2 of byte 1. The byte is read, changed and written back, so two threads must
    // not set pixels that share one, even different pixels.
    TBpp1& byte = Row(y)[x >> 3];
    if (value & 1)
        byte = static_cast<TBpp1>(byte | BitMask(x));
    else
        byte = static_cast<TBpp1>(byte & ~BitMask(x));
}

void CImage1::SetByte(int x, int y, std::uint8_t byte)
{
    if (TBpp1* p = BytePtr(x, y))
        *p = byte;
}

void CImage1::BlendPixel(int x, int y, int value, std::uint8_t opacity)
{
    if (opacity & 0x80)
        SetPixel(x, y, value);
}

void CImage1::OrPixel(int x, int y, int value)
{
    if (value & 1)
        SetPixel(x, y, 1);
}

void CImage1::AndPixel(int x, int y, int value)
{
    if (!(value & 1))
        SetPixel(x, y, 0);
}

int CImage1::GetPixel(int x, int y) const
{
    return Contains(x, y) ? (Row(y)[x >> 3] >> (x & 7)) & 1 : 0;
}

int CImage1::GetPixelWrapped(int x, int y) const
{
    // Row and the byte index are not tested after this; the remainder keeps them inside. With
    // width 10, x = -1 becomes 9, bit 1 of byte 1.
    const int wx = PositiveMod(x, width);
    return (Row(PositiveMod(y, height))[wx >> 3] >> (wx & 7)) & 1;
}

std::uint8_t CImage1::GetByte(int x, int y) const
{
    return Contains(x, y) ? Row(y)[x >> 3] : 0;
}

std::uint8_t CImage1::Coverage2x2(int x, int y) const
{
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(width))
        return 0;
    // One row inside is enough: at y = -1 the upper byte counts as 0 and row 0 alone can give up
    // to 128.
    const bool topInside = HasRow(y);
    const bool bottomInside = HasRow(y + 1);
    if (!topInside && !bottomInside)
        return 0;
    const std::uint8_t top = topInside ? Row(y)[x >> 3] : 0;
    const std::uint8_t bottom = bottomInside ? Row(y + 1)[x >> 3] : 0;
    return CoverageOfBytes(top, bottom, x & 7);
}

// Rows y and y + 1 must both exist and x must lie inside, as nothing is tested here.
std::uint8_t CImage1::Coverage2x2Fast(int x, int y) const
{
    return CoverageOfBytes(Row(y)[x >> 3], Row(y + 1)[x >> 3], x & 7);
}

bool CImage1::Fill(int value)
{
    std::memset(Data(), (value & 1) ? 0xff : 0, static_cast<std::size_t>(ByteCount()));
    return true;
}

bool CImage1::FillRect(int x, int y, int w, int h, int value)
{
    TRect r(x, y, w, h);
    if (!ClipRectToSize(TSize{width, height}, r))
        return false;
    // The whole low byte is compared, unlike the bit 0 test of Fill: a value of 3 clears the
    // rectangle here but sets every bit there.
    const int bit = (value & 0xff) == 1 ? 1 : 0;
    for (int i = r.y; i < r.y + r.height; ++i)
        CopyBitsToBytes(Row(i), r.x, r.width, bit, 0);
    return true;
}

bool CImage1::Assign(const CImage1& source)
{
    if (!Resize(source.width, source.height))
        return false;
    // Whole bytes, so the spare bits match too and the copy Equals its
    // source; the pixel bits are those a Copy at (0, 0) gives.
    std::memcpy(Data(), source.Data(), static_cast<std::size_t>(ByteCount()));
    return true;
}

bool CImage1::IsUniform(int value) const
{
    // Ten set pixels in a row of width 10 are not uniform while the spare bits are clear: the
    // second byte is 0x03, not 0xff.
    const std::uint8_t expected = (value & 1) ? 0xff : 0;
    const TBpp1* p = Data();
    const std::int64_t count = ByteCount();
    for (std::int64_t i = 0; i < count; ++i)
        if (p[i] != expected)
            return false;
    return true;
}

bool CImage1::IsUniformGet(int& outBit) const
{
    // outBit is stored before the test, so it holds the first pixel even when the result is false.
    outBit = Data()[0] & 1;
    return IsUniform(outBit);
}

bool CImage1::Equals(const CImage1& other) const
{
    // Equal row sizes and heights make both buffers the same length, which the single memcmp below
    // needs.
    if (width != other.width || height != other.height || bytesPerRow != other.bytesPerRow)
        return false;
    return std::memcmp(Data(), other.Data(), static_cast<std::size_t>(ByteCount())) == 0;
}

} // namespace vorn
