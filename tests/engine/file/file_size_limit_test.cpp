// Saving under a file-size limit (ulimit -f) smaller than the new file: with
// the program's start-up signal dispositions the writer's process lives on,
// the writer reports the failure, the previous file stays byte for byte and
// no temporary file is left, beside the target or in the writers' own
// temporary folder. Each write runs in a forked child that has the limit.
#include "engine/document/manga_document.h"
#include "engine/file/autosave_writer.h"
#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "engine/file/psd_writer.h"
#include "engine/history/manga_history.h"
#include "pack_test_files.h"
#include "support/file_size_limit.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <random>

namespace vorn {
namespace file_size_limit_test {

constexpr rlim_t kLimitBytes = 64 * 1024;

// Noise over the first layer: it compresses to about its raw size, four
// times the limit.
void FillWithNoise(CMangaDocument& doc, std::uint32_t seed)
{
    std::mt19937 random(seed);
    CMangaLayer& layer = *doc.GetLayer(0);
    for (int y = 0; y < doc.height; ++y)
        for (int x = 0; x < doc.width; ++x)
            layer.store32.SetPixel(x, y, 0xff000000u | (random() & 0xffffffu));
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

class FileSizeLimitTest : public PackFileTest {
public:
    void SetUp() override
    {
        PackFileTest::SetUp();
        ASSERT_TRUE(doc.Create(256, 256, kLayer32bpp));
        doc.GetLayer(0)->store32.FillRect(10, 10, 40, 30, 0xff336699u);
        doc.modified = 1;
        // The native writer's folder for its parts: made here, so the child
        // uses this one and leaves nothing in a folder of its own.
        partsFolder = QString::fromStdWString(KvxTempFolder());
    }

    // Writes the first version of the target without a limit, makes the
    // document larger than the limit, and lets a child try to write it under
    // the limit. The old file and the folders' contents must stay.
    void ExpectCleanFailure(const char* target, const std::function<int()>& write)
    {
        ASSERT_EQ(write(), ::test::kWritten) << "the small first version is written";
        const std::vector<std::uint8_t> old = Bytes(target);
        ASSERT_FALSE(old.empty());
        ASSERT_LT(old.size(), kLimitBytes);
        const QStringList files = FilesIn(dir_.path());
        const QStringList parts = FilesIn(partsFolder);
        FillWithNoise(doc, 7);

        const ::test::TLimitedWrite run = ::test::writeUnderFileSizeLimit(kLimitBytes, write);
        EXPECT_TRUE(run.reportedFailure()) << run.describe();
        EXPECT_EQ(Bytes(target), old);
        EXPECT_EQ(FilesIn(dir_.path()), files) << "no temporary beside the target";
        EXPECT_EQ(FilesIn(partsFolder), parts) << "no part left in the writer's folder";

        // Without the limit the same write goes through: it was the limit
        // that failed it, not the document.
        EXPECT_EQ(write(), ::test::kWritten);
        EXPECT_GT(Bytes(target).size(), kLimitBytes);
    }

    CMangaDocument doc{nullptr, nullptr};
    QString partsFolder;
};

TEST_F(FileSizeLimitTest, NativeSaveFailsCleanly)
{
    ExpectCleanFailure("page.kvx", [this] {
        return SaveKvxDocument(doc, Path("page.kvx"), TKvxSaveOptions()) ? ::test::kWritten : ::test::kFailedToWrite;
    });
}

TEST_F(FileSizeLimitTest, PsdSaveFailsCleanly)
{
    ExpectCleanFailure("page.psd", [this] {
        EPsdError error = EPsdError::kNone;
        if (WritePsd(Path("page.psd"), doc, TPsdSaveOptions(), nullptr, nullptr, nullptr, &error))
            return ::test::kWritten;
        // A refused write is a write failure, never one of memory.
        return error == EPsdError::kWriteFailed ? ::test::kFailedToWrite : ::test::kFailedOtherwise;
    });
}

// Parts that each stay below the limit, joined into a container above it:
// the copy of the parts into the container is what fails, and it fails as
// cleanly.
TEST_F(FileSizeLimitTest, NativeSaveFailsCleanlyWhenOnlyTheJoinedFilePassesTheLimit)
{
    ASSERT_TRUE(SaveKvxDocument(doc, Path("page.kvx"), TKvxSaveOptions()));
    const std::vector<std::uint8_t> old = Bytes("page.kvx");
    std::mt19937 random(11u);
    for (int y = 0; y < 110; ++y)
        for (int x = 0; x < 110; ++x)
            doc.GetLayer(0)->store32.SetPixel(x, y, 0xff000000u | (random() & 0xffffffu));
    ASSERT_TRUE(WriteKvxPartFiles(doc, Path("probe.kvw"), TKvxSaveOptions()));
    const qint64 xml = QFileInfo(QString::fromStdWString(Path("probe.kvw"))).size();
    const qint64 binary = QFileInfo(QString::fromStdWString(Path("probe.kvwbin"))).size();
    ASSERT_TRUE(QFile::remove(QString::fromStdWString(Path("probe.kvw"))));
    ASSERT_TRUE(QFile::remove(QString::fromStdWString(Path("probe.kvwbin"))));
    ASSERT_GT(xml, 100);
    ASSERT_GT(binary, xml);
    const auto limit = static_cast<rlim_t>(binary + xml / 2);
    ASSERT_LT(old.size(), limit);
    const QStringList files = FilesIn(dir_.path());
    const QStringList parts = FilesIn(partsFolder);

    const auto save = [this] {
        return SaveKvxDocument(doc, Path("page.kvx"), TKvxSaveOptions()) ? ::test::kWritten : ::test::kFailedToWrite;
    };
    const ::test::TLimitedWrite run = ::test::writeUnderFileSizeLimit(limit, save);
    EXPECT_TRUE(run.reportedFailure()) << run.describe();
    EXPECT_EQ(Bytes("page.kvx"), old);
    EXPECT_EQ(FilesIn(dir_.path()), files) << "no temporary beside the target";
    EXPECT_EQ(FilesIn(partsFolder), parts) << "no part left in the writer's folder";
    EXPECT_EQ(save(), ::test::kWritten);
    EXPECT_GT(Bytes("page.kvx").size(), limit);
}

// The auto-save writer's parts and the container joined from them: the run
// fails (and turns the writer off, saying the file was too large), the last
// complete container stays.
TEST_F(FileSizeLimitTest, AutoSaveFailsCleanly)
{
    ExpectCleanFailure("auto.kvx", [this] {
        std::int64_t now = 0;
        CAutoSaveWriter writer([&now] { return now; }, [] { return true; });
        CMangaHistory history;
        history.RecordPixels32(doc.GetLayer(0)->store32, TRect{0, 0, 1, 1}, 0, "Pen");
        (void)writer.IsDue(doc, history);
        now += CAutoSaveWriter::kFirstChangeDelayMs + CAutoSaveWriter::kQuietMs;
        int step = kAutoSaveNotDue;
        for (int guard = 0; guard < 100; ++guard) {
            step = writer.Step(doc, history, Path("auto.kvw"), Path("auto.kvwbin"), false);
            if (step == kAutoSaveRunComplete || step == kAutoSaveFailed || step == kAutoSaveNotDue)
                break;
        }
        if (step == kAutoSaveFailed) {
            // The reason the user is told is the real one.
            return writer.Failure().kind != EAutoSaveFailure::Memory && writer.IsOff() ? ::test::kFailedToWrite
                                                                                    : ::test::kFailedOtherwise;
        }
        if (step != kAutoSaveRunComplete)
            return ::test::kFailedOtherwise;
        return CAutoSaveWriter::JoinFiles(Path("auto.kvw"), Path("auto.kvwbin"), Path("auto.kvx")) ? ::test::kWritten
                                                                                                  : ::test::kFailedToWrite;
    });
}

} // namespace file_size_limit_test
} // namespace vorn
