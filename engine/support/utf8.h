#pragma once
// Engine wide strings <-> UTF-8 bytes (the form text takes in files and XML).
// A wide string holds one Unicode code point per wchar_t (32 bits here), so
// characters outside the Basic Multilingual Plane are one element each.
#include <string>

namespace vorn {

// The result ends at the first zero byte: a U+0000 inside the string cuts it.
std::string WideToUtf8(const std::wstring& s);
// Invalid sequences become U+FFFD.
std::wstring Utf8ToWide(const std::string& s);

} // namespace vorn
