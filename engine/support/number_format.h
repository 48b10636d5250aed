#pragma once
// Numbers and flags as text, for the engine's file records and for display.
// Every function writes in the "C" locale whatever the user's locale is, so a
// file written under one locale reads back under any other.
#include <cstdint>
#include <string>

namespace vorn {

std::string FormatInt(int v);
// "true" or "false".
std::string FormatBool(bool b);
// Upper-case hexadecimal without prefix, zero-padded to at least minDigits
// digits (at most 32 are honoured); "0" for 0.
std::string FormatHex(std::uint32_t v, int minDigits);
// Exactly two lower-case digits, high nibble first.
std::string ByteToHex(std::uint8_t b);
std::string BytesToHex(const std::uint8_t* p, int n);
// Default stream formatting: 6 significant digits, no trailing zeros.
std::string FormatDouble(double x);
// As few decimals as the value needs, at most `decimals`; no decimal point
// when the value is whole to within 0.1^(decimals + 1).
std::string FormatNumber(double x, int decimals);
// snprintf into buf: at most size - 1 characters and a terminating zero
// (nothing written when size is 0); returns the length of the whole text.
int FormatString(char* buf, int size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// Decimal digits with "-" in front of negatives (INT_MIN included).
std::wstring FormatIntW(int v);
std::wstring FormatNumberW(double x, int decimals);
// Boost's lexical conversion: 17 significant digits, so the value reads back
// exactly.
std::wstring DoubleToWide(double x);

} // namespace vorn
