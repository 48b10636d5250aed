// "Palette.ini": channels stored as one-byte values, read from any integer
// form with their lowest eight bits, and alpha never stored.
#include "app/palette_file.h"

#include "tests/app/scratch_ini_test.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace palette_file_test {

// Each test puts an ini file in the scratch folder, by writing entries through PaletteFile or by
// handing raw() exact text, and checks what PaletteFile reads back from that path.
class PaletteFileTest : public ScratchIniTest {};

TEST_F(PaletteFileTest, EntriesRoundTripOpaque)
{
    // The empty name in the middle must not end the list, and the alphas differ so that their loss
    // shows: 0x80ff0001 comes back as 0xffff0001.
    const std::vector<vorn::CMangaPalette> entries = {
        {0xff102030u, L"Ink"}, {0x00ffffffu, L""}, {0x80ff0001u, L"Skin 肌"}, {0xff000000u, L"Black"}};
    const PaletteFile file(dir.filePath(QStringLiteral("Palette.ini")));
    ASSERT_TRUE(file.write(entries));
    const std::vector<vorn::CMangaPalette> read = file.read();
    ASSERT_EQ(read.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(read[i].name, entries[i].name);
        EXPECT_EQ(read[i].color, entries[i].color | 0xff000000u) << i;
    }
    // Channels go to the file as one-byte variants, not as plain digits.
    QFile text(dir.filePath(QStringLiteral("Palette.ini")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray content = text.readAll();
    EXPECT_TRUE(content.contains("r=@Variant(")) << content.constData();
    EXPECT_FALSE(content.contains("alpha"));

    ASSERT_TRUE(file.write({}));
    EXPECT_TRUE(file.read().empty());
}

TEST_F(PaletteFileTest, ChannelConversions)
{
    struct Case {
        const char* ini;
        vorn::TBpp32 color;
    };
    // 300 is 0x12c and keeps 0x2c, -1 keeps 0xff and 256 keeps 0, which gives 0xff2cff00. Text
    // that is no integer, such as abc or 1.5, counts as 0.
    const Case cases[] = {
        {"[0]\nname=a\nr=255\ng=0\nb=0\n", 0xffff0000u},
        {"[0]\nname=a\nr=300\ng=-1\nb=256\n", 0xff2cff00u},
        {"[0]\nname=a\nr=abc\ng=1.5\nb=7\n", 0xff000007u},
        {"[0]\nname=a\nb=9\n", 0xff000009u}, // a missing channel is 0
    };
    for (const Case& c : cases) {
        const std::vector<vorn::CMangaPalette> read = PaletteFile(raw(c.ini)).read();
        ASSERT_EQ(read.size(), 1u) << c.ini;
        EXPECT_EQ(read[0].color, c.color) << std::hex << c.ini;
    }
}

TEST_F(PaletteFileTest, ListEndsAtTheFirstSectionWithoutName)
{
    // Section 0 has a name key, though an empty one, so it counts; section 2 is absent, so section
    // 3 is never reached.
    const std::vector<vorn::CMangaPalette> read =
        PaletteFile(raw("[0]\nname=\nr=1\n[1]\nname=b\n[3]\nname=d\n")).read();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, L"");
    EXPECT_EQ(read[1].name, L"b");
    // Without a name key in section 0 even the complete section 1 is not read.
    EXPECT_TRUE(PaletteFile(raw("[0]\nr=1\n[1]\nname=b\n")).read().empty());
    EXPECT_TRUE(PaletteFile(dir.filePath(QStringLiteral("none.ini"))).read().empty());
}

}  // namespace palette_file_test
