// Every reader of a path handed in from outside, given its own sound file
// while another program changes it: grows it far past what was opened (a
// gigabyte, sparse), or cuts it short and writes it back. Each reader must
// end every read, read no more than the file held when it opened it, and
// give either what the whole file gives, what the short file gives, or its
// usual failure: never a read without end, memory spent on what came after
// the open, a crash, or a success with other content. The reads run in a
// child whose memory is capped and which is killed when it does not report
// in time, so a reader that fails the rule fails its row instead of the
// suite.
#include "engine/brush/brush_info.h"
#include "engine/brush/brush_types.h"
#include "engine/brush/script_host.h"
#include "engine/compose/embedded_icc.h"
#include "engine/document/manga_document.h"
#include "engine/file/document_peek.h"
#include "engine/file/psd_reader.h"
#include "engine/image/packed_dib.h"
#include "engine/image/picture_file.h"
#include "engine/support/file_bytes.h"
#include "engine/support/mem_buffer.h"
#include "support/capped_child.h"
#include "support/changing_file.h"
#include "support/picture_fixtures.h"
#include "engine/file/psd_test_support.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vorn {
namespace changing_file_readers_test {

// What a reader made of a file: its content's digest when it read it
// whole, kFailed when it refused it or called it damaged.
const QString kFailed = QStringLiteral("failed");

QString Digest(const void* data, qint64 size)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromRawData(static_cast<const char*>(data), static_cast<int>(size)),
                                 QCryptographicHash::Sha1)
            .toHex());
}

QString PictureDigest(const TPicture& picture)
{
    if (picture.result != EPictureRead::Ok || !picture.HasImage())
        return kFailed;
    const QImage image = picture.image.convertToFormat(QImage::Format_ARGB32);
    return Digest(image.constBits(), image.sizeInBytes());
}

QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format))
        return QByteArray();
    return bytes;
}

QByteArray WithProfile(const char* format)
{
    QImage image = ::test::noisePicture(384, 384, QImage::Format_RGB32);
    image.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    return Encoded(image, format);
}

// A PSD file of a noise picture, its planes stored raw.
QByteArray PsdFile()
{
    constexpr int kSide = 384;
    const QImage noise = ::test::noisePicture(kSide, kSide, QImage::Format_RGB32);
    vorn::test::TPsdFileRecipe recipe;
    recipe.width = kSide;
    recipe.height = kSide;
    for (int channel = 0; channel < 3; ++channel) {
        vorn::test::Bytes plane(static_cast<std::size_t>(kSide) * kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const QRgb pixel = noise.pixel(x, y);
                plane[static_cast<std::size_t>(y) * kSide + x] =
                    static_cast<std::uint8_t>(channel == 0 ? qRed(pixel) : channel == 1 ? qGreen(pixel) : qBlue(pixel));
            }
        recipe.merged.push_back(std::move(plane));
    }
    const vorn::test::Bytes bytes = vorn::test::BuildPsd(recipe);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

QByteArray PeekXml()
{
    QByteArray xml("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Kvwapp width=\"10\" height=\"20\" dpi=\"72\"><Layers>");
    for (int i = 0; i < 20000; ++i)
        xml += "<Layer type=\"vector\"><S type=\"comic\" innerWidth=\"1\" outerWidth=\"" + QByteArray::number(i) +
               "\" /></Layer>";
    return xml + "</Layers></Kvwapp>";
}

QByteArray ScriptText()
{
    QByteArray text("function param1() return \"size\", 1, 100, 10 end\n");
    for (int i = 0; i < 40000; ++i)
        text += "-- padding line " + QByteArray::number(i) + "\n";
    return text;
}

struct ReaderCase {
    const char* name;
    const char* fileName;
    std::function<QByteArray()> content;
    std::function<QString(const QString& path)> read;
};

std::vector<ReaderCase> Readers(const QString& scratch)
{
    const auto picture = [](const char* format) {
        return [format] { return Encoded(::test::noisePicture(384, 384), format); };
    };
    return {
        {"PNG picture", "p.png", picture("PNG"), [](const QString& p) { return PictureDigest(ReadPicture(p)); }},
        {"JPEG picture", "p.jpg", picture("JPEG"),
         [](const QString& p) { return PictureDigest(ReadPictureAs(p, EPictureFormat::Jpeg)); }},
        {"BMP picture", "p.bmp", picture("BMP"), [](const QString& p) { return PictureDigest(ReadPicture(p)); }},
        {"GIF picture", "p.gif", [] { return ::test::gifOf(::test::noisePicture(384, 384)); },
         [](const QString& p) { return PictureDigest(ReadPicture(p)); }},
        {"PNG colour profile", "p.png", [] { return WithProfile("PNG"); },
         [](const QString& p) {
             std::vector<std::uint8_t> profile;
             return ReadPngIccProfile(p, profile) ? Digest(profile.data(), profile.size()) : kFailed;
         }},
        {"JPEG colour profile", "p.jpg", [] { return WithProfile("JPEG"); },
         [](const QString& p) {
             std::vector<std::uint8_t> profile;
             return ReadJpegIccProfile(p, profile) ? Digest(profile.data(), profile.size()) : kFailed;
         }},
        {"DIB file", "p.bmp", picture("BMP"),
         [](const QString& p) {
             CPackedDib dib;
             if (!dib.LoadFile(p))
                 return kFailed;
             return Digest(dib.bits, static_cast<qint64>(dib.PixelHeight()) * ((dib.width * dib.bitsPerPixel + 31) / 32 * 4));
         }},
        {"PSD document", "p.psd", PsdFile,
         [](const QString& p) {
             CMangaDocument document(nullptr, nullptr);
             TPsdOpenOptions options;
             if (!ReadPsd(p.toStdWString(), document, options, nullptr))
                 return kFailed;
             return QStringLiteral("%1 x %2, %3 layers").arg(document.width).arg(document.height).arg(document.LayerCount());
         }},
        {"document outline", "p.kvw", PeekXml,
         [](const QString& p) {
             TKvxPeekInfo info;
             if (!ReadKvxPeekXml(info, p.toStdWString()))
                 return kFailed;
             return QStringLiteral("%1 layers, %2 guides").arg(info.layerCount).arg(info.comicGuideCount);
         }},
        {"brush script", "p.bs", ScriptText,
         [](const QString& p) {
             CBrushInfo brush;
             brush.SetType(kBrushProgram);
             brush.script = p.toStdWString();
             const std::string error = LoadScriptBrushParams(brush, true);
             if (!error.empty() || brush.options.count == 0)
                 return kFailed;
             return QStringLiteral("%1 options").arg(brush.options.count);
         }},
        {"whole file in memory", "p.bin", picture("BMP"),
         [](const QString& p) {
             TMemBuffer buffer;
             return buffer.LoadFile(p.toStdWString(), 0) ? Digest(buffer.data, buffer.size) : kFailed;
         }},
        {"copy", "p.png", picture("PNG"),
         [scratch](const QString& p) {
             const QString target = scratch + QStringLiteral("/copy.png");
             QFile::remove(target);
             if (!CopyPlainFile(p, target))
                 return kFailed;
             QFile copied(target);
             return copied.open(QIODevice::ReadOnly) ? Digest(copied.readAll().constData(), copied.size()) : kFailed;
         }},
        {"plain file read whole", "p.bin", picture("BMP"),
         [](const QString& p) {
             CPlainFile file;
             QByteArray bytes;
             if (!OpenPlainFile(file, p) || !ReadRestOfPlainFile(file, bytes))
                 return kFailed;
             return Digest(bytes.constData(), bytes.size());
         }},
    };
}

struct Change {
    const char* name;
    ::test::TChangingFile::EChange change;
};

class ChangingFileReaders : public ::testing::TestWithParam<Change> {};

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer runs each read several times slower and holds freed
// memory in its quarantine (256 MiB by default), which the peak counts:
// over ten reads it fills with what they all freed. Emptied after every
// read, it holds no more than that read freed; with the margins and shadow
// the sanitizer adds to every allocation, twice the budget of a read.
constexpr int kReads = 10;
constexpr int kReadsTimeoutMs = 240000;
constexpr long kPeakAllowanceKb = 2 * 96 * 1024;
extern "C" void __sanitizer_purge_allocator();
void EmptyQuarantine()
{
    __sanitizer_purge_allocator();
}
#else
constexpr int kReads = 40;
constexpr int kReadsTimeoutMs = 60000;
constexpr long kPeakAllowanceKb = 96 * 1024;
void EmptyQuarantine() {}
#endif

TEST_P(ChangingFileReaders, ReadsEndWithinWhatWasOpenedAndGiveTheWholeFileTheShortOneOrAFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const ReaderCase& c : Readers(dir.path())) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.fileName));
        const QString shortPath = dir.filePath(QStringLiteral("short_") + QLatin1String(c.fileName));
        const QByteArray content = c.content();
        const qint64 cutAt = content.size() / 2;
        ASSERT_TRUE(::test::writeBytes(path, content));
        ASSERT_TRUE(::test::writeBytes(shortPath, content.left(static_cast<int>(cutAt))));
        const QString whole = c.read(path);
        ASSERT_NE(whole, kFailed) << "the sound file is read";
        const QString cut = GetParam().change == ::test::TChangingFile::EChange::kCutShort ? c.read(shortPath) : kFailed;
        ::test::ChildRun run;
        {
            const ::test::TChangingFile changing(path, content, GetParam().change, cutAt);
            ASSERT_TRUE(changing.changing());
            run = ::test::runCapped(
                std::int64_t{512} << 20,
                [&] {
                    ::test::ChildValues counts{};
                    for (int i = 0; i < kReads; ++i) {
                        changing.AwaitSound();
                        const QString read = c.read(path);
                        ++counts[read == whole ? 0 : read == kFailed || read == cut ? 1 : 2];
                        EmptyQuarantine();
                    }
                    return counts;
                },
                kReadsTimeoutMs);
        }
        EXPECT_TRUE(run.reported) << "a read did not end, ran out of memory or crashed";
        if (!run.reported)
            continue;
        EXPECT_EQ(run.values[2], 0) << "reads that gave other content than the whole or the short file";
        if (run.peakKb >= 0) {
            EXPECT_LT(run.peakKb, kPeakAllowanceKb) << "memory spent on what the file held after it was opened";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangingFileReaders,
                         ::testing::Values(Change{"Grows", ::test::TChangingFile::EChange::kGrows},
                                           Change{"CutShort", ::test::TChangingFile::EChange::kCutShort}),
                         [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

} // namespace changing_file_readers_test
} // namespace vorn
