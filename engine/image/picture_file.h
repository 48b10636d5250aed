#pragma once
// Pictures from outside the program (PNG, JPEG, BMP, GIF and whatever else
// Qt's image readers decode): every decode of a file, a dropped file or
// pasted bytes goes through here. User-interface thread only.
//
// The size a picture declares is read from its header first, and a picture
// wider or taller than the limit is refused before a pixel is decoded: a
// file of a few hundred kilobytes can declare 50000 x 50000 pixels. A
// picture within the limit is decoded once, in the reader's own pixel
// format (1 bit per pixel stays 1 bit), and handed on as straight-alpha
// ARGB rows a band at a time, never as a second whole-size copy.
#include "engine/image/image32.h"
#include "engine/support/numeric.h"

#include <QImage>
#include <QImageReader>
#include <QString>

class QByteArray;

namespace vorn {

enum class EPictureRead {
    Ok,
    // No reader for it, a damaged file, a header without a size, or memory
    // that could not be had for the decoded pixels.
    Unreadable,
    // The declared size passes the limit; nothing was decoded.
    TooLarge,
};

struct TPicture {
    EPictureRead result = EPictureRead::Unreadable;
    // The size the header declares (0 x 0 when it could not be read).
    int width = 0;
    int height = 0;
    // The limit the size was held to.
    int maxSide = kMaxImageSide;
    // Why an unreadable picture was not read, as its reader said.
    QImageReader::ImageReaderError readError = QImageReader::UnknownError;
    // The decoded picture in the reader's format; null unless result is Ok.
    QImage image;
};

// Either side above maxSide is refused.
[[nodiscard]] TPicture ReadPicture(const QString& path, int maxSide = kMaxImageSide);
[[nodiscard]] TPicture ReadPictureBytes(const QByteArray& bytes, int maxSide = kMaxImageSide);

// The rows of a decoded picture as straight-alpha ARGB words, converted a
// band of rows at a time. The picture must outlive the reader.
class CPictureRows {
public:
    explicit CPictureRows(const QImage& picture) : picture_(picture) {}
    // Row y, width words, into out; false outside the picture or when its
    // band cannot be converted.
    [[nodiscard]] bool Read(int y, TBpp32* out);

private:
    static constexpr int kBandRows = 64;
    const QImage& picture_;
    QImage band_;
    int bandTop_ = -1;
};

// The whole decoded picture as an engine image (resized to it).
[[nodiscard]] bool PictureToImage(const QImage& picture, CImage32& image);
// ReadPicture, then PictureToImage; a refused or unreadable file leaves the
// image untouched.
[[nodiscard]] EPictureRead ReadPictureImage(const QString& path, CImage32& image, int maxSide = kMaxImageSide);

} // namespace vorn
