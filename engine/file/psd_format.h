#pragma once
// The option and report records of PSD reading and writing, and the reasons
// a PSD file is refused. The engine reports by these values only; the
// canvas window turns a failure into a message for the user.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

// The largest side a PSD file (version 1) may have.
constexpr int kPsdMaxSide = 30000;

// Why a PSD read or write did not succeed.
enum class EPsdError : int {
    kNone = 0,
    kCannotOpen,         // the file cannot be opened, read or created
    kNotPsd,             // no "8BPS" signature, or too short for a header
    kUnsupportedVersion, // version 2 (PSB) or unknown
    kUnsupportedDepth,   // anything but 8 bits (1 bit in bitmap mode)
    kUnsupportedMode,    // multichannel, duotone, Lab and the other modes
    kBadSize,            // width, height or channel count out of range
    kTruncated,          // a section runs past the end of the file
    kDamagedLayers,      // layer records or their lengths do not fit
    kDamagedImageData,   // channel data does not decode to its size
    kUnsupportedCompression, // ZIP-compressed channel data
    kTooManyLayers,      // more layers than a document holds
    kOutOfMemory,
    kCanvasTooLarge,     // a side above kPsdMaxSide (read or written)
    kWriteFailed,
    kCmykNotReady,       // the colour manager cannot convert to CMYK
};

// A short English description of the reason (for logs and message details).
const char* PsdErrorText(EPsdError error);

// Bits of TPsdOpenOptions::warnings.
constexpr std::uint32_t kPsdWarnCmykWithoutProfile = 1;
constexpr std::uint32_t kPsdWarnCmykProfileToSrgb = 2;

// What a read file held that a document cannot: kept out of the document,
// and said, so that a later save does not drop it unnoticed.
enum class EPsdLoss : int {
    kLayerMask = 0,
    kVectorMask,
    kAdjustmentLayer, // adjustment and fill layers that opened as empty layers
    kLayerEffects,
    kFillOpacity,
    kExtraChannels,   // spot and alpha channels of the merged image
    kBlendMode,       // one of kPsdForeignBlendKeys, read as normal
    kGeneratedPixels, // adjustment and fill layers that opened with the pixels the file stores for them
    kTextLayer,       // kept as its pixels; the text itself is gone
    kSmartObject,     // kept as its pixels; the embedded or linked contents are gone
    kKnockout,
    kGroupBlending,   // clipped layers not blended as a group, or interior effects blended as one
    kChannelRestrictions, // blending limited to some of the colour channels
    kArtboardBackground,  // an artboard's background colour (all but a transparent one)
};
constexpr int kPsdLossKinds = 14;

// The blend keys the document has no mode for: dissolve, darker colour,
// lighter colour, linear burn, linear light, pin light, vivid light, hard
// mix, exclusion, subtract.
constexpr int kPsdForeignBlendCount = 10;
extern const char* const kPsdForeignBlendKeys[kPsdForeignBlendCount];
// The index of a key in kPsdForeignBlendKeys, or -1.
int PsdForeignBlendIndex(const std::uint8_t* key);

struct TPsdLosses {
    // Per kind, the names of the layers (of the channels for extra
    // channels) that had it, bottom layer first.
    std::array<std::vector<std::wstring>, kPsdLossKinds> names;
    // Beside names[kBlendMode]: each layer's mode, an index into
    // kPsdForeignBlendKeys.
    std::vector<int> blendModes;

    bool Any() const
    {
        for (const std::vector<std::wstring>& n : names)
            if (!n.empty())
                return true;
        return false;
    }
    void Add(EPsdLoss kind, const std::wstring& name) { names[static_cast<std::size_t>(kind)].push_back(name); }
    const std::vector<std::wstring>& Of(EPsdLoss kind) const { return names[static_cast<std::size_t>(kind)]; }
};

struct TPsdOpenOptions {
    // After a layer is read it becomes a 1-bit layer when that loses nothing.
    bool reduceTo1Bit = false;
    // Every read layer becomes black ink: alpha a and luminance l give black
    // with alpha a x (255 - l) / 255.
    bool luminanceToAlpha = false;
    // Set by the reader.
    std::uint32_t warnings = 0;
    EPsdError error = EPsdError::kNone;
    TPsdLosses losses;
};

struct TPsdSaveOptions {
    // PackBits rows (compression 1) for every channel; raw rows when off.
    bool packBits = true;
    // 1- and 8-bit layers in opaque black or white instead of their colour.
    bool blackOrWhiteColour = false;
    // An 8-bit layer with a halftone screen is written from its 8-bit values
    // instead of its screened dots.
    bool ignoreHalftone = false;
    // The flat form writes a 32-bit or text layer without its alpha channel.
    bool noAlpha = false;
};

} // namespace vorn
