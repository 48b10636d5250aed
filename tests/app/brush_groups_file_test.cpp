// "BrushGroup.ini" and "BrushSize.ini": round trips, defaults and the values
// taken as stored.
#include "app/brush_groups_file.h"

#include "tests/app/scratch_ini_test.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brush_groups_file_test {

// Exercises two list files that share one layout: sections numbered from 0, each holding one
// entry. Both readers start at section 0 and stop at the first section that lacks its main key,
// name or size, so entries past a gap are dropped. They differ when nothing is found: groups come
// back as an empty list, sizes as the default list. Some tests write and read back through the
// class under test, others feed hand-written text through raw.
class BrushGroupsFileTest : public ScratchIniTest {};

TEST_F(BrushGroupsFileTest, GroupsRoundTrip)
{
    // The unnamed group in the middle must not end the list: an empty name still counts as
    // present.
    const std::vector<vorn::TBrushGroup> groups = {{true, L"Pens"}, {false, L""}, {false, L"Ink ✒ 墨"}};
    const BrushGroupsFile file(dir.filePath(QStringLiteral("BrushGroup.ini")));
    ASSERT_TRUE(file.write(groups));
    const std::vector<vorn::TBrushGroup> read = file.read();
    ASSERT_EQ(read.size(), groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(read[i].name, groups[i].name);
        EXPECT_EQ(read[i].expanded, groups[i].expanded);
    }
    // Writing an empty list has to remove the three old sections, or they would be read back.
    ASSERT_TRUE(file.write({}));
    EXPECT_TRUE(file.read().empty());
}

TEST_F(BrushGroupsFileTest, GroupReadingCases)
{
    // A missing expand reads as true, but text that is no boolean reads as false. A section 0
    // without a name ends the list at once, even though section 1 has one.
    const std::pair<const char*, std::vector<vorn::TBrushGroup>> cases[] = {
        {"", {}},
        {"[0]\nname=a\n", {{true, L"a"}}},
        {"[0]\nname=a\nexpand=false\n[1]\nname=\nexpand=true\n", {{false, L"a"}, {true, L""}}},
        {"[0]\nname=a\n[1]\nname=b\n[3]\nname=d\n", {{true, L"a"}, {true, L"b"}}},
        {"[0]\nexpand=false\n[1]\nname=b\n", {}},
        {"[0]\nname=a\nexpand=nonsense\n", {{false, L"a"}}},
    };
    for (const auto& [ini, expected] : cases) {
        const std::vector<vorn::TBrushGroup> read = BrushGroupsFile(raw(ini)).read();
        ASSERT_EQ(read.size(), expected.size()) << ini;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(read[i].name, expected[i].name) << ini;
            EXPECT_EQ(read[i].expanded, expected[i].expanded) << ini;
        }
    }
    EXPECT_TRUE(BrushGroupsFile(dir.filePath(QStringLiteral("missing.ini"))).read().empty());
}

TEST_F(BrushGroupsFileTest, DefaultSizes)
{
    const std::vector<double> sizes = defaultBrushSizeList();
    ASSERT_EQ(sizes.size(), 26u);
    EXPECT_EQ(sizes.front(), 0.5);
    EXPECT_EQ(sizes[9], 10.0);
    EXPECT_EQ(sizes.back(), 1000.0);
    EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()));
}

TEST_F(BrushGroupsFileTest, SizeReadingCases)
{
    const std::vector<double> defaults = defaultBrushSizeList();
    // Text that gives no finite number, such as abc, nan or inf, reads as 0, while 1e3 reads as
    // 1000. A file that starts at section 1 yields no sizes and so gives the defaults.
    const std::pair<const char*, std::vector<double>> cases[] = {
        {"", defaults},
        {"[0]\nsize=3\n[1]\nsize=4.5\n[3]\nsize=9\n", {3, 4.5}},
        // Values stand as stored: no bound, order or uniqueness.
        {"[0]\nsize=0\n[1]\nsize=-5\n[2]\nsize=5000\n[3]\nsize=abc\n[4]\nsize=5000\n", {0, -5, 5000, 0, 5000}},
        {"[1]\nsize=3\n", defaults},
        {"[0]\nsize=nan\n[1]\nsize=inf\n[2]\nsize=1e3\n", {0, 0, 1000}},
    };
    for (const auto& [ini, expected] : cases)
        EXPECT_EQ(BrushSizesFile(raw(ini)).read(), expected) << ini;
}

TEST_F(BrushGroupsFileTest, SizesRoundTripAndAnEmptyListComesBackAsDefaults)
{
    const QString path = dir.filePath(QStringLiteral("BrushSize.ini"));
    const BrushSizesFile file(path);
    ASSERT_TRUE(file.write(defaultBrushSizeList()));
    // Reading the file directly checks the layout itself: 26 sections, 0 to 25, the last holding
    // the largest default.
    QSettings ini(path, QSettings::IniFormat);
    EXPECT_EQ(ini.childGroups().size(), 26);
    EXPECT_EQ(ini.value("25/size").toDouble(), 1000.0);

    // The shorter list replaces 26 entries, so a section left over from index 3 on would lengthen
    // it. The values are unsorted to show that the order is kept.
    const std::vector<double> edited = {1.25, 0.1, 777};
    ASSERT_TRUE(file.write(edited));
    EXPECT_EQ(file.read(), edited);

    // On reading, an empty list cannot be told from a file without sizes.
    ASSERT_TRUE(file.write({}));
    EXPECT_EQ(file.read(), defaultBrushSizeList());
}

}  // namespace brush_groups_file_test
