/*
 * Splits a PSD file held in memory into its sections, checks the header, and reads the resource
 * blocks and the merged image. ParsePsdLayout only records spans and numbers; CheckPsdHeader then
 * judges them, and its limits must hold before the merged image functions size anything from the
 * header. The spans of a layout point into the file's bytes and copy nothing, so those bytes must
 * outlive the layout. CheckPsdMergedImage measures the image data without decoding, while
 * ReadPsdMergedRows decodes it row by row into a callback.
 */
#include "engine/file/psd_structure.h"

#include "engine/document/manga_document.h"
#include "engine/support/file_bytes.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace vorn {

// The switch has no default label, so a compiler can warn about an enumerator without a text; a
// value outside the enum reaches the final return.
const char* PsdErrorText(EPsdError error)
{
    switch (error) {
    case EPsdError::kNone:
        return "No error";
    case EPsdError::kCannotOpen:
        return "The file cannot be opened";
    case EPsdError::kNotPsd:
        return "The file is not a PSD file";
    case EPsdError::kUnsupportedVersion:
        return "Large-document (PSB) and unknown PSD versions are not supported";
    case EPsdError::kUnsupportedDepth:
        return "Only 8 bits per channel (1 bit in bitmap mode) are supported";
    case EPsdError::kUnsupportedMode:
        return "The colour mode is not supported (bitmap, greyscale, indexed, RGB and CMYK are)";
    case EPsdError::kBadSize:
        return "The image size or channel count is out of range";
    case EPsdError::kTruncated:
        return "The file is truncated";
    case EPsdError::kDamagedLayers:
        return "The layer records are damaged";
    case EPsdError::kDamagedImageData:
        return "The image data is damaged";
    case EPsdError::kUnsupportedCompression:
        return "ZIP-compressed image data is not supported";
    case EPsdError::kTooManyLayers:
        return "The file has more layers than a document can hold";
    case EPsdError::kOutOfMemory:
        return "Not enough memory";
    case EPsdError::kCanvasTooLarge:
        return "PSD files cannot be wider or higher than 30,000 pixels";
    case EPsdError::kWriteFailed:
        return "The file could not be written";
    case EPsdError::kCmykNotReady:
        return "No CMYK conversion: colour management, the CMYK view and both profiles are needed";
    }
    return "Unknown error";
}

// An empty file opens successfully with an empty span, and ParsePsdLayout then refuses it as not a
// PSD. The span points into bytes_, so it is valid only until the next Open or the end of this
// object.
bool CPsdFileBytes::Open(const std::wstring& path)
{
    bytes_.reset();
    span_ = TPsdSpan{};
    CPlainFile file;
    if (!OpenPlainFile(file, QString::fromStdWString(path)))
        return false;
    const qint64 size = file.size();
    if (size <= 0)
        return true;
    // The array starts uninitialised, which is why a short read has to drop it and fail.
    bytes_.reset(new std::uint8_t[static_cast<std::size_t>(size)]);
    if (file.read(reinterpret_cast<char*>(bytes_.get()), size) != size) {
        bytes_.reset();
        return false;
    }
    span_ = TPsdSpan{bytes_.get(), static_cast<std::uint64_t>(size)};
    return true;
}

// Success means only that the signature matches and the section lengths fit in the file. Version,
// mode, depth and sides are stored unjudged, for CheckPsdHeader to refuse.
EPsdError ParsePsdLayout(TPsdSpan file, TPsdLayout& out)
{
    out = TPsdLayout();
    CPsdCursor c(file);
    if (file.size < kPsdHeaderSize || !c.Tag("8BPS"))
        return EPsdError::kNotPsd;
    TPsdHeader& h = out.header;
    h.version = c.U16();
    c.Skip(6);
    h.channels = c.U16();
    const std::uint32_t height = c.U32();
    const std::uint32_t width = c.U32();
    h.depth = c.U16();
    h.mode = c.U16();
    // Sides beyond the int range are kept negative, which every check refuses.
    h.height = height > 0x7fffffffu ? -1 : static_cast<int>(height);
    h.width = width > 0x7fffffffu ? -1 : static_cast<int>(width);

    // Each block is a 4-byte length followed by that many bytes. One check after both is enough
    // because a failed read leaves the cursor failed.
    out.colourModeData = c.Bytes(c.U32());
    out.resources = c.Bytes(c.U32());
    if (!c.Ok())
        return EPsdError::kTruncated;
    // Version 2 files have an 8-byte section length here; they are refused
    // later, so a 4-byte read only has to stay inside the file.
    const std::uint32_t layerLength = c.U32();
    out.layerAndMask = c.Bytes(layerLength);
    if (!c.Ok())
        return EPsdError::kTruncated;
    out.imageDataPos = c.Position();
    // The layer section starts with the length of its layer info, and a signed layer count follows
    // when that length is not zero. A negative count is kept as it is: its size is the number of
    // layers, and its sign says that the first extra channel is the merged image's transparency. A
    // section too short to hold the count gives 0.
    CPsdCursor info(out.layerAndMask);
    if (info.U32() > 0) {
        const int count = info.I16();
        out.layerCount = info.Ok() ? count : 0;
    }
    return EPsdError::kNone;
}

// The order decides which reason the user sees: a version 2 file is reported as such before its
// sides are looked at. A side stored as -1 by ParsePsdLayout ends in kBadSize, while 30,001 pixels
// end in kCanvasTooLarge.
EPsdError CheckPsdHeader(const TPsdHeader& h)
{
    if (h.version != 1)
        return EPsdError::kUnsupportedVersion;
    if (h.mode < kPsdModeBitmap || h.mode > kPsdModeCmyk)
        return EPsdError::kUnsupportedMode;
    if (h.depth != (h.mode == kPsdModeBitmap ? 1 : 8))
        return EPsdError::kUnsupportedDepth;
    if (h.channels < 1 || h.channels > kPsdMaxChannels || h.width < 1 || h.height < 1)
        return EPsdError::kBadSize;
    // Version 1 files end at this side; a larger one is damaged or a large
    // document under the wrong version.
    if (h.width > kPsdMaxSide || h.height > kPsdMaxSide)
        return EPsdError::kCanvasTooLarge;
    return EPsdError::kNone;
}

// One extra channel is enough to leave the 8-bit and 1-bit forms: greyscale with transparency has
// two channels and gives 32. Indexed files give 32 as well.
int PsdDocumentDepth(const TPsdHeader& h)
{
    if (h.channels == 1 && h.mode == kPsdModeGrey)
        return 8;
    if (h.channels == 1 && h.mode == kPsdModeBitmap)
        return 1;
    return 32;
}

int PsdColourChannels(int mode)
{
    return mode == kPsdModeCmyk ? 4 : mode == kPsdModeRgb ? 3 : 1;
}

namespace {

// The names of the spot and alpha channels: the Unicode list when the file
// has one, else the Pascal one.
std::vector<std::wstring> AlphaChannelNames(TPsdSpan resources)
{
    std::vector<std::wstring> unicode;
    std::vector<std::wstring> pascal;
    bool sawUnicode = false;
    ForEachPsdResource(resources, [&](int id, TPsdSpan data) {
        CPsdCursor c(data);
        if (id == kPsdResourceUnicodeAlphaNames) {
            sawUnicode = true;
            // Each entry is a 4-byte count of UTF-16 units and then the units.
            while (c.Remaining() >= 4) {
                const std::uint32_t units = c.U32();
                // Testing the count first keeps a damaged length from driving a huge loop; the
                // names read so far are kept.
                if (units > c.Remaining() / 2)
                    break;
                QString name;
                for (std::uint32_t i = 0; i < units; ++i)
                    name.append(QChar(c.U16()));
                // The count may include terminating zeros. A name made only of them becomes empty
                // but still takes its place, since names are matched to channels by position.
                while (name.endsWith(QChar(0)))
                    name.chop(1);
                unicode.push_back(name.toStdWString());
            }
        } else if (id == kPsdResourceAlphaNames) {
            while (c.Remaining() >= 1) {
                const TPsdSpan name = c.Bytes(c.U8());
                if (!c.Ok())
                    break;
                pascal.push_back(
                    QString::fromLatin1(reinterpret_cast<const char*>(name.data), static_cast<int>(name.size))
                        .toStdWString());
            }
        }
    });
    // A Unicode list wins even when it is empty or was cut short; the two lists are never mixed.
    return sawUnicode ? unicode : pascal;
}

} // namespace

// Decides which channel after the colour is transparency and names the rest. It is transparency
// when the layer count is negative or there are fewer names than extra channels. For example, RGB
// with 5 channels and one name has 2 extras: channel index 3 becomes transparency and index 4
// takes names[0]. With two names and a negative count, names[0] belongs to the transparency and
// index 4 takes names[1].
TPsdMergedForm PsdMergedForm(const TPsdLayout& layout)
{
    TPsdMergedForm form;
    const int colour = PsdColourChannels(layout.header.mode);
    const int extra = layout.header.channels - colour;
    if (extra <= 0)
        return form;
    const std::vector<std::wstring> names = AlphaChannelNames(layout.resources);
    if (layout.layerCount < 0 || static_cast<int>(names.size()) < extra) {
        form.transparency = colour;
        // Colours are treated as blended with white only when the layer count is zero or negative;
        // with a positive count the transparency is used without undoing any blend.
        form.overWhite = layout.layerCount <= 0;
    }
    const int first = colour + (form.transparency >= 0 ? 1 : 0);
    // The names list the channels after the transparency, in order; some
    // writers name the transparency as well, first, and then there is a
    // name for every channel after the colour.
    const std::size_t skipped =
        form.transparency >= 0 && names.size() >= static_cast<std::size_t>(extra) ? 1 : 0;
    for (int ch = first; ch < layout.header.channels; ++ch) {
        // A missing or empty name falls back to the channel's number counted from 1, so index 4
        // becomes "#5".
        const std::size_t k = static_cast<std::size_t>(ch - first) + skipped;
        form.extraChannels.push_back(k < names.size() && !names[k].empty() ? names[k]
                                                                           : L"#" + std::to_wstring(ch + 1));
    }
    return form;
}

std::uint32_t PsdUnblendFromWhite(std::uint32_t pixel)
{
    const std::uint32_t a = pixel >> 24;
    if (a == 255)
        return pixel;
    // Nothing of the colour can be recovered at zero alpha, and the division below needs a nonzero
    // one.
    if (a == 0)
        return 0;
    std::uint32_t out = a << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        // stored = c a / 255 + 255 - a, so c = (stored - 255 + a) 255 / a.
        const int stored = static_cast<int>((pixel >> shift) & 0xffu);
        // Adding a / 2 rounds to nearest. With a = 128, a colour of 100 is stored as 177, and (50
        // * 255 + 64) / 128 gives 100 again. A stored value below 255 - a cannot come from such a
        // blend; it turns negative here and is clamped to 0.
        const int c = ((stored - 255 + static_cast<int>(a)) * 255 + static_cast<int>(a) / 2) / static_cast<int>(a);
        out |= static_cast<std::uint32_t>(std::clamp(c, 0, 255)) << shift;
    }
    return out;
}

// Visits the blocks in file order and stops silently at the first one with a wrong signature or a
// length past the end, so blocks before the damage still count.
void ForEachPsdResource(TPsdSpan resources, const std::function<void(int id, TPsdSpan data)>& visit)
{
    CPsdCursor c(resources);
    while (c.Remaining() > 0) {
        if (!c.Tag("8BIM"))
            return;
        const int id = c.U16();
        // The name: a length byte and its characters, padded to even.
        c.Skip(c.U8());
        c.AlignEven();
        const std::uint32_t size = c.U32();
        const TPsdSpan data = c.Bytes(size);
        if (!c.Ok())
            return;
        // Data is padded to even as well. Aligning after the check lets a last block without its
        // padding byte still be visited.
        c.AlignEven();
        visit(id, data);
    }
}

// Expects a header that passed CheckPsdHeader, since a negative side would turn into a huge
// unsigned number here. Bytes left over after the image are accepted.
EPsdError CheckPsdMergedImage(TPsdSpan file, const TPsdLayout& layout)
{
    const TPsdHeader& h = layout.header;
    const std::uint64_t rowBytes =
        h.mode == kPsdModeBitmap ? (static_cast<std::uint64_t>(h.width) + 7) / 8 : static_cast<std::uint64_t>(h.width);
    // The image is stored channel after channel, so the rows of all channels are counted, extra
    // ones included.
    const std::uint64_t rows = static_cast<std::uint64_t>(h.channels) * static_cast<std::uint64_t>(h.height);
    CPsdCursor c(file);
    c.Seek(layout.imageDataPos);
    const int compression = c.U16();
    if (!c.Ok())
        return EPsdError::kTruncated;
    if (compression == 0)
        return rows * rowBytes <= c.Remaining() ? EPsdError::kNone : EPsdError::kTruncated;
    if (compression != 1)
        return EPsdError::kUnsupportedCompression;
    const TPsdSpan counts = c.Bytes(rows * 2);
    if (!c.Ok())
        return EPsdError::kTruncated;
    // A code gives at most 128 bytes for 2, so a row needs at least this
    // many; fewer is damage, found before any image of the claimed size is
    // allocated.
    const std::uint64_t least = 2 * ((rowBytes + 127) / 128);
    std::uint64_t total = 0;
    for (std::uint64_t r = 0; r < rows; ++r) {
        const std::uint64_t count = static_cast<std::uint64_t>((counts.data[2 * r] << 8) | counts.data[2 * r + 1]);
        if (count < least)
            return EPsdError::kDamagedImageData;
        total += count;
    }
    return total <= c.Remaining() ? EPsdError::kNone : EPsdError::kTruncated;
}

// The file stores whole channels one after another, but the sink gets row y of every requested
// channel together, so each channel has its own source advancing in step. The row buffers are
// reused, so the sink must copy what it wants to keep. Damage can surface after earlier rows were
// already delivered.
EPsdError ReadPsdMergedRows(TPsdSpan file, const TPsdLayout& layout, int channels,
                            const std::function<void(int y, const std::uint8_t* const* rows)>& sink)
{
    const TPsdHeader& h = layout.header;
    channels = std::clamp(channels, 0, h.channels);
    const std::int64_t rowBytes = h.mode == kPsdModeBitmap ? (std::int64_t{h.width} + 7) / 8 : h.width;
    CPsdCursor c(file);
    c.Seek(layout.imageDataPos);
    const int compression = c.U16();
    if (!c.Ok())
        return EPsdError::kTruncated;
    if (compression != 0 && compression != 1)
        return EPsdError::kUnsupportedCompression;

    std::vector<CPsdRowSource> sources(static_cast<std::size_t>(channels));
    if (compression == 0) {
        const std::uint64_t plane = static_cast<std::uint64_t>(rowBytes) * static_cast<std::uint64_t>(h.height);
        for (int ch = 0; ch < channels; ++ch) {
            // The start is compared with the file size before the subtraction, which would
            // otherwise wrap round to a huge length.
            const std::uint64_t start = c.Position() + plane * static_cast<std::uint64_t>(ch);
            if (start > file.size || !sources[ch].InitRaw(TPsdSpan{file.data + start, file.size - start}, rowBytes,
                                                          h.height))
                return EPsdError::kTruncated;
        }
    } else {
        // The table of row lengths covers every channel in the file, even when fewer are
        // requested; the packed data begins only after all of it.
        const std::uint64_t rowsAll = static_cast<std::uint64_t>(h.channels) * static_cast<std::uint64_t>(h.height);
        const TPsdSpan counts = c.Bytes(rowsAll * 2);
        if (!c.Ok())
            return EPsdError::kTruncated;
        std::uint64_t start = c.Position();
        for (int ch = 0; ch < channels; ++ch) {
            const TPsdSpan own{counts.data + static_cast<std::uint64_t>(ch) * h.height * 2,
                               static_cast<std::uint64_t>(h.height) * 2};
            if (start > file.size ||
                !sources[ch].InitPackBits(own, TPsdSpan{file.data + start, file.size - start}, rowBytes, h.height))
                return EPsdError::kTruncated;
            // Packed channels have no stored offset, so the next one is found by adding up this
            // channel's row lengths.
            for (int r = 0; r < h.height; ++r)
                start += static_cast<std::uint64_t>((own.data[2 * r] << 8) | own.data[2 * r + 1]);
        }
    }

    std::vector<std::vector<std::uint8_t>> rows(static_cast<std::size_t>(channels),
                                                std::vector<std::uint8_t>(static_cast<std::size_t>(rowBytes)));
    // These pointers stay valid through the loop because the row buffers are never resized.
    std::vector<const std::uint8_t*> pointers(static_cast<std::size_t>(channels));
    for (int ch = 0; ch < channels; ++ch)
        pointers[ch] = rows[ch].data();
    for (int y = 0; y < h.height; ++y) {
        for (int ch = 0; ch < channels; ++ch)
            if (!sources[ch].Next(rows[ch].data(), 0, static_cast<int>(rowBytes)))
                return EPsdError::kDamagedImageData;
        sink(y, pointers.data());
    }
    return EPsdError::kNone;
}

} // namespace vorn
