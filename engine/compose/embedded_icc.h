#pragma once
// ICC profiles embedded in image files: the iCCP chunk of a PNG file and the
// "ICC_PROFILE" APP2 segments of a JPEG file.
//
// The files come from anywhere, so nothing stored in them is trusted: chunk
// and segment lengths are checked against what is left of the file, the
// inflated profile is capped, and JPEG segments are joined by their own
// sequence numbers (only a complete set counts), so that other APP2 data
// such as multi-picture records never ends up inside a profile. Every
// failure is a clean false with the output empty. Re-entrant.
#include <cstdint>
#include <vector>

class QIODevice;
class QString;

namespace vorn {

// The largest profile accepted from an image file.
constexpr int kMaxEmbeddedIccSize = 32 * 1024 * 1024;

// Reads the profile of the first iCCP chunk (compression method 0). False
// when the data is no PNG file, has no such chunk, or the chunk is damaged.
[[nodiscard]] bool ReadPngIccProfile(QIODevice& device, std::vector<std::uint8_t>& outProfile);
[[nodiscard]] bool ReadPngIccProfile(const QString& path, std::vector<std::uint8_t>& outProfile);

// Reads the profile carried by the APP2 segments before the image data.
// False when the data is no JPEG file, has no profile, or the segments do
// not form one complete, consistent sequence.
[[nodiscard]] bool ReadJpegIccProfile(QIODevice& device, std::vector<std::uint8_t>& outProfile);
[[nodiscard]] bool ReadJpegIccProfile(const QString& path, std::vector<std::uint8_t>& outProfile);

} // namespace vorn
