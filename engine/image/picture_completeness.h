#pragma once
// Qt's BMP and GIF readers decode a file cut short without a word: the BMP
// rows past the end stay as the image was made ready, a GIF's pixels past
// the end keep the background. This looks at the file's own structure to
// tell: an uncompressed BMP must hold the rows its header declares, a GIF
// the data blocks of its first image up to their terminator. Formats whose
// readers say so themselves (PNG, JPEG), and BMPs whose compressed data has
// no size known ahead, count as complete.
#include "engine/image/picture_file.h"

class QIODevice;

namespace vorn {

// Reads from the device's position `start` and leaves the device at an
// unspecified position. Bounded by the device's size; any bytes are safe.
[[nodiscard]] bool PictureDataComplete(QIODevice& device, qint64 start, EPictureFormat format);

// More scans than any encoder writes (they write up to a few dozen). Each
// scan of a progressive JPEG is a pass over the whole picture however few
// its bytes: a 400 KB file of ten thousand near-empty scans over 4000 x 4000
// pixels took 13 s, and the time grows with the file.
constexpr int kMaxJpegScans = 500;

// How many bytes from `start` a picture's reader may be shown: the whole
// file, or the file up to where believing it would cost far more than its
// bytes. For a PNG, up to the first chunk other than image data that
// declares more bytes than the file holds after its header: libpng takes a
// text chunk's or a suggested palette's declared length at its word and
// fills a buffer of that size before it finds the file ends (a 2.6 KB file
// declaring 2 GB took 2 GB and 11 s to refuse); image data is read in
// pieces, so a file cut short there is left whole for the reader to say so.
// For a JPEG, up to its scan past kMaxJpegScans. Shown the bytes before the
// cut, a reader stops there as in a file cut short, with what it decoded.
// Reads the file's structure only; leaves the device at an unspecified
// position.
[[nodiscard]] qint64 PictureBytesToRead(QIODevice& device, qint64 start, EPictureFormat format);

} // namespace vorn
