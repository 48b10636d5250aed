// Small services of the application layer: the names of the update flags and
// the numbered debug log.
#include "app/debug_log.h"
#include "app/update_flags.h"

#include <gtest/gtest.h>

namespace app_services_test {

// Compares two small helpers with fixed expected values. updateFlagNames turns a bit mask into one
// text, in which a comma and a space follow each name, the last one included, and bits without a
// name add nothing. DebugLog keeps its lines and labels as state between calls, so its tests
// depend on the order in which logging and the window are switched on.
TEST(UpdateFlags_NamesFollowTheLogOrder, Table)
{
    // 0xa20 is 0x820 with 0x200 added, and that bit puts CHILD_R in front of the other two names.
    const struct {
        int flags;
        const char* names;
    } kCases[] = {
        {0x121, "CHILD, LAYER, NAVI_R, "},
        {0x820, "LAYER_R, NAVI_R, "},
        {0xa20, "CHILD_R, LAYER_R, NAVI_R, "},
        {0x800000, ""},
        {0x4 | 0x40 | 0x400 | 0x200000, ""},
        {0x101018, "NAVI, COLOR, COLOR_R, MU_LAYERACTIVE, "},
        {0, ""},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(updateFlagNames(c.flags), QLatin1String(c.names)) << c.flags;
}

TEST(DebugLog_NumbersOnlyWhatIsShown, LoggingOffSkipsAndKeepsTheCounter)
{
    DebugLog log;
    log.append(QStringLiteral("lost"));
    EXPECT_TRUE(log.lines().isEmpty());
    log.setLogging(true);
    log.append(QStringLiteral("first"));
    log.setLogging(false);
    log.append(QStringLiteral("hidden"));
    log.setLogging(true);
    log.append(QStringLiteral("second"));
    // An empty line follows each shown one. "hidden" used up no number, so "second" is [1].
    EXPECT_EQ(log.lines(), QStringList({QStringLiteral("[0] first"), QString(), QStringLiteral("[1] second"),
                                        QString()}));
}

TEST(DebugLog_StatusLabels, OnlyThreeAndOnlyWithAWindow)
{
    DebugLog log;
    log.setLabel(0, QStringLiteral("x"));
    EXPECT_TRUE(log.label(0).isEmpty());
    log.setHasWindow(true);
    log.setLabel(2, QStringLiteral("rect"));
    // Labels run from 0 to 2; index 3 is ignored when set and reads as empty.
    log.setLabel(3, QStringLiteral("ignored"));
    EXPECT_EQ(log.label(2), QStringLiteral("rect"));
    EXPECT_TRUE(log.label(3).isEmpty());
}

}  // namespace app_services_test
