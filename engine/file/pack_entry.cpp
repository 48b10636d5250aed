#include "engine/file/pack_entry.h"

#include <cstring>

namespace vorn {
namespace {

constexpr std::uint8_t kMagic[4] = {'P', 'A', 'C', ' '};

void PutU32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

std::uint32_t GetU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace

bool IsValidPacName(const std::string& name)
{
    return name.size() <= static_cast<std::size_t>(kPacMaxNameLength) && name.find('\0') == std::string::npos;
}

bool EncodePacHeader(const TPacEntryHeader& header, std::uint8_t (&out)[kPacHeaderSize])
{
    if (!IsValidPacName(header.name))
        return false;
    std::memset(out, 0, sizeof out);
    std::memcpy(out, kMagic, sizeof kMagic);
    PutU32(out + 4, header.storedSize + kPacHeaderSize);
    PutU32(out + 8, header.compression);
    PutU32(out + 12, header.storedSize);
    PutU32(out + 16, header.originalSize);
    std::memcpy(out + kPacNameOffset, header.name.data(), header.name.size());
    return true;
}

bool DecodePacHeader(const std::uint8_t (&in)[kPacHeaderSize], TPacEntryHeader& outHeader)
{
    if (std::memcmp(in, kMagic, sizeof kMagic) != 0)
        return false;
    outHeader.entrySize = GetU32(in + 4);
    outHeader.compression = GetU32(in + 8);
    outHeader.storedSize = GetU32(in + 12);
    outHeader.originalSize = GetU32(in + 16);
    const auto* name = reinterpret_cast<const char*>(in + kPacNameOffset);
    outHeader.name.assign(name, strnlen(name, kPacNameField));
    return true;
}

} // namespace vorn
