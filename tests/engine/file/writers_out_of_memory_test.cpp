// Every writer of a file the user keeps, with memory running out at each
// point of its run on the calling thread: nothing is thrown to the command
// that called it, and what it reports is what happened. A write reported
// as done gives the very bytes of a write with memory to spare; one
// reported as failed leaves the file it would have replaced as it was, and
// nothing beside it.
#include "engine/brush/brush_info.h"
#include "engine/brush/brush_types.h"
#include "engine/document/manga_document.h"
#include "engine/file/brush_file.h"
#include "engine/file/jpeg_writer.h"
#include "engine/file/png_writer.h"
#include "engine/file/psd_writer.h"
#include "engine/file/webp_writer.h"
#include "engine/image/tiled_image.h"
#include "kvx_fixture.h"
#include "psd_test_profiles.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/multithreading_switch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace vorn {
namespace writers_out_of_memory_test {

using TBytes = std::vector<std::uint8_t>;

// Allocation points each sweep tries, spread over the writer's run.
constexpr int kPoints = 300;

void MakePicture(TiledImage32& picture)
{
    ASSERT_TRUE(picture.Resize(96, 80));
    std::mt19937 random(3);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.SetPixel(x, y, (x < 48 ? 0xff000000u : 0x80000000u) | (random() & 0xffffffu));
}

TEST(WritersOutOfMemory, PictureWritersReportFailureOrWriteTheWholeFile)
{
    // The pool's own start-up must not meet the refusals (Qt's pool cannot
    // survive that); the bands then run on the calling thread.
    const test::TMultithreading serial(false);
    TiledImage32 picture;
    MakePicture(picture);
    TPngWriteOptions rgb;
    rgb.pixels = TPngPixels::kRgb8;
    rgb.maxWorkers = 1;
    TPngWriteOptions rgba = rgb;
    rgba.pixels = TPngPixels::kRgba8;
    TJpegWriteOptions jpeg;
    jpeg.quality = 90;
    TWebpWriteOptions lossy;
    lossy.quality = 80;
    lossy.keepAlpha = true;
    lossy.maxWorkers = 1;
    TWebpWriteOptions lossless = lossy;
    lossless.quality = 100;
    const struct {
        const char* name;
        std::function<bool(const TByteSink&)> write;
    } writers[] = {
        {"png", [&](const TByteSink& sink) { return WritePngPicture(picture, rgb, sink); }},
        {"png with alpha", [&](const TByteSink& sink) { return WritePngPicture(picture, rgba, sink); }},
        {"jpeg", [&](const TByteSink& sink) { return WriteJpegPicture(picture, jpeg, sink); }},
        {"webp", [&](const TByteSink& sink) { return WriteWebpPicture(picture, lossy, sink); }},
        {"webp lossless", [&](const TByteSink& sink) { return WriteWebpPicture(picture, lossless, sink); }},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        TBytes out;
        // The sink allocates as a file's buffer would.
        const TByteSink sink = [&out](const std::uint8_t* data, std::size_t size) {
            out.insert(out.end(), data, data + size);
            return true;
        };
        ASSERT_TRUE(writer.write(sink));
        const TBytes whole = out;
        out.clear();
        const int used = test::CountAllocations([&] { ASSERT_TRUE(writer.write(sink)); });
        ASSERT_GT(used, 0);
        int failed = 0;
        for (const int allowed : test::RefusalPoints(used, kPoints)) {
            out.clear();
            bool written = false;
            const test::TRefusedRun run = test::RunRefusingFrom(allowed, [&] { written = writer.write(sink); });
            ASSERT_FALSE(run.threw) << "allocations allowed " << allowed << " of " << used;
            if (written) {
                ASSERT_EQ(out, whole) << "allocations allowed " << allowed;
            }
            failed += written ? 0 : 1;
        }
        EXPECT_GT(failed, 0) << "no refusal made the write fail: the sweep checked nothing";
    }
}

class WritersOutOfMemoryFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    std::wstring Path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)).toStdWString(); }
    QByteArray Read(const char* name) const
    {
        QFile file(dir_.filePath(QString::fromUtf8(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    void Put(const char* name, const QByteArray& bytes) const
    {
        QFile file(dir_.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QStringList Entries() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    // Sweeps write(), which replaces `name`, over the refusal points; write
    // allocates nothing of its own.
    void Sweep(const char* name, const std::function<bool()>& write)
    {
        ASSERT_TRUE(write());
        const QByteArray whole = Read(name);
        const QByteArray old("the file the user had");
        const int used = test::CountAllocations([&] { ASSERT_TRUE(write()); });
        ASSERT_GT(used, 0);
        int failed = 0;
        for (const int allowed : test::RefusalPoints(used, kPoints)) {
            Put(name, old);
            const QStringList before = Entries();
            bool written = false;
            const test::TRefusedRun run = test::RunRefusingFrom(allowed, [&] { written = write(); });
            ASSERT_FALSE(run.threw) << "allocations allowed " << allowed << " of " << used;
            ASSERT_EQ(Read(name), written ? whole : old) << "allocations allowed " << allowed << " of " << used;
            ASSERT_EQ(Entries(), before) << "allocations allowed " << allowed;
            failed += written ? 0 : 1;
        }
        EXPECT_GT(failed, 0) << "no refusal made the write fail: the sweep checked nothing";

        // One checked allocation refused and the rest granted, as when one
        // tile of a store made for the file finds no memory: a writer that
        // goes on past it must not write a file with a hole.
        const int checked = test::CountAllocations([&] { ASSERT_TRUE(write()); }, test::EAllocations::kChecked);
        for (const int at : test::RefusalPoints(checked, kPoints)) {
            Put(name, old);
            bool written = false;
            const test::TRefusedRun run =
                test::RunRefusingOnly(at, [&] { written = write(); }, test::EAllocations::kChecked);
            ASSERT_FALSE(run.threw) << "checked allocation " << at << " of " << checked << " refused";
            EXPECT_EQ(Read(name), written ? whole : old) << "checked allocation " << at << " of " << checked << " refused";
        }
    }

    QTemporaryDir dir_;
};

TEST_F(WritersOutOfMemoryFile, APsdSaveKeepsTheOldFileOrWritesTheWholeOne)
{
    const test::TMultithreading serial(false);
    CMangaDocument doc(nullptr, nullptr);
    test::BuildFixture(doc);
    const std::wstring path = Path("page.psd");
    const TPsdSaveOptions options;
    Sweep("page.psd", [&] { return WritePsd(path, doc, options, nullptr, nullptr, nullptr, nullptr); });
}

TEST_F(WritersOutOfMemoryFile, ACmykPsdExportKeepsTheOldFileOrWritesTheWholeOne)
{
    const test::TMultithreading serial(false);
    CMangaDocument doc(nullptr, nullptr);
    test::BuildFixture(doc);
    ASSERT_TRUE(test::EnableCmykProof(*doc.colorManager));
    const std::wstring path = Path("print.psd");
    Sweep("print.psd", [&] { return WritePsdCmyk(path, doc, TPsdSaveOptions(), nullptr, nullptr); });
}

TEST_F(WritersOutOfMemoryFile, ABrushExportKeepsTheOldFileOrWritesTheWholeOne)
{
    CBrushInfo brush;
    brush.SetType(kBrushPen);
    brush.name = L"Feder";
    const std::wstring path = Path("pen.kvz");
    const std::wstring images = dir_.path().toStdWString() + L"/";
    Sweep("pen.kvz", [&] { return ExportBrushFile(path, brush, images); });
}

} // namespace writers_out_of_memory_test
} // namespace vorn
