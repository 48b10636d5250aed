/*
 * Formats dates and times as zero-padded text. The Format functions work on numbers they are
 * given, while the Today and Now functions read the clock, convert it to local time and pass the
 * fields on. If the conversion fails, the result is an empty string.
 */
#include "engine/file/date_time_text.h"

namespace vorn {
namespace {

constexpr const char* kFixedZone = "+09:00";

// The _r form fills the caller's own struct, so no static buffer is shared. It returns null when
// the year does not fit.
bool LocalTime(std::time_t value, std::tm& out)
{
    return localtime_r(&value, &out) != nullptr;
}

bool Now(std::tm& out)
{
    return LocalTime(std::time(nullptr), out);
}

} // namespace

// Each test adds at most one zero, from the thousands place down: 7 at width 4 grows to "07",
// "007", "0007". Longer numbers are not cut, and widths above 4 pad like 4.
std::string ZeroPad(int number, int width)
{
    std::string text = std::to_string(number);
    if (number < 1000 && width > 3)
        text.insert(0, "0");
    if (number < 100 && width > 2)
        text.insert(0, "0");
    if (number <= 9 && width > 1)
        text.insert(0, "0");
    return text;
}

std::string FormatDate(int year, int month, int day)
{
    return ZeroPad(year, 4) + ZeroPad(month, 2) + ZeroPad(day, 2);
}

std::string TodayString()
{
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 give "202401" before the day.
    return Now(t) ? FormatDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday) : std::string();
}

std::string FormatDateSep(int year, int month, int day, const std::string& separator)
{
    return ZeroPad(year, 4) + separator + ZeroPad(month, 2) + separator + ZeroPad(day, 2);
}

std::string TodayStringSep(const std::string& separator)
{
    std::tm t{};
    return Now(t) ? FormatDateSep(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, separator) : std::string();
}

std::string FormatHourMinute(int hour, int minute)
{
    return ZeroPad(hour, 2) + ZeroPad(minute, 2);
}

std::string NowHourMinute()
{
    std::tm t{};
    return Now(t) ? FormatHourMinute(t.tm_hour, t.tm_min) : std::string();
}

std::string FormatHourMinute2(int hour, int minute)
{
    return ZeroPad(hour, 2) + ":" + ZeroPad(minute, 2);
}

std::string NowHourMinute2()
{
    std::tm t{};
    return Now(t) ? FormatHourMinute2(t.tm_hour, t.tm_min) : std::string();
}

std::string FormatTime(int hour, int minute, int second)
{
    return ZeroPad(hour, 2) + ZeroPad(minute, 2) + ZeroPad(second, 2);
}

std::string NowTime()
{
    std::tm t{};
    return Now(t) ? FormatTime(t.tm_hour, t.tm_min, t.tm_sec) : std::string();
}

std::string FormatTimeSep(int hour, int minute, int second, const std::string& separator)
{
    return ZeroPad(hour, 2) + separator + ZeroPad(minute, 2) + separator + ZeroPad(second, 2);
}

std::string NowTimeSep(const std::string& separator)
{
    std::tm t{};
    return Now(t) ? FormatTimeSep(t.tm_hour, t.tm_min, t.tm_sec, separator) : std::string();
}

std::string FormatTimeStamp(std::time_t value)
{
    std::tm t{};
    if (!LocalTime(value, t))
        return std::string();
    // Gives text such as "2024-01-05T09:03:07".
    return FormatDateSep(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, "-") + "T" +
           FormatTimeSep(t.tm_hour, t.tm_min, t.tm_sec, ":");
}

std::string FormatTimeStampZone()
{
    return FormatTimeStampZone2(std::time(nullptr));
}

std::string FormatTimeStampZone2(std::time_t value)
{
    const std::string stamp = FormatTimeStamp(value);
    // An empty stamp stays empty, so a failed conversion never yields a lone zone suffix.
    return stamp.empty() ? stamp : stamp + kFixedZone;
}

} // namespace vorn
