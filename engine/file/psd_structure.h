#pragma once
// The outline of a PSD file, shared by the reader and the probes: the file's
// bytes (read once into memory), the 26-byte header, where each of the four
// sections lies, the walk over image resources, and the merged image's
// channel rows. Every section is bounded by its own declared length, and a
// length that runs past the file makes the file truncated.
#include "engine/file/psd_codec.h"
#include "engine/file/psd_format.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorn {

constexpr int kPsdModeBitmap = 0;
constexpr int kPsdModeGrey = 1;
constexpr int kPsdModeIndexed = 2;
constexpr int kPsdModeRgb = 3;
constexpr int kPsdModeCmyk = 4;

constexpr int kPsdHeaderSize = 26;
constexpr int kPsdMaxChannels = 56;

// Resource ids.
constexpr int kPsdResourceResolution = 1005;
constexpr int kPsdResourceTargetLayer = 1024;
constexpr int kPsdResourceAlphaNames = 1006;
constexpr int kPsdResourceGuides = 1032;
constexpr int kPsdResourceThumbnail = 1036;
constexpr int kPsdResourceIcc = 1039;
constexpr int kPsdResourceUnicodeAlphaNames = 1045;

struct TPsdHeader {
    int version = 0;
    int channels = 0;
    int height = 0;
    int width = 0;
    int depth = 0;
    int mode = 0;
};

struct TPsdLayout {
    TPsdHeader header;
    TPsdSpan colourModeData;
    TPsdSpan resources;
    // The layer and mask section's content (after its length field); empty
    // when the file has none.
    TPsdSpan layerAndMask;
    // The layer count as stored: negative when the merged image's first
    // channel after the colour channels is its transparency; 0 without
    // layer records.
    int layerCount = 0;
    // Where the merged image's compression field lies.
    std::uint64_t imageDataPos = 0;
};

// A file's bytes as the file held them when it was opened, in memory for as
// long as the object lives. Not mapped: a mapped file that another program
// cuts short ends the program at the first byte past the new end.
class CPsdFileBytes {
public:
    CPsdFileBytes() = default;
    CPsdFileBytes(const CPsdFileBytes&) = delete;
    CPsdFileBytes& operator=(const CPsdFileBytes&) = delete;

    // False when the file cannot be opened or is cut short as it is read;
    // throws std::bad_alloc when its bytes do not fit in memory.
    [[nodiscard]] bool Open(const std::wstring& path);
    TPsdSpan Span() const { return span_; }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    TPsdSpan span_;
};

// Reads the header and the section lengths. kNotPsd without the "8BPS"
// signature or a whole header, kTruncated when a section runs past the end.
// The header values are not judged here.
EPsdError ParsePsdLayout(TPsdSpan file, TPsdLayout& out);
// kNone when the reader handles the header: version 1, 8 bits (1 bit in
// bitmap mode), modes bitmap, grey, indexed, RGB and CMYK, 1..56 channels
// and sides 1..30000 (kCanvasTooLarge above).
EPsdError CheckPsdHeader(const TPsdHeader& header);
// The document bit depth a file gives: 8 for one grey channel, 1 for one
// bitmap channel, else 32.
int PsdDocumentDepth(const TPsdHeader& header);

// The colour channels of a mode: 1 for bitmap, grey and indexed, 3 for RGB,
// 4 for CMYK.
int PsdColourChannels(int mode);

// What the merged image's channels after the colour channels are.
struct TPsdMergedForm {
    // The channel holding the merged image's transparency, or -1.
    int transparency = -1;
    // The colour is stored blended over white where it is transparent (the
    // form most readers expect), so it is un-blended when read. Files with
    // layer records and a positive count store it unblended.
    bool overWhite = false;
    // The spot and alpha channels after the transparency, by name (the
    // file's names, else "#" and the channel's number).
    std::vector<std::wstring> extraChannels;
};
// A channel after the colour channels is the transparency when the layer
// count is negative, or when the file names fewer extra channels than it
// has (names are given to spot and alpha channels only).
TPsdMergedForm PsdMergedForm(const TPsdLayout& layout);
// A merged pixel (0xAARRGGBB) stored over white, un-blended.
std::uint32_t PsdUnblendFromWhite(std::uint32_t pixel);

// Calls visit(id, data) for every "8BIM" resource block in order; the walk
// ends at anything else, or at a block that does not fit.
void ForEachPsdResource(TPsdSpan resources, const std::function<void(int id, TPsdSpan data)>& visit);

// Whether the merged image's data is all there (without decoding it):
// kNone, kTruncated, kDamagedImageData for a PackBits row shorter than any
// encoding of its bytes, or kUnsupportedCompression for ZIP. So an image is
// never allocated for more pixels than the file can describe.
EPsdError CheckPsdMergedImage(TPsdSpan file, const TPsdLayout& layout);

// The merged image, row by row: rows[c] holds row y of channel c for the
// first `channels` channels (at most the file's), each the file's row size
// ((width + 7) / 8 bytes in bitmap mode, else width). kNone when every row
// decoded; kUnsupportedCompression for ZIP; kTruncated or kDamagedImageData
// otherwise (the rows before the damage were handed out).
EPsdError ReadPsdMergedRows(TPsdSpan file, const TPsdLayout& layout, int channels,
                            const std::function<void(int y, const std::uint8_t* const* rows)>& sink);

} // namespace vorn
