// The part files the native writer makes (the XML part and the binary part)
// and the split part a peek at a file makes: a write or a peek that fails,
// the disk filling up or memory running out at some point of it, leaves no
// part of its own behind. A part the caller's own pack holds is the
// caller's and stays.
#include "engine/document/manga_document.h"
#include "engine/file/document_peek.h"
#include "engine/file/document_xml.h"
#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "engine/support/file.h"
#include "kvx_fixture.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/multithreading_switch.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace vorn {
namespace kvx_part_files_test {

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

class KvxPartFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        test::BuildFixture(doc_);
        xmlPart_ = Wide("page.kvw");
        binaryPart_ = Wide("page.kvwbin");
    }

    QString Path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
    std::wstring Wide(const char* name) const { return Path(name).toStdWString(); }

    // The files the folder holds now beyond those it held before; removed,
    // so the next run counts its own.
    int TakeLeftovers(const QStringList& before, const std::string& where)
    {
        int left = 0;
        for (const QString& name : FilesIn(dir_.path())) {
            if (before.contains(name))
                continue;
            ADD_FAILURE() << "left behind " << name.toStdString() << " " << where;
            QFile::remove(dir_.filePath(name));
            ++left;
        }
        return left;
    }

    // Both parts with the writer's own binary part (without the layers'
    // images, a binary part smaller than the XML part), or only the XML
    // part with the entries going to a pack the caller holds open (the null
    // device, so that only the XML part meets the limit).
    enum class EPack { kOwn, kOwnWithoutImages, kCallers };
    bool WriteParts(EPack pack)
    {
        TKvxSaveOptions options;
        options.writePixels = pack != EPack::kOwnWithoutImages;
        if (pack != EPack::kCallers)
            return WriteKvxParts(doc_, xmlPart_, binaryPart_, options);
        CFile callers;
        if (!callers.OpenWrite(L"/dev/null"))
            return false;
        options.packWriter = &callers;
        return WriteKvxParts(doc_, xmlPart_, binaryPart_, options);
    }

    QTemporaryDir dir_;
    CMangaDocument doc_{nullptr, nullptr};
    std::wstring xmlPart_;
    std::wstring binaryPart_;
};

TEST_F(KvxPartFiles, AFullDiskLeavesNoPartFile)
{
    // Guides enough for an XML part larger than the binary part without the
    // layers' images: that part then fits where the XML part does not.
    for (int i = 0; i < 3000; ++i) {
        TGuide guide;
        guide.dir = i % 2;
        guide.pos = 0.5 * i;
        doc_.guides.push_back(guide);
    }
    // The sizes of the parts each way, written without a limit.
    const auto sizes = [&](EPack pack, rlim_t& xml, rlim_t& binary) {
        ASSERT_TRUE(WriteParts(pack));
        xml = static_cast<rlim_t>(QFileInfo(Path("page.kvw")).size());
        binary = static_cast<rlim_t>(QFileInfo(Path("page.kvwbin")).size());
        QFile::remove(Path("page.kvw"));
        QFile::remove(Path("page.kvwbin"));
    };
    rlim_t xml = 0;
    rlim_t binary = 0;
    sizes(EPack::kOwn, xml, binary);
    rlim_t xmlAlone = 0;
    rlim_t smallBinary = 0;
    sizes(EPack::kOwnWithoutImages, xmlAlone, smallBinary);
    ASSERT_GT(xml, 4096u) << "the XML part must outgrow the stream's buffer, so its last bytes meet the limit at the close";
    ASSERT_LT(smallBinary, xmlAlone - 1);
    const QStringList before = FilesIn(dir_.path());

    struct TCase {
        const char* what;
        EPack pack;
        rlim_t limit;
    };
    const TCase cases[] = {
        {"own pack, nothing fits", EPack::kOwn, 0},
        {"own pack, a header fits", EPack::kOwn, 100},
        {"own pack, half the binary part fits", EPack::kOwn, binary / 2},
        {"own pack, all but the binary part's last byte fits", EPack::kOwn, binary - 1},
        {"own pack, the binary part fits, half the XML part", EPack::kOwnWithoutImages, std::max(smallBinary, xmlAlone / 2)},
        {"own pack, the binary part fits, all but the XML part's last byte", EPack::kOwnWithoutImages, xmlAlone - 1},
        {"caller's pack, nothing fits", EPack::kCallers, 0},
        {"caller's pack, half the XML part fits", EPack::kCallers, xmlAlone / 2},
        {"caller's pack, all but the XML part's last byte fits", EPack::kCallers, xmlAlone - 1},
    };
    int failed = 0;
    int leftovers = 0;
    for (const TCase& c : cases) {
        const ::test::TLimitedWrite write = ::test::writeUnderFileSizeLimit(
            c.limit, [&] { return WriteParts(c.pack) ? ::test::kWritten : ::test::kFailedToWrite; });
        const std::string where = std::string(c.what) + " (" + std::to_string(c.limit) + " bytes)";
        ASSERT_TRUE(write.exited) << write.describe() << " " << where;
        EXPECT_EQ(write.code, ::test::kFailedToWrite) << "a part cut short was reported written, " << where;
        if (write.code != ::test::kFailedToWrite) {
            QFile::remove(Path("page.kvw"));
            QFile::remove(Path("page.kvwbin"));
            continue;
        }
        ++failed;
        leftovers += TakeLeftovers(before, where);
    }
    std::printf("part files under a full disk: %d of %zu runs failed, %d files left behind\n", failed,
                std::size(cases), leftovers);
}

TEST_F(KvxPartFiles, MemoryRunningOutLeavesNoPartFile)
{
    const test::TMultithreading serial(false);
    const QStringList before = FilesIn(dir_.path());
    const int used = test::CountAllocations([&] { ASSERT_TRUE(WriteParts(EPack::kOwn)); });
    QFile::remove(Path("page.kvw"));
    QFile::remove(Path("page.kvwbin"));
    for (const auto& sweep : test::kRefusalSweeps) {
        int runs = 0;
        int failed = 0;
        int leftovers = 0;
        for (const int at : test::RefusalPoints(used, 150)) {
            bool written = false;
            const test::TRefusedRun run =
                test::RunRefusing(at, sweep.refusals, test::EAllocations::kAny, [&] { written = WriteParts(EPack::kOwn); });
            ++runs;
            if (written && !run.threw) {
                QFile::remove(Path("page.kvw"));
                QFile::remove(Path("page.kvwbin"));
                continue;
            }
            ++failed;
            leftovers += TakeLeftovers(before, vorn::test::RefusalPoint(sweep.what, at, used));
        }
        EXPECT_GT(failed, 0) << sweep.what;
        std::printf("part files, %s: %d runs, %d failed, %d files left behind\n", sweep.what, runs, failed,
                    leftovers);
    }
}

// The peek splits the XML part of the file into the folder it is given.
// A path that gives both parts one name used to have the XML part written
// over the binary part and the write reported good.
TEST_F(KvxPartFiles, PathsThatGiveBothPartsOneNameAreRefused)
{
    for (const char* name : {"page", "page.kvwbin"}) {
        SCOPED_TRACE(name);
        const QStringList before = FilesIn(dir_.path());
        EXPECT_FALSE(WriteKvxPartFiles(doc_, Wide(name), TKvxSaveOptions()));
        EXPECT_EQ(TakeLeftovers(before, name), 0);
    }
}

TEST_F(KvxPartFiles, APeekThatFailsLeavesNoSplitPart)
{
    ASSERT_TRUE(SaveKvxDocument(doc_, Wide("page.kvx"), TKvxSaveOptions()));
    ASSERT_TRUE(QDir(dir_.path()).mkdir("split"));
    const std::wstring folder = Path("split").toStdWString() + L"/";
    const std::wstring file = Wide("page.kvx");
    const QString splitFolder = Path("split");
    TKvxPeekInfo info;
    ASSERT_TRUE(ReadKvxPeek(file, folder, info));
    ASSERT_TRUE(FilesIn(splitFolder).isEmpty());

    const auto countLeft = [&](const std::string& where) {
        int left = 0;
        for (const QString& name : FilesIn(splitFolder)) {
            ADD_FAILURE() << "left behind " << name.toStdString() << " " << where;
            QFile::remove(QDir(splitFolder).filePath(name));
            ++left;
        }
        return left;
    };

    {
        const test::TMultithreading serial(false);
        const int used = test::CountAllocations([&] { ASSERT_TRUE(ReadKvxPeek(file, folder, info)); });
        for (const auto& sweep : test::kRefusalSweeps) {
            int failed = 0;
            int leftovers = 0;
            int thrown = 0;
            for (const int at : test::RefusalPoints(used, 150)) {
                bool peeked = false;
                const test::TRefusedRun run = test::RunRefusing(at, sweep.refusals, test::EAllocations::kAny,
                                                                [&] { peeked = ReadKvxPeek(file, folder, info); });
                thrown += run.threw ? 1 : 0;
                if (peeked && !run.threw)
                    continue;
                ++failed;
                leftovers += countLeft(vorn::test::RefusalPoint(sweep.what, at, used));
            }
            EXPECT_GT(failed, 0) << sweep.what;
            EXPECT_EQ(thrown, 0) << "memory running out is a peek that failed, " << sweep.what;
            std::printf("peek, %s: %d failed, %d threw, %d split parts left behind\n", sweep.what, failed, thrown,
                        leftovers);
        }
    }

    int failed = 0;
    int leftovers = 0;
    for (const rlim_t limit : {rlim_t{0}, rlim_t{100}, rlim_t{4096}, rlim_t{8192}}) {
        const ::test::TLimitedWrite write = ::test::writeUnderFileSizeLimit(limit, [&] {
            TKvxPeekInfo peek;
            return ReadKvxPeek(file, folder, peek) ? ::test::kWritten : ::test::kFailedToWrite;
        });
        const std::string where = "under a limit of " + std::to_string(limit) + " bytes";
        ASSERT_TRUE(write.exited) << write.describe() << " " << where;
        if (write.code == ::test::kWritten)
            continue;
        ++failed;
        leftovers += countLeft(where);
    }
    EXPECT_GT(failed, 0);
    std::printf("peek under a full disk: %d failed, %d split parts left behind\n", failed, leftovers);
}

} // namespace kvx_part_files_test
} // namespace vorn
