/*
 * Checks the text forms of dates and times: zero padding, the fixed layouts built from plain
 * numbers, and the stamps made from a time value or from the clock. The fixture sets a known time
 * zone through the process environment before each test and puts the old one back afterwards, so
 * the expected local times hold on any machine. The tests of the current time compare the forms
 * with one another, because no fixed text could be expected.
 */
#include "engine/file/date_time_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace vorn {
namespace date_time_text_test {

// Runs the test under a fixed time zone and restores the machine's after.
class DateTimeTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The text behind this pointer may go away with the setenv below, so it is copied first.
        // The flag keeps a variable that was unset apart from one that was empty.
        const char* tz = std::getenv("TZ");
        hadTz_ = tz != nullptr;
        if (hadTz_)
            oldTz_ = tz;
        // POSIX counts the offset westwards, so "JST-9" means nine hours ahead of UTC, without
        // summer time. localtime_r need not look at TZ by itself, hence the tzset.
        setenv("TZ", "JST-9", 1);
        tzset();
    }
    void TearDown() override
    {
        if (hadTz_)
            setenv("TZ", oldTz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    bool hadTz_ = false;
    std::string oldTz_;
};

TEST_F(DateTimeTextTest, ZeroPadWidths)
{
    // Padding stops at four digits, so 5 at width 9 gives "0005", and a longer number is never
    // cut.
    const struct {
        int number;
        int width;
        const char* text;
    } cases[] = {{7, 2, "07"},       {7, 4, "0007"}, {12345, 4, "12345"}, {5, 9, "0005"}, {999, 4, "0999"},
                 {10, 2, "10"},      {9, 1, "9"},    {0, 3, "000"},       {100, 4, "0100"}, {99, 3, "099"}};
    for (const auto& c : cases)
        EXPECT_EQ(ZeroPad(c.number, c.width), c.text) << c.number << " width " << c.width;
}

TEST_F(DateTimeTextTest, FixedLayouts)
{
    EXPECT_EQ(FormatDate(999, 3, 7), "09990307");
    EXPECT_EQ(FormatDateSep(2024, 12, 31, "/"), "2024/12/31");
    EXPECT_EQ(FormatHourMinute(9, 5), "0905");
    EXPECT_EQ(FormatHourMinute2(23, 0), "23:00");
    EXPECT_EQ(FormatTime(1, 2, 3), "010203");
    EXPECT_EQ(FormatTimeSep(13, 4, 59, "."), "13.04.59");
}

TEST_F(DateTimeTextTest, TimeStampsInLocalTime)
{
    std::tm moment{};
    moment.tm_year = 2024 - 1900;
    moment.tm_mon = 2;
    moment.tm_mday = 7;
    moment.tm_hour = 9;
    moment.tm_min = 5;
    moment.tm_sec = 3;
    // Leaves it to mktime to find out whether summer time applies.
    moment.tm_isdst = -1;
    const std::time_t t = std::mktime(&moment);
    EXPECT_EQ(FormatTimeStamp(t), "2024-03-07T09:05:03");
    EXPECT_EQ(FormatTimeStampZone2(t), "2024-03-07T09:05:03+09:00");
    EXPECT_EQ(FormatTimeStamp(0), "1970-01-01T09:00:00");

    // The zone text stays "+09:00" on a machine in another zone.
    setenv("TZ", "UTC0", 1);
    tzset();
    EXPECT_EQ(FormatTimeStampZone2(0), "1970-01-01T00:00:00+09:00");
}

TEST_F(DateTimeTextTest, CurrentTimeForms)
{
    const std::time_t before = std::time(nullptr);
    const std::string stamp = FormatTimeStampZone();
    const std::string today = TodayString();
    const std::string todaySep = TodayStringSep("-");
    const std::string hourMinute = NowHourMinute();
    const std::string hourMinute2 = NowHourMinute2();
    const std::string time = NowTime();
    const std::string timeSep = NowTimeSep(":");
    const std::time_t after = std::time(nullptr);
    // Each call reads the clock anew, so the texts are comparable only if they fall within one
    // minute. Seconds may still differ and are not compared.
    if (before / 60 != after / 60)
        GTEST_SKIP() << "the minute changed while reading the clock";
    std::tm now{};
    ASSERT_NE(localtime_r(&before, &now), nullptr);
    EXPECT_EQ(today, FormatDate(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday));
    EXPECT_EQ(todaySep, stamp.substr(0, 10));
    EXPECT_EQ(hourMinute, FormatHourMinute(now.tm_hour, now.tm_min));
    EXPECT_EQ(hourMinute2, stamp.substr(11, 5));
    // Nineteen characters of date and time plus six for the zone.
    EXPECT_EQ(stamp.size(), 25u);
    EXPECT_EQ(stamp.substr(19), "+09:00");
    EXPECT_EQ(time.substr(0, 4), hourMinute);
    EXPECT_EQ(timeSep.substr(0, 5), hourMinute2);
}

}  // namespace date_time_text_test
} // namespace vorn
