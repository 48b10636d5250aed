// Brush files: round trips of every type, hand-made packs, and hostile
// files that must be refused without changing anything.
#include "engine/file/brush_file.h"
#include "engine/brush/brush_info.h"
#include "engine/brush/brush_types.h"
#include "engine/brush/script_environment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace vorn::test {
namespace brush_file_test {

// Data holds the plain payload even when compress is set: MakePack deflates it on the way out and
// still records the plain length as the original size.
struct TEntry {
    std::string name;
    std::string data;
    bool compress = false;
};

// Appends the low byte first, whatever the machine's own byte order: 12345 (0x3039) goes out as 39
// 30 00 00.
void PutU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// The cast to unsigned keeps the bit pattern, so negative values would come out in two's
// complement. The result serves both as the payload of "_Version_" and "_BrushFormat_" entries and
// as the expected tail of an exported file.
std::string Int32Bytes(std::int32_t v)
{
    std::string s;
    PutU32(s, static_cast<std::uint32_t>(v));
    return s;
}

// A pack written by hand, optionally with zlib entries and lying sizes.
std::string MakePack(const std::vector<TEntry>& entries)
{
    std::string out;
    for (const TEntry& e : entries) {
        std::string stored = e.data;
        if (e.compress) {
            // len goes in as the room available, here zlib's worst case, and comes back as the
            // size really used. The buffer must therefore be cut to it afterwards, or the entry
            // would carry trailing zeros and a wrong stored size.
            uLongf len = compressBound(static_cast<uLong>(e.data.size()));
            std::string z(len, '\0');
            EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(&z[0]), &len,
                                reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uLong>(e.data.size()), 9),
                      Z_OK);
            z.resize(len);
            stored = z;
        }
        out += "PAC ";
        // The entry's full length is its 132-byte header plus the stored payload: 4 for the mark,
        // four numbers of 4, 48 filler bytes and 64 for the name.
        PutU32(out, static_cast<std::uint32_t>(stored.size() + 132));
        PutU32(out, e.compress ? 1 : 0);
        // The stored size lands at offset 12 and the original size at offset 16 of the entry. The
        // hostile-file test patches those bytes by position, so this order must not change.
        PutU32(out, static_cast<std::uint32_t>(stored.size()));
        PutU32(out, static_cast<std::uint32_t>(e.data.size()));
        // The filler puts the name at offset 68, where the layout test also looks for it in
        // exported files.
        out += std::string(48, '\0');
        std::string name = e.name;
        // The name field has a fixed width: shorter names are padded with zero bytes, and one
        // longer than 64 would be cut.
        name.resize(64, '\0');
        out += name;
        out += stored;
    }
    return out;
}

std::string Repeated(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Gives each test its own temporary folder with a script and an image folder in it. The image
// folder is handed to import and export as an argument, but the script folder is a global, so it
// is redirected here and has to be put back.
class BrushFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the first assertion: a fatal failure ends SetUp early, yet TearDown still
        // runs and would otherwise restore an empty path.
        oldFolder_ = g_brushScriptFolder;
        ASSERT_TRUE(QDir(dir_.path()).mkpath("scripts"));
        ASSERT_TRUE(QDir(dir_.path()).mkpath("images"));
        // Both paths end in a slash because the tests append bare file names to them.
        g_brushScriptFolder = (dir_.path() + "/scripts/").toStdWString();
        images_ = (dir_.path() + "/images/").toStdWString();
    }
    void TearDown() override { g_brushScriptFolder = oldFolder_; }

    std::wstring PathOf(const char* name) const { return (dir_.path() + "/" + name).toStdWString(); }
    // A failed assertion leaves only this helper, not the calling test, which goes on with the
    // failure recorded. The file is closed when f goes out of scope, so its bytes are there for
    // the import that follows.
    void WriteFile(const std::wstring& path, const std::string& bytes) const
    {
        QFile f(QString::fromStdWString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    // A missing file reads as an empty string, so a comparison with non-empty bytes also proves
    // that the file exists.
    std::string ReadFile(const std::wstring& path) const
    {
        QFile f(QString::fromStdWString(path));
        if (!f.open(QIODevice::ReadOnly))
            return std::string();
        return f.readAll().toStdString();
    }
    // Lists the files of both target folders together, so an empty list means that an import left
    // nothing behind in either.
    QStringList FolderContents() const
    {
        return QDir(dir_.path() + "/scripts").entryList(QDir::Files)
            + QDir(dir_.path() + "/images").entryList(QDir::Files);
    }
    // The attributes go in as they are, without escaping, which lets a test pass malformed values
    // but leaves quotes and ampersands to the caller.
    static std::string Property(const std::string& attributes)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Brush " + attributes + " />\n";
    }

    QTemporaryDir dir_;
    std::wstring oldFolder_;
    std::wstring images_;
};

TEST_F(BrushFileTest, EveryTypeRoundTrips)
{
    // Both attachments must exist before the export can pack them. They also stay in place during
    // the import, which forces it to pick another name.
    WriteFile(g_brushScriptFolder + L"dots.lua", "function main(x, y, p) end\n");
    // The length 19 covers the whole literal without its closing zero byte.
    WriteFile(images_ + L"tip.png", std::string("\x89PNG fake tip bytes", 19));
    for (int type = 0; type < kBrushTypeCount; ++type) {
        SCOPED_TRACE(BrushTypeName(type));
        CBrushInfo brush;
        brush.SetType(type);
        // The accented letter makes the name depend on a correct text encoding in both directions.
        brush.name = L"Pinsel \u00e9 " + std::to_wstring(type);
        // The fractions used here are exact in binary, so a loss on the way through text would
        // show as a real difference.
        brush.size = brush.R = 12.5;
        brush.minR = 0.25;
        brush.control = 1.5;
        brush.alpha = 0.75;
        // Types 0, 3, 6 and so on get -1, the others their own number, so both the negative value
        // and ordinary ones make the trip.
        brush.correction = type % 3 == 0 ? -1 : type;
        // The two pressure flags are opposite for every type, so mixing them up on either side
        // fails the test.
        brush.pressWidth = type % 2 == 0;
        brush.pressTrans = type % 2 == 1;
        brush.softEdge = type == kBrushEraser;
        brush.iriNuki = type == kBrushPen;
        brush.script = L"dots.lua";
        brush.bitmapFile = L"tip.png";
        // Spreads the values over each option's inclusive range: with 0 to 100, option 3 gets 21;
        // with 0 to 1 it gets 21 % 2 = 1. The + 1 also keeps the divisor from being zero when the
        // minimum equals the maximum.
        for (int i = 0; i < brush.options.count; ++i)
            brush.options.value[i] = brush.options.min[i] + (i * 7) % (brush.options.max[i] - brush.options.min[i] + 1);
        const std::wstring file = PathOf("brush.kvz");
        ASSERT_TRUE(ExportBrushFile(file, brush, images_));

        // A new brush for the import, so no value can match merely because it was left over from
        // the exported one.
        CBrushInfo back;
        std::string message;
        ASSERT_TRUE(ImportBrushFile(file, back, images_, &message)) << message;
        EXPECT_EQ(back.type, type);
        EXPECT_EQ(back.name, brush.name);
        EXPECT_DOUBLE_EQ(back.size, 12.5);
        EXPECT_DOUBLE_EQ(back.R, 12.5);
        EXPECT_DOUBLE_EQ(back.minR, 0.25);
        EXPECT_DOUBLE_EQ(back.control, 1.5);
        EXPECT_DOUBLE_EQ(back.alpha, 0.75);
        EXPECT_EQ(back.correction, brush.correction);
        EXPECT_EQ(back.pressWidth, brush.pressWidth);
        EXPECT_EQ(back.pressTrans, brush.pressTrans);
        if (brush.HasSoftEdgeOption()) {
            EXPECT_EQ(back.softEdge, brush.softEdge);
        }
        EXPECT_EQ(back.iriNuki, brush.iriNuki);
        // Program brushes are left out because their options come from the script, and dots.lua
        // declares none.
        for (int i = 0; type != kBrushProgram && i < brush.options.count; ++i) {
            EXPECT_EQ(back.options.value[i], brush.options.value[i]) << i;
        }
        // The attached file comes back under a free name beside the first.
        if (type == kBrushProgram) {
            // dots.lua is still in the folder, so the copy becomes dots_2.lua. It is removed after
            // the check to keep that name free for a later round; the tip image below is handled
            // the same way.
            EXPECT_EQ(back.script, L"dots_2.lua");
            EXPECT_EQ(ReadFile(g_brushScriptFolder + back.script), "function main(x, y, p) end\n");
            QFile::remove(QString::fromStdWString(g_brushScriptFolder + back.script));
        } else if (brush.UsesImageFile()) {
            EXPECT_EQ(back.bitmapFile, L"tip_2.png");
            EXPECT_EQ(ReadFile(images_ + back.bitmapFile), ReadFile(images_ + L"tip.png"));
            QFile::remove(QString::fromStdWString(images_ + back.bitmapFile));
        }
    }
}

TEST_F(BrushFileTest, WrittenLayoutAndXml)
{
    CBrushInfo brush;
    brush.SetType(kBrushPen);
    brush.name = L"A";
    // A round thousand shows that the number is written as plain "1000", without decimals or an
    // exponent.
    brush.size = brush.R = 1000.0;
    const std::wstring file = PathOf("pen.kvz");
    ASSERT_TRUE(ExportBrushFile(file, brush, images_));
    const std::string bytes = ReadFile(file);
    // Three headers alone take 396 bytes, so the file must be longer than that to hold the
    // version, the properties and the format mark with their payloads.
    ASSERT_GT(bytes.size(), 132u * 3);
    EXPECT_EQ(bytes.substr(0, 4), "PAC ");
    EXPECT_EQ(bytes.substr(68, 9), "_Version_");
    const std::size_t xml = bytes.find("<?xml");
    ASSERT_NE(xml, std::string::npos);
    // The XML is found as readable text, so this entry is stored raw, and it ends where the next
    // entry's mark begins.
    const std::size_t end = bytes.find("PAC ", xml);
    const std::string text = bytes.substr(xml, end - xml);
    // Comparing the whole text fixes the order of the attributes and the spelling of numbers and
    // flags, and shows that a pen gets no "file" attribute.
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                    "<Brush type=\"pen\" name=\"A\" R=\"1000\" minR=\"0\" control=\"1\" alpha=\"1\" "
                    "pressWidth=\"true\" pressTrans=\"false\" iriNuki=\"false\" />\n");
    // Counted from the end: a 4-byte payload with the 64-byte name field before it. The format
    // mark is thus the last entry and is stored uncompressed.
    EXPECT_EQ(bytes.substr(bytes.size() - 4 - 64, 13), "_BrushFormat_");
    EXPECT_EQ(bytes.substr(bytes.size() - 4), Int32Bytes(12345));
}

TEST_F(BrushFileTest, HandMadeCompressedAndReorderedEntriesImport)
{
    const std::string props =
        Property("type=\"scatter\" name=\"Old\" R=\"12.5\" pressWidth=\"1\" pressTrans=\"true\" file=\"s.png\" "
                 "option0=\"30\" option1=\"40\" option2=\"10\" option3=\"1\" option4=\"0\" option5=\"1\" "
                 "option6=\"20\" option7=\"\"");
    const std::wstring file = PathOf("old.kvz");
    // The format mark comes first here, while the exporter puts it last, and the image precedes
    // the properties that name it. The import may not rely on the order of entries.
    WriteFile(file, MakePack({{"_BrushFormat_", Int32Bytes(12345)},
                              {"_ImageFile_", std::string(3000, 'x'), true},
                              {"_Property_", props, true}}));
    CBrushInfo brush;
    std::string message;
    ASSERT_TRUE(ImportBrushFile(file, brush, images_, &message)) << message;
    EXPECT_EQ(brush.type, kBrushScatter);
    EXPECT_DOUBLE_EQ(brush.size, 12.5);
    // Only the word "true" sets this flag: pressWidth was written as "1" and comes back false,
    // pressTrans as "true" and comes back true.
    EXPECT_FALSE(brush.pressWidth);
    EXPECT_TRUE(brush.pressTrans);
    // No "_Version_": the older option layout is converted.
    EXPECT_EQ(brush.options.value[3], 0);
    // The stored options 3, 4 and 6 were 1, 0 and 20; the conversion turns them into 0, 50 and 0.
    EXPECT_EQ(brush.options.value[4], 50);
    EXPECT_EQ(brush.options.value[6], 0);
    EXPECT_EQ(ReadFile(images_ + L"s.png"), std::string(3000, 'x'));

    // The same with version 1 keeps the values where they stand.
    const std::wstring current = PathOf("current.kvz");
    // The version stands after the properties, so whether to convert can only be decided once all
    // entries are known. This pack also names s.png without carrying an image, and is still
    // accepted.
    WriteFile(current, MakePack({{"_Property_", props}, {"_Version_", Int32Bytes(1)}}));
    CBrushInfo brush2;
    ASSERT_TRUE(ImportBrushFile(current, brush2, images_, &message)) << message;
    EXPECT_EQ(brush2.options.value[3], 1);
    EXPECT_EQ(brush2.options.value[4], 0);
}

TEST_F(BrushFileTest, HostileFilesAreRefusedAndChangeNothing)
{
    const std::string good = Property("type=\"bitmap\" name=\"X\" R=\"20\" file=\"tip.png\"");
    std::string truncated = MakePack({{"_Property_", good}, {"_ImageFile_", std::string(500, 'i')}});
    // The image header promises 500 bytes but only 400 remain. The properties before it are
    // complete, so the import must not apply them before the rest has been checked.
    truncated.resize(truncated.size() - 100);
    std::string lyingRaw = MakePack({{"_Property_", good}});
    lyingRaw[16] = '\x7f';  // originalSize no longer equals storedSize
    std::string lyingZlib = MakePack({{"_Property_", good, true}});
    lyingZlib[16] = '\x00';
    lyingZlib[17] = '\x00';
    lyingZlib[18] = '\x00';
    lyingZlib[19] = '\x40';  // claims 1 GiB inflated
    // A stored size of 0xffffffff runs past the end of any such file. Added to the 132-byte header
    // in 32 bits it would wrap round to 131 and look harmless, so the bounds check has to allow
    // for that.
    std::string hugeStored = MakePack({{"_Property_", good}});
    hugeStored[12] = '\xff';
    hugeStored[13] = '\xff';
    hugeStored[14] = '\xff';
    hugeStored[15] = '\xff';
    // Properties nested 100,000 deep, stored raw and compressed (the zlib
    // form packs them into a few kilobytes).
    const std::string nested = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Brush type=\"pen\" R=\"12\">" +
                               Repeated("<a>", 100000) + Repeated("</a>", 100000) + "</Brush>\n";
    struct TCase {
        const char* what;
        std::string bytes;
        // A fragment that the reported message must contain, not the full text. It is unused for
        // the empty file, which is accepted.
        const char* message;
    };
    // Among these, the wrong format mark follows valid properties, so a good start must not be
    // enough. The garbage begins with the right four bytes, but its 41 bytes are fewer than one
    // header.
    const TCase cases[] = {
        {"properties nested too deep", MakePack({{"_Property_", nested}}), "properties"},
        {"compressed properties nested too deep", MakePack({{"_Property_", nested, true}}), "properties"},
        {"truncated entry", truncated, "truncated"},
        {"raw size lies", lyingRaw, "inconsistent sizes"},
        {"inflated size lies", lyingZlib, "too large"},
        {"stored size past the end", hugeStored, "truncated"},
        {"wrong format mark", MakePack({{"_Property_", good}, {"_BrushFormat_", Int32Bytes(1)}}), "not a brush file"},
        {"short format mark", MakePack({{"_BrushFormat_", "12"}, {"_Property_", good}}), "not a brush file"},
        {"bad number", MakePack({{"_Property_", Property("type=\"pen\" R=\"12x\"")}}), "number"},
        {"broken XML", MakePack({{"_Property_", "<Brush type=\"pen\""}}), "properties"},
        {"garbage", std::string("PAC hello world, not really a pack at all", 41), "ends inside"},
        {"empty file", std::string(), ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring file = PathOf("bad.kvz");
        WriteFile(file, c.bytes);
        CBrushInfo brush;
        // Values that no case contains, so any partial write to the brush is noticed below.
        brush.name = L"untouched";
        brush.size = brush.R = 33.0;
        std::string message;
        const bool ok = ImportBrushFile(file, brush, images_, &message);
        if (c.bytes.empty()) {
            // An empty pack holds no entries: nothing to import, nothing changed.
            EXPECT_TRUE(ok);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
        EXPECT_EQ(brush.name, L"untouched");
        EXPECT_DOUBLE_EQ(brush.size, 33.0);
        EXPECT_TRUE(FolderContents().isEmpty()) << FolderContents().join(",").toStdString();
    }
    CBrushInfo fresh;
    // The message argument is left out, which shows that a failing import works without one.
    EXPECT_FALSE(ImportBrushFile(PathOf("missing.kvz"), fresh, images_));
}

// The "file" attribute as other programs and other systems write it: only
// its last part names the tip or script, which lands in its brush folder
// whatever folder, drive or ".." stood in front of it.
TEST_F(BrushFileTest, FolderPartsOfTheFileNameAreDroppedAndTheFileStaysInItsFolder)
{
    struct TCase {
        const char* type;
        const char* file;
        // Empty when the attribute has no last part. The pack still carries bytes in that case,
        // but without a name they must not be written anywhere.
        const wchar_t* expected;
    };
    // Slash, backslash and a bare drive prefix such as "C:" all end a folder part, on whatever
    // system the test runs.
    const TCase cases[] = {
        {"bitmap", "tips\\ink.png", L"ink.png"},
        {"scatter", "tips/ink.png", L"ink.png"},
        {"pattern", "C:\\Brushes\\tips\\ink.png", L"ink.png"},
        {"roller", "C:ink.png", L"ink.png"},
        {"bitmapwc", "../ink.png", L"ink.png"},
        {"scatterwc", "..\\..\\..\\ink.png", L"ink.png"},
        {"bitmap", "/etc/ink.png", L"ink.png"},
        {"program", "../evil.lua", L"evil.lua"},
        {"program", "..\\..\\scripts\\evil.lua", L"evil.lua"},
        {"program", "/tmp/evil.lua", L"evil.lua"},
        {"bitmap", "..", L""},
        {"bitmap", "tips/", L""},
    };
    const QString outside = dir_.path();
    const QStringList before = QDir(outside).entryList(QDir::Files);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.file);
        const bool script = std::string(c.type) == "program";
        const std::string bytes = script ? "function main(x, y, p) end\n" : "\x89PNG the tip";
        const std::wstring file = PathOf("moved.kvz");
        WriteFile(file, MakePack({{"_Property_", Property(std::string("type=\"") + c.type + "\" name=\"N\" R=\"8\" file=\""
                                                          + c.file + "\"")},
                                  {script ? "_BrushScript_" : "_ImageFile_", bytes}}));
        CBrushInfo brush;
        std::string message;
        ASSERT_TRUE(ImportBrushFile(file, brush, images_, &message)) << message;
        EXPECT_EQ(brush.name, L"N");
        // A reference into the brush, so it is valid only for this round of the loop.
        const std::wstring& named = script ? brush.script : brush.bitmapFile;
        const std::wstring folder = script ? g_brushScriptFolder : images_;
        EXPECT_EQ(named, c.expected);
        // Once the expected file is removed, both folders must be empty, which rules out a second
        // copy in the wrong one.
        if (!named.empty()) {
            EXPECT_EQ(ReadFile(folder + named), bytes);
            QFile::remove(QString::fromStdWString(folder + named));
        }
        EXPECT_TRUE(FolderContents().isEmpty()) << FolderContents().join(",").toStdString();
        // Catches a file that climbed one level, out of scripts or images into the temporary
        // folder itself. Only the pack just written may be new there.
        EXPECT_EQ(QDir(outside).entryList(QDir::Files), before + QStringList{"moved.kvz"});
        QFile::remove(QString::fromStdWString(file));
    }
    // Two levels up lies outside the temporary folder, where the listings above do not reach.
    EXPECT_FALSE(QFileInfo::exists(QDir(outside).filePath("../ink.png")));
    EXPECT_FALSE(QFileInfo::exists(QDir(outside).filePath("../evil.lua")));
}

// A script brush asks its script for the names and ranges of its options:
// the script the brush file carries, not an older one of the same name that
// already sits in the script folder.
TEST_F(BrushFileTest, AScriptBrushTakesItsOptionsFromTheImportedScript)
{
    // Each paramN function returns the option's name, its lowest and its highest value first. This
    // older script declares one option, the new one two, so the count alone tells which of them
    // was asked.
    const std::string stale = "function param1() return 'Old', 0, 5, 1 end\nfunction main(x, y, p) end\n";
    const std::string fresh = "function param1() return 'Density', 10, 90, 50 end\n"
                              "function param2() return 'Spread', 0, 100, 0 end\nfunction main(x, y, p) end\n";
    WriteFile(g_brushScriptFolder + L"dots.lua", stale);
    const std::wstring file = PathOf("script.kvz");
    // Version 1 keeps the option values where they stand. The script comes after the properties,
    // so the values can only be fitted to their ranges once it has been read.
    WriteFile(file, MakePack({{"_Version_", Int32Bytes(1)},
                              {"_Property_", Property("type=\"program\" name=\"S\" R=\"6\" file=\"dots.lua\" "
                                                      "option0=\"80\" option1=\"70\"")},
                              {"_BrushScript_", fresh}}));
    CBrushInfo brush;
    std::string message;
    ASSERT_TRUE(ImportBrushFile(file, brush, images_, &message)) << message;
    EXPECT_EQ(brush.script, L"dots_2.lua");
    EXPECT_EQ(ReadFile(g_brushScriptFolder + L"dots_2.lua"), fresh);
    EXPECT_EQ(ReadFile(g_brushScriptFolder + L"dots.lua"), stale) << "the older script is left alone";
    // Must stop the test on failure, since the lines below index the second option.
    ASSERT_EQ(brush.options.count, 2);
    EXPECT_EQ(brush.options.name[0], L"Density");
    EXPECT_EQ(brush.options.name[1], L"Spread");
    EXPECT_EQ(brush.options.min[0], 10);
    EXPECT_EQ(brush.options.max[0], 90);
    // The stale range (0..5) would have cut these down.
    EXPECT_EQ(brush.options.value[0], 80);
    EXPECT_EQ(brush.options.value[1], 70);
}

TEST_F(BrushFileTest, ValuesAreClampedAndMissingSizeIsSound)
{
    const std::wstring file = PathOf("clamp.kvz");
    // No R is given, so size and R both become 0.1, the smallest value. The others are pulled to
    // the nearest limit: minR from 3 to 1, alpha from -2 to 0, correction from -7 to -1.
    WriteFile(file, MakePack({{"_Property_", Property("type=\"air\" minR=\"3\" alpha=\"-2\" correction=\"-7\"")}}));
    CBrushInfo brush;
    ASSERT_TRUE(ImportBrushFile(file, brush, images_));
    EXPECT_EQ(brush.type, kBrushAir);
    EXPECT_DOUBLE_EQ(brush.size, 0.1);
    EXPECT_DOUBLE_EQ(brush.R, 0.1);
    EXPECT_DOUBLE_EQ(brush.minR, 1.0);
    EXPECT_DOUBLE_EQ(brush.alpha, 0.0);
    EXPECT_EQ(brush.correction, -1);
}

TEST_F(BrushFileTest, MutatedFilesNeverCrashOrEscape)
{
    // A seeded sweep of byte changes and truncations of a valid file: every
    // import ends, and whatever it accepts stays inside the two folders.
    const std::string props = Property("type=\"bitmap\" name=\"M\" R=\"20\" file=\"m.png\" option0=\"50\"");
    const std::string good = MakePack({{"_Version_", Int32Bytes(1)},
                                       {"_Property_", props, true},
                                       {"_ImageFile_", std::string(300, 'p'), true},
                                       {"_BrushFormat_", Int32Bytes(12345)}});
    // The fixed seed makes every run try the same files, so a failing round can be repeated.
    std::uint32_t seed = 12345;
    auto next = [&seed]() {
        // Unsigned arithmetic wraps by definition. The result is taken from bit 16 upwards because
        // the low bits of such a generator repeat after short cycles.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    const std::wstring file = PathOf("m.kvz");
    int accepted = 0;
    for (int round = 0; round < 400; ++round) {
        std::string bytes = good;
        const int changes = 1 + static_cast<int>(next() % 4);
        for (int k = 0; k < changes; ++k)
            bytes[next() % bytes.size()] = static_cast<char>(next() & 0xff);
        // Every fifth round, 80 in all, also cuts the file to a random shorter length, which may
        // be zero.
        if (round % 5 == 0)
            bytes.resize(next() % bytes.size());
        WriteFile(file, bytes);
        CBrushInfo brush;
        if (ImportBrushFile(file, brush, images_)) {
            ++accepted;
            EXPECT_TRUE(brush.bitmapFile.empty() || brush.bitmapFile.find(L'/') == std::wstring::npos);
        }
    }
    // Without at least one accepted file the checks on accepted brushes would never have run.
    EXPECT_GT(accepted, 0);
    QDir images(QString::fromStdWString(images_));
    for (const QString& name : images.entryList(QDir::Files))
        EXPECT_FALSE(name.contains("..")) << name.toStdString();
}

TEST_F(BrushFileTest, ExportToAnUnwritablePlaceFails)
{
    // Nothing creates the folders in this path, so the export has to report failure rather than
    // make them.
    CBrushInfo brush;
    EXPECT_FALSE(ExportBrushFile(PathOf("no/such/folder/b.kvz"), brush, images_));
}

}  // namespace brush_file_test
} // namespace vorn::test
