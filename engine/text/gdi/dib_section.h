#pragma once
// A drawing surface of 1, 8 or 24 bits per pixel that the native text
// drawer paints into with a QPainter and the engine copies into its own
// images: our stand-in for a DIB section with its memory device context.
//
// Rows are kept top-down (QImage order) and padded to 32 bits like a DIB's;
// the copies give top-down engine images, so the bottom-up storage of the
// original surface never shows. 1-bit pixels: index 0 black, 1 white,
// leftmost pixel in the highest bit. 8-bit: a grey table. Application
// thread only.
#include <QImage>

#include <cstdint>

namespace vorn {

class CImage1;
class CImage8;
class CImage32;

class CDibSection {
public:
    CDibSection() = default;
    CDibSection(const CDibSection&) = delete;
    CDibSection& operator=(const CDibSection&) = delete;
    ~CDibSection() { Release(); }

    void Release();
    // Each releases the old section first, then makes one cleared to 0;
    // false (and no section) when the size is not positive or the memory
    // cannot be had.
    [[nodiscard]] bool Create1(int w, int h);
    [[nodiscard]] bool Create8(int w, int h);
    [[nodiscard]] bool Create24(int w, int h);
    // What a QPainter draws into; null without a section.
    QImage* Dc() { return bits ? &image_ : nullptr; }
    int RowBytes() const { return bits ? static_cast<int>(image_.bytesPerLine()) : 0; }

    // Only for a section of the matching depth; others do nothing.
    // CopyTo1Bit resizes the image to the section; CopyTo8 and CopyTo32
    // copy into the image at its present size, dropping what lies outside.
    void CopyTo1Bit(CImage1& image) const;
    void CopyTo8(CImage8& image) const;
    void CopyTo32(CImage32& image) const;

    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    // Null = no section.
    std::uint8_t* bits = nullptr;

private:
    bool Create(int w, int h, int bpp, QImage::Format format);
    QImage image_;
};

// Colour-table entries of a packed DIB whose header starts at `header` in a
// block of `size` bytes; 0 when the header does not fit.
int DibPaletteSize(const void* header, std::int64_t size);
// The pixel bits after header, colour table (3-byte entries after a 12-byte
// core header, else 4-byte) and bit-field masks; null when they lie beyond
// the block. is565 (may be null) tells a 16-bit bit-field DIB's layout.
const std::uint8_t* DibBits(const void* header, std::int64_t size, bool* is565);

} // namespace vorn
