// Every reader of a path handed in from outside (a document, a picture, a
// script, a colour profile, a brush or material file) given a name that is
// no plain file: a pipe nobody writes to, whose open would wait for ever; a
// pipe a program fills without end; a link to an endless device; a folder.
// Each must come back at once with its usual failure. Each case runs in a
// child process that is killed when it does not report in time, so a reader
// that waits fails its case instead of holding the suite; the child's
// address space is capped, so a reader that tried to hold what the device
// yields fails too. A link to a plain file still opens.
#include "engine/brush/brush_info.h"
#include "engine/brush/brush_types.h"
#include "engine/brush/script_host.h"
#include "engine/compose/embedded_icc.h"
#include "engine/document/manga_document.h"
#include "engine/file/brush_file.h"
#include "engine/file/document_peek.h"
#include "engine/file/kvx_container.h"
#include "engine/file/material_library.h"
#include "engine/file/native_save_options.h"
#include "engine/file/pack_reader.h"
#include "engine/file/psd_reader.h"
#include "engine/file/psd_writer.h"
#include "engine/image/material_images.h"
#include "engine/image/packed_dib.h"
#include "engine/image/picture_file.h"
#include "engine/support/file.h"
#include "engine/support/file_bytes.h"
#include "engine/support/mem_buffer.h"
#include "support/capped_child.h"
#include "support/no_plain_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace vorn {
namespace plain_file_readers_test {

// True when the reader refused the path the way it refuses an unreadable
// file.
using Reader = std::function<bool(const QString& path)>;

struct ReaderCase {
    const char* name;
    // The suffix the reader picks its format by.
    const char* suffix;
    Reader refuses;
};

std::wstring Wide(const QString& path)
{
    return path.toStdWString();
}

std::vector<ReaderCase> Readers(const QString& scratch)
{
    return {
        {"whole small file", ".ini",
         [](const QString& p) {
             std::vector<std::uint8_t> out;
             return !ReadWholeFile(Wide(p), 1 << 20, out) && out.empty();
         }},
        {"plain file as a device", ".bin",
         [](const QString& p) {
             CPlainFile file;
             return !OpenPlainFile(file, p) && !file.isOpen();
         }},
        {"copy", ".png",
         [scratch](const QString& p) {
             const QString target = scratch + QStringLiteral("/copied.png");
             return !CopyPlainFile(p, target) && !QFileInfo::exists(target);
         }},
        {"document stream", ".kvx",
         [](const QString& p) {
             CFile in;
             return !in.OpenRead(Wide(p)) && in.file == nullptr;
         }},
        {"document container check", ".kvx", [](const QString& p) { return !IsCompleteKvxFile(Wide(p)); }},
        {"document open", ".kvx",
         [](const QString& p) {
             CMangaDocument document(nullptr, nullptr);
             TKvxReadInfo info;
             return !LoadKvxDocument(document, Wide(p), nullptr, info, nullptr);
         }},
        {"document peek", ".kvx",
         [](const QString& p) {
             TKvxPeekInfo info;
             return !PeekKvxFile(Wide(p), info);
         }},
        {"PSD open", ".psd",
         [](const QString& p) {
             CMangaDocument document(nullptr, nullptr);
             TPsdOpenOptions options;
             return !ReadPsd(Wide(p), document, options, nullptr) && options.error == EPsdError::kCannotOpen;
         }},
        {"picture", ".png",
         [](const QString& p) {
             const TPicture picture = ReadPicture(p);
             return !picture.HasImage() && picture.readError == QImageReader::DeviceError;
         }},
        {"picture of a named format", ".jpg",
         [](const QString& p) {
             const TPicture picture = ReadPictureAs(p, EPictureFormat::Jpeg);
             return !picture.HasImage() && picture.readError == QImageReader::DeviceError;
         }},
        {"brush script", ".bs",
         [](const QString& p) {
             CBrushInfo brush;
             brush.SetType(kBrushProgram);
             brush.script = Wide(p);
             (void)LoadScriptBrushParams(brush, true);
             return brush.options.count == 0;
         }},
        {"brush file", ".bbr",
         [scratch](const QString& p) {
             CBrushInfo brush;
             return !ImportBrushFile(Wide(p), brush, Wide(scratch + QStringLiteral("/tips/")));
         }},
        {"PNG colour profile", ".png",
         [](const QString& p) {
             std::vector<std::uint8_t> profile;
             return !ReadPngIccProfile(p, profile) && profile.empty();
         }},
        {"JPEG colour profile", ".jpg",
         [](const QString& p) {
             std::vector<std::uint8_t> profile;
             return !ReadJpegIccProfile(p, profile) && profile.empty();
         }},
        {"DIB file", ".bmp",
         [](const QString& p) {
             CPackedDib dib;
             return !dib.LoadFile(p);
         }},
        {"memory buffer", ".bin",
         [](const QString& p) {
             TMemBuffer buffer;
             return !buffer.LoadFile(Wide(p), 0) && buffer.data == nullptr;
         }},
        {"pack of a document", ".kvwbin",
         [](const QString& p) {
             CPacReader pack;
             return !pack.Open(Wide(p));
         }},
        {"material added", ".png",
         [scratch](const QString& p) {
             TMaterialRecord record;
             return !AddMaterialFile(scratch + QStringLiteral("/settings/"), kMaterialTile, p, QString(), record);
         }},
    };
}

// Far more than any of these reads takes; only a reader that waits or reads
// without end runs into it. Shorter than the quiet pipe's own grace, so a
// reader waiting on it is caught here before that pipe lets it go.
constexpr int kWaitLimitMs = 10000;
constexpr std::int64_t kAddressAllowance = std::int64_t{1} << 30;

TEST(PlainFileReaders, NamesThatAreNoPlainFileAreRefusedAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<ReaderCase> readers = Readers(dir.path());
    int n = 0;
    for (const ::test::ENoPlainFile kind : ::test::kNoPlainFiles)
        for (const ReaderCase& reader : readers) {
            SCOPED_TRACE(testing::Message() << reader.name << ", given " << ::test::NoPlainFileName(kind));
            const QString path = dir.filePath(QStringLiteral("case%1%2").arg(++n).arg(QLatin1String(reader.suffix)));
            const ::test::TNoPlainFile thing(kind, path, QByteArray("function param1() return 'P', 9, 0, 5 end\n"));
            ASSERT_TRUE(thing.made());
            const ::test::ChildRun run = ::test::runCapped(
                kAddressAllowance, [&] { return ::test::ChildValues{reader.refuses(path) ? 1 : 0}; }, kWaitLimitMs);
            EXPECT_TRUE(run.reported) << "the reader waited or died";
            EXPECT_TRUE(!run.reported || run.values[0] == 1) << "the reader did not refuse the path";
        }
}

// The readers of the file formats themselves follow a link to a plain
// file: what is refused is what the name leads to, not that it is a link.
TEST(PlainFileReaders, ALinkToAPlainFileStillOpens)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto linked = [&dir](const QString& target, const char* suffix) {
        const QString link = dir.filePath(QStringLiteral("link") + QLatin1String(suffix));
        QFile::remove(link);
        EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
        return link;
    };

    QImage image(5, 3, QImage::Format_ARGB32);
    image.fill(0xff204080u);
    const QString png = dir.filePath(QStringLiteral("real.png"));
    ASSERT_TRUE(image.save(png, "PNG"));
    const TPicture picture = ReadPicture(linked(png, ".png"));
    ASSERT_TRUE(picture.HasImage());
    EXPECT_EQ(picture.image.size(), QSize(5, 3));
    EXPECT_EQ(picture.image.pixel(4, 2), 0xff204080u);
    const QString copied = dir.filePath(QStringLiteral("copied.png"));
    ASSERT_TRUE(CopyPlainFile(linked(png, ".png"), copied));
    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_EQ(bytesOf(copied), bytesOf(png));
    EXPECT_FALSE(bytesOf(png).isEmpty());
    // A copy never replaces a file that is there.
    const QString kept = dir.filePath(QStringLiteral("kept.png"));
    {
        QFile out(kept);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("kept");
    }
    EXPECT_FALSE(CopyPlainFile(png, kept));
    EXPECT_EQ(bytesOf(kept), QByteArray("kept"));

    CMangaDocument document(nullptr, nullptr);
    ASSERT_TRUE(document.Create(7, 4, 1));
    const QString kvx = dir.filePath(QStringLiteral("real.kvx"));
    ASSERT_TRUE(SaveKvxDocument(document, Wide(kvx), TKvxSaveOptions()));
    const QString kvxLink = linked(kvx, ".kvx");
    EXPECT_TRUE(IsCompleteKvxFile(Wide(kvxLink)));
    CMangaDocument opened(nullptr, nullptr);
    TKvxReadInfo info;
    ASSERT_TRUE(LoadKvxDocument(opened, Wide(kvxLink), nullptr, info, nullptr));
    EXPECT_EQ(opened.width, 7);
    EXPECT_EQ(opened.height, 4);

    const QString psd = dir.filePath(QStringLiteral("real.psd"));
    ASSERT_TRUE(WritePsd(Wide(psd), document, TPsdSaveOptions(), nullptr, nullptr, nullptr));
    CMangaDocument fromPsd(nullptr, nullptr);
    TPsdOpenOptions options;
    ASSERT_TRUE(ReadPsd(Wide(linked(psd, ".psd")), fromPsd, options, nullptr)) << PsdErrorText(options.error);
    EXPECT_EQ(fromPsd.width, 7);
    EXPECT_EQ(fromPsd.height, 4);

    const QString script = dir.filePath(QStringLiteral("real.bs"));
    {
        QFile out(script);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("function param1() return 'Dichte', 80, 20, 50 end\n");
    }
    CBrushInfo brush;
    brush.SetType(kBrushProgram);
    brush.script = Wide(linked(script, ".bs"));
    EXPECT_EQ(LoadScriptBrushParams(brush, true), "");
    EXPECT_EQ(brush.options.count, 1);
    EXPECT_EQ(brush.options.name[0], L"Dichte");
}

} // namespace plain_file_readers_test
} // namespace vorn
