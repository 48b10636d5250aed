/*
 * Wraps a QImage as a cleared paint surface, copies its pixels into engine images, and separately
 * locates the palette and pixels of a packed DIB in memory. The three Create functions funnel into
 * one that sets up the image and publishes its pixel pointer in bits. That pointer doubles as the
 * sign that a section exists, and each copy checks it together with the depth. The DIB readers
 * share no state with the class; DibBits relies on DibPaletteSize to step over the colour table.
 */
#include "engine/text/gdi/dib_section.h"

#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/support/bit_table.h"

#include <cstring>

namespace vorn {

void CDibSection::Release()
{
    image_ = QImage();
    // bits points into the image just dropped, so it must go with it. The size and depth fields
    // keep their old values; only bits tells whether a section exists.
    bits = nullptr;
}

bool CDibSection::Create(int w, int h, int bpp, QImage::Format format)
{
    Release();
    // These are set before the checks, so after a failed call they describe the request, not a
    // section.
    width = w;
    height = h;
    bitsPerPixel = bpp;
    if (w <= 0 || h <= 0)
        return false;
    QImage made(w, h, format);
    if (made.isNull())
        return false;
    image_ = made;
    if (bpp == 1)
        image_.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    else if (bpp == 8) {
        QVector<QRgb> greys(256);
        for (int i = 0; i < 256; ++i)
            greys[i] = qRgb(i, i, i);
        image_.setColorTable(greys);
    }
    // image_ still shares its data with made unless setting a colour table has split them. The
    // non-const bits() detaches it if needed, so the pointer stays valid once made is destroyed.
    bits = image_.bits();
    // A new QImage has uninitialised pixels. sizeInBytes covers the row padding as well.
    std::memset(bits, 0, static_cast<std::size_t>(image_.sizeInBytes()));
    return true;
}

bool CDibSection::Create1(int w, int h)
{
    return Create(w, h, 1, QImage::Format_Mono);
}

bool CDibSection::Create8(int w, int h)
{
    return Create(w, h, 8, QImage::Format_Indexed8);
}

bool CDibSection::Create24(int w, int h)
{
    return Create(w, h, 24, QImage::Format_RGB888);
}

void CDibSection::CopyTo1Bit(CImage1& image) const
{
    if (!bits || bitsPerPixel != 1)
        return;
    if (!image.Resize(width, height) || image.width != width || image.height != height)
        return;
    // Rounded up to whole bytes: a width of 10 takes 2. The row padding beyond them is not copied.
    const int bytes = (width + 7) / 8;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = image_.constScanLine(y);
        for (int i = 0; i < bytes; ++i) {
            std::uint8_t b = row[i];
            // Format_Mono keeps the leftmost pixel in the highest bit, so each byte is mirrored
            // before SetByte: 0x80 becomes 0x01.
            ReverseBits8(&b);
            image.SetByte(i * 8, y, b);
        }
    }
}

void CDibSection::CopyTo8(CImage8& image) const
{
    if (!bits || bitsPerPixel != 8)
        return;
    for (int y = 0; y < height && y < image.height; ++y) {
        const std::uint8_t* row = image_.constScanLine(y);
        for (int x = 0; x < width && x < image.width; ++x)
            image.SetPixelFast(x, y, row[x]);
    }
}

void CDibSection::CopyTo32(CImage32& image) const
{
    if (!bits || bitsPerPixel != 24)
        return;
    for (int y = 0; y < height && y < image.height; ++y) {
        // QImage keeps red, green, blue; the engine's pixel is 0xAARRGGBB.
        const std::uint8_t* row = image_.constScanLine(y);
        TBpp32* out = image.PixelPtrFast(0, y);
        // The surface has no alpha, so each pixel is made opaque: bytes 0x12, 0x34, 0x56 become
        // 0xff123456.
        for (int x = 0; x < width && x < image.width; ++x)
            out[x] = 0xff000000u | (static_cast<TBpp32>(row[3 * x]) << 16) |
                     (static_cast<TBpp32>(row[3 * x + 1]) << 8) | row[3 * x + 2];
    }
}

namespace {

std::uint32_t Read32(const std::uint8_t* p)
{
    // Built byte by byte, so p needs no alignment. The top byte is widened first because shifting
    // a value of 0x80 or more by 24 would overflow int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t Read16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

} // namespace

int DibPaletteSize(const void* header, std::int64_t size)
{
    const auto* h = static_cast<const std::uint8_t*>(header);
    if (!h || size < 12)
        return 0;
    const std::uint32_t headerSize = Read32(h);
    if (headerSize == 12) {
        const int bitCount = Read16(h + 10);
        return bitCount <= 8 ? 1 << bitCount : 0;
    }
    if (size < 40 || headerSize < 40)
        return 0;
    const int bitCount = Read16(h + 14);
    // A count of 0 means the full table for the depth: 256 entries at 8 bits, none at 24. A count
    // above 256 is answered with 0.
    std::uint32_t used = Read32(h + 32);
    if (used == 0)
        used = bitCount <= 8 ? 1u << bitCount : 0u;
    return used > 256 ? 0 : static_cast<int>(used);
}

const std::uint8_t* DibBits(const void* header, std::int64_t size, bool* is565)
{
    const auto* h = static_cast<const std::uint8_t*>(header);
    if (is565)
        *is565 = false;
    if (!h || size < 12)
        return nullptr;
    const std::uint32_t headerSize = Read32(h);
    if (headerSize > static_cast<std::uint64_t>(size))
        return nullptr;
    // Kept in 64 bits so that adding the table and masks cannot overflow. An 8-bit DIB with a
    // 40-byte header and a zero colour count has its pixels at 40 + 4 x 256 = 1064.
    std::int64_t offset = headerSize;
    if (headerSize == 12) {
        offset += 3LL * DibPaletteSize(header, size);
    } else {
        if (headerSize < 40)
            return nullptr;
        offset += 4LL * DibPaletteSize(header, size);
        const int bitCount = Read16(h + 14);
        const std::uint32_t compression = Read32(h + 16);
        if ((bitCount == 16 || bitCount == 32) && compression == 3) {
            // The masks follow a 40-byte header; longer headers hold them.
            if (headerSize == 40) {
                if (offset + 12 > size)
                    return nullptr;
                // The green mask is the second of three, hence + 4. 0x7e0 is six bits of green,
                // which marks the 5-6-5 layout. In a longer header the same mask sits at byte 44,
                // so that branch needs 48 readable bytes.
                if (is565 && bitCount == 16)
                    *is565 = Read32(h + offset + 4) == 0x7e0u;
                offset += 12;
            } else if (is565 && bitCount == 16 && size >= 48) {
                *is565 = Read32(h + 44) == 0x7e0u;
            }
        }
    }
    // Only the start is checked: an offset equal to size passes with no pixel bytes behind it, so
    // the caller must still compare the pixel data's length with the block.
    return offset <= size ? h + offset : nullptr;
}

} // namespace vorn
