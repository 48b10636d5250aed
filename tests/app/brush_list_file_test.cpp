// "Brush.ini": brushes written and read back, the key table's defaults, type
// names, option keys and the conversion of older files.
#include "app/brush_list_file.h"
#include "engine/brush/brush_types.h"

#include "tests/app/scratch_ini_test.h"
#include "tests/support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>

namespace brush_list_file_test {

// Drives the brush list file from both sides: lists are written and read back, and hand-written
// text is fed in to see how the reader treats missing, foreign and out-of-range values. The brush
// type steers both directions, as it decides which keys are written, which are read and how many
// options count. A file without a version, or with version 0, is taken as older, and reading it
// converts option values and leaves a backup beside it. Tests that need stored option values
// unchanged therefore put version=1 first.
class BrushListFileTest : public ScratchIniTest {
protected:
    // Each call names a file inside the scratch directory, so a test that uses the default name
    // twice means the same file.
    QString path(const QString& name = QStringLiteral("Brush.ini")) const { return dir.filePath(name); }

    // A brush list file with this text, under a fresh name.
    BrushListFile raw(const char* text) { return BrushListFile(ScratchIniTest::raw(text)); }
};

vorn::CBrushInfo brushOfType(int type, const wchar_t* name)
{
    // SetType has to run before the options are used: it sets their count and ranges, which the
    // tests read from the brush.
    vorn::CBrushInfo brush;
    brush.SetType(type);
    brush.name = name;
    return brush;
}

// Every field the file keeps for the brush's type.
void expectSameStoredFields(const vorn::CBrushInfo& read, const vorn::CBrushInfo& written)
{
    // The name goes into each message because the caller compares many brushes in one loop.
    const std::string what = QString::fromStdWString(written.name).toStdString();
    EXPECT_EQ(read.name, written.name) << what;
    EXPECT_EQ(read.type, written.type) << what;
    EXPECT_EQ(read.group, written.group) << what;
    // R and size are separate values in the file: R is the registered size, size the one in use.
    EXPECT_DOUBLE_EQ(read.R, written.R) << what;
    EXPECT_DOUBLE_EQ(read.size, written.size) << what;
    EXPECT_DOUBLE_EQ(read.minR, written.minR) << what;
    EXPECT_DOUBLE_EQ(read.alpha, written.alpha) << what;
    EXPECT_EQ(read.pressWidth, written.pressWidth) << what;
    EXPECT_EQ(read.pressTrans, written.pressTrans) << what;
    // Fields the type does not store are left out here. The round trip fills in bitmapFile and
    // script for each brush, and a pen, for one, reads both back empty.
    if (written.HasSoftEdgeOption()) {
        EXPECT_EQ(read.softEdge, written.softEdge) << what;
    }
    if (written.SupportsIriNuki()) {
        EXPECT_EQ(read.iriNuki, written.iriNuki) << what;
    }
    if (written.UsesImageFile()) {
        EXPECT_EQ(read.bitmapFile, written.bitmapFile) << what;
    }
    if (written.type == vorn::kBrushProgram) {
        EXPECT_EQ(read.script, written.script) << what;
    }
    // This one is an ASSERT because the loop below runs up to the written count, which means
    // nothing if the counts differ.
    ASSERT_EQ(read.options.count, written.options.count) << what;
    for (int i = 0; i < written.options.count; ++i)
        EXPECT_EQ(read.options.value[i], written.options.value[i]) << what << " option " << i;
}

TEST_F(BrushListFileTest, EveryTypeRoundTrips)
{
    std::vector<vorn::CBrushInfo> brushes;
    for (int type = 0; type < vorn::kBrushTypeCount; ++type) {
        if (type == vorn::kBrushEdge2)
            continue; // stored as a pen, below
        vorn::CBrushInfo brush = brushOfType(type, L"");
        brush.name = QStringLiteral("Brush %1 ÄÖ 筆").arg(type).toStdWString();
        // Cycles through -1, 0 and 1, so the lowest group the reader lets through is covered too.
        brush.group = type % 3 - 1;
        // The steps are exact in binary and lie inside the width range. Type 3 gets R 22.25 and
        // size 4, so a reader that took one for the other would show; type 4 gets 29.5 for both.
        brush.R = 0.5 + type * 7.25;
        // A working size the user changed comes back as well as the
        // registered one.
        brush.size = type % 2 == 0 ? brush.R : 1.0 + type;
        // Remains between 0 and 0.875, inside the 0 to 1 that the reader allows; otherwise
        // clamping would change the value on the way back.
        brush.minR = 0.125 * (type % 8);
        brush.alpha = 1.0 - type / 32.0;
        brush.pressWidth = type % 2 == 0;
        brush.pressTrans = type % 3 == 0;
        // Water gets false, eraser and pattern true: the opposite of what each reads as without a
        // pEdge key, so a key that is not written shows up.
        brush.softEdge = type != vorn::kBrushWatercolor; // water's default is soft
        brush.iriNuki = true;
        brush.bitmapFile = QStringLiteral("%1_tip.png").arg(type).toStdWString();
        brush.script = L"pencil.bs";
        // The reader counts a script brush's options by the keys it finds, so ten keys must have
        // been written for the count to come back as 10.
        if (type == vorn::kBrushProgram)
            brush.options.count = 10;
        // Values spread over each option's range (a script's range is its
        // own, unknown to the file).
        for (int i = 0; i < brush.options.count; ++i) {
            // The modulo folds the spread into the option's range, and the + 1 makes the maximum
            // reachable and keeps the divisor above zero when minimum and maximum are equal. For
            // type 4, option 0, the spread is 7; a range of 0 to 4 would give 0 + 7 % 5 = 2.
            const int spread = 3 + i * 11 + type;
            const vorn::TBrushOptions& o = brush.options;
            brush.options.value[i] =
                type == vorn::kBrushProgram ? spread : o.min[i] + spread % (o.max[i] - o.min[i] + 1);
        }
        brushes.push_back(brush);
    }
    const BrushListFile file(path());
    ASSERT_TRUE(file.write(brushes, 4));

    const BrushListContent read = file.read();
    EXPECT_FALSE(read.olderFile);
    EXPECT_EQ(read.activeIndex, 4);
    // Must hold before the loop, which indexes both lists in step.
    ASSERT_EQ(read.brushes.size(), brushes.size());
    for (size_t i = 0; i < brushes.size(); ++i)
        expectSameStoredFields(read.brushes[i], brushes[i]);
    // A list written by this class carries its version, so reading it back is no conversion and
    // leaves no backup.
    EXPECT_FALSE(QFile::exists(file.backupPath()));
}

// A hand-edited or hostile file: every value comes back inside the range
// its field allows, whatever text stands in the file.
TEST_F(BrushListFileTest, HostileValuesAreHeldToTheirRanges)
{
    // The field accessor returns a double for integer fields too, so one table and one comparison
    // serve them all.
    struct Case {
        const char* type;
        const char* key;
        const char* text;
        std::function<double(const vorn::CBrushInfo&)> field;
        double expected;
    };
    const auto R = [](const vorn::CBrushInfo& b) { return b.R; };
    const auto size = [](const vorn::CBrushInfo& b) { return b.size; };
    const auto minR = [](const vorn::CBrushInfo& b) { return b.minR; };
    const auto alpha = [](const vorn::CBrushInfo& b) { return b.alpha; };
    const auto group = [](const vorn::CBrushInfo& b) { return double(b.group); };
    // The index is captured by value because the returned function outlives the call that made it.
    const auto option = [](int i) { return [i](const vorn::CBrushInfo& b) { return double(b.options.value[i]); }; };
    // The edge brush's range is taken from the type itself, so the expected values follow if that
    // range changes.
    vorn::CBrushInfo edge;
    edge.SetType(vorn::kBrushEdge);
    const double edgeMax = edge.options.max[0];
    const double edgeMin = edge.options.min[0];
    // Widths and sizes are held to 0.1 to 1000, and nan or text that does not convert ends at the
    // low end. The size key leaves R at its default 10. A group of 1e308 is no integer and reads
    // as 0, while the same text for a script option is cut to INT_MAX. For an edge option nan
    // counts as 0 and is then clamped.
    const Case cases[] = {
        {"pen", "width", "1e308", R, 1000},       {"pen", "width", "1e308", size, 1000},
        {"pen", "width", "-1e308", R, 0.1},       {"pen", "width", "nan", R, 0.1},
        {"pen", "width", "-inf", size, 0.1},      {"pen", "width", "1e-300", R, 0.1},
        {"pen", "width", "0x40", R, 0.1},         {"pen", "size", "1e308", size, 1000},
        {"pen", "size", "nan", size, 0.1},        {"pen", "size", "-7", size, 0.1},
        {"pen", "size", "1e308", R, 10},          {"pen", "min", "1e308", minR, 1},
        {"pen", "min", "nan", minR, 0},           {"pen", "min", "-0.5", minR, 0},
        {"pen", "opacity", "1e308", alpha, 1},    {"pen", "opacity", "-inf", alpha, 0},
        {"pen", "opacity", "nan", alpha, 0},      {"pen", "group", "-99999", group, -1},
        {"pen", "group", "-2", group, -1},        {"pen", "group", "1e308", group, 0},
        {"edge", "option", "99999999999", option(0), edgeMax},
        {"edge", "option", "-1e308", option(0), edgeMin},
        {"edge", "option", "nan", option(0), std::clamp(0.0, edgeMin, edgeMax)},
        {"program", "option", "1e308", option(0), double(INT_MAX)},
        {"program", "option2", "-1e308", option(1), double(INT_MIN)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.key + "=" + c.text);
        // The version line prevents the conversion of older files from touching the options, and
        // the name is needed because a section without one ends the list.
        const std::string ini =
            std::string("version=1\n[0]\nname=hostile\ntype=") + c.type + "\n" + c.key + "=" + c.text + "\n";
        const BrushListContent read = raw(ini.c_str()).read();
        ASSERT_EQ(read.brushes.size(), 1u);
        EXPECT_DOUBLE_EQ(c.field(read.brushes[0]), c.expected);
    }

    // Tip images and scripts lie in their folders: a stored path that
    // reaches elsewhere names no file, so removing the brush deletes nothing
    // outside them and choosing it reads nothing outside them.
    const struct {
        // A name with a folder part is dropped whole, not shortened to its last part: sub/tip.png
        // gives an empty name, not tip.png. The doubled backslashes are halved once by the C++
        // compiler and once by the INI reader.
        const char* text;
        const wchar_t* name;
    } names[] = {{"../../../home/user/thesis.png", L""},
                 {"C:\\\\Users\\\\a\\\\tip.png", L""},
                 {"/etc/passwd", L""},
                 {"..", L""},
                 {"sub/tip.png", L""},
                 {"plain.png", L"plain.png"}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.text);
        // One text serves as tip image and as script, since both fields follow the same rule.
        const std::string ini = std::string("version=1\n[0]\nname=b\ntype=bitmap\nbitmapFile=\"") + n.text +
                                "\"\n[1]\nname=s\ntype=program\nscript=\"" + n.text + "\"\n";
        const BrushListContent read = raw(ini.c_str()).read();
        ASSERT_EQ(read.brushes.size(), 2u);
        EXPECT_EQ(read.brushes[0].bitmapFile, n.name);
        EXPECT_EQ(read.brushes[1].script, n.name);
    }
}

TEST_F(BrushListFileTest, WrittenKeysFollowTheType)
{
    vorn::CBrushInfo edge2 = brushOfType(vorn::kBrushEdge2, L"edge2");
    vorn::CBrushInfo water = brushOfType(vorn::kBrushWatercolor, L"water");
    vorn::CBrushInfo script = brushOfType(vorn::kBrushProgram, L"script");
    // Three options must produce the keys option, option2 and option3, and no fourth.
    script.options.count = 3;
    vorn::CBrushInfo bitmap = brushOfType(vorn::kBrushBitmapWc, L"bitmap");
    ASSERT_TRUE(BrushListFile(path()).write({edge2, water, script, bitmap}, -1));

    // The file is opened directly, because BrushListFile::read would fill in defaults and so hide
    // a key that was not written.
    QSettings ini(path(), QSettings::IniFormat);
    EXPECT_EQ(ini.value("0/type").toString(), QStringLiteral("pen"));
    EXPECT_EQ(ini.value("1/type").toString(), QStringLiteral("water"));
    EXPECT_EQ(ini.value("2/type").toString(), QStringLiteral("program"));
    EXPECT_EQ(ini.value("3/type").toString(), QStringLiteral("bitmapWc"));
    EXPECT_TRUE(ini.contains("1/pEdge"));
    EXPECT_FALSE(ini.contains("0/pEdge"));
    EXPECT_TRUE(ini.contains("2/script"));
    EXPECT_FALSE(ini.contains("2/bitmapFile"));
    // A script brush has neither a tip image nor iriNuki, whereas the bitmap brush below has both.
    EXPECT_FALSE(ini.contains("2/iriNuki"));
    EXPECT_TRUE(ini.contains("3/bitmapFile"));
    EXPECT_TRUE(ini.contains("3/iriNuki"));
    // Option keys: "option", "option2", "option3"; never "option1".
    EXPECT_TRUE(ini.contains("2/option"));
    EXPECT_FALSE(ini.contains("2/option1"));
    EXPECT_TRUE(ini.contains("2/option3"));
    EXPECT_FALSE(ini.contains("2/option4"));
    EXPECT_EQ(ini.value("activeIndex").toInt(), -1);
    EXPECT_EQ(ini.value("version").toInt(), 1);
    // The group is written even when it is -1, the value a missing key would give.
    EXPECT_EQ(ini.value("0/group").toInt(), -1);
}

TEST_F(BrushListFileTest, TypeNames)
{
    // Type 5, the second edge type, is written as a pen, and so are 16 and -1, which lie outside
    // the named types.
    const std::pair<int, const char*> written[] = {
        {0, "pen"},     {1, "air"},     {2, "water"},      {3, "eraser"},   {4, "edge"},  {5, "pen"},
        {6, "blur"},    {7, "finger"},  {8, "mix"},        {9, "program"},  {10, "bitmap"}, {11, "bitmapWc"},
        {12, "scatter"}, {13, "scatterwc"}, {14, "pattern"}, {15, "roller"}, {16, "pen"},   {-1, "pen"}};
    for (const auto& [type, name] : written)
        EXPECT_EQ(brushListFileTypeName(type), QLatin1String(name)) << type;

    // The lookup is exact, including case, and spelling differs between types: bitmapWc has a
    // capital W, scatterwc has not. "pen" itself gives -1 like an unknown name, and the reader
    // makes type 0 of both.
    const std::pair<const char*, int> read[] = {
        {"water", 2},  {"eraser", 3},    {"bitmapWc", 11}, {"scatterwc", 13}, {"roller", 15}, {"pen", -1},
        {"", -1},      {"Water", -1},    {"wc", -1},       {"erase", -1},     {"edge2", -1},  {"bitmapwc", -1},
        {"scatterWc", -1}};
    for (const auto& [name, type] : read)
        EXPECT_EQ(brushTypeFromListFileName(QLatin1String(name)), type) << name;
}

TEST_F(BrushListFileTest, ReadingCases)
{
    // The check function receives the whole content, so a case can look at the selection and the
    // older-file flag as well as the brushes.
    struct Case {
        const char* what;
        const char* ini;
        std::function<void(const BrushListContent&)> check;
    };
    const Case cases[] = {
        {"a section with only a name takes the record's defaults", "[0]\nname=Only\n",
         [](const BrushListContent& c) {
             // An ASSERT in a check leaves only that function, so a failing case does not stop the
             // ones after it.
             ASSERT_EQ(c.brushes.size(), 1u);
             const vorn::CBrushInfo& b = c.brushes[0];
             EXPECT_EQ(b.name, L"Only");
             EXPECT_EQ(b.type, 0);
             EXPECT_EQ(b.group, -1);
             EXPECT_EQ(b.R, 10.0);
             // Without a width key both sizes fall back to 10.
             EXPECT_EQ(b.size, 10.0);
             EXPECT_EQ(b.minR, 0.0);
             EXPECT_EQ(b.alpha, 1.0);
             EXPECT_TRUE(b.pressWidth);
             EXPECT_FALSE(b.pressTrans);
             EXPECT_EQ(b.options.count, 0);
             EXPECT_EQ(c.activeIndex, 0);
         }},
        {"an empty name is a name; a gap ends the list",
         "[0]\nname=\n[1]\nname=b\n[3]\nname=d\n",
         [](const BrushListContent& c) {
             // Section 2 is missing, so section 3 with the name d is not reached.
             ASSERT_EQ(c.brushes.size(), 2u);
             EXPECT_EQ(c.brushes[0].name, L"");
         }},
        {"a type name in another case gives a pen without options",
         "[0]\nname=a\ntype=Water\noption=5\n",
         [](const BrushListContent& c) {
             EXPECT_EQ(c.brushes[0].type, 0);
             // With the type unrecognised the brush is a pen, which has no options, so option=5 is
             // not taken up.
             EXPECT_EQ(c.brushes[0].options.count, 0);
         }},
        {"water without pEdge is soft; eraser and pattern are not",
         "[0]\nname=w\ntype=water\n[1]\nname=e\ntype=eraser\n[2]\nname=p\ntype=pattern\n"
         "[3]\nname=w2\ntype=water\npEdge=false\n[4]\nname=e2\ntype=eraser\npEdge=true\n",
         [](const BrushListContent& c) {
             ASSERT_EQ(c.brushes.size(), 5u);
             EXPECT_TRUE(c.brushes[0].softEdge);
             EXPECT_FALSE(c.brushes[1].softEdge);
             EXPECT_FALSE(c.brushes[2].softEdge);
             // The soft default of water applies only when pEdge is missing; a stored false wins
             // over it.
             EXPECT_FALSE(c.brushes[3].softEdge);
             EXPECT_TRUE(c.brushes[4].softEdge);
         }},
        {"an edge brush has one option: option2 is not read",
         "[0]\nname=e\ntype=edge\noption=7\noption2=9\n",
         [](const BrushListContent& c) {
             // For this type the count comes from the type, not from the keys in the file.
             EXPECT_EQ(c.brushes[0].options.count, 1);
             EXPECT_EQ(c.brushes[0].options.value[0], 7);
             EXPECT_NE(c.brushes[0].options.value[1], 9);
         }},
        {"a script brush counts the option keys it finds",
         "[0]\nname=s\ntype=program\nscript=x.bs\noption=4\noption3=6\n",
         [](const BrushListContent& c) {
             EXPECT_EQ(c.brushes[0].type, vorn::kBrushProgram);
             EXPECT_EQ(c.brushes[0].script, L"x.bs");
             // The count is the number of keys found, here 2, while each value keeps the place its
             // key names: option3 lands at index 2 although option2 is missing.
             EXPECT_EQ(c.brushes[0].options.count, 2);
             EXPECT_EQ(c.brushes[0].options.value[0], 4);
             EXPECT_EQ(c.brushes[0].options.value[2], 6);
         }},
        {"keys of other types are ignored",
         "[0]\nname=p\ntype=pen\nbitmapFile=x.png\nscript=y.bs\npEdge=true\n",
         [](const BrushListContent& c) {
             EXPECT_TRUE(c.brushes[0].bitmapFile.empty());
             EXPECT_TRUE(c.brushes[0].script.empty());
             EXPECT_FALSE(c.brushes[0].softEdge);
         }},
        {"values that do not convert read as 0 or false, sizes then held to their range",
         "version=1\n[0]\nname=v\ngroup=abc\nwidth=wide\nmin=x\nopacity=\npSize=maybe\npAlpha=1\n",
         [](const BrushListContent& c) {
             const vorn::CBrushInfo& b = c.brushes[0];
             // A key that is present but unreadable does not take the default of a missing one:
             // group becomes 0 instead of -1, and the empty opacity becomes 0 instead of 1.
             EXPECT_EQ(b.group, 0);
             EXPECT_EQ(b.R, 0.1);
             EXPECT_EQ(b.size, 0.1);
             EXPECT_EQ(b.minR, 0.0);
             EXPECT_EQ(b.alpha, 0.0);
             EXPECT_FALSE(b.pressWidth);
             EXPECT_TRUE(b.pressTrans);
         }},
        {"damaged numbers never reach the renderer out of range",
         "version=1\n[0]\nname=a\nwidth=1e300\nmin=-3\nopacity=7\n[1]\nname=b\nwidth=nan\nmin=inf\n"
         "opacity=-inf\n[2]\nname=c\nwidth=1000\nmin=1\nopacity=0.25\n",
         [](const BrushListContent& c) {
             ASSERT_EQ(c.brushes.size(), 3u);
             // The columns are R, size, minR and alpha. In the second row an infinite min gives 0,
             // unlike a huge finite one, which is held to 1. The third row sits on the upper
             // limits of width and min and must pass unchanged.
             const double expected[3][4] = {{1000, 1000, 0, 1}, {0.1, 0.1, 0, 0}, {1000, 1000, 1, 0.25}};
             for (int i = 0; i < 3; ++i) {
                 const vorn::CBrushInfo& b = c.brushes[static_cast<size_t>(i)];
                 EXPECT_EQ(b.R, expected[i][0]) << i;
                 EXPECT_EQ(b.size, expected[i][1]) << i;
                 EXPECT_EQ(b.minR, expected[i][2]) << i;
                 EXPECT_EQ(b.alpha, expected[i][3]) << i;
             }
         }},
        {"width sets both sizes", "version=1\n[0]\nname=a\nwidth=42.5\n",
         [](const BrushListContent& c) {
             EXPECT_EQ(c.brushes[0].R, 42.5);
             EXPECT_EQ(c.brushes[0].size, 42.5);
         }},
        {"a selection outside the list is passed on as it is", "activeIndex=99\n[0]\nname=a\n",
         [](const BrushListContent& c) { EXPECT_EQ(c.activeIndex, 99); }},
        {"version 7 counts as current", "version=7\n[0]\nname=a\n",
         [](const BrushListContent& c) { EXPECT_FALSE(c.olderFile); }},
        {"version 0 counts as older", "version=0\n[0]\nname=a\n",
         [](const BrushListContent& c) { EXPECT_TRUE(c.olderFile); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each text gets a fresh file, so a backup made for one case without a version cannot
        // affect the next.
        c.check(raw(c.ini).read());
    }
}

TEST_F(BrushListFileTest, OlderFileConvertsTipOptionsAndKeepsOneBackup)
{
    // The older layout: a bitmap brush's fourth option was the random
    // rotation check box, now a percentage after a new angle option.
    const char* section = "[0]\nname=b\ntype=bitmap\noption=11\noption2=1\noption3=1\noption4=0\n"
                          "[1]\nname=s\ntype=scatter\noption4=1\n";
    BrushListFile older = raw(section);
    // Reading is what converts the values and also what creates the backup checked further down.
    const BrushListContent converted = older.read();
    ASSERT_TRUE(converted.olderFile);
    ASSERT_EQ(converted.brushes.size(), 2u);
    EXPECT_EQ(converted.brushes[0].options.value[0], 11);
    EXPECT_EQ(converted.brushes[0].options.value[1], 1);
    // The stored option3=1 ends as 100 at index 3, with 50 in front of it at index 2; the first
    // two options keep their places and values.
    EXPECT_EQ(converted.brushes[0].options.value[2], 50);
    EXPECT_EQ(converted.brushes[0].options.value[3], 100);
    EXPECT_EQ(converted.brushes[0].options.value[4], 0);
    // The scatter brush has only option4=1 stored, and its 50 and 100 stand at indices 4 and 5,
    // one place later than in the bitmap brush.
    EXPECT_EQ(converted.brushes[1].options.value[3], 0);
    EXPECT_EQ(converted.brushes[1].options.value[4], 50);
    EXPECT_EQ(converted.brushes[1].options.value[5], 100);
    // A converted value past its new range is held to it like any other.
    const BrushListContent far = raw("[0]\nname=b\ntype=bitmap\noption3=7\n").read();
    // Clamping comes after the conversion: the stored 7 ends at the upper limit of 100, not at
    // some multiple of it.
    EXPECT_EQ(far.brushes[0].options.value[3], 100);

    QFile backup(older.backupPath());
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    // The backup holds the text byte for byte as it was before the conversion.
    EXPECT_EQ(backup.readAll(), QByteArray(section));
    backup.close();

    // A second read of an older file leaves the existing backup alone.
    ASSERT_TRUE(backup.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The marker text makes a second copy visible: had the next read written the backup again, the
    // sections would stand here instead.
    backup.write("kept");
    backup.close();
    (void)older.read();
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), QByteArray("kept"));

    // The same section in a current file keeps its values.
    const BrushListContent current = raw((std::string("version=1\n") + section).c_str()).read();
    // With version=1 the third and fourth options remain at indices 2 and 3 as 1 and 0, so the
    // version line alone decides about the conversion.
    EXPECT_EQ(current.brushes[0].options.value[2], 1);
    EXPECT_EQ(current.brushes[0].options.value[3], 0);
}

TEST_F(BrushListFileTest, MissingFileReadsEmptyAndMakesNoBackup)
{
    const BrushListFile file(path(QStringLiteral("none.ini")));
    const BrushListContent content = file.read();
    EXPECT_TRUE(content.brushes.empty());
    // The selection defaults to 0 even though the list is empty, so the index alone does not prove
    // that a brush exists.
    EXPECT_EQ(content.activeIndex, 0);
    EXPECT_FALSE(QFile::exists(file.backupPath()));
}

TEST_F(BrushListFileTest, EmptyListStillWritesSelectionAndVersion)
{
    const BrushListFile file(path());
    // Two brushes are written first so that sections surviving the empty write would show up among
    // the keys.
    ASSERT_TRUE(file.write({brushOfType(0, L"a"), brushOfType(0, L"b")}, 1));
    ASSERT_TRUE(file.write({}, -1));
    QSettings ini(path(), QSettings::IniFormat);
    EXPECT_EQ(ini.allKeys(), (QStringList{"activeIndex", "version"}));
    EXPECT_TRUE(file.read().brushes.empty());
}

// A full disk (here a file-size limit) that stops the write in its last
// bytes, which the settings class only writes when it closes the file: the
// save says it failed and the painter's list stays as it was.
TEST_F(BrushListFileTest, AWriteStoppedInItsLastBytesKeepsTheOldList)
{
    const BrushListFile file(path());
    ASSERT_TRUE(file.write({brushOfType(0, L"kept")}, 0));
    QFile written(path());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Kept as raw bytes, so the later comparison would notice a rewritten file even if it held the
    // same brushes.
    const QByteArray old = written.readAll();
    written.close();
    std::vector<vorn::CBrushInfo> many;
    // Forty brushes of changing types make the new file far larger than the old one, so it does
    // not fit under the limits below.
    for (int i = 0; i < 40; ++i)
        many.push_back(brushOfType(i % vorn::kBrushTypeCount, L"new"));
    // The second limit depends on the old file's size: it has room for the old list and 64 bytes
    // more, but not for the forty brushes.
    for (const rlim_t limit : {rlim_t{512}, static_cast<rlim_t>(old.size() + 64)}) {
        SCOPED_TRACE(limit);
        const test::TLimitedWrite run = test::writeUnderFileSizeLimit(
            limit, [&] { return file.write(many, 3) ? test::kWritten : test::kFailedToWrite; });
        EXPECT_TRUE(run.reportedFailure()) << run.describe();
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), old);
        // The same QFile object is opened again in the next round, and opening it while it is
        // still open would fail.
        written.close();
        // Hidden files are listed as well, so a temporary or lock file left behind by the failed
        // write would be noticed.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Brush.ini")});
    }
}

}  // namespace brush_list_file_test
