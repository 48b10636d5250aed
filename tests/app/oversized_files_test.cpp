// Files from outside read whole, grown past their reader's limit: each
// reader refuses such a file as it refuses a missing one (its defaults
// follow), without reading it, so the peak memory barely moves; and the
// program's next write of a settings file keeps the refused file aside
// rather than replacing it. The large files are sparse: made by a truncate,
// they cost the disk nothing. Names that yield without end, whatever size
// the system reports first, are refused within the limit too.
#include "app/brush_groups_file.h"
#include "app/brush_list_file.h"
#include "app/config_file.h"
#include "app/interface_language.h"
#include "app/palette_file.h"
#include "app/shortcut_table.h"
#include "engine/file/autosave_writer.h"
#include "engine/file/icc_profile_list.h"
#include "engine/file/material_library.h"
#include "engine/support/ini_rewrite.h"
#include "tests/support/capped_child.h"
#include "tests/support/changing_file.h"
#include "tests/support/fed_pipe.h"
#include "tests/support/icc_profiles.h"
#include "tests/support/peak_memory.h"
#include "ui/dialogs/new_canvas_history.h"
#include "ui/dialogs/widget_auto_save.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace oversized_files_test {

// A reader of one file and what it made of it, as text to compare.
using ReadDigest = std::function<QString(const QString& path)>;

struct ReaderCase {
    const char* fileName;
    long long limit;
    // Puts a small file at the path that the reader reads differently from
    // a missing one.
    std::function<bool(const QString& path)> writeSmall;
    ReadDigest read;
    // writeSmall is the program's own writer of the file, whose next write
    // must keep a refused file aside.
    bool programWrites = true;
};

QString joined(const QStringList& parts)
{
    return parts.join(QLatin1Char('|'));
}

vorn::CBrushInfo namedBrush(const wchar_t* name)
{
    vorn::CBrushInfo brush;
    brush.SetType(9);
    brush.name = name;
    return brush;
}

std::vector<ReaderCase> readerCases()
{
    const long long ini = vorn::kMaxIniFileBytes;
    return {
        {"Palette.ini", ini, [](const QString& p) { return PaletteFile(p).write({{0xff102030u, L"ink"}}); },
         [](const QString& p) {
             QStringList parts;
             for (const vorn::CMangaPalette& entry : PaletteFile(p).read())
                 parts << QString::fromStdWString(entry.name) << QString::number(entry.color);
             return joined(parts);
         }},
        {"BrushGroup.ini", ini,
         [](const QString& p) { return BrushGroupsFile(p).write({vorn::TBrushGroup{false, L"pens"}}); },
         [](const QString& p) {
             QStringList parts;
             for (const vorn::TBrushGroup& group : BrushGroupsFile(p).read())
                 parts << QString::fromStdWString(group.name);
             return joined(parts);
         }},
        {"BrushSize.ini", ini, [](const QString& p) { return BrushSizesFile(p).write({3.0, 7.5}); },
         [](const QString& p) {
             QStringList parts;
             for (const double size : BrushSizesFile(p).read())
                 parts << QString::number(size);
             return joined(parts);
         }},
        {"Brush.ini", ini,
         [](const QString& p) { return BrushListFile(p).write({namedBrush(L"a"), namedBrush(L"b")}, 1); },
         [](const QString& p) {
             const BrushListContent content = BrushListFile(p).read();
             QStringList parts{QString::number(content.activeIndex)};
             for (const vorn::CBrushInfo& brush : content.brushes)
                 parts << QString::fromStdWString(brush.name);
             return joined(parts);
         }},
        {"Shortcut.ini", ini,
         [](const QString& p) {
             ShortcutTable table;
             table.clearKey(QStringLiteral("FileNew"));
             return table.save(p);
         },
         [](const QString& p) {
             ShortcutTable table;
             table.load(p);
             return table.keySequenceText(QStringLiteral("FileNew"));
         }},
        {"Config.ini", ini,
         [](const QString& p) {
             MainOptions options;
             options.jpegQuality = 40;
             return ConfigFile(p).writeOptions(options) &&
                    ConfigFile(p).writeRecentFiles({QStringLiteral("/pictures/a.kvx")});
         },
         [](const QString& p) {
             const ConfigFile config(p);
             MainOptions options;
             config.readOptions(options);
             return joined({QString::number(options.jpegQuality), config.readRecentFiles().join(QLatin1Char(',')),
                            QString::number(config.hasWindowState())});
         }},
        {"Language.ini", ini, [](const QString& p) { return writeLanguageChoice(p, 5); },
         [](const QString& p) { return QString::number(readLanguageChoice(p)); }},
        {"Initialize.ini", ini, [](const QString& p) { return writeInitialLayout(p, "geometry", "state"); },
         [](const QString& p) {
             QByteArray geometry;
             QByteArray state;
             readInitialLayout(p, geometry, state);
             return QString::fromLatin1(geometry + '|' + state);
         }},
        {"material.ini", ini,
         [](const QString& p) {
             vorn::TMaterialKindRecord kind;
             kind.folders.push_back({QStringLiteral("walls"), {{QStringLiteral("brick"), QStringLiteral("1.png"), 4, 3}}});
             return vorn::WriteMaterialIni(p, kind);
         },
         [](const QString& p) {
             const vorn::TMaterialKindRecord kind = vorn::ReadMaterialIni(p, QStringLiteral("folder"));
             QStringList parts;
             for (const vorn::TMaterialFolderRecord& folder : kind.folders) {
                 parts << folder.label;
                 for (const vorn::TMaterialRecord& m : folder.materials)
                     parts << m.label << m.fileName;
             }
             return joined(parts);
         }},
        {"NewHistory.ini", ini,
         [](const QString& p) {
             NewCanvasHistoryEntry entry;
             entry.width = 1200;
             return writeNewCanvasHistory(p, {entry});
         },
         [](const QString& p) {
             QStringList parts;
             for (const NewCanvasHistoryEntry& entry : readNewCanvasHistory(p))
                 parts << newCanvasHistoryText(entry);
             return joined(parts);
         }},
        {"autosave.kvx.ini", ini,
         [](const QString& p) {
             QSettings info(p, QSettings::IniFormat);
             info.setValue(QStringLiteral("Info/FilePath"), QStringLiteral("/pictures/page.kvx"));
             info.sync();
             return info.status() == QSettings::NoError;
         },
         [](const QString& p) {
             QString path = p;
             path.chop(4);
             const auto info = WidgetAutoSave::openInfoSettings(QFileInfo(path));
             return info ? info->value(QStringLiteral("Info/FilePath")).toString() : QStringLiteral("none");
         },
         false},
        {"profile.icc", vorn::kMaxIccFileSize,
         [](const QString& p) {
             const std::vector<std::uint8_t> bytes = vorn::test::SrgbProfileBytes();
             QFile file(p);
             return !bytes.empty() && file.open(QIODevice::WriteOnly) &&
                    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) ==
                        qint64(bytes.size());
         },
         [](const QString& p) {
             vorn::CIccProfileList list;
             list.AddFile(p.toStdWString());
             return QString::number(list.rgbPaths.size());
         },
         false},
        {"page.kvwapp", static_cast<long long>(vorn::kMaxKvwappFileBytes),
         [](const QString& p) { return vorn::WriteKvwappPath(p.toStdWString(), L"/pictures/page.kvx"); },
         [](const QString& p) {
             std::wstring path;
             return vorn::ReadKvwappPath(p.toStdWString(), path) ? QString::fromStdWString(path)
                                                                 : QStringLiteral("none");
         },
         false},
    };
}

QByteArray headOf(const QString& path, qint64 bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

TEST(OversizedFiles, AreRefusedLikeMissingFilesAndKeptAsideByTheNextWrite)
{
    // More than any reader takes for itself, far less than one file read.
    constexpr long kBoundKb = 16 * 1024;
    for (const ReaderCase& c : readerCases()) {
        SCOPED_TRACE(c.fileName);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QLatin1String(c.fileName));
        const QString missing = c.read(dir.filePath(QStringLiteral("absent_") + QLatin1String(c.fileName)));

        ASSERT_TRUE(c.writeSmall(path));
        const QString small = c.read(path);
        ASSERT_NE(small, missing) << "the small file must tell a read from a refusal";
        const QByteArray smallBytes = headOf(path, 1 << 20);

        QFile grown(path);
        ASSERT_TRUE(grown.resize(c.limit + 1));
        const long before = test::resetPeakResidentKb();
        EXPECT_EQ(c.read(path), missing);
        if (before > 0) {
            EXPECT_LT(test::peakResidentKb() - before, kBoundKb);
        }
        EXPECT_EQ(QFileInfo(path).size(), c.limit + 1) << "a refused file is left as it is";

        // Shrunk back, the same file is read again: its size alone was refused.
        ASSERT_TRUE(grown.resize(smallBytes.size()));
        EXPECT_EQ(c.read(path), small);
        ASSERT_TRUE(grown.resize(c.limit + 1));

        if (!c.programWrites)
            continue;
        const QString aside = vorn::IniSetAsidePath(path);
        ASSERT_TRUE(c.writeSmall(path));
        EXPECT_EQ(c.read(path), small) << "the program writes and reads its file again";
        EXPECT_EQ(QFileInfo(aside).size(), c.limit + 1);
        EXPECT_EQ(headOf(aside, smallBytes.size()), smallBytes) << "the refused file is kept whole";
    }
}

// Each reader is given a name that yields more than its limit however far
// it reads: a kernel file that reports itself empty, a device, and a pipe
// that a writer keeps full. Each reads as a missing file, in a child whose
// memory is capped and which is killed if it does not end within a minute.
TEST(OversizedFiles, NamesThatYieldWithoutEndAreRefusedWithinTheLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fedPath = dir.filePath(QStringLiteral("fed"));
    const test::TFedPipe fed(fedPath, "[0]\nname=ink\nsize=3\nid=FileNew\n");
    ASSERT_TRUE(fed.feeding());
    const struct {
        const char* name;
        QString target;
    } kSources[] = {
        {"a kernel file far larger than it reports", QStringLiteral("/proc/self/pagemap")},
        {"a device without end", QStringLiteral("/dev/zero")},
        {"a pipe that a writer keeps full", fedPath},
    };
    for (const ReaderCase& c : readerCases()) {
        SCOPED_TRACE(c.fileName);
        const QString missing = c.read(dir.filePath(QStringLiteral("absent_") + QLatin1String(c.fileName)));
        for (const auto& source : kSources) {
            SCOPED_TRACE(source.name);
            const QString path = dir.filePath(QLatin1String(c.fileName));
            QFile::remove(path);
            ASSERT_EQ(::symlink(QFile::encodeName(source.target).constData(), QFile::encodeName(path).constData()), 0);
            const test::ChildRun run = test::runCapped(
                std::int64_t{512} << 20, [&] { return test::ChildValues{c.read(path) == missing}; }, 60000);
            ASSERT_TRUE(run.reported) << "the read did not end, or ran out of memory";
            EXPECT_EQ(run.values[0], 1) << "read as a missing file";
            if (run.peakKb >= 0) {
                EXPECT_LT(run.peakKb, 2 * c.limit / 1024 + 65536);
            }
        }
    }
}

// Each reader's own small file, grown far past its limit and cut back by
// another program while the reader reads it: every read ends, takes no more
// than the limit, and gives either the small file's content or, refused,
// a missing file's.
TEST(OversizedFiles, FilesGrowingAsTheyAreReadAreReadWithinTheLimit)
{
    constexpr int kReads = 40;
    for (const ReaderCase& c : readerCases()) {
        SCOPED_TRACE(c.fileName);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QLatin1String(c.fileName));
        const QString missing = c.read(dir.filePath(QStringLiteral("absent_") + QLatin1String(c.fileName)));
        ASSERT_TRUE(c.writeSmall(path));
        const QString small = c.read(path);
        QFile smallFile(path);
        ASSERT_TRUE(smallFile.open(QIODevice::ReadOnly));
        const test::TChangingFile flipping(path, smallFile.readAll(), test::TChangingFile::EChange::kFlips);
        ASSERT_TRUE(flipping.changing());
        const test::ChildRun run = test::runCapped(
            std::int64_t{512} << 20,
            [&] {
                test::ChildValues counts{};
                for (int i = 0; i < kReads; ++i) {
                    const QString read = c.read(path);
                    ++counts[read == small ? 0 : read == missing ? 1 : 2];
                }
                return counts;
            },
            120000);
        ASSERT_TRUE(run.reported) << "a read did not end, or ran out of memory";
        EXPECT_EQ(run.values[2], 0) << "reads that gave neither the file nor a missing one";
        if (run.peakKb >= 0) {
            EXPECT_LT(run.peakKb, 2 * c.limit / 1024 + 65536);
        }
    }
}

} // namespace oversized_files_test
