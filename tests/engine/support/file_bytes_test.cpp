// Whole files read into memory: what is reserved follows the file, not the
// limit (checked in a child under an address-space cap that a reservation
// of the limit would break), a file past the limit is refused, and files
// whose reported length is not what they hold (the kernel's own files) read
// whole; a pipe, which would wait for a writer, is refused.
#include "engine/support/file_bytes.h"
#include "support/memory_cap.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

namespace vorn {
namespace file_bytes_test {

class FileBytesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    std::wstring Put(const char* name, const QByteArray& bytes) const
    {
        const QString path = dir_.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(bytes), bytes.size());
        return path.toStdWString();
    }

    QTemporaryDir dir_;
};

QByteArray Pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

TEST_F(FileBytesTest, FilesUpToTheLimitReadWholeAndLongerOnesAreRefused)
{
    struct Case {
        int size;
        long long limit;
        bool read;
    };
    const Case cases[] = {
        {0, 0, true},          {1, 1, true},          {1000, 1000, true}, {1000, 999, false},
        {1000, 1ll << 40, true}, {200000, 65536, false}, {200000, 200000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, limit " << c.limit);
        const QByteArray content = Pattern(c.size);
        const std::wstring path = Put("file.bin", content);
        std::vector<std::uint8_t> out{1, 2, 3};
        EXPECT_EQ(ReadWholeFile(path, c.limit, out), c.read);
        if (c.read) {
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<int>(out.size())), content);
            // Nothing beyond the file's own length stays reserved.
            EXPECT_EQ(out.capacity(), out.size());
        } else {
            EXPECT_TRUE(out.empty());
        }
    }
    std::vector<std::uint8_t> out{1};
    EXPECT_FALSE(ReadWholeFile(dir_.filePath(QStringLiteral("absent")).toStdWString(), 100, out));
    EXPECT_TRUE(out.empty());
}

TEST_F(FileBytesTest, FilesWhoseReportedLengthIsNotTheirContentReadToTheirEnd)
{
    // The kernel reports these files as empty; they hold a few hundred bytes.
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(ReadWholeFile(L"/proc/self/status", 1 << 20, out));
    const std::string text(out.begin(), out.end());
    EXPECT_NE(text.find("Name:"), std::string::npos);
    EXPECT_NE(text.find("VmSize:"), std::string::npos);
    // The limit holds for them as well, also for one that yields without
    // end for all a reader could hold (eight bytes for every page of the
    // address space).
    EXPECT_FALSE(ReadWholeFile(L"/proc/self/status", 16, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(ReadWholeFile(L"/proc/self/pagemap", 1 << 20, out));
    EXPECT_TRUE(out.empty());
}

// A pipe under a brush or profile name would hold the open until another
// program writes to it; it is refused at once, as a device is.
TEST_F(FileBytesTest, APipeOrADeviceIsRefusedWithoutWaiting)
{
    const QString fifo = dir_.filePath(QStringLiteral("pipe.bin"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const std::wstring& path : {fifo.toStdWString(), std::wstring(L"/dev/zero")}) {
        SCOPED_TRACE(QString::fromStdWString(path).toStdString());
        auto read = std::async(std::launch::async, [path] {
            std::vector<std::uint8_t> out{1};
            return ReadWholeFile(path, 1 << 20, out) || !out.empty();
        });
        if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the read waits";
            // A writer lets the waiting open go, so the test can end.
            QFile writer(fifo);
            (void)writer.open(QIODevice::WriteOnly);
        }
        EXPECT_FALSE(read.get());
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// Exit codes: 3 the file read, 4 not read, 5 no cap could be set. An
// uncaught allocation failure ends the child otherwise.
[[noreturn]] void ReadUnderAddressCap(const std::wstring& path)
{
    // 64 MiB above what the process maps: a gigabyte reserved for the
    // limit cannot be had.
    // Never released: the child ends with this function.
    const ::test::TMemoryCap cap(RLIMIT_AS, rlim_t{64} << 20);
    if (!cap.active())
        std::_Exit(5);
    std::vector<std::uint8_t> out;
    const bool read = ReadWholeFile(path, 1ll << 30, out);
    std::_Exit(read && out.size() == 4096 ? 3 : 4);
}
#endif

TEST_F(FileBytesTest, ASmallFileUnderALargeLimitReservesOnlyItsOwnLength)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space cap conflicts with the sanitizer's shadow memory";
#else
    const std::wstring path = Put("small.bin", Pattern(4096));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ReadUnderAddressCap(path), ::testing::ExitedWithCode(3), "");
#endif
}

} // namespace file_bytes_test
} // namespace vorn
