/*
 * Moves pictures between the engine's plain and tiled images and QImage, one row at a time. On the
 * way out a row is read from the store, through a row buffer if it is tiled, and stored by a
 * kernel chosen for the QImage's format, or pixel by pixel through setPixel where no kernel fits.
 * The caller makes the QImage beforehand; on a size mismatch some writers leave it untouched and
 * others fill the common area. On the way in the QImage is first brought to a layout the row loops
 * can read, and only then is the target resized. Masks and bitmaps are written inverted, a full
 * mask value or a set bit becoming index 0.
 */
#include "engine/image/qt_image_exchange.h"

#include "engine/image/word_rows.h"
#include "engine/support/bit_table.h"
#include "engine/support/file.h"
#include "engine/support/pixel_values.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QString>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace vorn {

namespace {

constexpr double kInchesPerMetre = 39.37007874015748;

// Bytes of a little-endian QRgb word in the TBpp32 order (blue first).
const std::uint8_t* BgrOf(const QRgb& word)
{
    return reinterpret_cast<const std::uint8_t*>(&word);
}

// Dark colours give high mask values: a luminance of 200 becomes 55. This is the same inversion
// the mask writers apply.
std::uint8_t InverseLuminance(QRgb word)
{
    return static_cast<std::uint8_t>(255 - Luminance(BgrOf(word)));
}

// One row kernel per QImage format the engine writes; each stores what
// QImage::setPixel would store for the word, without a call per pixel.
using TWordRowKernel = void (*)(std::uint8_t* line, const TBpp32* words, int count);

void WordsAsIs(std::uint8_t* line, const TBpp32* words, int count)
{
    std::memcpy(line, words, static_cast<std::size_t>(count) * sizeof(TBpp32));
}

// The top byte is forced to 0xff whatever alpha the word carries, so 0x40102030 is stored as
// 0xff102030.
void WordsOpaque(std::uint8_t* line, const TBpp32* words, int count)
{
    auto* out = reinterpret_cast<QRgb*>(line);
    for (int x = 0; x < count; ++x)
        out[x] = 0xff000000u | words[x];
}

// Null means that no kernel fits: WriteWords then falls back to setPixel, while WriteQImageWords
// refuses. The premultiplied formats share the kernels of the straight ones, so nothing here
// multiplies a colour by its alpha; the words must already suit the format.
TWordRowKernel WordRowKernel(QImage::Format format)
{
    switch (format) {
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return WordsAsIs;
    case QImage::Format_RGB32:
        return WordsOpaque;
    case QImage::Format_RGB888:
        return WordsToRgbBytes;
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return WordsToRgbaBytes<false>;
    case QImage::Format_RGBX8888:
        return WordsToRgbaBytes<true>;
    default:
        return nullptr;
    }
}

void WriteWords(QImage& qimage, int y, const TBpp32* words, int count)
{
    if (const TWordRowKernel kernel = WordRowKernel(qimage.format())) {
        // The non-const scanLine detaches a QImage that shares its pixels, so other copies of the
        // picture keep their old content.
        kernel(qimage.scanLine(y), words, count);
        return;
    }
    // Formats the engine never makes keep Qt's own conversion of each word.
    for (int x = 0; x < count; ++x)
        qimage.setPixel(x, y, words[x]);
}

// Mask values into an Indexed8 row as indices 255 - v; an index past the
// table is left out, as setPixel leaves it.
void MaskRowToIndexed8(uchar* line, const TBpp8* values, int count, int colours)
{
    // With a full table no byte can be an index past its end, so the test per pixel is dropped.
    // With 2 colours only the values 255 and 254 are written, as indices 0 and 1.
    if (colours >= 256) {
        for (int x = 0; x < count; ++x)
            line[x] = static_cast<uchar>(255 - values[x]);
        return;
    }
    for (int x = 0; x < count; ++x) {
        const int index = 255 - values[x];
        if (index < colours)
            line[x] = static_cast<uchar>(index);
    }
}

// Bits b (least significant leftmost) into a mono row as indices 1 - b,
// most significant leftmost when msbFirst; bits of the row's last byte past
// count keep their value.
void BitRowToMono(uchar* line, const TBpp1* bits, int count, bool msbFirst)
{
    const int whole = count >> 3;
    for (int i = 0; i < whole; ++i) {
        // A byte with only its leftmost pixel set is 0x01; inverted it is 0xfe, and reversed for
        // msbFirst 0x7f, whose top bit is that pixel's index 0.
        std::uint8_t b = static_cast<std::uint8_t>(~bits[i]);
        if (msbFirst)
            ReverseBits8(&b);
        line[i] = b;
    }
    const int rest = count & 7;
    if (!rest)
        return;
    std::uint8_t b = static_cast<std::uint8_t>(~bits[whole]);
    // For 11 pixels rest is 3 and keep is 0xf8: the low three bits come from the bitmap, the other
    // five from the row. For msbFirst the mask is reversed along with the bits, to 0x1f, so that
    // it still guards the same pixels.
    std::uint8_t keep = static_cast<std::uint8_t>(0xffu << rest);
    if (msbFirst) {
        ReverseBits8(&b);
        ReverseBits8(&keep);
    }
    line[whole] = static_cast<uchar>((line[whole] & keep) | (b & ~keep));
}

// A row buffer for reading whole rows of a tiled store through ReadRow.
template <class TStore>
std::vector<typename TStore::Pixel> RowBufferFor(const TStore& store)
{
    // Sized in whole tile segments, so the buffer can be longer than the image is wide. Elements
    // are the store's own: for a one-bit store each holds eight pixels.
    return std::vector<typename TStore::Pixel>(
        static_cast<std::size_t>(store.tilesAcross) * TStore::Traits::kSegmentElements);
}

} // namespace

int DotsPerMetre(double dpi)
{
    // Written as a negation so that NaN is turned away along with zero and negative values.
    if (!(dpi > 0))
        return 0;
    // Rounds to the nearest whole number: 72 dpi is 2834.6 dots per metre and gives 2835. The cap
    // comes before the cast, since a double beyond the range of int has no defined conversion.
    return static_cast<int>(std::min(std::floor(dpi * kInchesPerMetre + 0.5), double{INT_MAX}));
}

void SetQImageResolution(QImage& qimage, double dpi)
{
    // Without a usable dpi the QImage keeps the resolution it already has.
    if (!(dpi > 0))
        return;
    qimage.setDotsPerMeterX(DotsPerMetre(dpi));
    qimage.setDotsPerMeterY(DotsPerMetre(dpi));
}

void ImageToQImage(const CImage32& image, QImage& qimage, double dpi)
{
    // A picture of another size is left wholly untouched, its resolution included.
    if (qimage.width() != image.width || qimage.height() != image.height)
        return;
    for (int y = 0; y < image.height; ++y)
        if (const TBpp32* row = image.ConstPixelPtr(0, y))
            WriteWords(qimage, y, row, image.width);
    SetQImageResolution(qimage, dpi);
}

// The line points to the start of the row and x counts pixels. The count is not checked against
// the row, so the caller must keep x + count within its width.
bool WriteQImageWords(std::uint8_t* line, QImage::Format format, int x, const TBpp32* words, int count)
{
    const TWordRowKernel kernel = WordRowKernel(format);
    if (!kernel || !line || x < 0)
        return false;
    // Reached only for formats that have a kernel, which all use whole bytes per pixel. In RGB888
    // that is 3, so x = 10 starts at byte 30.
    const std::size_t bytesPerPixel = static_cast<std::size_t>(QImage::toPixelFormat(format).bitsPerPixel()) / 8;
    kernel(line + bytesPerPixel * static_cast<std::size_t>(x), words, count);
    return true;
}

void TiledImageToQImage(const TiledImage32& image, QImage& qimage, double dpi)
{
    const int w = std::min(image.width, qimage.width());
    const int h = std::min(image.height, qimage.height());
    std::vector<TBpp32> row = RowBufferFor(image);
    // The store's full width is read into the buffer, but only the w pixels that both pictures
    // have are written.
    for (int y = 0; y < h && w > 0; ++y)
        if (image.ReadRow(row.data(), 0, y, image.width))
            WriteWords(qimage, y, row.data(), w);
    SetQImageResolution(qimage, dpi);
}

// Empties the store as it goes: a tile row is cleared once all its pixel rows are copied, so the
// clearing must stay after the inner loop. When the sizes differ the function returns first and
// the store keeps its tiles.
void TakeTiledImageIntoQImage(TiledImage32& image, QImage& qimage, double dpi)
{
    if (qimage.width() != image.width || qimage.height() != image.height)
        return;
    std::vector<TBpp32> row = RowBufferFor(image);
    for (int tileRow = 0; tileRow < image.tilesDown; ++tileRow) {
        // The last tile row may reach past the image, so its rows end at the image's height.
        const int bottom = std::min(image.height, (tileRow + 1) * kTileSize);
        for (int y = tileRow * kTileSize; y < bottom; ++y)
            if (image.ReadRow(row.data(), 0, y, image.width))
                WriteWords(qimage, y, row.data(), image.width);
        for (int col = 0; col < image.tilesAcross; ++col)
            image.ClearTile(col, tileRow);
    }
    SetQImageResolution(qimage, dpi);
}

void MaskToQImage(const TiledImage8& mask, QImage& qimage, double dpi)
{
    // The loop below writes one byte per pixel straight into the line, hence the demand for a
    // depth of 8 and equal sizes. The colour table is not consulted, unlike in
    // MaskToQImageIndexed.
    if (qimage.width() != mask.width || qimage.height() != mask.height || qimage.depth() != 8)
        return;
    std::vector<TBpp8> row = RowBufferFor(mask);
    for (int y = 0; y < mask.height; ++y) {
        if (!mask.ReadRow(row.data(), 0, y, mask.width))
            continue;
        uchar* line = qimage.scanLine(y);
        for (int x = 0; x < mask.width; ++x)
            line[x] = static_cast<uchar>(255 - row[x]);
    }
    SetQImageResolution(qimage, dpi);
}

void MaskToQImageIndexed(const TiledImage8& mask, QImage& qimage, double dpi)
{
    const int w = std::min(mask.width, qimage.width());
    const int h = std::min(mask.height, qimage.height());
    const bool indexed = qimage.format() == QImage::Format_Indexed8;
    const int colours = qimage.colorCount();
    std::vector<TBpp8> row = RowBufferFor(mask);
    for (int y = 0; y < h && w > 0; ++y) {
        if (!mask.ReadRow(row.data(), 0, y, mask.width))
            continue;
        if (indexed) {
            MaskRowToIndexed8(qimage.scanLine(y), row.data(), w, colours);
        } else {
            for (int x = 0; x < w; ++x)
                qimage.setPixel(x, y, 255u - row[x]);
        }
    }
    SetQImageResolution(qimage, dpi);
}

void BitmapToQImage(const TiledImage1& bitmap, QImage& qimage, double dpi)
{
    const int w = std::min(bitmap.width, qimage.width());
    const int h = std::min(bitmap.height, qimage.height());
    const bool mono = qimage.format() == QImage::Format_Mono || qimage.format() == QImage::Format_MonoLSB;
    const bool msbFirst = qimage.format() == QImage::Format_Mono;
    std::vector<TBpp1> row = RowBufferFor(bitmap);
    for (int y = 0; y < h && w > 0; ++y) {
        if (!bitmap.ReadRow(row.data(), 0, y, bitmap.width))
            continue;
        if (mono) {
            BitRowToMono(qimage.scanLine(y), row.data(), w, msbFirst);
            continue;
        }
        // Pixel 10 is bit 2 of byte 1, counted from the least significant bit. A set bit gives
        // index 0, as BitRowToMono does for whole rows.
        for (int x = 0; x < w; ++x)
            qimage.setPixel(x, y, 1u - ((row[x >> 3] >> (x & 7)) & 1u));
    }
    SetQImageResolution(qimage, dpi);
}

bool WriteImagePng(const CImage32& image, const QString& path, double dpi)
{
    QImage picture(image.width, image.height, QImage::Format_ARGB32);
    if (picture.isNull())
        return false;
    // The picture has the image's size, as ImageToQImage demands. The constructor leaves the
    // pixels uninitialised, so this call has to come before the encoding.
    ImageToQImage(image, picture, dpi);
    // Encoded whole before the file is touched, so an encoder that gives up
    // half way has nothing to leave behind.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !QImageWriter(&buffer, "png").write(picture))
        return false;
    CFile file;
    if (!file.OpenWrite(path.toStdWString()))
        return false;
    (void)file.WriteChecked(bytes.constData(), bytes.size());
    return file.Close();
}

bool QImageToImage(const QImage& qimage, CImage32& image)
{
    if (qimage.isNull())
        return false;
    // Pictures of depth 8 give their raw bytes as grey, without a look at a colour table: byte
    // 0x80 becomes 0xff808080.
    const bool grey = qimage.depth() == 8;
    // This copy shares its pixels with the argument; a conversion replaces only the copy, and the
    // caller's picture stays as it is.
    QImage source = qimage;
    if (!grey && source.format() != QImage::Format_ARGB32) {
        source = source.convertToFormat(QImage::Format_ARGB32);
        if (source.isNull())
            return false;
    }
    // Resized only after the conversion has succeeded, so a null or unconvertible picture leaves
    // the target as it was.
    if (!image.Resize(source.width(), source.height()))
        return false;
    for (int y = 0; y < image.height; ++y) {
        TBpp32* row = image.PixelPtr(0, y);
        if (!row)
            return false;
        const uchar* line = source.constScanLine(y);
        if (grey) {
            for (int x = 0; x < image.width; ++x)
                row[x] = 0xff000000u + line[x] * 0x010101u;
        } else {
            std::memcpy(row, line, static_cast<std::size_t>(image.width) * sizeof(TBpp32));
        }
    }
    return true;
}

// Unlike QImageToImage this goes by the colours the pixels show, not by their raw bytes; an
// Indexed8 picture is read through its table.
bool QImageToMask(const QImage& qimage, CImage8& mask)
{
    return qimage.depth() == 8 && ColoursToMask(qimage, mask);
}

bool ColoursToMask(const QImage& qimage, CImage8& mask)
{
    if (qimage.isNull())
        return false;
    const bool indexed = qimage.format() == QImage::Format_Indexed8;
    // Worked out once per table entry, so each pixel costs one lookup. Entries beyond a short
    // table stay 0, which is the mask value of a pixel whose index lies past it.
    std::array<std::uint8_t, 256> valueOfIndex{};
    QImage source = qimage;
    if (indexed) {
        const QVector<QRgb> table = qimage.colorTable();
        for (int i = 0; i < std::min(table.size(), 256); ++i)
            valueOfIndex[static_cast<std::size_t>(i)] = InverseLuminance(table[i]);
    } else if (source.format() != QImage::Format_ARGB32) {
        source = source.convertToFormat(QImage::Format_ARGB32);
        if (source.isNull())
            return false;
    }
    if (!mask.Resize(source.width(), source.height()))
        return false;
    for (int y = 0; y < mask.height; ++y) {
        TBpp8* row = mask.PixelPtr(0, y);
        if (indexed) {
            const uchar* line = source.constScanLine(y);
            for (int x = 0; x < mask.width; ++x)
                row[x] = valueOfIndex[line[x]];
        } else {
            const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            for (int x = 0; x < mask.width; ++x)
                row[x] = InverseLuminance(line[x]);
        }
    }
    return true;
}

bool QImageToBitmap(const QImage& qimage, CImage1& bitmap)
{
    if (qimage.isNull())
        return false;
    const bool leastFirst = qimage.format() == QImage::Format_MonoLSB;
    QImage source = qimage;
    if (!leastFirst && source.format() != QImage::Format_Mono) {
        // ThresholdDither decides each pixel by its own brightness, with no pattern or error
        // spread to its neighbours.
        source = source.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        if (source.isNull())
            return false;
    }
    if (!bitmap.Resize(source.width(), source.height()))
        return false;
    // Rounded up to whole bytes: 11 pixels take 2. Only these are copied, since a QImage line is
    // padded further, to a multiple of 4 bytes.
    const int bytes = (bitmap.width + 7) / 8;
    const int spareBits = bitmap.width & 7;
    for (int y = 0; y < bitmap.height; ++y) {
        TBpp1* row = bitmap.RowPtr(y);
        std::memcpy(row, source.constScanLine(y), static_cast<std::size_t>(bytes));
        // Format_Mono keeps the leftmost pixel in the top bit, the bitmap in the lowest. The step
        // below counts from the lowest bit, so the reversal has to come first.
        if (!leastFirst)
            for (int i = 0; i < bytes; ++i)
                ReverseBits8(&row[i]);
        // Spare bits repeat the row's last pixel, as Fill makes them, so the
        // whole-byte tests see a uniform picture as uniform.
        if (spareBits) {
            // spareBits counts the pixels used in the last byte. At a width of 11 it is 3, so
            // spare is 0xf8 and bit 2 is the last pixel: if set, the upper five bits are set too,
            // otherwise they are cleared.
            const auto spare = static_cast<TBpp1>(0xffu << spareBits);
            const bool lastSet = (row[bytes - 1] >> (spareBits - 1)) & 1u;
            row[bytes - 1] = static_cast<TBpp1>(lastSet ? (row[bytes - 1] | spare) : (row[bytes - 1] & ~spare));
        }
    }
    return true;
}

} // namespace vorn
