/*
 * Reads flags and numbers back from text. Flags and hexadecimal digits are matched by hand and
 * cannot fail, while decimal numbers go through Boost's lexical_cast, which throws on malformed
 * text; empty strings are answered before it is reached.
 */
#include "engine/support/number_parse.h"

#include "engine/support/c_locale_scope.h"

#define BOOST_LEXICAL_CAST_ASSUME_C_LOCALE
#include <boost/lexical_cast.hpp>

namespace vorn {

int ParseBool(const std::string& s, int fallback)
{
    if (s == "true")
        return 1;
    if (s == "false")
        return 0;
    return fallback;
}

int ParseBoolDefaultFalse(const char* s)
{
    // Null is read as an empty string, which matches neither word and so gives 0.
    return ParseBool(s ? std::string(s) : std::string(), 0);
}

std::uint32_t ParseHex(const std::string& s)
{
    std::uint32_t value = 0;
    for (const char c : s) {
        std::uint32_t digit = 1;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        // Unsigned wrapping keeps the last eight digits, so "123456789" gives 0x23456789. A stray
        // character adds its 1 as a digit: "1g" gives 17.
        value = value * 16u + digit;
    }
    return value;
}

int StringToInt(const std::string& s)
{
    return StringToIntOr(s, 0);
}

int StringToIntOr(const std::string& s, int fallback)
{
    if (s.empty())
        return fallback;
    return boost::lexical_cast<int>(s);
}

double StringToDouble(const std::string& s)
{
    if (s.empty())
        return 0.0;
    CCLocaleScope cLocale;
    return boost::lexical_cast<double>(s);
}

} // namespace vorn
