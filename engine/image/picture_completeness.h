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

} // namespace vorn
