// An incremental save that fails part way, memory running out at some point
// of it or the disk filling up: no file of its own stays behind (its two
// part files, the split part of the previous file it reads, the temporary
// beside the target), the file it would have replaced and the previous file
// keep their bytes, and the changed layer still counts as changed, so the
// next save writes it again.
#include "engine/document/manga_document.h"
#include "engine/file/kvx_container.h"
#include "kvx_fixture.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/multithreading_switch.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

namespace vorn {
namespace kvx_incremental_leftovers_test {

constexpr int kPoints = 120;

QByteArray BytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Every file under the folders, by path.
std::set<QString> FilesUnder(const QStringList& folders)
{
    std::set<QString> files;
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.insert(it.next());
    }
    return files;
}

class KvxIncrementalLeftovers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkdir("parts"));
        test::BuildFixture(doc_);
        ASSERT_TRUE(SaveKvxDocument(doc_, Wide("prev.kvx"), TKvxSaveOptions()));
        // The file the save replaces holds an older page of its own.
        ASSERT_TRUE(SaveKvxDocument(doc_, Wide("next.kvx"), TKvxSaveOptions()));
        doc_.ClearLayerModifiedFlags();
        changed_ = doc_.GetLayer(2);
        changed_->store1.SetPixel(0, 199, 1);
        changed_->MarkModified();
        previous_ = BytesOf(Path("prev.kvx"));
        replaced_ = BytesOf(Path("next.kvx"));
        // Made before any save, and so before a child is forked: a folder
        // the child made would outlive it.
        temporaryFolder_ = QString::fromStdWString(KvxTempFolder());
        before_ = Files();
        previousPath_ = Wide("prev.kvx");
        xmlPart_ = Wide("parts/x.kvw");
        binaryPart_ = Wide("parts/x.kvwbin");
        targetPath_ = Wide("next.kvx");
    }

    QString Path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
    std::wstring Wide(const char* name) const { return Path(name).toStdWString(); }
    std::set<QString> Files() const { return FilesUnder({dir_.path(), temporaryFolder_}); }

    // The names are made beforehand: a refusal counts in the save only.
    bool Save()
    {
        TKvxIncrementalStats stats;
        return SaveKvxIncremental(doc_, stats, previousPath_, xmlPart_, binaryPart_, targetPath_);
    }

    // After a save that failed: the files it left, and whether the files it
    // read and would have replaced and the changed layer are as they were.
    int LeftoversAfterFailure(const std::string& where)
    {
        const std::set<QString> after = Files();
        int left = 0;
        for (const QString& file : after) {
            if (before_.count(file) == 0) {
                ADD_FAILURE() << "left behind " << file.toStdString() << " " << where;
                ++left;
            }
        }
        EXPECT_TRUE(BytesOf(Path("prev.kvx")) == previous_) << "previous file changed " << where;
        EXPECT_TRUE(BytesOf(Path("next.kvx")) == replaced_) << "replaced file changed " << where;
        EXPECT_TRUE(changed_->IsModified()) << "a change the file never got counts as saved " << where;
        return left;
    }

    // After a save that succeeded: back to the state before it.
    void Undo()
    {
        Put(Path("next.kvx"), replaced_);
        changed_->MarkModified();
        EXPECT_TRUE(Files() == before_) << "a save that succeeded left files behind";
    }

    QTemporaryDir dir_;
    CMangaDocument doc_{nullptr, nullptr};
    CMangaLayer* changed_ = nullptr;
    QByteArray previous_;
    QByteArray replaced_;
    QString temporaryFolder_;
    std::set<QString> before_;
    std::wstring previousPath_;
    std::wstring xmlPart_;
    std::wstring binaryPart_;
    std::wstring targetPath_;
};

TEST_F(KvxIncrementalLeftovers, MemoryRunningOutLeavesNothingBehind)
{
    const test::TMultithreading serial(false);
    int used = 0;
    {
        used = test::CountAllocations([&] { ASSERT_TRUE(Save()); });
        Undo();
    }
    for (const auto& sweep : vorn::test::kRefusalSweeps) {
        int runs = 0;
        int failed = 0;
        int leftovers = 0;
        for (const int at : test::RefusalPoints(used, kPoints)) {
            bool saved = false;
            const test::TRefusedRun run =
                test::RunRefusing(at, sweep.refusals, test::EAllocations::kAny, [&] { saved = Save(); });
            const std::string where = vorn::test::RefusalPoint(sweep.what, at, used);
            ++runs;
            EXPECT_FALSE(run.threw) << "the save threw: " << where;
            if (saved) {
                Undo();
                continue;
            }
            ++failed;
            const int left = LeftoversAfterFailure(where);
            leftovers += left;
            // Clear the way for the next point, so each counts its own.
            for (const QString& file : Files())
                if (before_.count(file) == 0)
                    QFile::remove(file);
        }
        EXPECT_GT(failed, 0) << sweep.what;
        std::printf("%s: %d runs, %d failed, %d files left behind\n", sweep.what, runs, failed, leftovers);
    }
}

TEST_F(KvxIncrementalLeftovers, AFullDiskLeavesNothingBehind)
{
    const rlim_t full = static_cast<rlim_t>(replaced_.size());
    int failed = 0;
    int leftovers = 0;
    for (const rlim_t limit : {rlim_t{0}, rlim_t{100}, rlim_t{4096}, full / 8, full / 3, full / 2, full * 3 / 4,
                               full - 1}) {
        const ::test::TLimitedWrite write = ::test::writeUnderFileSizeLimit(
            limit, [&] { return Save() ? ::test::kWritten : ::test::kFailedToWrite; });
        const std::string where = "under a limit of " + std::to_string(limit) + " bytes";
        ASSERT_TRUE(write.exited) << write.describe() << " " << where;
        if (write.code == ::test::kWritten) {
            Undo();
            continue;
        }
        ASSERT_EQ(write.code, ::test::kFailedToWrite) << where;
        ++failed;
        // The child's document is its own: the flag is checked in it by
        // the sweep above, here only the files.
        const std::set<QString> after = Files();
        for (const QString& file : after) {
            if (before_.count(file) == 0) {
                ADD_FAILURE() << "left behind " << file.toStdString() << " " << where;
                ++leftovers;
                QFile::remove(file);
            }
        }
        EXPECT_TRUE(BytesOf(Path("prev.kvx")) == previous_) << where;
        EXPECT_TRUE(BytesOf(Path("next.kvx")) == replaced_) << where;
    }
    EXPECT_GT(failed, 0);
    std::printf("full disk: %d failed, %d files left behind\n", failed, leftovers);
}

} // namespace kvx_incremental_leftovers_test
} // namespace vorn
