/*
 * Writes numbers and flags as text that does not depend on the user's locale. The stream
 * formatters imbue the classic locale, while the printf and Boost ones hold a CCLocaleScope for
 * the length of the call. FormatNumberW widens the text of FormatNumber, but FormatIntW builds its
 * digits itself.
 */
#include "engine/support/number_format.h"

#include "engine/support/c_locale_scope.h"

#define BOOST_LEXICAL_CAST_ASSUME_C_LOCALE
#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ios>
#include <locale>
#include <sstream>

namespace vorn {
namespace {

std::string FormatFixed(double x, int decimals)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed, std::ios::floatfield);
    out.precision(std::max(decimals, 0));
    out << x;
    return out.str();
}

// Converts char by char without decoding, which is right only for ASCII such as FormatNumber
// yields.
std::wstring Widen(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

} // namespace

std::string FormatInt(int v)
{
    return std::to_string(v);
}

std::string FormatBool(bool b)
{
    return b ? "true" : "false";
}

std::string FormatHex(std::uint32_t v, int minDigits)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    // Digits are gathered lowest first, so the padding appended behind them leads after the
    // reversal: 0x1A with minDigits 4 goes "A1", "A100", "001A". The do loop gives 0 its one
    // digit.
    do {
        digits.push_back(kDigits[v & 0xf]);
        v >>= 4;
    } while (v != 0);
    const int width = std::min(minDigits, 32);
    if (static_cast<int>(digits.size()) < width)
        digits.append(static_cast<std::size_t>(width) - digits.size(), '0');
    std::reverse(digits.begin(), digits.end());
    return digits;
}

std::string ByteToHex(std::uint8_t b)
{
    static const char kDigits[] = "0123456789abcdef";
    return {kDigits[b >> 4], kDigits[b & 0xf]};
}

std::string BytesToHex(const std::uint8_t* p, int n)
{
    std::string out;
    if (!p || n <= 0)
        return out;
    out.reserve(static_cast<std::size_t>(n) * 2);
    for (int i = 0; i < n; ++i)
        out += ByteToHex(p[i]);
    return out;
}

std::string FormatDouble(double x)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << x;
    return out.str();
}

std::string FormatNumber(double x, int decimals)
{
    double eps = 1.0;
    // With decimals 2, eps is 0.001 and 2.0004 prints as "2". Negative decimals leave eps at 1, so
    // every finite value loses its fraction.
    if (decimals >= 0) {
        for (int i = 0; i < decimals + 1; ++i)
            eps *= 0.1;
    }
    // Whole values beyond the int range print through the fixed path rather
    // than an undefined cast to int.
    const double whole = std::trunc(x);
    if (std::isfinite(x) && std::fabs(x - whole) < eps) {
        // The bounds lie one outside the int range and are exclusive, so INT_MIN and INT_MAX
        // themselves still take the int path.
        if (whole > -2147483649.0 && whole < 2147483648.0)
            return FormatInt(static_cast<int>(whole));
        return FormatFixed(whole, 0);
    }
    // Looks for the fewest decimals that hold the value exactly: for 2.5 with decimals 3, 25 is
    // already whole at k = 1 and "2.5" is returned. A value that never scales to a whole number is
    // rounded to the full count below.
    if (decimals > 1) {
        double scale = 1.0;
        for (int k = 1; k < decimals; ++k) {
            scale *= 10.0;
            const double scaled = x * scale;
            if (scaled == std::trunc(scaled))
                return FormatFixed(x, k);
        }
    }
    return FormatFixed(x, decimals);
}

int FormatString(char* buf, int size, const char* fmt, ...)
{
    CCLocaleScope cLocale;
    va_list args;
    va_start(args, fmt);
    // A size of 0 or less passes a null buffer and length 0, so the text is only measured. A
    // result of size or more means it was cut.
    const int length = std::vsnprintf(size > 0 ? buf : nullptr, size > 0 ? static_cast<std::size_t>(size) : 0, fmt, args);
    va_end(args);
    return length;
}

std::wstring FormatIntW(int v)
{
    // Negating in unsigned gives INT_MIN its magnitude 2147483648, which an int cannot hold.
    unsigned magnitude = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    std::wstring out;
    do {
        out.push_back(static_cast<wchar_t>(L'0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (v < 0)
        out.push_back(L'-');
    std::reverse(out.begin(), out.end());
    return out;
}

std::wstring FormatNumberW(double x, int decimals)
{
    return Widen(FormatNumber(x, decimals));
}

std::wstring DoubleToWide(double x)
{
    CCLocaleScope cLocale;
    return boost::lexical_cast<std::wstring>(x);
}

} // namespace vorn
