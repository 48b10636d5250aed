/*
 * Drives CFile against real files in a temporary folder, and TMemBuffer, which loads files into
 * memory. Replacing a file writes to a temporary beside the target, which Close or the destructor
 * puts in place only if no write failed. Failures collect in readFailed and writeFailed, which
 * stay set until the next open, so a caller may check once at the end. The harder cases refuse
 * allocations, limit file sizes or end a child process, then look at which files are left in the
 * folder.
 */
#include "engine/support/file.h"
#include "engine/support/mem_buffer.h"
#include "support/ended_process.h"
#include "support/failing_allocations.h"
#include "support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorn {
namespace file_test {

// Each test gets a new folder that is deleted with the fixture, so a test may count every entry in
// it.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    std::wstring Path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)).toStdWString(); }

    // A file that cannot be opened reads as a marker text, so a comparison with empty content does
    // not pass for a missing file.
    QByteArray Contents(const char* name) const
    {
        QFile f(dir_.filePath(QString::fromUtf8(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    void Put(const char* name, const QByteArray& bytes) const
    {
        QFile f(dir_.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // Hidden and system entries are listed too, so a leftover temporary shows up whatever its name
    // looks like.
    QStringList Entries() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    QTemporaryDir dir_;
};

TEST_F(FileTest, NewObjectReportsBothFailuresUntilAnOpenSucceeds)
{
    CFile f;
    // Both flags start set, so an object that was never opened cannot pass for one that worked.
    EXPECT_TRUE(f.readFailed);
    EXPECT_TRUE(f.writeFailed);
    EXPECT_FALSE(f.OpenRead(Path("missing.bin")));
    EXPECT_TRUE(f.readFailed);
    EXPECT_FALSE(f.OpenWrite(Path("no/such/folder/x.bin")));
    EXPECT_TRUE(f.writeFailed);

    char buf[4];
    EXPECT_FALSE(f.Read(buf, 4));
    EXPECT_FALSE(f.Write(buf, 4));
    EXPECT_FALSE(f.Skip(4));
    EXPECT_FALSE(f.Flush());
}

TEST_F(FileTest, WritesLittleEndianRecordsWithPadding)
{
    CFile f;
    ASSERT_TRUE(f.OpenWrite(Path("rec.bin")));
    EXPECT_FALSE(f.writeFailed);
    EXPECT_TRUE(f.WriteU32(0x11223344u));
    // Writes the low n bytes, lowest first: 1 + 2 + 3 + 4 = 10 bytes, which with the four before
    // them make 14.
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(f.WriteIntBytes(0x0a0b0c0d, n));
    // Byte counts outside 1 to 4 are refused and write nothing, so the position stays at 14.
    EXPECT_FALSE(f.WriteIntBytes(1, 5));
    EXPECT_FALSE(f.WriteIntBytes(1, 0));
    EXPECT_EQ(f.position, 14);
    // PadTo4 goes by the length passed in, not by the position: a record of 6 bytes needs two more
    // to reach 8. PadToMultiple goes by the position instead.
    EXPECT_TRUE(f.PadTo4(6, true));  // two 0xff
    EXPECT_TRUE(f.PadTo4(8, true));  // nothing
    EXPECT_TRUE(f.PadToMultiple(8)); // 16 -> 16
    EXPECT_TRUE(f.WriteBlock("z", 1));
    EXPECT_TRUE(f.PadToMultiple(4)); // 17 -> 20
    EXPECT_FALSE(f.PadToMultiple(0));
    EXPECT_EQ(f.position, 20);
    EXPECT_TRUE(f.Flush());
    EXPECT_FALSE(f.writeFailed);
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(f.position, 0);

    // One group per step above, except that the last joins the z with its three zero bytes of
    // padding. The padding that had nothing to add leaves no group.
    const QByteArray expected = QByteArray::fromHex("44332211" "0d" "0d0c" "0d0c0b" "0d0c0b0a" "ffff" "7a000000");
    EXPECT_EQ(Contents("rec.bin").toHex(), expected.toHex());
}

TEST_F(FileTest, ZeroAndShortTransfersSetTheStickyFlags)
{
    Put("six.bin", "abcdef");
    CFile f;
    ASSERT_TRUE(f.OpenRead(Path("six.bin")));
    EXPECT_FALSE(f.readFailed);
    char buf[16] = {};
    // The checked variants refuse a zero length without setting a flag. Plain Write counts it as a
    // failure, as the end of this test shows.
    EXPECT_FALSE(f.ReadChecked(buf, 0));
    EXPECT_FALSE(f.readFailed) << "ReadChecked of 0 bytes touches nothing";
    EXPECT_TRUE(f.Read(buf, 2));
    EXPECT_EQ(std::string(buf, 2), "ab");
    EXPECT_TRUE(f.Skip(1));
    EXPECT_TRUE(f.Read(buf, 1));
    EXPECT_EQ(buf[0], 'd');
    // The position is 4 here (2 read, 1 skipped, 1 read), so one byte is skipped to reach 5.
    EXPECT_TRUE(f.SkipToMultiple(5));
    EXPECT_EQ(f.position, 5);
    EXPECT_FALSE(f.readFailed);
    EXPECT_FALSE(f.Read(buf, 4)) << "only one byte is left";
    EXPECT_TRUE(f.readFailed);
    // The position moves by the length asked for, even when the read falls short: 5 + 4 = 9 in a
    // file of six bytes. After a failed read it is no longer an offset into the data.
    EXPECT_EQ(f.position, 9);
    EXPECT_FALSE(f.Read(buf, 0));
    EXPECT_TRUE(f.Rewind());
    EXPECT_EQ(f.position, 0);
    EXPECT_TRUE(f.Read(buf, 6));
    EXPECT_TRUE(f.readFailed) << "the flag stays set until the next open";
    ASSERT_TRUE(f.OpenRead(Path("six.bin")));
    EXPECT_FALSE(f.readFailed);

    CFile w;
    ASSERT_TRUE(w.OpenWrite(Path("w.bin")));
    EXPECT_FALSE(w.WriteChecked("x", 0));
    EXPECT_FALSE(w.writeFailed);
    EXPECT_FALSE(w.Write("x", 0));
    EXPECT_TRUE(w.writeFailed);
}

// Each block ends a save in a different way and then looks at what the target holds: closed,
// closed after a failed write, discarded, and left to the destructor.
TEST_F(FileTest, ReplacingKeepsTheOldFileUntilCloseAndOnFailure)
{
    Put("doc.kvx", "old content");
    {
        CFile f;
        ASSERT_TRUE(f.OpenWrite(Path("doc.kvx")));
        EXPECT_TRUE(f.Write("new", 3));
        EXPECT_EQ(Contents("doc.kvx"), "old content") << "the target changes only at Close";
        EXPECT_TRUE(f.Close());
    }
    EXPECT_EQ(Contents("doc.kvx"), "new");
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("doc.kvx")});

    {
        CFile f;
        ASSERT_TRUE(f.OpenWrite(Path("doc.kvx")));
        EXPECT_TRUE(f.Write("half", 4));
        // A zero-length write is an easy way to set writeFailed. Close then refuses to publish,
        // although the four bytes before it were written well.
        EXPECT_FALSE(f.Write("x", 0));
        EXPECT_FALSE(f.Close()) << "a save with a failed write must report failure";
        EXPECT_TRUE(f.writeFailed);
    }
    EXPECT_EQ(Contents("doc.kvx"), "new");

    {
        CFile f;
        ASSERT_TRUE(f.OpenWrite(Path("doc.kvx")));
        EXPECT_TRUE(f.Write("abandoned", 9));
        // Without this call the destructor would publish the file, as it does for fresh.bin below.
        f.Discard();
    }
    EXPECT_EQ(Contents("doc.kvx"), "new");

    {
        CFile f;
        ASSERT_TRUE(f.OpenWrite(Path("fresh.bin")));
        EXPECT_TRUE(f.Write("via destructor", 14));
    }
    EXPECT_EQ(Contents("fresh.bin"), "via destructor");

    // At 254 bytes the name itself fits, but a temporary named by adding a suffix to it would not,
    // so the temporary needs a shorter name.
    const std::string longName = std::string(250, 'n') + ".bin"; // near the 255-byte name limit
    {
        CFile f;
        ASSERT_TRUE(f.OpenWrite(Path(longName.c_str())));
        EXPECT_TRUE(f.Write("long", 4));
        EXPECT_TRUE(f.Close());
    }
    EXPECT_EQ(Contents(longName.c_str()), "long");
    // The three are doc.kvx, fresh.bin and the long name; any more would be a leftover temporary.
    EXPECT_EQ(Entries().size(), 3) << Entries().join(QLatin1Char(' ')).toStdString();
}

// A writer that throws part way leaves a half-written temporary; the
// destructor that runs on the way out must not put it in place.
TEST_F(FileTest, AWriterThatThrowsLeavesTheOldFileAndNoTemporary)
{
    Put("doc.kvx", "old content");
    // One target exists and the other does not: the first must keep its content, and the second
    // must not appear at all.
    for (const char* name : {"doc.kvx", "new.kvx"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(
            {
                CFile f;
                ASSERT_TRUE(f.OpenWrite(Path(name)));
                EXPECT_TRUE(f.Write("half", 4));
                throw std::runtime_error("the writer stopped");
            },
            std::runtime_error);
    }
    EXPECT_EQ(Contents("doc.kvx"), "old content");
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("doc.kvx")}) << "neither a temporary nor a half new file is left";

    // A file opened while an exception unwinds (a destructor that writes)
    // is published as usual when it goes out of scope there.
    struct TWritesOnTheWayOut {
        std::wstring path;
        ~TWritesOnTheWayOut()
        {
            // An exception is already in flight when this object is made, so a destructor that
            // only asked whether there is one would drop the file. What counts is an exception
            // that began after the object was made.
            CFile f;
            if (f.OpenWrite(path))
                f.Write("written while unwinding", 23);
        }
    };
    try {
        TWritesOnTheWayOut writer{Path("log.txt")};
        throw std::runtime_error("unrelated");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Contents("log.txt"), "written while unwinding");
}

// A scratch file is an intermediate part nobody keeps: however its writer
// ends short of a whole file (memory running out at any point from its
// open on, an exception, a failed write, a close the disk refuses), no
// file of that name stays. A writer that closes it whole keeps it.
TEST_F(FileTest, AScratchFileThatIsNotWrittenWholeIsRemoved)
{
    const QByteArray text(10000, 'x');
    const std::wstring path = Path("part.kvw");
    // The result of Write is ignored on purpose: the flag it sets makes the later Flush or Close
    // return false, so the outcome is still right.
    const auto write = [&](bool flush) {
        CFile f;
        if (!f.OpenScratch(path))
            return false;
        f.Write(text.constData(), text.size());
        if (flush && !f.Flush())
            return false;
        return f.Close();
    };
    // A run with nothing refused gives the number of allocations, which bounds the sweep below.
    // Its file is then removed, because the checks take an empty folder to mean that no part
    // stayed.
    const int used = test::CountAllocations([&] { ASSERT_TRUE(write(false)); });
    ASSERT_EQ(Contents("part.kvw"), text);
    ASSERT_TRUE(QFile::remove(dir_.filePath("part.kvw")));
    int failed = 0;
    int left = 0;
    for (const auto& sweep : test::kRefusalSweeps) {
        for (int at = 0; at <= used; ++at) {
            // Stays false when the run throws before the assignment, so such a run counts as
            // failed.
            bool written = false;
            const test::TRefusedRun run =
                test::RunRefusing(at, sweep.refusals, test::EAllocations::kAny, [&] { written = write(false); });
            if (written && !run.threw) {
                // A run may get over a refused allocation and still report success, but then the
                // file must be complete.
                EXPECT_EQ(Contents("part.kvw"), text);
            } else {
                ++failed;
                if (!Entries().isEmpty()) {
                    ADD_FAILURE() << sweep.what << " " << at << " of " << used << ": the part stayed";
                    ++left;
                }
            }
            // The next run needs an empty folder again, or a part left here would be counted
            // against it too.
            QFile::remove(dir_.filePath("part.kvw"));
        }
    }
    // If no run had failed, the sweep would have passed without testing anything.
    EXPECT_GT(failed, 0);

    // Short of the disk: a write that fails at once, one that fails at the
    // flush, and one whose last bytes meet the limit only at the close.
    int cutShort = 0;
    // Each limit is below the 10000 bytes of the text, so no run may report success. At 9000, for
    // instance, the last 1000 bytes cannot be written.
    for (const rlim_t limit : {rlim_t{0}, rlim_t{4096}, rlim_t{9000}}) {
        for (const bool flush : {false, true}) {
            const ::test::TLimitedWrite run = ::test::writeUnderFileSizeLimit(
                limit, [&] { return write(flush) ? ::test::kWritten : ::test::kFailedToWrite; });
            const std::string where = "under a limit of " + std::to_string(limit) + (flush ? " with a flush" : "");
            ASSERT_TRUE(run.exited) << run.describe() << " " << where;
            if (run.code == ::test::kWritten) {
                ADD_FAILURE() << where << ": a part cut short was reported written";
                ++cutShort;
            } else {
                ++failed;
                if (!Entries().isEmpty()) {
                    ADD_FAILURE() << where << ": the part stayed";
                    ++left;
                }
            }
            QFile::remove(dir_.filePath("part.kvw"));
        }
    }
    EXPECT_THROW(
        {
            CFile f;
            ASSERT_TRUE(f.OpenScratch(path));
            f.Write("half", 4);
            throw std::runtime_error("the writer stopped");
        },
        std::runtime_error);
    EXPECT_TRUE(Entries().isEmpty()) << "a writer that threw left its part";
    std::printf("scratch file: %d runs failed, %d left the part, %d cut short and reported written\n", failed, left,
                cutShort);
}

// Renaming a temporary over the given name would replace the link itself and bring in the
// temporary's own mode. The writer therefore has to resolve the link first and carry the target's
// mode over.
TEST_F(FileTest, ReplacingKeepsPermissionsAndFollowsLinks)
{
    Put("target.bin", "old");
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.filePath(QStringLiteral("target.bin"))).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(dir_.filePath(QStringLiteral("target.bin")), dir_.filePath(QStringLiteral("link.bin"))));

    CFile f;
    ASSERT_TRUE(f.OpenWrite(Path("link.bin")));
    EXPECT_TRUE(f.Write("new", 3));
    EXPECT_TRUE(f.Close());

    EXPECT_TRUE(QFileInfo(dir_.filePath(QStringLiteral("link.bin"))).isSymLink());
    EXPECT_EQ(Contents("target.bin"), "new");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(dir_.filePath(QStringLiteral("target.bin"))).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(FileTest, WritingThroughADanglingLinkCreatesTheFileItNames)
{
    // The folder at the end of the chain must exist, since OpenWrite creates no folders. The
    // relative link is resolved from the folder that holds it, not from the working directory.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("sub")));
    // A relative link, then a link to that link: the chain is followed to its end.
    ASSERT_EQ(::symlink("sub/made.bin", QFile::encodeName(dir_.filePath(QStringLiteral("link.bin"))).constData()), 0);
    ASSERT_TRUE(QFile::link(dir_.filePath(QStringLiteral("link.bin")), dir_.filePath(QStringLiteral("link2.bin"))));

    CFile f;
    ASSERT_TRUE(f.OpenWrite(Path("link2.bin")));
    EXPECT_TRUE(f.Write("made", 4));
    EXPECT_TRUE(f.Close());

    EXPECT_TRUE(QFileInfo(dir_.filePath(QStringLiteral("link.bin"))).isSymLink());
    EXPECT_TRUE(QFileInfo(dir_.filePath(QStringLiteral("link2.bin"))).isSymLink());
    EXPECT_EQ(Contents("sub/made.bin"), "made");
    EXPECT_EQ(Contents("link2.bin"), "made");
    // The one entry is made.bin itself, so no temporary is left beside the real target either.
    EXPECT_EQ(QDir(dir_.filePath(QStringLiteral("sub"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A temporary is stale only if its name is the target's prefix followed by a process id and two
// numbers, and that process has ended. Anything else must stay, since it may belong to a running
// writer or to another file.
TEST_F(FileTest, OnlyTemporariesOfEndedWritersCountAsStale)
{
    Put("doc.bin", "keep");
    const std::string target = QFile::encodeName(dir_.filePath(QStringLiteral("doc.bin"))).toStdString();
    const std::string prefix = WriteTemporaryPrefix(target);
    EXPECT_EQ(prefix, "doc.bin.tmp");

    // A writer killed after its first bytes leaves its real temporary behind.
    const pid_t killed = ::fork();
    // The child leaves through _exit, which runs no destructors, so CFile can neither publish nor
    // remove its temporary. The flush puts the bytes on file first.
    if (killed == 0) {
        CFile f;
        if (f.OpenWrite(Path("doc.bin")) && f.Write("partial", 7) && f.Flush())
            ::_exit(0);
        ::_exit(1);
    }
    int status = 0;
    // Until it is waited for, an ended child keeps its process id, so this has to come before the
    // id can count as that of an ended writer.
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const QStringList leftNames =
        Entries().filter(QRegularExpression(QStringLiteral("^doc\\.bin\\.tmp%1-\\d+-0$").arg(killed)));
    ASSERT_EQ(leftNames.size(), 1) << Entries().join(QLatin1Char(' ')).toStdString();
    const std::string left = leftNames.front().toStdString();

    const pid_t ended = ::test::endedProcessId();
    struct Case {
        std::string name;
        bool stale;
    };
    const std::vector<Case> cases = {
        {left, true},
        {prefix + std::to_string(ended) + "-3-1", true},
        {prefix + std::to_string(::getppid()) + "-0-0", false}, // a live writer
        {prefix + std::to_string(::getpid()) + "-0-0", false},  // this process's own
        {prefix + "x-0-0", false},
        {prefix + std::to_string(ended), false}, // not the whole shape
        {"other.bin.tmp" + std::to_string(ended) + "-0-0", false},
    };
    for (const Case& c : cases) {
        // The temporary the child left is already there and is kept as the child wrote it; the
        // other names are made here.
        if (!Entries().contains(QString::fromStdString(c.name)))
            Put(c.name.c_str(), "x");
        EXPECT_EQ(IsStaleWriteTemporary(c.name, prefix), c.stale) << c.name;
    }
    // Two names qualify: the child's real temporary and the one made with the ended process id.
    EXPECT_EQ(RemoveStaleWriteTemporaries(target), 2);
    for (const Case& c : cases)
        EXPECT_EQ(Entries().contains(QString::fromStdString(c.name)), !c.stale) << c.name;
    EXPECT_EQ(Contents("doc.bin"), "keep");
}

// Writes to /dev/full fail for lack of space, but only once the buffered bytes reach the device. A
// successful Write thus proves little, and a caller has to check Flush or Close.
TEST_F(FileTest, FullDiskIsReportedByFlushAndClose)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "/dev/full is missing; full-disk reporting not checked";
    CFile f;
    ASSERT_TRUE(f.OpenWrite(L"/dev/full"));
    EXPECT_TRUE(f.Write("buffered", 8)) << "the stream buffers the bytes";
    EXPECT_FALSE(f.Flush());
    // Write reports only on its own bytes, which are buffered again, so it succeeds even after the
    // failed flush. Close still has to report the failure.
    EXPECT_TRUE(f.Write("more", 4));
    EXPECT_FALSE(f.Close());
    EXPECT_TRUE(f.writeFailed);
}

// Replacing by rename needs write permission only for the folder, so the read-only mode of the
// file would not stop it. OpenWrite has to check the file itself and refuse before any temporary
// is left behind.
TEST_F(FileTest, ReadOnlyTargetIsNotReplaced)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, which may write any file; read-only protection not checked";
    Put("locked.bin", "old");
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.filePath(QStringLiteral("locked.bin"))).constData(), 0444), 0);
    CFile f;
    EXPECT_FALSE(f.OpenWrite(Path("locked.bin")));
    EXPECT_EQ(Contents("locked.bin"), "old");
    EXPECT_EQ(Entries().size(), 1);
}

TEST_F(FileTest, AppendAddsToTheEndAndCreatesMissingFiles)
{
    CFile f;
    ASSERT_TRUE(f.OpenAppend(Path("log.txt")));
    EXPECT_TRUE(f.Write("one;", 4));
    EXPECT_TRUE(f.Close());
    ASSERT_TRUE(f.OpenAppend(Path("log.txt")));
    // The position counts from this open and not from the start of the file, so it is 0 although
    // four bytes are already there.
    EXPECT_EQ(f.position, 0);
    EXPECT_TRUE(f.Write("two;", 4));
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(Contents("log.txt"), "one;two;");
}

TEST_F(FileTest, AppendFromFileCopiesWholeChunksAndRejectsEmptySources)
{
    // The sizes are one and two times 0x100000, three bytes more than one, and a single byte, so
    // the copy ends both on and off a round length. The i / 4096 term makes neighbouring blocks
    // differ; i * 7 alone repeats every 256 bytes, and a copy off by a block would look right.
    for (int size : {0x100000, 0x200000, 0x100000 + 3, 1}) {
        QByteArray source(size, '\0');
        for (int i = 0; i < size; ++i)
            source[i] = static_cast<char>(i * 7 + i / 4096);
        Put("src.bin", source);
        std::FILE* src = std::fopen(QFile::encodeName(dir_.filePath(QStringLiteral("src.bin"))).constData(), "rb");
        ASSERT_NE(src, nullptr);
        CFile dst;
        ASSERT_TRUE(dst.OpenWrite(Path("dst.bin")));
        // Two bytes go in first, to show that the copy continues at the current position and adds
        // to it.
        EXPECT_TRUE(dst.Write("hd", 2));
        EXPECT_TRUE(dst.AppendFromFile(src)) << size;
        EXPECT_EQ(dst.position, 2 + size);
        EXPECT_FALSE(dst.writeFailed);
        std::fclose(src);
        EXPECT_TRUE(dst.Close());
        EXPECT_TRUE(Contents("dst.bin") == QByteArray("hd") + source) << size;
    }

    Put("empty.bin", QByteArray());
    std::FILE* empty = std::fopen(QFile::encodeName(dir_.filePath(QStringLiteral("empty.bin"))).constData(), "rb");
    ASSERT_NE(empty, nullptr);
    CFile dst;
    ASSERT_TRUE(dst.OpenWrite(Path("dst2.bin")));
    // An empty source counts as a failed write and sets the flag, so dst is not published when it
    // goes out of scope.
    EXPECT_FALSE(dst.AppendFromFile(empty));
    EXPECT_TRUE(dst.writeFailed);
    std::fclose(empty);
    EXPECT_FALSE(dst.AppendFromFile(nullptr));
}

TEST_F(FileTest, CopyFileBytesInPiecesAndUnicodePaths)
{
    Put("in.bin", "0123456789");
    CFile src;
    CFile dst;
    const char* name = "\xc3\xa4-\xf0\x9f\x98\x80.bin"; // a-umlaut, an emoji outside the BMP
    ASSERT_TRUE(src.OpenRead(Path("in.bin")));
    ASSERT_TRUE(dst.OpenWrite(Path(name)));
    char buf[3];
    // The buffer sets the size of a piece: 8 bytes go over as 3, 3 and 2.
    CopyFileBytes(dst, src, buf, 3, 8);
    EXPECT_EQ(src.position, 8);
    EXPECT_EQ(dst.position, 8);
    CopyFileBytes(dst, src, buf, 3, 0);
    CopyFileBytes(dst, src, buf, 3, 5); // only two bytes are left
    EXPECT_TRUE(src.readFailed);
    EXPECT_TRUE(dst.Close());
    EXPECT_EQ(Contents(name).left(8), "01234567");
    // The failed copy still adds the five bytes asked for, so the length is 8 + 5 = 13, and Close
    // succeeds because only the source failed. The caller has to check src.readFailed to notice.
    EXPECT_EQ(Contents(name).size(), 13);
    EXPECT_TRUE(QFile::exists(dir_.filePath(QString::fromUtf8(name))));
}

TEST_F(FileTest, MemBufferLoadsWholeOrPartAndRefusesBadSizes)
{
    Put("blob.bin", "abcdefgh");
    TMemBuffer m;
    // A length of 0 asks for the whole file, and a positive one for that many bytes from its
    // start.
    ASSERT_TRUE(m.LoadFile(Path("blob.bin"), 0));
    ASSERT_EQ(m.size, 8);
    EXPECT_EQ(std::memcmp(m.data, "abcdefgh", 8), 0);
    ASSERT_TRUE(m.LoadFile(Path("blob.bin"), 3));
    EXPECT_EQ(m.size, 3);
    EXPECT_EQ(std::memcmp(m.data, "abc", 3), 0);

    EXPECT_FALSE(m.LoadFile(Path("blob.bin"), 9)) << "more than the file holds";
    EXPECT_FALSE(m.LoadFile(Path("blob.bin"), 0x7fffffff));
    EXPECT_FALSE(m.LoadFile(Path("blob.bin"), -1));
    EXPECT_FALSE(m.LoadFile(Path("missing.bin"), 0));
    Put("empty.bin", QByteArray());
    // An empty file is refused even when the whole of it is asked for, so a successful load holds
    // at least one byte.
    EXPECT_FALSE(m.LoadFile(Path("empty.bin"), 0));

    ASSERT_TRUE(m.Assign("xyz", 3));
    EXPECT_EQ(m.size, 3);
    EXPECT_EQ(std::memcmp(m.data, "xyz", 3), 0);
    EXPECT_FALSE(m.Assign("xyz", -1));
    // A refused Assign also drops what the buffer held before: the three bytes are gone and the
    // size is 0.
    EXPECT_EQ(m.size, 0);
}

}  // namespace file_test
} // namespace vorn
