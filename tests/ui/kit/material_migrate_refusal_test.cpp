// A legacy material library migrated at the first load while memory runs
// out, each allocation refused in turn: whether the migration finishes or
// stops with bad_alloc, the wait cursor it shows is gone afterwards.
#include "ui/kit/material_item_model.h"

#include "tests/support/failing_allocations.h"
#include "tests/support/refused_in_child.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace material_migrate_refusal_test {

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

}  // namespace material_migrate_refusal_test
