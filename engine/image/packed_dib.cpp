/*
 * Reads a packed bitmap (header, colour table, optional masks, rows) and copies its pixels into 1,
 * 8 or 32-bit images. Lock checks the sizes against the block, then points into it without
 * copying, so the block must outlive the lock; LoadFile keeps a whole BMP file in file_ and locks
 * the part after the file header. The conversions need a locked bitmap and an image already of its
 * size, and take rows top first through Row.
 */
#include "engine/image/packed_dib.h"

#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/support/bit_table.h"
#include "engine/support/file_bytes.h"
#include "engine/support/pixel_values.h"


#include <climits>
#include <cstring>
#include <new>
#include <utility>

namespace vorn {
namespace {

constexpr std::uint32_t kCoreHeaderBytes = 12;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kMaskBytes = 12;
constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint32_t kCompressionBitFields = 3;
constexpr std::uint16_t kGreenMask565 = 0x7e0;
constexpr std::int64_t kFileHeaderBytes = 14;
constexpr std::int64_t kMaxFileBytes = std::int64_t{1} << 30;

std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t U32(const std::uint8_t* p)
{
    // Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more cannot
    // overflow an int.
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

bool IsReadDepth(int bpp)
{
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

} // namespace

int DibPaletteGrey(const std::uint8_t* entry)
{
    return Luminance(entry);
}

// Fills a grey ramp, entry 200 being (200, 200, 200). Lock runs it first, so an index past a short
// table still reads as a grey.
void CPackedDib::ResetPalette()
{
    paletteCount = kPaletteSize;
    is565 = false;
    for (int i = 0; i < kPaletteSize; ++i) {
        palette[i][0] = palette[i][1] = palette[i][2] = static_cast<std::uint8_t>(i);
        palette[i][3] = 0;
    }
}

void CPackedDib::Unlock()
{
    block_ = nullptr;
    bits = nullptr;
    width = 0;
    height = 0;
    bitsPerPixel = 0;
    stride_ = 0;
}

bool CPackedDib::Lock(const void* block, std::int64_t size)
{
    // Unlocking first and setting the fields only after the last test means a failed Lock leaves
    // nothing locked.
    Unlock();
    ResetPalette();
    const auto* p = static_cast<const std::uint8_t*>(block);
    if (!p || size < 4)
        return false;
    const std::uint32_t headerBytes = U32(p);
    // With the whole header inside the block, the field reads below need no tests of their own.
    if (headerBytes > static_cast<std::uint64_t>(size))
        return false;

    std::int64_t w = 0;
    std::int64_t h = 0;
    int bpp = 0;
    std::uint32_t compression = kCompressionNone;
    std::uint32_t used = 0;
    int entryBytes = 4;
    if (headerBytes == kCoreHeaderBytes) {
        w = U16(p + 4);
        h = U16(p + 6);
        bpp = U16(p + 10);
        entryBytes = 3;
    } else if (headerBytes >= kInfoHeaderBytes) {
        w = static_cast<std::int32_t>(U32(p + 4));
        h = static_cast<std::int32_t>(U32(p + 8));
        bpp = U16(p + 14);
        compression = U32(p + 16);
        used = U32(p + 32);
    } else {
        return false;
    }
    // A negative height marks rows stored top first; INT_MIN is refused because its negation does
    // not fit an int.
    if (w <= 0 || h == 0 || h == INT_MIN || !IsReadDepth(bpp))
        return false;
    const bool bitFields = compression == kCompressionBitFields && (bpp == 16 || bpp == 32);
    if (compression != kCompressionNone && !bitFields)
        return false;

    // The table: biClrUsed entries, or every index of a depth up to 8
    // bits. It is skipped whole, whatever its length, so the pixels are
    // found where they are.
    std::int64_t count = used;
    if (count == 0 && bpp <= 8)
        count = std::int64_t{1} << bpp;
    std::int64_t offset = headerBytes;
    const std::int64_t tableBytes = count * entryBytes;
    if (tableBytes > size - offset)
        return false;
    const std::uint8_t* table = p + offset;
    offset += tableBytes;
    // The masks follow a 40-byte header; longer headers hold them inside.
    std::uint32_t greenMask = 0;
    if (bitFields) {
        if (headerBytes == kInfoHeaderBytes) {
            if (size - offset < kMaskBytes)
                return false;
            // Masks come as red, green, blue, four bytes each, so green starts at + 4.
            greenMask = U32(p + headerBytes + 4);
            offset += kMaskBytes;
        } else {
            if (headerBytes < kInfoHeaderBytes + kMaskBytes)
                return false;
            greenMask = U32(p + kInfoHeaderBytes + 4);
        }
    }

    const std::int64_t rows = h < 0 ? -h : h;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits take 120 bits, (120 + 31) / 32 = 4 words, 16
    // bytes.
    const std::int64_t stride = ((w * bpp + 31) / 32) * 4;
    // Divides instead of multiplying, as stride times rows could overflow 64 bits for extreme
    // sizes.
    if (stride > (size - offset) / rows)
        return false;

    if (count <= kPaletteSize) {
        paletteCount = static_cast<int>(count);
        for (std::int64_t i = 0; i < count; ++i) {
            const std::uint8_t* e = table + i * entryBytes;
            palette[i][0] = e[0];
            palette[i][1] = e[1];
            palette[i][2] = e[2];
            palette[i][3] = entryBytes == 4 ? e[3] : 0;
        }
    } else {
        paletteCount = 0;
    }
    // Without the 6-bit green mask, ToImage32 reads 16-bit pixels as 5-5-5.
    if (bitFields && bpp == 16)
        is565 = greenMask == kGreenMask565;
    block_ = block;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    bitsPerPixel = bpp;
    stride_ = stride;
    bits = p + offset;
    return true;
}

bool CPackedDib::LoadFile(const QString& path)
{
    // bits may point into file_, so the lock is dropped before the bytes.
    Unlock();
    file_.clear();
    CPlainFile f;
    if (!OpenPlainFile(f, path))
        return false;
    const qint64 size = f.size();
    if (size < kFileHeaderBytes || size > kMaxFileBytes)
        return false;
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (f.read(reinterpret_cast<char*>(bytes.data()), size) != size)
        return false;
    if (bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    // Moved before Lock, which stores pointers into the bytes: they must be in their lasting place
    // by then.
    file_ = std::move(bytes);
    const std::int64_t dibBytes = static_cast<std::int64_t>(file_.size()) - kFileHeaderBytes;
    if (!Lock(file_.data() + kFileHeaderBytes, dibBytes)) {
        file_.clear();
        return false;
    }
    // The file's own pixel offset wins when the pixels it names fit the file
    // and do not start inside the header and table already read.
    const std::int64_t fileOffset = U32(file_.data() + 10);
    // Counted from the start of the file: 14 + 40 + 256 x 4 = 1078 for an 8-bit file with a
    // 40-byte header and a full table.
    const std::int64_t tableEnd = bits - file_.data();
    const std::int64_t pixelBytes = stride_ * PixelHeight();
    if (fileOffset >= tableEnd && fileOffset <= static_cast<std::int64_t>(file_.size()) - pixelBytes)
        bits = file_.data() + fileOffset;
    return true;
}

bool CPackedDib::Fits(int w, int h) const
{
    // False while nothing is locked, which keeps the conversions from calling Row on a null
    // pointer.
    return bits && w == PixelWidth() && h == PixelHeight();
}

const std::uint8_t* CPackedDib::Row(int y) const
{
    // With 10 rows stored bottom first, y = 0 is stored row 9; with a negative height it is stored
    // row 0.
    const std::int64_t stored = height < 0 ? y : PixelHeight() - 1 - y;
    return bits + stored * stride_;
}

bool CPackedDib::ToImage1(CImage1& image) const
{
    if (bitsPerPixel != 1 || !Fits(image.width, image.height))
        return false;
    const int bytesPerRow = (width + 7) / 8;
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = Row(y);
        for (int i = 0; i < bytesPerRow; ++i) {
            std::uint8_t b = row[i];
            // The leftmost pixel is a DIB byte's top bit, so the bits are turned round; then they
            // are inverted, a stored 0 becoming 1.
            ReverseBits8(&b);
            image.SetByte(i * 8, y, static_cast<std::uint8_t>(~b));
        }
    }
    return true;
}

bool CPackedDib::ToImage8Grey(CImage8& image) const
{
    if (bitsPerPixel != 8 || !Fits(image.width, image.height))
        return false;
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = Row(y);
        for (int x = 0; x < image.width; ++x)
            image.SetPixel(x, y, static_cast<TBpp8>(255 - DibPaletteGrey(palette[row[x]])));
    }
    return true;
}

bool CPackedDib::ToImage32(CImage32& image) const
{
    if ((bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) || !Fits(image.width, image.height))
        return false;
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = Row(y);
        for (int x = 0; x < image.width; ++x) {
            TBpp32 c = 0;
            if (bitsPerPixel == 16) {
                const std::uint32_t v = U16(row + 2 * x);
                // Channels are shifted up with their low bits left 0: 0xffff in 5-6-5 gives blue
                // 248, green 252, red 248.
                const std::uint32_t b = (v & 0x1f) << 3;
                const std::uint32_t g = is565 ? ((v >> 5) & 0x3f) << 2 : ((v >> 5) & 0x1f) << 3;
                const std::uint32_t r = is565 ? ((v >> 11) & 0x1f) << 3 : ((v >> 10) & 0x1f) << 3;
                c = 0xff000000u | r << 16 | g << 8 | b;
            } else if (bitsPerPixel == 24) {
                const std::uint8_t* q = row + 3 * x;
                c = 0xff000000u | std::uint32_t{q[2]} << 16 | std::uint32_t{q[1]} << 8 | q[0];
            } else {
                // The top byte is copied as stored, while the 16 and 24-bit cases set it to 255.
                c = U32(row + 4 * x);
            }
            image.SetPixel(x, y, c);
        }
    }
    return true;
}

} // namespace vorn
