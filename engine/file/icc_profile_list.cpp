/*
 * Sorts profile files into an RGB and a CMYK pair of lists by what their bytes describe. Path and
 * name are added together and cleared together, which keeps the indexes of a pair matched.
 */
#include "engine/file/icc_profile_list.h"

#include "engine/compose/icc_profile.h"
#include "engine/support/file_bytes.h"

#include <cstdint>

namespace vorn {

void CIccProfileList::AddFile(const std::wstring& path)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, kMaxIccFileSize, bytes) || bytes.empty())
        return;
    int kind = -1;
    std::string name;
    if (!DescribeIccProfile(bytes.data(), static_cast<int>(bytes.size()), kind, name))
        return;
    if (kind == kIccKindRgb) {
        rgbPaths.push_back(path);
        rgbNames.push_back(name);
    } else if (kind == kIccKindCmyk) {
        cmykPaths.push_back(path);
        cmykNames.push_back(name);
    }
}

void CIccProfileList::Clear()
{
    rgbPaths.clear();
    rgbNames.clear();
    cmykPaths.clear();
    cmykNames.clear();
}

void CIccProfileList::TruncateNames(int limit)
{
    if (limit < 0)
        return;
    const auto truncate = [limit](std::vector<std::string>& names) {
        for (std::string& name : names) {
            // The dots come on top of the limit: at 10 a 12-byte name becomes 13 bytes, and a
            // second call with 10 gives the same text again.
            if (name.size() > static_cast<std::size_t>(limit)) {
                name.resize(static_cast<std::size_t>(limit));
                name += "...";
            }
        }
    };
    truncate(rgbNames);
    truncate(cmykNames);
}

} // namespace vorn
