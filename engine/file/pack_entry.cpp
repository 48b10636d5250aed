/*
 * Converts entry headers between the record and their 132 stored bytes, checking the name when
 * encoding but only the magic when decoding, so sizes and compression come back as stored.
 */
#include "engine/file/pack_entry.h"

#include "engine/support/byte_order.h"

#include <cstring>

namespace vorn {
namespace {

constexpr std::uint8_t kMagic[4] = {'P', 'A', 'C', ' '};

} // namespace

bool IsValidPacName(const std::string& name)
{
    // A NUL inside would cut the name short when it is decoded.
    return name.size() <= static_cast<std::size_t>(kPacMaxNameLength) && name.find('\0') == std::string::npos;
}

bool EncodePacHeader(const TPacEntryHeader& header, std::uint8_t (&out)[kPacHeaderSize])
{
    if (!IsValidPacName(header.name))
        return false;
    // Clears the reserved bytes and pads the name, so even 63 bytes keep a terminator.
    std::memset(out, 0, sizeof out);
    std::memcpy(out, kMagic, sizeof kMagic);
    StoreLe32(out + 4, header.storedSize + kPacHeaderSize);
    StoreLe32(out + 8, header.compression);
    StoreLe32(out + 12, header.storedSize);
    StoreLe32(out + 16, header.originalSize);
    std::memcpy(out + kPacNameOffset, header.name.data(), header.name.size());
    return true;
}

bool DecodePacHeader(const std::uint8_t (&in)[kPacHeaderSize], TPacEntryHeader& outHeader)
{
    if (std::memcmp(in, kMagic, sizeof kMagic) != 0)
        return false;
    outHeader.entrySize = LoadLe32(in + 4);
    outHeader.compression = LoadLe32(in + 8);
    outHeader.storedSize = LoadLe32(in + 12);
    outHeader.originalSize = LoadLe32(in + 16);
    const auto* name = reinterpret_cast<const char*>(in + kPacNameOffset);
    // Bounded because the field may lack a NUL; the name is then 64 bytes, which IsValidPacName
    // refuses.
    outHeader.name.assign(name, strnlen(name, kPacNameField));
    return true;
}

} // namespace vorn
