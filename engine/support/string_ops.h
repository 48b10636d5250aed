#pragma once
// Case changes and splitting of engine strings.
#include <string>
#include <vector>

namespace vorn {

// In place; only the ASCII letters change, as in the "C" locale, whatever the
// user's locale is.
void ToLowerW(std::wstring& s);
void ToUpperW(std::wstring& s);

// Pieces between delimiters: leading and doubled delimiters give empty
// pieces, a trailing delimiter adds none, an empty text gives no piece. An
// empty delimiter splits nothing (the whole text is the one piece).
std::vector<std::string> SplitString(const std::string& text, const std::string& delimiter);

} // namespace vorn
