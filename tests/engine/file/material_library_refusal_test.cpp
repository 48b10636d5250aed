// Reading a material index with memory running out at each point of the
// read: the read gives the whole list or throws bad_alloc, which the
// program reports as memory run out. An empty or shortened list must never
// pass for the library, which the next save would write over the user's.
#include "engine/file/material_library.h"
#include "engine/image/material_images.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/refused_in_child.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace material_library_refusal_test {

using namespace vorn;

constexpr int kPoints = 200;

QStringList Summary(const TMaterialKindRecord& kind)
{
    QStringList out;
    const auto add = [&out](const TMaterialRecord& m) {
        out << m.label << m.fileName << QString::number(m.width) << QString::number(m.height);
    };
    for (const TMaterialFolderRecord& f : kind.folders) {
        out << QStringLiteral("folder") << f.label;
        for (const TMaterialRecord& m : f.materials)
            add(m);
    }
    out << QStringLiteral("loose");
    for (const TMaterialRecord& m : kind.materials)
        add(m);
    return out;
}

TEST(MaterialLibraryRefusal, AReadGivesTheWholeListOrSaysMemoryRanOut)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath("material.ini");
    TMaterialKindRecord kind;
    for (int f = 0; f < 3; ++f) {
        kind.folders.push_back({QStringLiteral("Folder %1 \u6750").arg(f), {}});
        for (int m = 0; m < 4; ++m)
            kind.folders.back().materials.push_back(
                {QStringLiteral("in %1 %2").arg(f).arg(m), QStringLiteral("%1%2.png").arg(f).arg(m), 10 + m, 20 + f});
    }
    for (int m = 0; m < 5; ++m)
        kind.materials.push_back({QStringLiteral("loose %1").arg(m), QStringLiteral("l%1.png").arg(m), 640, 480 + m});
    ASSERT_TRUE(WriteMaterialIni(ini, kind));
    const QStringList whole = Summary(ReadMaterialIni(ini, QStringLiteral("x")));
    ASSERT_EQ(whole, Summary(kind));

    // Counted on a later read: what the first makes once for the whole
    // program no later read allocates.
    const int used = test::CountAllocations([&] { (void)ReadMaterialIni(ini, QStringLiteral("x")); });
    enum : int { kWhole, kSaidOutOfMemory, kShortened };
    for (const auto& sweep : vorn::test::kRefusalSweeps) {
        int runs = 0;
        int said = 0;
        int ended = 0;
        for (const int at : test::RefusalPoints(used, kPoints)) {
            TMaterialKindRecord read;
            const test::TChildRun run = test::RunRefusingInChild(
                at, sweep.refusals, [&] { read = ReadMaterialIni(ini, QStringLiteral("x")); },
                [&](bool threw) { return threw ? kSaidOutOfMemory : Summary(read) == whole ? kWhole : kShortened; });
            ++runs;
            said += run.code == kSaidOutOfMemory ? 1 : 0;
            ended += run.ended ? 1 : 0;
            EXPECT_NE(run.code, kShortened) << "read as whole with something missing: " << sweep.what << " " << at
                                            << " of " << used;
        }
        // Refusing every allocation from the first on must stop the read.
        EXPECT_GT(said, 0) << sweep.what << ": no refusal stopped the read, the sweep checked nothing";
        std::printf("%s: %d runs, %d said out of memory, %d ended the program\n", sweep.what, runs, said, ended);
    }
}

// Adding a material with memory running out at each point of the add: the
// add either leaves the copy, its icon and its preview, or none of them.
// Each point runs in a child: Qt's picture readers hold a lock after memory
// ran out inside them.
TEST(MaterialLibraryRefusal, AnAddThatRunsOutOfMemoryLeavesNoFileOfItsOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString settings = dir.path() + "/";
    const QString source = dir.filePath("brick.png");
    QImage picture(300, 100, QImage::Format_ARGB32);
    picture.fill(0xff804020u);
    ASSERT_TRUE(picture.save(source, "PNG"));
    const QDateTime stamp(QDate(2026, 1, 2), QTime(3, 4, 5, 6), Qt::UTC);
    const QString folder = MaterialKindFolder(settings, kMaterialTile);
    // The files under the kind folder, its icons and its previews.
    const auto files = [&] {
        int n = 0;
        for (const QString& sub : {QString(), QStringLiteral("icons/"), QStringLiteral("previews/")})
            n += QDir(folder + sub).entryList(QDir::Files).size();
        return n;
    };
    // Made once, so the folders exist for every point.
    TMaterialRecord first;
    ASSERT_TRUE(AddMaterialFile(settings, kMaterialTile, source, "", first, stamp));
    const int before = files();
    ASSERT_EQ(before, 3);

    const int used = test::CountAllocations([&] {
        TMaterialRecord m;
        const bool added = AddMaterialFile(settings, kMaterialTile, source, "", m, stamp);
        ASSERT_TRUE(added);
        QFile::remove(folder + m.fileName);
        QFile::remove(folder + "icons/" + m.fileName);
        QFile::remove(folder + "previews/" + m.fileName);
    });
    ASSERT_EQ(files(), before);
    enum : int { kAddedWhole, kNothingLeft, kFilesLeft, kAddedShort };
    for (const auto& sweep : vorn::test::kRefusalSweeps) {
        int runs = 0;
        int failed = 0;
        int left = 0;
        for (const int at : test::RefusalPoints(used, kPoints)) {
            bool added = false;
            const test::TChildRun run = test::RunRefusingInChild(
                at, sweep.refusals,
                [&] {
                    TMaterialRecord m;
                    added = AddMaterialFile(settings, kMaterialTile, source, "", m, stamp);
                },
                [&](bool threw) {
                    const int now = files();
                    if (added && !threw)
                        return now == before + 3 ? kAddedWhole : kAddedShort;
                    return now == before ? kNothingLeft : kFilesLeft;
                });
            ++runs;
            // The child's files are on the same disk: clear them for the
            // next point.
            for (const QString& sub : {QString(), QStringLiteral("icons/"), QStringLiteral("previews/")})
                for (const QString& name : QDir(folder + sub).entryList(QDir::Files))
                    if (name != first.fileName)
                        QFile::remove(folder + sub + name);
            if (run.ended)
                continue;
            failed += run.code == kNothingLeft || run.code == kFilesLeft ? 1 : 0;
            left += run.code == kFilesLeft ? 1 : 0;
            EXPECT_NE(run.code, kFilesLeft) << "a failed add left files: " << sweep.what << " " << at << " of " << used;
            EXPECT_NE(run.code, kAddedShort) << "added with a file missing: " << sweep.what << " " << at;
        }
        EXPECT_GT(failed, 0) << sweep.what;
        std::printf("material add, %s: %d runs, %d failed, %d left files\n", sweep.what, runs, failed, left);
    }
}

} // namespace material_library_refusal_test
