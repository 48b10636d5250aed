#pragma once
// Conversions between the engine's images and QImage, for export and saving
// and the clipboard (files from outside are read through picture_file.h).
// User-interface thread only.
//
// Across the boundary:
//   TBpp32 <-> QRgb: the same word 0xAARRGGBB, straight alpha.
//   8-bit value v (coverage, 255 = full) <-> 8-bit index 255 - v, so full
//     coverage is black ink on white; read back as 255 - luminance.
//   1-bit pixel b <-> index 1 - b of a Format_Mono image; CImage1 rows are
//     least significant bit leftmost, Qt's most significant bit leftmost.
//
// Writers take a QImage the caller made with the size and format it wants and
// then set its resolution: a dpi above 0 sets both dots-per-metre values to
// dpi x 39.37007874015748 rounded (halves up); 0 or less leaves them.
// Readers take the caller's QImage as read-only, convert what they do not read
// directly to a known format first, and on failure give false with the target
// untouched.
#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/image/tiled_image.h"

#include <QImage>

#include <cstdint>

class QString;

namespace vorn {

void SetQImageResolution(QImage& qimage, double dpi);
// The dots per metre SetQImageResolution sets for a dpi above 0; 0 otherwise.
int DotsPerMetre(double dpi);

// --- Engine to Qt ------------------------------------------------------------
// Nothing unless the sizes are equal; then every pixel word as
// QImage::setPixel stores it (RGB32 and RGBX8888 targets become opaque,
// RGB888 drops the alpha, premultiplied targets take the word as it is),
// written row by row for ARGB32, RGB32, RGB888 and the RGBA8888 formats.
void ImageToQImage(const CImage32& image, QImage& qimage, double dpi);
// The tiled image's pixels (absent tiles as their fill value) over the part
// both images cover.
void TiledImageToQImage(const TiledImage32& image, QImage& qimage, double dpi);
// The same for an image of the QImage's size that is let go as it is
// written: each tile row is emptied (every position then absent and reading
// as the default fill) once its rows are in the QImage, so the two are never
// held whole at once. Nothing is written, and the image kept, for another
// size.
void TakeTiledImageIntoQImage(TiledImage32& image, QImage& qimage, double dpi);
// Words into pixels x .. x + count - 1 of one row of a QImage of `format`,
// given by its first byte, as ImageToQImage stores them; false, nothing
// written, for a format it does not write row by row. Tasks that fill
// parts of one QImage on several threads take the row pointers from
// QImage::bits first, as QImage::scanLine is not safe to call on them.
[[nodiscard]] bool WriteQImageWords(std::uint8_t* line, QImage::Format format, int x, const TBpp32* words,
                                    int count);
// Bytes 255 - v written straight into the rows of an 8-bit QImage; nothing
// unless the sizes are equal and the QImage has 8 bits per pixel.
void MaskToQImage(const TiledImage8& mask, QImage& qimage, double dpi);
// Index 255 - v over the part both cover (an 8-bit QImage needs its 256-entry
// table for every index to be stored).
void MaskToQImageIndexed(const TiledImage8& mask, QImage& qimage, double dpi);
// Index 1 - b over the part both cover.
void BitmapToQImage(const TiledImage1& bitmap, QImage& qimage, double dpi);
// The image as a PNG file (ARGB32, resolution as ImageToQImage sets it). The
// file at path is replaced only once the whole picture is on the disk; when
// the picture cannot be made, encoded or written, the file there stays as it
// was.
[[nodiscard]] bool WriteImagePng(const CImage32& image, const QString& path, double dpi);

// --- Qt to engine --------------------------------------------------------------
// Resizes the image to the QImage's size. An 8-bit QImage gives opaque greys
// 0xff000000 + v x 0x010101 of its bytes (the colour table is not consulted);
// every other format comes in as straight-alpha ARGB32 (premultiplied data
// unpremultiplied). False for a null QImage or a failed conversion or resize.
[[nodiscard]] bool QImageToImage(const QImage& qimage, CImage32& image);
// Only for 8-bit QImages (false otherwise). Indexed8: 255 - luminance of each
// index's table colour, 0 for an index past the table; other 8-bit formats:
// 255 - luminance of their colour.
[[nodiscard]] bool QImageToMask(const QImage& qimage, CImage8& mask);
// The same for a QImage of any format: Indexed8 through its table, every
// other format by the luminance of its colour.
[[nodiscard]] bool ColoursToMask(const QImage& qimage, CImage8& mask);
// Pixel = bit of the colour index of a Format_Mono image. MonoLSB is read in
// its own bit order; other formats go through Qt's threshold conversion to
// Format_Mono (whose table is white, black). Bits past the width in a row's last byte
// repeat its last pixel.
[[nodiscard]] bool QImageToBitmap(const QImage& qimage, CImage1& bitmap);

} // namespace vorn
