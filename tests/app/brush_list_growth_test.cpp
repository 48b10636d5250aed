// Files that become brushes and appends to the brush list: copies never
// collide, unreadable brush files never become brushes, and the engine's
// current brush survives the list's reallocation.
#include "app/brush_folder_files.h"
#include "app/brush_list_append.h"
#include "engine/brush/tool_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace brush_list_growth_test {

// A file that fails to open yields a marker text instead of an empty array, so a comparison with
// expected bytes fails and shows why.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A short write counts as a failure too: the number of bytes written must equal the size of the
// input.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TEST(BrushFolderFiles_Copy, SameNameInOneSecondGivesSeparateCopies)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a")) && QDir(dir.path()).mkpath(QStringLiteral("b")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("brush_bitmap")));
    // The trailing slash is needed because the checks below build paths as folder + name, with no
    // separator added.
    const QString folder = dir.filePath(QStringLiteral("brush_bitmap/"));
    const QString first = dir.filePath(QStringLiteral("a/leaf.tip.png"));
    const QString second = dir.filePath(QStringLiteral("b/leaf.tip.png"));
    ASSERT_TRUE(writeFile(first, "first image"));
    ASSERT_TRUE(writeFile(second, "second image"));

    QString base;
    // The seconds are passed in as a fixed number, so the copies below meet the same time prefix
    // however long the test takes.
    const QString one = copyIntoBrushFolderAt(first, folder, &base, 1700000000);
    EXPECT_EQ(one, QStringLiteral("1700000000_leaf.tip.png"));
    // The base name ends at the first dot, not the last: "leaf.tip.png" gives "leaf", while the
    // stored file keeps its full name.
    EXPECT_EQ(base, QStringLiteral("leaf"));
    // The source lies in another folder but has the same file name, so time and name both match
    // the first copy. The counter goes between them and starts at 2.
    const QString two = copyIntoBrushFolderAt(second, folder, &base, 1700000000);
    const QString three = copyIntoBrushFolderAt(first, folder, &base, 1700000000);
    EXPECT_EQ(two, QStringLiteral("1700000000_2_leaf.tip.png"));
    EXPECT_EQ(three, QStringLiteral("1700000000_3_leaf.tip.png"));
    EXPECT_EQ(contentOf(folder + one), QByteArray("first image"));
    EXPECT_EQ(contentOf(folder + two), QByteArray("second image"));
    // Copying the same source again still makes a third file; equal content is not merged.
    EXPECT_EQ(contentOf(folder + three), QByteArray("first image"));

    // Another second starts its own names.
    EXPECT_EQ(copyIntoBrushFolderAt(second, folder, &base, 1700000001), QStringLiteral("1700000001_leaf.tip.png"));
    // The clock's own time gives a name of the same form.
    EXPECT_TRUE(copyIntoBrushFolder(first, folder, &base).endsWith(QStringLiteral("_leaf.tip.png")));
}

TEST(BrushFolderFiles_Copy, FailedCopyGivesNoName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("leaf.png"));
    ASSERT_TRUE(writeFile(source, "image"));
    QString base;
    EXPECT_TRUE(copyIntoBrushFolderAt(dir.filePath(QStringLiteral("missing.png")), dir.path() + QLatin1Char('/'),
                                      &base, 5)
                    .isEmpty());
    // The base name is filled in even though the copy failed, so only the empty return value tells
    // a caller of the failure.
    EXPECT_EQ(base, QStringLiteral("missing"));
    // A folder that cannot exist: its path runs through a file.
    EXPECT_TRUE(copyIntoBrushFolderAt(source, source + QStringLiteral("/sub/"), nullptr, 5).isEmpty());
}

TEST(BrushFolderFiles_Import, UnreadableFilesAreSkippedAndListed)
{
    // A reader that accepts files whose name says so.
    const BrushFileReader reader = [](const QString& path, vorn::CBrushInfo& brush) {
        if (!path.contains(QStringLiteral("good")))
            return false;
        // The path is kept as the name so the checks can tell which file each brush came from and
        // that input order is kept.
        brush.name = path.toStdWString();
        return true;
    };
    const BrushImport result =
        readBrushFiles({QStringLiteral("good1.kvz"), QStringLiteral("bad.kvz"), QStringLiteral("good2.kvz"),
                        QStringLiteral("broken.kvz")},
                       reader);
    ASSERT_EQ(result.brushes.size(), 2u);
    EXPECT_EQ(result.brushes[0].name, L"good1.kvz");
    EXPECT_EQ(result.brushes[1].name, L"good2.kvz");
    EXPECT_EQ(result.unreadable, (QStringList{"bad.kvz", "broken.kvz"}));
    const QString warning = unreadableBrushFilesText(result.unreadable);
    EXPECT_TRUE(warning.contains(QStringLiteral("bad.kvz\nbroken.kvz"))) << warning.toStdString();

    // An empty reader makes even a "good" file count as unreadable. Calling an empty std::function
    // would throw instead.
    EXPECT_EQ(readBrushFiles({QStringLiteral("good.kvz")}, BrushFileReader()).unreadable.size(), 1);
}

class BrushListAppendTest : public ::testing::Test {
protected:
    // The engine's settings are large; one per test on the heap.
    std::unique_ptr<vorn::CToolSettings> tools = std::make_unique<vorn::CToolSettings>();
    // The settings hold plain pointers to elements of this vector, so whatever moves its storage
    // leaves them dangling unless they are set again.
    std::vector<vorn::CBrushInfo> brushes;

    // Each brush is named after its index, so a name read through a pointer shows which element it
    // reaches. Refilling invalidates earlier selections; call select() again before using them.
    void fill(int count)
    {
        brushes.clear();
        for (int i = 0; i < count; ++i) {
            vorn::CBrushInfo brush;
            brush.name = std::to_wstring(i);
            brushes.push_back(brush);
        }
        brushes.shrink_to_fit(); // the next append must reallocate
    }

    // Sets both pointers the engine keeps, the current brush and the stroke's brush, since an
    // append has to move each. The index must be below brushes.size().
    void select(int index)
    {
        tools->SetCurrentBrush(&brushes[static_cast<size_t>(index)]);
        tools->stroke.SetBrush(&brushes[static_cast<size_t>(index)]);
    }
};

TEST_F(BrushListAppendTest, CurrentBrushFollowsTheListIntoNewStorage)
{
    fill(3);
    select(1);
    // Kept only to compare addresses; after the append it must not be dereferenced.
    const vorn::CBrushInfo* oldStorage = brushes.data();
    vorn::CBrushInfo added;
    added.name = L"added";
    appendBrushKeepingCurrent(brushes, added, *tools);
    // shrink_to_fit() is only a request, so this confirms that the storage really moved; otherwise
    // the pointer checks below would prove nothing.
    ASSERT_NE(brushes.data(), oldStorage) << "the fixture must force a reallocation";
    EXPECT_EQ(tools->CurrentBrush(), &brushes[1]);
    EXPECT_EQ(tools->stroke.GetBrush(), &brushes[1]);
    EXPECT_EQ(tools->CurrentBrush()->name, L"1");
    EXPECT_EQ(brushes.back().name, L"added");

    // Duplicating the current brush reads it before the list moves.
    fill(2);
    select(0);
    appendBrushKeepingCurrent(brushes, brushes[0], *tools);
    ASSERT_EQ(brushes.size(), 3u);
    EXPECT_EQ(brushes[2].name, L"0");
    EXPECT_EQ(tools->CurrentBrush(), &brushes[0]);

    // An import of several at once.
    fill(4);
    select(3);
    // Four brushes plus five make nine, and the selected index 3 must still be the same brush in
    // the new storage.
    appendBrushesKeepingCurrent(brushes, std::vector<vorn::CBrushInfo>(5), *tools);
    ASSERT_EQ(brushes.size(), 9u);
    EXPECT_EQ(tools->CurrentBrush(), &brushes[3]);
    EXPECT_EQ(tools->CurrentBrush()->name, L"3");
}

TEST_F(BrushListAppendTest, BrushesOutsideTheListAreLeftAlone)
{
    fill(2);
    // The engine's own records: the default brush and the eraser.
    tools->SetCurrentBrush(&tools->brushEraser);
    // The two pointers get different records, so a mix-up between them would show in the checks
    // below.
    tools->stroke.SetBrush(&tools->brushDefault);
    appendBrushKeepingCurrent(brushes, vorn::CBrushInfo(), *tools);
    EXPECT_EQ(tools->CurrentBrush(), &tools->brushEraser);
    EXPECT_EQ(tools->stroke.GetBrush(), &tools->brushDefault);

    // Appending to an empty list, with nothing of it current.
    brushes.clear();
    // A null stroke brush must stay null and not be taken for an element of the empty list.
    tools->stroke.SetBrush(nullptr);
    appendBrushKeepingCurrent(brushes, vorn::CBrushInfo(), *tools);
    EXPECT_EQ(brushes.size(), 1u);
    EXPECT_EQ(tools->stroke.GetBrush(), nullptr);
}

}  // namespace brush_list_growth_test
