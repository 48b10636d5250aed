#pragma once
// The 132-byte header in front of every entry of a pack: the archive of
// named binary entries behind native documents, auto-save files and brush
// files. All integers are unsigned 32-bit little-endian:
//   0 magic "PAC "   4 entrySize (storedSize + 132)   8 compression
//   12 storedSize    16 originalSize   20 reserved (48 zero bytes)
//   68 name, NUL-terminated and NUL-padded in 64 bytes.
// The entry's stored bytes follow the header at once; the next header begins
// right after them.
#include <cstdint>
#include <string>

namespace vorn {

inline constexpr int kPacHeaderSize = 132;
inline constexpr int kPacNameOffset = 68;
inline constexpr int kPacNameField = 64;
// Longest name in bytes; the field keeps room for its terminator.
inline constexpr int kPacMaxNameLength = kPacNameField - 1;

enum EPacCompression : std::uint32_t {
    kPacRaw = 0,
    // A complete zlib stream (RFC 1950) without a length prefix.
    kPacZlib = 1,
};

struct TPacEntryHeader {
    std::uint32_t entrySize = 0;
    std::uint32_t compression = kPacRaw;
    std::uint32_t storedSize = 0;
    std::uint32_t originalSize = 0;
    // Up to the first NUL of the stored field.
    std::string name;
};

// A name fits the header: at most 63 bytes and no NUL inside.
bool IsValidPacName(const std::string& name);

// Encodes a header; entrySize is taken as storedSize + 132 whatever the
// record says. False, with out untouched, for a name that does not fit.
[[nodiscard]] bool EncodePacHeader(const TPacEntryHeader& header, std::uint8_t (&out)[kPacHeaderSize]);
// Decodes a header; false when the magic is not "PAC ".
[[nodiscard]] bool DecodePacHeader(const std::uint8_t (&in)[kPacHeaderSize], TPacEntryHeader& outHeader);

} // namespace vorn
