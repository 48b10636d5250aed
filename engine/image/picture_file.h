#pragma once
// Pictures from outside the program: every decode of a file, a dropped file
// or pasted bytes goes through here.
//
// Only the formats the program lists are read (PNG, JPEG, BMP, GIF, or
// fewer where an entry point lists fewer), whatever other readers Qt has
// installed. The format is told from the content and must agree with what
// the file's suffix (or the pasted bytes' type) says; the decode then runs
// through that one reader, so a renamed TIFF, WebP, TGA or SVG is never
// handed to its own reader.
//
// The size a picture declares is read from its header first and held to
// two limits before a pixel is decoded: each side to maxSide, and the
// decoded pixels (width x height x the bytes a pixel takes in the format
// the reader decodes to) to kMaxPictureBytes. A picture within them is
// decoded once, in the reader's own pixel format (1 bit per pixel stays 1
// bit), and handed on as straight-alpha ARGB rows a band at a time, never
// as a second whole-size copy.
//
// A reader that stops early or warns that the data is corrupt gives a
// Damaged picture: the pixels it could decode, the rest left empty (or as
// the decoder fills it, such as JPEG's grey), for the caller to show with a
// word that the file is damaged.
//
// Decoding may run on any thread; it installs a message handler for the
// length of the decode to hear the decoders' warnings.
#include "engine/image/image32.h"
#include "engine/support/numeric.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstdint>
#include <optional>

class QByteArray;

namespace vorn {

// The decoded pixels of one picture may take at most this many bytes: an A3
// page at 600 dpi (7016 x 9921) takes 266 MiB in 8-bit RGBA and still opens
// in 16 bits a channel; a picture of 23000 x 23000 RGBA (2 GiB) does not.
inline constexpr std::int64_t kMaxPictureBytes = std::int64_t{640} << 20;

// A picture whose decoded pixels, or their whole 32-bit copy, pass this many
// bytes must come with a file or paste that could hold it: at least one byte
// for every kMaxDecodedBytesPerByte decoded bytes, and for as many pixels.
// No whole picture of these formats packs its pixels tighter (deflate,
// JPEG's smallest codes and GIF's longest codes stay below two thirds of
// that; deflate over 1-bit rows, eight pixels a byte, about a half), save a
// BMP whose run-length codes skip most of it. A shorter one is cut short almost entirely, and decoding
// it would spend hundreds of megabytes and seconds on a few bytes for a
// blank picture.
inline constexpr std::int64_t kSmallPictureBytes = std::int64_t{64} << 20;
inline constexpr std::int64_t kMaxDecodedBytesPerByte = 16384;

enum class EPictureFormat { Png, Jpeg, Bmp, Gif };

// A set of picture formats, as an entry point lists them.
struct TPictureFormats {
    unsigned bits = 0;

    static constexpr unsigned Bit(EPictureFormat format) { return 1u << static_cast<unsigned>(format); }
    constexpr bool Has(EPictureFormat format) const { return (bits & Bit(format)) != 0; }
};

// What File > Open, Open as Layer, the reference view, the material library
// and pasted pictures take.
inline constexpr TPictureFormats kPictureFiles{
    TPictureFormats::Bit(EPictureFormat::Png) | TPictureFormats::Bit(EPictureFormat::Jpeg) |
    TPictureFormats::Bit(EPictureFormat::Bmp) | TPictureFormats::Bit(EPictureFormat::Gif)};

// The format a suffix ("png", "JPG", ...) or a type ("image/png") names;
// none for any other.
[[nodiscard]] std::optional<EPictureFormat> PictureFormatOfSuffix(const QString& suffix);
[[nodiscard]] std::optional<EPictureFormat> PictureFormatOfMimeType(const QString& type);

enum class EPictureRead {
    Ok,
    // No file, content no reader recognises, a header without a size, data
    // the reader gave nothing for, a picture past kSmallPictureBytes with
    // far too few bytes to hold it, or memory that could not be had for the
    // decoded pixels.
    Unreadable,
    // The declared size passes a limit; nothing was decoded.
    TooLarge,
    // The suffix names no listed format, or the content is a format that is
    // not listed or not the one the suffix or type names; nothing was
    // decoded.
    WrongFormat,
    // Decoded in part: the reader stopped early or found corrupt data. The
    // image holds what could be read.
    Damaged,
};

struct TPicture {
    EPictureRead result = EPictureRead::Unreadable;
    // The size the header declares (0 x 0 when it could not be read).
    int width = 0;
    int height = 0;
    // The bytes its decoded pixels take (0 when the header was not read), or
    // those of its 32-bit pixels where HoldToImage32 refused it.
    std::int64_t bytes = 0;
    // The limits the picture was held to.
    int maxSide = kMaxImageSide;
    std::int64_t maxBytes = kMaxPictureBytes;
    // Why an unreadable picture was not read, as its reader said.
    QImageReader::ImageReaderError readError = QImageReader::UnknownError;
    // The decoded picture in the reader's format; null unless result is Ok
    // or Damaged.
    QImage image;

    bool HasImage() const { return result == EPictureRead::Ok || result == EPictureRead::Damaged; }
    // Past the side limit (rather than only the byte limit).
    bool SideTooLarge() const { return width > maxSide || height > maxSide; }
};

// A file: its suffix must name one of the formats and its content be that
// format. Either side above maxSide is refused.
[[nodiscard]] TPicture ReadPicture(const QString& path, int maxSide = kMaxImageSide,
                                   TPictureFormats formats = kPictureFiles);
// Bytes without a name: their content must be one of the formats, and the
// declared one when a type declares it.
[[nodiscard]] TPicture ReadPictureBytes(const QByteArray& bytes, int maxSide = kMaxImageSide,
                                        TPictureFormats formats = kPictureFiles,
                                        std::optional<EPictureFormat> declared = std::nullopt);
// A file this program wrote in a known format whatever its name says (the
// material library's icons and previews are PNG under the material's own
// suffix).
[[nodiscard]] TPicture ReadPictureAs(const QString& path, EPictureFormat format, int maxSide = kMaxImageSide);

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

// The bytes a picture of that size takes as one whole engine image of
// 32-bit pixels.
[[nodiscard]] inline std::int64_t Image32Bytes(int width, int height)
{
    return std::int64_t{width} * height * 4;
}

// For a caller that makes one whole 32-bit engine image of a picture: the
// byte limit holds for those pixels too, which a picture decoded with fewer
// bits a pixel can pass many times over (a 1-bit picture of a few kilobytes
// may declare 32760 x 32760 pixels, 4 GiB as 32-bit words). A picture past
// it becomes TooLarge, its bytes counting the 32-bit pixels and its decoded
// image let go; any other is left as it is.
void HoldToImage32(TPicture& picture);

// The whole decoded picture as an engine image (resized to it); false, the
// image untouched, when its 32-bit pixels would pass kMaxPictureBytes.
[[nodiscard]] bool PictureToImage(const QImage& picture, CImage32& image);
// ReadPicture, held to HoldToImage32, then PictureToImage; a refused or
// unreadable file leaves the image untouched. A damaged file fills it and
// says Damaged.
[[nodiscard]] EPictureRead ReadPictureImage(const QString& path, CImage32& image, int maxSide = kMaxImageSide,
                                            TPictureFormats formats = kPictureFiles);

} // namespace vorn
