// The stream that writes past the page cache must leave the very bytes a
// plain file given the same writes and seeks holds: headers filled in
// behind what follows them, gaps left by seeks, writes after a finish. A
// write stopped by a full disk must show as a failure wherever it falls.
#include "engine/support/file.h"
#include "engine/support/uncached_stream.h"
#include "support/failing_allocations.h"
#include "support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {
namespace uncached_stream_test {

constexpr long kMiB = 1 << 20;

// One step of a script: a write of `length` bytes (made from the step's
// number) or, with a negative length, a seek to `at` (SEEK_SET), or to
// `at` bytes from the end (SEEK_END) when fromEnd is set; finish calls
// FinishUncached (the plain file flushes).
struct TStep {
    long at = 0;
    long length = 0;
    bool fromEnd = false;
    bool finish = false;
};

TStep Write(long length) { return {0, length, false, false}; }
TStep SeekTo(long at) { return {at, -1, false, false}; }
TStep SeekFromEnd(long at) { return {at, -1, true, false}; }
TStep Finish() { return {0, -1, false, true}; }

std::vector<char> StepBytes(std::size_t step, long length)
{
    std::vector<char> bytes(static_cast<std::size_t>(length));
    std::uint32_t x = static_cast<std::uint32_t>(step) * 2654435761u + 1;
    for (char& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<char>(x);
    }
    return bytes;
}

// Runs the script on stream; false when a call failed.
bool RunScript(std::FILE* stream, CUncachedWriter* writer, const std::vector<TStep>& script)
{
    bool ok = true;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const TStep& step = script[i];
        if (step.finish) {
            ok = std::fflush(stream) == 0 && (!writer || FinishUncached(*writer)) && ok;
        } else if (step.length < 0) {
            ok = ::fseeko(stream, step.at, step.fromEnd ? SEEK_END : SEEK_SET) == 0 && ok;
        } else if (step.length > 0) {
            const std::vector<char> bytes = StepBytes(i, step.length);
            ok = std::fwrite(bytes.data(), bytes.size(), 1, stream) == 1 && ok;
        }
    }
    return ok;
}

class UncachedStreamTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    std::string Native(const char* name) const { return QFile::encodeName(dir_.filePath(QString::fromUtf8(name))).toStdString(); }
    std::wstring Wide(const char* name) const { return dir_.filePath(QString::fromUtf8(name)).toStdWString(); }
    QByteArray Contents(const char* name) const
    {
        QFile f(dir_.filePath(QString::fromUtf8(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // The stream over a new file of that name; null when the file system
    // refuses it.
    std::FILE* OpenStream(const char* name, CUncachedWriter*& writer) const
    {
        const int fd = ::open(Native(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return nullptr;
        std::FILE* stream = OpenUncachedStream(fd, writer);
        if (!stream)
            ::close(fd);
        return stream;
    }

    QTemporaryDir dir_;
};

TEST_F(UncachedStreamTest, LeavesTheBytesOfAPlainFileGivenTheSameWritesAndSeeks)
{
    std::mt19937 random(7);
    std::vector<TStep> mixed;
    long end = 0;
    for (int i = 0; i < 400; ++i) {
        const int kind = static_cast<int>(random() % 10);
        if (kind < 6) {
            const long length = kind < 3 ? static_cast<long>(random() % 64 + 1) : static_cast<long>(random() % (300 * 1024));
            mixed.push_back(Write(length));
            end += length;
        } else if (kind < 9) {
            mixed.push_back(SeekTo(static_cast<long>(random() % static_cast<unsigned>(end + 1))));
            end = std::max(end, mixed.back().at);
        } else {
            mixed.push_back(SeekFromEnd(0));
        }
    }
    struct TCase {
        const char* what;
        std::vector<TStep> script;
    };
    const TCase cases[] = {
        {"nothing written", {}},
        {"one byte", {Write(1)}},
        {"less than a buffer", {Write(100), Write(3000)}},
        {"exactly one buffer", {Write(4 * kMiB)}},
        {"across several buffers with an odd end", {Write(16), Write(9 * kMiB + 5), Write(4 * kMiB - 3), Write(7)}},
        // The container's way: a header filled in once what follows it is written.
        {"header filled in behind the buffer",
         {Write(20), Write(11 * kMiB + 123), SeekTo(16), Write(4), SeekFromEnd(0), Write(99)}},
        {"header filled in inside the buffer", {Write(20), Write(5000), SeekTo(16), Write(4), SeekTo(5020), Write(8)}},
        {"fill-in across the buffer being filled", {Write(5 * kMiB), SeekTo(4 * kMiB - 10), Write(30), Write(100)}},
        {"a seek past the end leaves zeros", {Write(10), SeekTo(3 * kMiB), Write(10), SeekTo(13 * kMiB + 1), Write(5)}},
        // Past four buffers they are used again, holding older bytes.
        {"zeros in buffers used again",
         {Write(17 * kMiB), SeekTo(17 * kMiB + 1000), Write(10), SeekTo(21 * kMiB + 100), Write(10)}},
        {"a seek past the end with nothing after it", {Write(10), SeekTo(6 * kMiB)}},
        {"writes after a finish", {Write(6 * kMiB + 3), Finish(), Write(5 * kMiB), SeekTo(2), Write(2), Finish()}},
        {"mixed", mixed},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        CUncachedWriter* writer = nullptr;
        std::FILE* stream = OpenStream("uncached", writer);
        if (!stream)
            GTEST_SKIP() << "the file system refuses direct writes; the plain path is the file wrapper's own";
        ASSERT_NE(writer, nullptr);
        EXPECT_EQ(::fileno(stream), -1);
        EXPECT_TRUE(RunScript(stream, writer, c.script));
        EXPECT_TRUE(std::fflush(stream) == 0 && FinishUncached(*writer));
        EXPECT_EQ(std::fclose(stream), 0);

        std::FILE* plain = std::fopen(Native("plain").c_str(), "wb");
        ASSERT_NE(plain, nullptr);
        EXPECT_TRUE(RunScript(plain, nullptr, c.script));
        EXPECT_EQ(std::fclose(plain), 0);
        const QByteArray expected = Contents("plain");
        const QByteArray got = Contents("uncached");
        ASSERT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected) << "the bytes differ";
    }
}

TEST_F(UncachedStreamTest, ClosingWithoutAFinishReportsTheBytesLost)
{
    CUncachedWriter* writer = nullptr;
    std::FILE* stream = OpenStream("f", writer);
    if (!stream)
        GTEST_SKIP() << "the file system refuses direct writes";
    const std::vector<char> bytes = StepBytes(1, 5 * kMiB);
    ASSERT_EQ(std::fwrite(bytes.data(), bytes.size(), 1, stream), 1u);
    EXPECT_NE(std::fclose(stream), 0);
}

// A kept file replaced through the wrapper: whole, or the old one and
// nothing beside it when the disk fills wherever the write then is (in a
// buffer written directly, in the last partial one, in a header filled in).
TEST_F(UncachedStreamTest, AReplacementStoppedByAFullDiskKeepsTheOldFile)
{
    const std::vector<char> body = StepBytes(3, 10 * kMiB + 777);
    const auto writeNew = [&](CFile& out) {
        const std::uint32_t placeholder = 0;
        (void)out.Write(&placeholder, 4);
        (void)out.Write(body.data(), static_cast<int>(body.size()));
        const auto length = static_cast<std::uint32_t>(body.size());
        (void)out.Skip(-static_cast<int>(body.size()) - 4);
        (void)out.Write(&length, 4);
        (void)out.Skip(static_cast<int>(body.size()));
    };
    const QByteArray old("the painter's previous file");
    struct TCase {
        const char* what;
        rlim_t limit;  // 0: none
    };
    const long total = static_cast<long>(body.size()) + 4;
    const TCase cases[] = {{"fits", 0},
                           {"in the first buffer", static_cast<rlim_t>(kMiB)},
                           {"in a later buffer", static_cast<rlim_t>(9 * kMiB)},
                           {"in the last bytes", static_cast<rlim_t>(total - 8)}};
    std::signal(SIGXFSZ, SIG_IGN);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile f(dir_.filePath(QStringLiteral("kept")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(old), old.size());
        }
        bool closed = false;
        {
            CFile out;
            ASSERT_TRUE(out.OpenWriteUncached(Wide("kept")));
            std::unique_ptr<::test::TFileSizeLimit> limit;
            if (c.limit != 0) {
                limit = std::make_unique<::test::TFileSizeLimit>(c.limit);
                ASSERT_TRUE(limit->active());
            }
            writeNew(out);
            closed = out.Close();
        }
        const QByteArray now = Contents("kept");
        if (c.limit == 0) {
            EXPECT_TRUE(closed);
            ASSERT_EQ(now.size(), total);
            EXPECT_EQ(std::memcmp(now.constData() + 4, body.data(), body.size()), 0);
            std::uint32_t length = 0;
            std::memcpy(&length, now.constData(), 4);
            EXPECT_EQ(length, body.size());
        } else {
            EXPECT_FALSE(closed);
            EXPECT_EQ(now, old);
        }
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept")});
    }
    std::signal(SIGXFSZ, SIG_DFL);
}

// Memory running out anywhere on the way, the stream's buffers and thread
// included: the open falls back, fails or throws (as the plain open does,
// before it makes a file), and the file is whole or the old one, with
// nothing beside it.
TEST_F(UncachedStreamTest, AReplacementWithoutMemoryKeepsTheOldFileOrWritesTheWholeOne)
{
    const std::vector<char> body = StepBytes(9, 6 * kMiB + 11);
    const QByteArray old("the painter's previous file");
    const auto replace = [&] {
        CFile out;
        if (!out.OpenWriteUncached(Wide("kept")))
            return false;
        (void)out.Write(body.data(), static_cast<int>(body.size()));
        return out.Close();
    };
    const auto putOld = [&] {
        QFile f(dir_.filePath(QStringLiteral("kept")));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(old) == old.size();
    };
    const int used = test::CountAllocations([&] { ASSERT_TRUE(replace()); });
    ASSERT_GT(used, 0);
    int failed = 0;
    for (int allowed = 0; allowed <= used; ++allowed) {
        SCOPED_TRACE(allowed);
        ASSERT_TRUE(putOld());
        bool replaced = false;
        const test::TRefusedRun run = test::RunRefusingFrom(allowed, [&] { replaced = replace(); });
        replaced = replaced && !run.threw;
        const QByteArray now = Contents("kept");
        if (replaced)
            ASSERT_TRUE(now.size() == static_cast<int>(body.size()) &&
                        std::memcmp(now.constData(), body.data(), body.size()) == 0);
        else
            ASSERT_EQ(now, old);
        ASSERT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept")});
        failed += replaced ? 0 : 1;
    }
    EXPECT_GT(failed, 0) << "no refusal made the replacement fail: the sweep checked nothing";
}

// What the stream is for: the file's pages are not left in memory.
TEST_F(UncachedStreamTest, TheBytesDoNotStayInThePageCache)
{
    const int probe = ::open(Native("probe").c_str(), O_WRONLY | O_CREAT | O_DIRECT | O_CLOEXEC, 0644);
    if (probe < 0)
        GTEST_SKIP() << "the file system refuses direct writes";
    ::close(probe);
    ::unlink(Native("probe").c_str());
    CFile out;
    ASSERT_TRUE(out.OpenWriteUncached(Wide("big")));
    EXPECT_EQ(::fileno(out.file), -1) << "the file went through the page cache";
    const std::vector<char> body = StepBytes(5, 16 * kMiB);
    ASSERT_TRUE(out.Write(body.data(), static_cast<int>(body.size())));
    ASSERT_TRUE(out.Close());

    const int fd = ::open(Native("big").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    void* mapped = ::mmap(nullptr, body.size(), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    ASSERT_NE(mapped, MAP_FAILED);
    const long page = ::sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> resident(body.size() / static_cast<std::size_t>(page));
    ASSERT_EQ(::mincore(mapped, body.size(), resident.data()), 0);
    std::size_t cached = 0;
    for (unsigned char r : resident)
        cached += r & 1;
    ::munmap(mapped, body.size());
    // Only the last partial buffer goes through the cache.
    EXPECT_LE(cached * static_cast<std::size_t>(page), std::size_t{4} * kMiB);
}

} // namespace uncached_stream_test
} // namespace vorn
