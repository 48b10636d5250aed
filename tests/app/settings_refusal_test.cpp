// Reading and rewriting the settings files with memory running out at each
// point: a read gives what the file holds, whole, or throws bad_alloc (the
// program reports memory run out, and what was read before stays); a
// rewrite puts the whole new content in place or leaves the file as it was,
// never one that lost keys the user had.
#include "app/brush_groups_file.h"
#include "app/config_file.h"
#include "app/interface_language.h"
#include "app/palette_file.h"
#include "app/shortcut_table.h"
#include "engine/support/ini_rewrite.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/failing_new.h"
#include "tests/support/ini_keys_and_values.h"
#include "tests/support/refused_in_child.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace settings_refusal_test {

using vorn::test::EAllocations;
using vorn::test::KeysAndValues;

constexpr int kPoints = 150;

class SettingsRefusal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        {
            QSettings config(Path("Config.ini"), QSettings::IniFormat);
            config.setIniCodec("UTF-8");
            config.setValue("env/jpeg", 77);
            config.setValue("env/pro", true);
            config.setValue("env/autoSave", false);
            config.setValue("tool/frameWidth", 23);
            config.setValue("etc/meshFilter", 1);
            for (int i = 0; i < 8; ++i)
                config.setValue(QStringLiteral("mru/file%1").arg(i), QStringLiteral("/pages/Seite %1.kvx").arg(i));
            config.setValue("uuid", "{0f0e0d0c-0b0a-0908-0706-050403020100}");
            config.setValue("color/type", 1);
            config.setValue("layer/visible", false);
            config.setValue("view/grid", false);
            config.setValue("view/gridCmX", 2.5);
            config.setValue("view/gridPixelX", 40);
            config.setValue("env/rotate", 15);
            config.setValue("env/zoomDir", 1);
            config.setValue("tool/brushAA", false);
            config.setValue("tool/dotPixel", 2);
            config.setValue("tool/fillAA", true);
            config.setValue("tool/wandExtend", 1);
            config.setValue("env/brushPressureGamma", 1.7);
        }
        ASSERT_TRUE(BrushGroupsFile(Path("BrushGroup.ini"))
                        .write({{true, L"Pens"}, {false, L"Inks \u58a8"}, {true, L"Erasers"}, {false, L"Tones"}}));
        ASSERT_TRUE(BrushSizesFile(Path("BrushSize.ini")).write({0.5, 1, 3, 8, 21, 55, 144}));
        std::vector<vorn::CMangaPalette> palette;
        for (int i = 0; i < 12; ++i)
            palette.push_back({0xff000000u | (0x0a0b0cu * static_cast<unsigned>(i)), L"colour " + std::to_wstring(i)});
        ASSERT_TRUE(PaletteFile(Path("Palette.ini")).write(palette));
        ShortcutTable shortcuts;
        shortcuts.clearKey(QStringLiteral("FileNew"));
        ShortcutEntry changed(QStringLiteral("ToolHand"));
        changed.key = QStringLiteral("H");
        changed.alt = true;
        shortcuts.assignKey(changed);
        ASSERT_TRUE(shortcuts.save(Path("Shortcut.ini")));
        ASSERT_TRUE(writeLanguageChoice(Path("Language.ini"), 5));
    }

    QString Path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

    // Sweeps read(T&) over a T from make(): a run that throws leaves the T
    // as make() gave it, one that returns gives what the whole read gives.
    template <class T>
    void SweepRead(const char* name, const std::function<std::unique_ptr<T>()>& make,
                   const std::function<void(T&)>& read, const std::function<QStringList(const T&)>& summary)
    {
        SCOPED_TRACE(name);
        QStringList whole;
        int used = 0;
        {
            // Counted on a second read: what the first makes once for the
            // whole program (codecs, caches) no later read allocates.
            read(*make());
            const auto target = make();
            used = vorn::test::CountAllocations([&] { read(*target); });
            whole = summary(*target);
        }
        const QStringList untouched = summary(*make());
        ASSERT_NE(whole, untouched) << "the file reads as nothing: the sweep would check nothing";
        enum : int { kWhole, kSaidOutOfMemory, kShortened, kPartRead };
        for (const auto& sweep : vorn::test::kRefusalSweeps) {
            vorn::test::TChildRunTally tally;
            for (const int at : vorn::test::RefusalPoints(used, kPoints)) {
                const auto target = make();
                const vorn::test::TChildRun run = vorn::test::RunRefusingInChild(
                    at, sweep.refusals, [&] { read(*target); },
                    [&](bool threw) {
                        const QStringList got = summary(*target);
                        if (threw)
                            return got == untouched ? kSaidOutOfMemory : kPartRead;
                        return got == whole ? kWhole : kShortened;
                    });
                tally.Count(run);
                const std::string where = vorn::test::RefusalPoint(sweep.what, at, used);
                EXPECT_NE(run.code, kShortened) << "read as whole with something missing: " << where;
                EXPECT_NE(run.code, kPartRead) << "part read before memory ran out: " << where;
            }
            EXPECT_GT(tally[kSaidOutOfMemory], 0) << sweep.what << ": no refusal stopped the read";
            std::printf("%s, %s: %d runs, %d said out of memory, %d ended the program\n", name, sweep.what,
                        tally.runs, tally[kSaidOutOfMemory], tally.ended);
        }
    }

    // Sweeps write(), a rewrite of the file at path that adds a key: after
    // each run the file holds every key it held, with its value, and the
    // added key or not; no other file appears. The answer says which: a
    // write reported as failed, or stopped by bad_alloc, left the old file.
    // A writer that reads the file too: reopen() has it take in the file
    // as the sweep put it back, and agrees(), run after each run with
    // memory granted again, tells whether what it reads agrees with the
    // file on disk.
    struct TReader {
        std::function<void()> reopen;
        std::function<bool()> agrees;
    };

    void SweepRewrite(const char* name, const char* file, const std::function<bool()>& write,
                      const TReader& reader = {})
    {
        SCOPED_TRACE(name);
        const QString path = Path(file);
        const QStringList before = KeysAndValues(path);
        const QStringList names = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
        QByteArray bytes;
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            bytes = f.readAll();
        }
        const auto restore = [&] {
            {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                ASSERT_EQ(f.write(bytes), bytes.size());
            }
            if (reader.reopen)
                reader.reopen();
        };
        int used = 0;
        QStringList after;
        {
            ASSERT_TRUE(write());
            restore();
            used = vorn::test::CountAllocations([&] { ASSERT_TRUE(write()); });
            after = KeysAndValues(path);
            restore();
        }
        enum : int { kWritten, kNotWritten, kThrew, kKinds };
        // Added to the answer's code when the object reads otherwise than the file.
        constexpr int kDisagrees = kKinds;
        for (const auto& sweep : vorn::test::kRefusalSweeps) {
            int runs = 0;
            int failed = 0;
            int lost = 0;
            int threw = 0;
            int ended = 0;
            int misreported = 0;
            int disagreed = 0;
            for (const int at : vorn::test::RefusalPoints(used, kPoints)) {
                bool written = false;
                vorn::test::TChildRun run = vorn::test::RunRefusingInChild(
                    at, sweep.refusals, [&] { written = write(); },
                    [&](bool threw) {
                        const int answer = threw ? kThrew : written ? kWritten : kNotWritten;
                        return answer + (reader.agrees && !reader.agrees() ? kDisagrees : 0);
                    });
                ++runs;
                const std::string where = vorn::test::RefusalPoint(sweep.what, at, used);
                if (run.code >= kDisagrees) {
                    run.code -= kDisagrees;
                    ++disagreed;
                    ADD_FAILURE() << "the object reads otherwise than the file: " << where;
                }
                // Thrown, memory running out is reported as such.
                failed += run.code == kNotWritten || run.code == kThrew ? 1 : 0;
                threw += run.code == kThrew ? 1 : 0;
                ended += run.ended ? 1 : 0;
                const QStringList now = KeysAndValues(path);
                if (now != before && now != after) {
                    ++lost;
                    ADD_FAILURE() << "the file was rewritten with " << now.size() << " of " << before.size()
                                  << " entries: " << where;
                }
                if (run.code == kWritten) {
                    EXPECT_EQ(now, after) << "reported as written but not whole: " << where;
                }
                if ((run.code == kNotWritten || run.code == kThrew) && now != before) {
                    ++misreported;
                    ADD_FAILURE() << "reported as not written but the file was replaced: " << where;
                }
                // A child that ended leaves its lock beside the temporary
                // it was writing; the file itself is what is checked then.
                if (!run.ended) {
                    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString(),
                              names.join(QLatin1Char(' ')).toStdString())
                        << where;
                }
                for (const QString& name : QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden))
                    if (!names.contains(name))
                        QFile::remove(dir_.filePath(name));
                restore();
            }
            EXPECT_GT(failed, 0) << sweep.what << ": no refusal stopped the write";
            std::printf("%s, %s: %d runs, %d failed (%d of them thrown), %d files cut short, %d reported as failed "
                        "though written, %d read otherwise than the file, %d ended the program\n",
                        name, sweep.what, runs, failed, threw, lost, misreported, disagreed, ended);
        }
    }

    QTemporaryDir dir_;
};

struct TValues {
    QStringList read;
};

TEST_F(SettingsRefusal, AReadGivesTheWholeFileOrSaysMemoryRanOut)
{
    const auto values = [] { return std::make_unique<TValues>(); };
    const std::function<QStringList(const TValues&)> asRead = [](const TValues& v) { return v.read; };
    SweepRead<TValues>(
        "Config.ini", values,
        [&](TValues& into) {
            const ConfigFile config(Path("Config.ini"));
            MainOptions options;
            config.readOptions(options);
            QStringList got{QString::number(options.jpegQuality), QString::number(options.proMode),
                            QString::number(options.autoSave), QString::number(options.frameWidth),
                            QString::number(options.meshFilter), config.readRecentFiles().join(QLatin1Char('|')),
                            config.value(QStringLiteral("uuid")).toString(),
                            QString::number(config.readColorPickerType(0)),
                            QString::number(config.readPanelHidden(DockPanel::Layer, false))};
            into.read = got;
        },
        asRead);
    SweepRead<TValues>(
        "BrushGroup.ini", values,
        [&](TValues& into) {
            QStringList got;
            for (const vorn::TBrushGroup& group : BrushGroupsFile(Path("BrushGroup.ini")).read())
                got << QString::fromStdWString(group.name) << QString::number(group.expanded);
            into.read = got;
        },
        asRead);
    SweepRead<TValues>(
        "BrushSize.ini", values,
        [&](TValues& into) {
            QStringList got;
            for (const double size : BrushSizesFile(Path("BrushSize.ini")).read())
                got << QString::number(size);
            into.read = got;
        },
        asRead);
    SweepRead<TValues>(
        "Palette.ini", values,
        [&](TValues& into) {
            QStringList got;
            for (const vorn::CMangaPalette& entry : PaletteFile(Path("Palette.ini")).read())
                got << QString::fromStdWString(entry.name) << QString::number(entry.color, 16);
            into.read = got;
        },
        asRead);
    SweepRead<TValues>(
        "Language.ini", values,
        [&](TValues& into) { into.read = QStringList{QString::number(readLanguageChoice(Path("Language.ini")))}; },
        asRead);
    // The table is loaded in place: a load that stops must leave the
    // combinations it had, not some of the file's on a cleared table.
    SweepRead<ShortcutTable>(
        "Shortcut.ini", [] { return std::make_unique<ShortcutTable>(); },
        [&](ShortcutTable& table) { table.load(Path("Shortcut.ini")); },
        [](const ShortcutTable& table) {
            QStringList got;
            for (const ShortcutEntry& entry : table.entries)
                got << entry.id + QLatin1Char(':') + entry.key + QString::number(entry.ctrl) +
                           QString::number(entry.shift) + QString::number(entry.alt);
            return got;
        });
}

TEST_F(SettingsRefusal, ARewriteKeepsEveryKeyTheFileHeld)
{
    auto config = std::make_unique<ConfigFile>(Path("Config.ini"));
    // The object goes on reading the file after each write: it must read
    // what the file holds, not the keys from before a write that landed.
    const auto reads = [&](const char* key) {
        return TReader{[&] { config = std::make_unique<ConfigFile>(Path("Config.ini")); },
                       [&config, key] {
                           const QString k = QLatin1String(key);
                           const auto disk = vorn::OpenIniForReading(config->path());
                           return config->contains(k) == disk->contains(k) && config->value(k) == disk->value(k);
                       }};
    };
    SweepRewrite(
        "Config.ini value", "Config.ini",
        [&] { return config->setValue(QStringLiteral("added/key"), QStringLiteral("new value")); },
        reads("added/key"));
    SweepRewrite(
        "Config.ini layout", "Config.ini",
        [&] { return config->writeLayout(QByteArray("state\0bytes", 11), QByteArray("geometry")); },
        reads("main/geometry"));
    const QString language = Path("Language.ini");
    SweepRewrite("Language.ini choice", "Language.ini", [&] { return writeLanguageChoice(language, 9); });
}

// A file too large to read is kept aside and the new one takes its name.
// Once the new file is in place the write is done: memory running out for
// what is left (the warning that names where the old file went) must not
// turn it into a write reported as failed.
TEST_F(SettingsRefusal, ARewriteThatKeptATooLargeFileAsideSaysItWrote)
{
    const QString path = Path("Language.ini");
    const QString aside = vorn::IniSetAsidePath(path);
    const auto makeTooLarge = [&] {
        QFile::remove(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Sparse: the size counts, not the bytes.
        ASSERT_TRUE(f.resize(vorn::kMaxIniFileBytes + 1));
    };
    const QStringList names = [&] {
        makeTooLarge();
        return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
    }();
    const auto restore = [&] {
        QFile::remove(aside);
        for (const QString& name : QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden))
            if (!names.contains(name))
                QFile::remove(dir_.filePath(name));
        makeTooLarge();
    };
    const auto write = [&] { return writeLanguageChoice(path, 9); };
    ASSERT_TRUE(write());
    ASSERT_EQ(readLanguageChoice(path), 9);
    ASSERT_EQ(QFileInfo(aside).size(), vorn::kMaxIniFileBytes + 1);
    restore();
    int used = 0;
    used = vorn::test::CountAllocations([&] { ASSERT_TRUE(write()); });
    restore();

    enum : int { kWritten, kNotWritten, kThrew, kDeniedAWrite, kSaidWrittenNotWritten, kOldFileLost };
    for (const auto& sweep : vorn::test::kRefusalSweeps) {
        vorn::test::TChildRunTally tally;
        for (const int at : vorn::test::RefusalPoints(used, kPoints)) {
            bool written = false;
            const vorn::test::TChildRun run = vorn::test::RunRefusingInChild(
                at, sweep.refusals, [&] { written = write(); },
                [&](bool threw) {
                    const bool replaced = QFileInfo(path).size() <= vorn::kMaxIniFileBytes;
                    const bool kept = QFileInfo(aside).size() == vorn::kMaxIniFileBytes + 1 ||
                                      QFileInfo(path).size() == vorn::kMaxIniFileBytes + 1;
                    if (!kept)
                        return kOldFileLost;
                    if (threw)
                        return replaced ? kDeniedAWrite : kThrew;
                    if (written != replaced)
                        return written ? kSaidWrittenNotWritten : kDeniedAWrite;
                    return written ? kWritten : kNotWritten;
                });
            tally.Count(run);
            const std::string where = vorn::test::RefusalPoint(sweep.what, at, used);
            EXPECT_NE(run.code, kThrew) << "bad_alloc left the write: " << where;
            EXPECT_NE(run.code, kDeniedAWrite) << "reported as not written but the file was replaced: " << where;
            EXPECT_NE(run.code, kSaidWrittenNotWritten) << "reported as written but not replaced: " << where;
            EXPECT_NE(run.code, kOldFileLost) << "the file too large to read is gone: " << where;
            restore();
        }
        std::printf("Language.ini over a too large file, %s: %d runs, %d threw, %d denied a write that landed, "
                    "%d said written, %d lost the old file, %d ended the program\n",
                    sweep.what, tally.runs, tally[kThrew], tally[kDeniedAWrite], tally[kSaidWrittenNotWritten],
                    tally[kOldFileLost], tally.ended);
    }
}

} // namespace settings_refusal_test
