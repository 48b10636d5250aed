#pragma once
// Reading back the numbers and flags that number_format.h writes. The
// lexical conversions throw boost::bad_lexical_cast on malformed text (the
// file readers decide how to recover); an empty string is never an error.
// All parsing follows the "C" locale whatever the user's locale is.
#include <cstdint>
#include <string>

namespace vorn {

// 1 for exactly "true", 0 for exactly "false" (case matters), else fallback.
int ParseBool(const std::string& s, int fallback);
int ParseBoolDefaultFalse(const char* s);
// Hexadecimal digits of either case, modulo 2^32; any other character counts
// as the digit 1. Never fails.
std::uint32_t ParseHex(const std::string& s);
// 0 for an empty string; otherwise an optional sign and decimal digits in
// the int range, or a thrown conversion error.
int StringToInt(const std::string& s);
int StringToIntOr(const std::string& s, int fallback);
// 0.0 for an empty string; otherwise the whole string must be a number.
double StringToDouble(const std::string& s);

} // namespace vorn
