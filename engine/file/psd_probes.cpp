/*
 * Answers quick questions about a PSD file without building a document. ProbeFile carries each of
 * them: it maps the file, parses its outline and hands both to a small callback, so the mapping
 * lives exactly as long as the callback that reads through it. Depth, colour mode and thumbnail
 * are content with any file recognised as PSD, while the merged-image readers first demand that
 * header and image data pass their checks. Merged rows then arrive one at a time through
 * ReadPsdMergedRows and are converted straight into the caller's image.
 */
#include "engine/file/psd_probes.h"

#include "engine/file/psd_structure.h"
#include "engine/image/picture_file.h"
#include "engine/support/bit_table.h"
#include "engine/support/memory.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstring>

namespace vorn {

namespace {

// Six 32-bit fields and two 16-bit ones: 6 x 4 + 2 x 2 = 28 bytes before the pixel or JPEG data.
constexpr int kThumbnailHeaderSize = 28;
constexpr int kMaxThumbnailSide = 4096;

// The file's bytes and its outline; false when it is no PSD file at all.
bool OpenLayout(const std::wstring& path, CPsdFileBytes& bytes, TPsdLayout& layout, EPsdError& error)
{
    if (!bytes.Open(path))
        return false;
    error = ParsePsdLayout(bytes.Span(), layout);
    // An outline with any other error still counts as opened, so a file damaged further on can
    // report its depth, mode and canvas size. The error goes back to the caller, which decides
    // whether it matters.
    return error != EPsdError::kNotPsd;
}

// probe(bytes, layout) on the file's bytes and its outline when it is a PSD
// file at all or, with `merged`, a sound one whose merged picture can be
// read. Memory running out fails the probe as a file it cannot read would.
template <class TProbe>
bool ProbeFile(const std::wstring& path, bool merged, TProbe&& probe)
{
    // The mapping and the outline are locals in here, and the outline's spans point into the
    // mapping. A probe must therefore copy out what it wants to keep before it returns.
    return FalseWhenOutOfMemory([&]() -> bool {
        CPsdFileBytes bytes;
        TPsdLayout layout;
        EPsdError error = EPsdError::kNone;
        if (!OpenLayout(path, bytes, layout, error))
            return false;
        if (merged && (error != EPsdError::kNone || CheckPsdHeader(layout.header) != EPsdError::kNone ||
                       CheckPsdMergedImage(bytes.Span(), layout) != EPsdError::kNone))
            return false;
        return probe(bytes, layout);
    });
}

} // namespace

bool PsdProbeBitDepth(const std::wstring& path, int& outDepth)
{
    return ProbeFile(path, false, [&](const CPsdFileBytes&, const TPsdLayout& layout) {
        outDepth = PsdDocumentDepth(layout.header);
        return true;
    });
}

bool PsdIsRgb(const std::wstring& path)
{
    return ProbeFile(path, false,
                     [](const CPsdFileBytes&, const TPsdLayout& layout) { return layout.header.mode == kPsdModeRgb; });
}

bool PsdReadThumbnail(const std::wstring& path, CImage32& image, int& outWidth, int& outHeight,
                      TPsdJpegDecoder decoder)
{
    return ProbeFile(path, false, [&](const CPsdFileBytes&, const TPsdLayout& layout) {
        // The size is set before the resources are searched, so the caller has it even when the
        // result is false for want of a thumbnail.
        outWidth = layout.header.width;
        outHeight = layout.header.height;

        bool found = false;
        ForEachPsdResource(layout.resources, [&](int id, TPsdSpan data) {
            // The walk over the resources has no early stop, so `found` makes the later ones pass
            // by. A thumbnail that was refused leaves `found` false and a later one still gets its
            // chance.
            if (found || id != kPsdResourceThumbnail || data.size < kThumbnailHeaderSize)
                return;
            CPsdCursor c(data);
            const std::uint32_t format = c.U32();
            const std::uint32_t w = c.U32();
            const std::uint32_t h = c.U32();
            const std::uint32_t rowBytes = c.U32();
            c.Skip(4);  // total size
            const std::uint32_t stored = c.U32();
            c.Skip(4);  // bits per pixel, planes
            const TPsdSpan payload{data.data + kThumbnailHeaderSize, data.size - kThumbnailHeaderSize};
            if (format == 0) {
                // The side limits come first, which keeps 3 * w from wrapping. Rows may be padded:
                // a 160 x 120 thumbnail needs rowBytes of at least 480, and at 480 a payload of
                // 57600 bytes. The product is taken in 64 bits, and the image is resized only once
                // everything else fits.
                if (w < 1 || h < 1 || w > kMaxThumbnailSide || h > kMaxThumbnailSide || rowBytes < 3 * w ||
                    std::uint64_t{rowBytes} * h > payload.size || !image.Resize(static_cast<int>(w), static_cast<int>(h)))
                    return;
                for (std::uint32_t y = 0; y < h; ++y) {
                    const std::uint8_t* src = payload.data + std::uint64_t{rowBytes} * y;
                    TBpp32* row = image.PixelPtr(0, static_cast<int>(y));
                    for (std::uint32_t x = 0; x < w; ++x, src += 3)
                        row[x] = 0xff000000u | (TBpp32{src[2]} << 16) | (TBpp32{src[1]} << 8) | src[0];
                }
                found = true;
            } else if (format == 1 && decoder) {
                // The stored length is only a claim, so it is cut to what the resource holds. The
                // decoder takes an int, hence the upper bound.
                const std::uint64_t size = std::min<std::uint64_t>(stored, payload.size);
                found = size > 0 && size <= 0x7fffffff && decoder(image, payload.data, static_cast<int>(size));
            }
        });
        if (found)
            return true;
        // The checkerboard also replaces whatever a failed decoder may have left in the image.
        if (image.Resize(128, 128))
            (void)image.FillChecker(0xfff0f0f0u, 0xffd0d0d0u, 32);
        return false;
    });
}

bool ReadPsdMergedImage32(const std::wstring& path, CImage32& image)
{
    return ProbeFile(path, true, [&](const CPsdFileBytes& bytes, const TPsdLayout& layout) {
        // Relies on the format's mode numbers: bitmap, greyscale, indexed and RGB are 0 to 3, and
        // the modes this function does not convert lie above them.
        if (layout.header.mode > kPsdModeRgb)
            return false;
        const TPsdHeader& h = layout.header;
        // Three planes of 256 entries, red, green, then blue. A colour table shorter than 768
        // bytes leaves the remaining entries at zero.
        std::array<std::uint8_t, 768> palette{};
        if (h.mode == kPsdModeIndexed)
            std::memcpy(palette.data(), layout.colourModeData.data,
                        std::min<std::size_t>(palette.size(), layout.colourModeData.size));
        if (!image.Resize(h.width, h.height))
            return false;
        // White is the starting value of each pixel below: a clear bit in bitmap mode keeps it,
        // and so does a colour channel the file does not have.
        image.Fill(0xffffffffu);
        const TPsdMergedForm form = PsdMergedForm(layout);
        const int alpha = h.mode == kPsdModeRgb || h.mode == kPsdModeGrey ? form.transparency : -1;
        const int colour = PsdColourChannels(h.mode);
        // Rows are requested up to the transparency channel, which follows the colour. RGB with
        // transparency in channel 3 asks for 4 rows, without it for 3, and never for more than the
        // header declares.
        const int available = std::min(alpha >= 0 ? alpha + 1 : colour, h.channels);
        const EPsdError e = ReadPsdMergedRows(bytes.Span(), layout, available, [&](int y, const std::uint8_t* const* rows) {
            TBpp32* row = image.PixelPtr(0, y);
            for (int x = 0; x < h.width; ++x) {
                TBpp32 p = row[x];
                switch (h.mode) {
                case kPsdModeBitmap:
                    if ((rows[0][x >> 3] >> (7 - (x & 7))) & 1)
                        p = 0xff000000u;
                    break;
                case kPsdModeGrey: {
                    const TBpp32 v = rows[0][x];
                    p = (p & 0xff000000u) | (v << 16) | (v << 8) | v;
                    break;
                }
                case kPsdModeIndexed: {
                    const int i = rows[0][x];
                    p = 0xff000000u | (TBpp32{palette[i]} << 16) | (TBpp32{palette[256 + i]} << 8) | palette[512 + i];
                    break;
                }
                default: {
                    constexpr int kShift[3] = {16, 8, 0};
                    for (int c = 0; c < std::min(colour, available); ++c)
                        p = (p & ~(0xffu << kShift[c])) | (TBpp32{rows[c][x]} << kShift[c]);
                    break;
                }
                }
                if (alpha >= 0) {
                    // Alpha has to be in place before the un-blending, which works on the whole
                    // pixel.
                    p = (p & 0x00ffffffu) | (TBpp32{rows[alpha][x]} << 24);
                    if (form.overWhite)
                        p = PsdUnblendFromWhite(p);
                }
                row[x] = p;
            }
        });
        return e == EPsdError::kNone;
    });
}

bool ReadPsdMergedImageMono(const std::wstring& path, CImage8* grey, CImage1* bits)
{
    return ProbeFile(path, true, [&](const CPsdFileBytes& bytes, const TPsdLayout& layout) {
        if (layout.header.channels != 1)
            return false;
        const TPsdHeader& h = layout.header;
        if (h.mode == kPsdModeGrey && grey) {
            if (!grey->Resize(h.width, h.height))
                return false;
            return ReadPsdMergedRows(bytes.Span(), layout, 1, [&](int y, const std::uint8_t* const* rows) {
                       TBpp8* row = grey->PixelPtr(0, y);
                       // The 8-bit image counts ink, the file counts light: white 255 becomes 0
                       // and black 0 becomes 255.
                       for (int x = 0; x < h.width; ++x)
                           row[x] = static_cast<TBpp8>(255 - rows[0][x]);
                   }) == EPsdError::kNone;
        }
        if (h.mode == kPsdModeBitmap && bits) {
            if (!bits->Resize(h.width, h.height))
                return false;
            // Bitmap rows are packed eight pixels to a byte and rounded up, so a width of 10 takes
            // 2 bytes.
            const int rowBytes = (h.width + 7) / 8;
            return ReadPsdMergedRows(bytes.Span(), layout, 1, [&](int y, const std::uint8_t* const* rows) {
                       TBpp1* row = bits->Row(y);
                       for (int b = 0; b < rowBytes; ++b) {
                           std::uint8_t v = rows[0][b];
                           // The file keeps the leftmost pixel in the highest bit, the 1-bit image
                           // in the lowest, so each byte is mirrored: 0x80 becomes 0x01.
                           ReverseBits8(&v);
                           row[b] = v;
                       }
                   }) == EPsdError::kNone;
        }
        return false;
    });
}

bool DecodePsdJpegThumbnail(CImage32& image, const std::uint8_t* data, int size)
{
    if (!data || size <= 0)
        return false;
    // fromRawData wraps the bytes without copying them, so `data` has to stay valid until the
    // picture has been read.
    const TPicture picture =
        ReadPictureBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(data), size));
    return picture.result == EPictureRead::Ok && PictureToImage(picture.image, image);
}

} // namespace vorn
