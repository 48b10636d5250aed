/*
 * Changes the case of ASCII letters in place and cuts a string at the delimiters that a
 * left-to-right scan finds.
 */
#include "engine/support/string_ops.h"

namespace vorn {

void ToLowerW(std::wstring& s)
{
    for (wchar_t& c : s) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
}

void ToUpperW(std::wstring& s)
{
    for (wchar_t& c : s) {
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    }
}

std::vector<std::string> SplitString(const std::string& text, const std::string& delimiter)
{
    std::vector<std::string> pieces;
    if (text.empty())
        return pieces;
    if (delimiter.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::size_t offset = 0;
    // For "a,b," and "," the second match moves offset to 4, which equals the size, so the loop
    // ends without adding an empty last piece.
    while (offset < text.size()) {
        const std::size_t found = text.find(delimiter, offset);
        if (found == std::string::npos) {
            pieces.push_back(text.substr(offset));
            break;
        }
        pieces.push_back(text.substr(offset, found - offset));
        offset = found + delimiter.size();
    }
    return pieces;
}

} // namespace vorn
