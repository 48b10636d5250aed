#pragma once
// Windows device-independent bitmaps read into the engine's 1-, 8- and
// 32-bit images: a packed DIB (header, colour table, pixels in one block, as
// another program's clipboard memory holds it) or a .bmp file.
//
// The block is foreign bytes. Lock checks every header field against the
// block it is given before anything is read: header size, width, height
// (negative: rows stored top-down), depth, compression, colour-table length,
// bit-field masks and stride x height must all fit, else it reports false
// and the reader stays empty. The conversions then read only inside the
// block. Headers of 12 bytes (core) and 40 bytes or more (with the masks of
// the longer headers inside the header) are read; compressed DIBs (run
// lengths, JPEG, PNG) are refused.
//
// The reader borrows a locked block: it must outlive the lock. LoadFile
// holds its own copy of the file. One thread at a time.
#include "engine/support/pixel_types.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace vorn {

class CImage1;
class CImage8;
class CImage32;

// Grey of a colour-table entry (blue, green, red, reserved): the luminance
// of its three colours, 0..255.
int DibPaletteGrey(const std::uint8_t* entry);

class CPackedDib {
public:
    static constexpr int kPaletteSize = 256;

    int width = 0;
    // As stored: negative for a top-down DIB.
    int height = 0;
    // 1, 8, 16, 24 and 32 are converted; 4 is read and converted by none.
    int bitsPerPixel = 0;
    // 16-bit pixels are 5-6-5 when true, 5-5-5 when false.
    bool is565 = false;
    // Entries of the table in use; 0 when the DIB's table is longer than
    // 256 entries.
    int paletteCount = kPaletteSize;
    // Blue, green, red, reserved; grey (i, i, i, 0) where the DIB gives none.
    std::uint8_t palette[kPaletteSize][4] = {};
    // The first pixel byte of the first stored row (the bottom row unless
    // the DIB is top-down); null while nothing is locked.
    const std::uint8_t* bits = nullptr;

    CPackedDib() { ResetPalette(); }

    void ResetPalette();
    // Reads the header of a packed DIB of `size` bytes at `block`. False,
    // with the reader emptied, when any field does not fit the block.
    [[nodiscard]] bool Lock(const void* block, std::int64_t size);
    // Forgets the block; the conversions then do nothing.
    void Unlock();
    const void* Handle() const { return block_; }
    // A .bmp file: the file header ("BM", the pixel offset), then a packed
    // DIB. False for a file that cannot be read, is larger than 1 GiB or
    // does not hold a DIB that Lock accepts.
    [[nodiscard]] bool LoadFile(const QString& path);

    // Sides of the picture (the height made positive).
    int PixelWidth() const { return width; }
    int PixelHeight() const { return height < 0 ? -height : height; }

    // Each converts its own depth only, into an image of the picture's
    // size; false, with the image untouched, for another depth, another
    // image size or nothing locked.
    // 1 bit: DIB index 1 becomes engine bit 0 (ink), the colour table is
    // not read.
    [[nodiscard]] bool ToImage1(CImage1& image) const;
    // 8 bits: ink density 255 - grey of the index's table entry.
    [[nodiscard]] bool ToImage8Grey(CImage8& image) const;
    // 16 bits (5-6-5 or 5-5-5), 24 bits (opaque) and 32 bits (the fourth
    // byte is the alpha).
    [[nodiscard]] bool ToImage32(CImage32& image) const;

private:
    // Stored row r (0 = first in the block) of image row y.
    const std::uint8_t* Row(int y) const;
    bool Fits(int w, int h) const;

    const void* block_ = nullptr;
    std::int64_t stride_ = 0;
    std::vector<std::uint8_t> file_;
};

} // namespace vorn
