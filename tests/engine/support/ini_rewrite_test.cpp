// Settings files from outside: what the reader refuses before the settings
// class could read it (a file past the limit, a pipe whose read would never
// end, a file that yields more than it reports), and how a rewrite treats a
// previous file that no reader takes: kept aside, never replaced, and never
// set aside when it is readable. A rewrite that memory fails at any point
// leaves the old file or the whole new one, and the program goes on.
#include "engine/support/ini_rewrite.h"
#include "support/capped_child.h"
#include "support/changing_file.h"
#include "support/failing_allocations.h"
#include "support/fed_pipe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorn {
namespace ini_rewrite_test {

class IniRewriteTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString Put(const char* name, const QByteArray& bytes, qint64 size = -1) const
    {
        const QString path = dir_.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(bytes), bytes.size());
        if (size >= 0) {
            EXPECT_TRUE(f.resize(size)); // sparse beyond the bytes
        }
        return path;
    }

    QString Fifo(const char* name) const
    {
        const QString path = dir_.filePath(QString::fromUtf8(name));
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return path;
    }

    QString Link(const char* name, const char* target) const
    {
        const QString path = dir_.filePath(QString::fromUtf8(name));
        EXPECT_EQ(::symlink(target, QFile::encodeName(path).constData()), 0);
        return path;
    }

    QTemporaryDir dir_;
};

TEST_F(IniRewriteTest, ReaderRefusesWhatTheSettingsClassWouldReadWithoutEnd)
{
    const QByteArray text("[a]\nkey=7\n");
    struct Case {
        const char* name;
        QString path;
        bool opened;
        int key; // what "a/key" reads as when opened
    };
    const Case cases[] = {
        {"plain file", Put("plain.ini", text), true, 7},
        {"missing file", dir_.filePath(QStringLiteral("missing.ini")), true, -1},
        {"one byte past the limit", Put("large.ini", text, kMaxIniFileBytes + 1), false, 0},
        {"far past the limit", Put("huge.ini", text, 1ll << 40), false, 0},
        {"pipe", Fifo("pipe.ini"), false, 0},
        {"folder, which the settings class does not open", dir_.path(), true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto settings = OpenIniForReading(c.path);
        ASSERT_EQ(settings != nullptr, c.opened);
        if (settings) {
            EXPECT_EQ(settings->value(QStringLiteral("a/key"), -1).toInt(), c.key);
        }
    }
}

TEST_F(IniRewriteTest, RewriteKeepsAnUnreadablePreviousFileAsideAndOnlyThat)
{
    const QByteArray head("[a]\nkey=7\n");
    struct Case {
        const char* name;
        QString path;
        bool keptAside;
    };
    const Case cases[] = {
        {"readable file", Put("small.ini", head), false},
        {"file past the limit", Put("large.ini", head, kMaxIniFileBytes + 1), true},
        {"pipe", Fifo("pipe.ini"), true},
        {"no file", dir_.filePath(QStringLiteral("new.ini")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QFileInfo before(c.path);
        const qint64 sizeBefore = before.size();
        const bool fileBefore = before.isFile();
        CIniRewrite rewrite(c.path);
        rewrite.Settings().setValue(QStringLiteral("b/key"), 9);
        ASSERT_TRUE(rewrite.Commit());

        const auto settings = OpenIniForReading(c.path);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->value(QStringLiteral("b/key")).toInt(), 9);
        EXPECT_FALSE(settings->contains(QStringLiteral("a/key"))) << "the new content replaces the old";
        const QFileInfo aside(IniSetAsidePath(c.path));
        ASSERT_EQ(aside.exists(), c.keptAside);
        if (c.keptAside) {
            EXPECT_EQ(aside.size(), sizeBefore);
            EXPECT_EQ(aside.isFile(), fileBefore);
        }
    }
}

TEST_F(IniRewriteTest, RewriteThatCannotKeepTheLargeFileLeavesItInPlace)
{
    const QString path = Put("large.ini", "[a]\nkey=7\n", kMaxIniFileBytes + 1);
    // A folder under the set-aside name: the rename onto it fails.
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("large.ini.too-large/inside")));
    {
        CIniRewrite rewrite(path);
        rewrite.Settings().setValue(QStringLiteral("b/key"), 9);
        EXPECT_FALSE(rewrite.Commit());
    }
    EXPECT_EQ(QFileInfo(path).size(), kMaxIniFileBytes + 1);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 1) << "no temporary file is left";
}

// Names whose read would not end within the limit, whatever size the
// system reports first: the reader takes at most the limit and one byte, or
// nothing, and refuses them. Each read runs in a child whose memory is
// capped and which is killed if it does not report within a minute.
TEST_F(IniRewriteTest, ReaderStopsAtTheLimitWhateverTheNameYields)
{
    const ::test::TFedPipe fed(dir_.filePath(QStringLiteral("fed.ini")), "[a]\nkey=7\n");
    ASSERT_TRUE(fed.feeding());
    struct Case {
        const char* name;
        QString path;
    };
    const Case cases[] = {
        // Reported as empty; eight bytes for every page of the address space.
        {"a kernel file far larger than it reports", Link("pagemap.ini", "/proc/self/pagemap")},
        {"a device without end", Link("zero.ini", "/dev/zero")},
        {"a pipe that a writer keeps full", dir_.filePath(QStringLiteral("fed.ini"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ::test::ChildRun run = ::test::runCapped(
            std::int64_t{512} << 20, [&c] { return ::test::ChildValues{OpenIniForReading(c.path) != nullptr}; },
            60000);
        ASSERT_TRUE(run.reported) << "the read did not end, or ran out of memory";
        EXPECT_EQ(run.values[0], 0) << "refused";
        if (run.peakKb >= 0) {
            EXPECT_LT(run.peakKb, 2 * kMaxIniFileBytes / 1024 + 65536);
        }
    }
}

// A file that another program keeps growing far past the limit and
// cutting back while it is read: whatever length the reader saw first, it
// reads no more than the limit and one byte, and every read ends. The
// reads run in a child whose memory is capped, as in the test above.
TEST_F(IniRewriteTest, ReaderTakesNoMoreThanTheLimitOfAFileThatGrowsAsItIsRead)
{
    const QByteArray head("[a]\nkey=7\n");
    const QString path = Put("growing.ini", head);
    const ::test::TChangingFile flipping(path, head, ::test::TChangingFile::EChange::kFlips);
    ASSERT_TRUE(flipping.changing());
    constexpr int kReads = 200;
    const ::test::ChildRun run = ::test::runCapped(
        std::int64_t{512} << 20,
        [&] {
            ::test::ChildValues counts{};
            for (int i = 0; i < kReads; ++i) {
                const auto settings = OpenIniForReading(path);
                ++counts[settings ? 0 : 1];
                // A read that got in while the file was short holds just that.
                if (settings && settings->value(QStringLiteral("a/key")).toInt() != 7)
                    ++counts[2];
            }
            return counts;
        },
        120000);
    ASSERT_TRUE(run.reported) << "a read did not end, or ran out of memory";
    EXPECT_EQ(run.values[0] + run.values[1], kReads);
    EXPECT_EQ(run.values[2], 0);
    if (run.peakKb >= 0) {
        EXPECT_LT(run.peakKb, 2 * kMaxIniFileBytes / 1024 + 65536);
    }
}

// Fills a rewrite made beforehand and drops it, also when filling throws.
void FillAndDrop(std::unique_ptr<CIniRewrite> rewrite)
{
    for (int n = 0; n < 40; ++n)
        rewrite->Settings().setValue(QStringLiteral("new/key%1").arg(n), n);
}

// FillAndDrop in a child, with allocations refused from the allowed-th on
// once the rewrite is made (the settings class itself does not survive
// memory running out while it is constructed); true when the child ended
// normally.
bool DroppedRefusingFrom(const QString& path, int allowed)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        auto made = std::make_unique<CIniRewrite>(path);
        (void)vorn::test::RunRefusingFrom(allowed, [&] { FillAndDrop(std::move(made)); });
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Memory that runs out at any allocation while a rewrite is filled or
// dropped: the exception stops the writer and nothing else, the settings
// file stays byte for byte, and nothing is left beside it.
TEST_F(IniRewriteTest, RewriteThatMemoryFailsWhileFilledOrDroppedLeavesTheFileAndTheProgramGoesOn)
{
    const QByteArray old("[old]\nkey=1\n");
    const QString path = Put("settings.ini", old);
    auto counted = std::make_unique<CIniRewrite>(dir_.filePath(QStringLiteral("count.ini")));
    const int used = vorn::test::CountAllocations([&] { FillAndDrop(std::move(counted)); });
    ASSERT_GT(used, 0);
    for (const int allowed : vorn::test::RefusalPoints(used, 60)) {
        SCOPED_TRACE(allowed);
        EXPECT_TRUE(DroppedRefusingFrom(path, allowed)) << "the program ended";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), old);
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{QStringLiteral("settings.ini")});
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// A commit whose write needs more memory than there is: it says so, and
// neither throws nor touches the settings file. In a child whose address
// space is capped a few megabytes above what it holds, while the content
// takes tens of them to write.
TEST_F(IniRewriteTest, CommitThatMemoryFailsSaysSoAndKeepsTheOldFile)
{
    const QByteArray old("[old]\nkey=1\n");
    const QString path = Put("settings.ini", old);
    const QString large(16 << 20, QLatin1Char('a'));
    const auto commitCapped = [&](std::int64_t allowance) {
        return ::test::runCapped(allowance, [&] {
            CIniRewrite rewrite(path);
            rewrite.Settings().setValue(QStringLiteral("new/large"), large);
            return ::test::ChildValues{rewrite.Commit()};
        });
    };
    const ::test::ChildRun run = commitCapped(std::int64_t{4} << 20);
    ASSERT_TRUE(run.capped);
    ASSERT_TRUE(run.reported) << "the commit threw or ended the program";
    EXPECT_EQ(run.values[0], 0) << "reported as failed";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("settings.ini")});

    // With memory enough, the same commit is written: memory was what failed.
    const ::test::ChildRun roomy = commitCapped(std::int64_t{1} << 30);
    ASSERT_TRUE(roomy.reported);
    EXPECT_EQ(roomy.values[0], 1);
    const auto written = OpenIniForReading(path);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->value(QStringLiteral("new/large")).toString(), large);
}
#endif

} // namespace ini_rewrite_test
} // namespace vorn
