// The material library's model while memory runs out, each allocation
// refused in turn. A legacy library migrated at the first load: whether the
// migration finishes or stops with bad_alloc, the wait cursor it shows is
// gone afterwards. A material renamed: the model's own signal saves the
// library, which keeps its file whole, old or new, and lets no exception
// back into the item model that sent the signal.
#include "ui/kit/material_item_model.h"

#include "engine/file/material_library.h"
#include "engine/support/ini_rewrite.h"

#include "tests/support/failing_allocations.h"
#include "tests/support/ini_keys_and_values.h"
#include "tests/support/refused_in_child.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSettings>
#include <QStandardItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace material_model_refusal_test {

using vorn::test::KeysAndValues;

// A settings folder holding a legacy tile library of two pictures, one in
// a folder.
struct LegacyLibrary {
    QTemporaryDir dir;
    QString settings = dir.path() + "/";

    LegacyLibrary()
    {
        const QString legacy = settings + "material/tile";
        QDir().mkpath(legacy);
        QImage q(8, 8, QImage::Format_ARGB32);
        q.fill(0xFF206040u);
        EXPECT_TRUE(q.save(legacy + "/a.png", "PNG"));
        EXPECT_TRUE(q.save(legacy + "/b.png", "PNG"));
        QSettings group(legacy + "/group.ini", QSettings::IniFormat);
        group.setValue("0/name", "Bricks");
        QSettings list(legacy + "/list.ini", QSettings::IniFormat);
        list.setValue("0/path", "a.png");
        list.setValue("0/group", 0);
        list.setValue("1/path", "b.png");
    }
};

// The child's code: whether the wait cursor stayed, and whether bad_alloc
// stopped the load.
enum : int { kCursorLeft = 1, kThrew = 2 };

TEST(MaterialMigrate_Refusal, TheWaitCursorGoesWhateverStopsTheMigration)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Counted on a second migration: what the first makes once for the
    // whole program (the dialog's style, fonts, codecs) no later one does.
    int used = 0;
    for (int pass = 0; pass < 2; ++pass) {
        LegacyLibrary library;
        MaterialItemModel model(library.settings);
        used = vorn::test::CountAllocations([&] { model.load(); });
        ASSERT_EQ(model.item(0)->rowCount(), 2);
    }
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);

    for (const auto& sweep : vorn::test::kRefusalSweeps) {
        int runs = 0;
        int stopped = 0;
        int left = 0;
        int ended = 0;
        for (const int at : vorn::test::RefusalPoints(used, 120)) {
            LegacyLibrary library;
            MaterialItemModel model(library.settings);
            const vorn::test::TChildRun run = vorn::test::RunRefusingInChild(
                at, sweep.refusals, [&] { model.load(); },
                [&](bool threw) { return (QGuiApplication::overrideCursor() ? kCursorLeft : 0) | (threw ? kThrew : 0); });
            ++runs;
            // A child ended by the settings class itself, which cannot take
            // memory running out in its constructor, is not judged here.
            ended += run.ended ? 1 : 0;
            if (run.ended)
                continue;
            stopped += (run.code & kThrew) != 0 ? 1 : 0;
            left += (run.code & kCursorLeft) != 0 ? 1 : 0;
            EXPECT_EQ(run.code & kCursorLeft, 0) << "the wait cursor stayed: " << sweep.what << " " << at << " of " << used;
        }
        EXPECT_GT(stopped, 0) << sweep.what << ": no refusal stopped the migration";
        std::printf("migration, %s: %d runs, %d stopped by bad_alloc, %d wait cursors left, %d ended the program\n",
                    sweep.what, runs, stopped, left, ended);
    }
}

// The child's code: how the rename's save ended.
enum : int { kReturned, kThrewIntoModel };

TEST(MaterialSave_Refusal, ARenameKeepsTheFileWholeAndThrowsNothingIntoTheModel)
{
    // A library migrated and saved, outside the refusal.
    const auto start = [](LegacyLibrary& library) {
        auto model = std::make_unique<MaterialItemModel>(library.settings);
        model->load();
        return model;
    };
    const auto rename = [](MaterialItemModel& model) { model.item(0)->child(1)->setText(QStringLiteral("Renamed")); };
    int used = 0;
    QStringList renamed;
    for (int pass = 0; pass < 2; ++pass) {
        LegacyLibrary library;
        const auto model = start(library);
        used = vorn::test::CountAllocations([&] { rename(*model); });
        renamed = KeysAndValues(vorn::MaterialKindFolder(library.settings, 1) + "material.ini");
    }
    ASSERT_TRUE(renamed.join(QLatin1Char(' ')).contains(QStringLiteral("Renamed")));

    for (const auto& sweep : vorn::test::kRefusalSweeps) {
        int runs = 0;
        int threw = 0;
        int ended = 0;
        int cut = 0;
        for (const int at : vorn::test::RefusalPoints(used, 120)) {
            LegacyLibrary library;
            const auto model = start(library);
            const QString ini = vorn::MaterialKindFolder(library.settings, 1) + "material.ini";
            const QStringList before = KeysAndValues(ini);
            const vorn::test::TChildRun run = vorn::test::RunRefusingInChild(
                at, sweep.refusals, [&] { rename(*model); },
                [](bool thrown) { return thrown ? kThrewIntoModel : kReturned; });
            ++runs;
            // A child ended by the settings class itself, which cannot take
            // memory running out in its constructor, is judged by the file.
            ended += run.ended ? 1 : 0;
            threw += run.code == kThrewIntoModel ? 1 : 0;
            const std::string where = vorn::test::RefusalPoint(sweep.what, at, used);
            EXPECT_NE(run.code, kThrewIntoModel) << "bad_alloc left the save into the item model: " << where;
            // The file names of the migrated pictures differ from library
            // to library: the new content is the old with one label changed.
            const QStringList now = KeysAndValues(ini);
            int changed = 0;
            bool sameKeys = now.size() == before.size();
            for (int i = 0; sameKeys && i < now.size(); ++i) {
                sameKeys = now[i].section(QLatin1Char('='), 0, 0) == before[i].section(QLatin1Char('='), 0, 0);
                changed += now[i] != before[i] ? 1 : 0;
            }
            const bool whole = sameKeys && (changed == 0 || (changed == 1 && now.join(QLatin1Char(' ')).contains(QStringLiteral("Renamed"))));
            cut += whole ? 0 : 1;
            EXPECT_TRUE(whole) << "the library file is neither the old nor the new one: " << where;
        }
        std::printf("material rename, %s: %d runs, %d threw into the model, %d files cut, %d ended the program\n",
                    sweep.what, runs, threw, cut, ended);
    }
}

}  // namespace material_model_refusal_test
