#pragma once
// The ICC profile files found at start, split into RGB and CMYK profiles
// for the colour-management dialog. Application thread only.
#include <string>
#include <vector>

namespace vorn {

// Profile files larger than this are not read.
constexpr int kMaxIccFileSize = 64 * 1024 * 1024;

class CIccProfileList {
public:
    // Entry i of a name list describes entry i of its path list.
    std::vector<std::wstring> rgbPaths;
    std::vector<std::string> rgbNames;
    std::vector<std::wstring> cmykPaths;
    std::vector<std::string> cmykNames;

    // Lists the file under its kind; unreadable files and profiles of other
    // colour spaces are left out.
    void AddFile(const std::wstring& path);
    void Clear();
    // Cuts every name longer than limit bytes to limit bytes plus "...".
    void TruncateNames(int limit);
};

} // namespace vorn
