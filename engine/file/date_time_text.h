#pragma once
// Dates and times of day as fixed-layout texts of ASCII digits and
// separators: the readable time stamps of the native document
// ("2024-03-07T09:05:03") and a few plain layouts. Times are C library time
// values broken down into the machine's local time; the "Now"/"Today"
// forms read the current time. A time the C library cannot break down
// gives an empty text.
#include <ctime>
#include <string>

namespace vorn {

// The number in decimal, with zeros in front up to width digits; widths
// above 4 pad no further than 4 digits.
std::string ZeroPad(int number, int width);

// YYYYMMDD.
std::string FormatDate(int year, int month, int day);
std::string TodayString();
// YYYY, separator, MM, separator, DD.
std::string FormatDateSep(int year, int month, int day, const std::string& separator);
std::string TodayStringSep(const std::string& separator);
// HHMM.
std::string FormatHourMinute(int hour, int minute);
std::string NowHourMinute();
// HH:MM.
std::string FormatHourMinute2(int hour, int minute);
std::string NowHourMinute2();
// HHMMSS.
std::string FormatTime(int hour, int minute, int second);
std::string NowTime();
// HH, separator, MM, separator, SS.
std::string FormatTimeSep(int hour, int minute, int second, const std::string& separator);
std::string NowTimeSep(const std::string& separator);

// YYYY-MM-DDTHH:MM:SS of the value's local time, without a zone.
std::string FormatTimeStamp(std::time_t value);
// The current time stamp, or the value's, followed by the fixed text
// "+09:00" whatever the machine's time zone is.
std::string FormatTimeStampZone();
std::string FormatTimeStampZone2(std::time_t value);

} // namespace vorn
