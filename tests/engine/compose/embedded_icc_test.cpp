/*
 * Builds small PNG and JPEG files in memory, byte by byte, and checks that the embedded profile
 * comes back exactly or not at all. The helpers stack up: integers and compressed data go into
 * chunks or segments, and those go into whole files that a reader gets through a QBuffer. Building
 * files by hand lets a test damage one field while the rest stays well formed. The later tests
 * read images saved by Qt and load files from disk through CColorManager, which must also decide
 * whether to switch itself on.
 */
#include "engine/compose/embedded_icc.h"

#include "engine/compose/colour_manager.h"
#include "engine/support/zlib_block.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImage>

#include "tests/support/icc_profiles.h"

#include <gtest/gtest.h>

#include <lcms2.h>
#include <zlib.h>

#include <cstring>
#include <random>

namespace vorn {
namespace embedded_icc_test {

using Bytes = std::vector<std::uint8_t>;

// The fixed seed makes every run use the same bytes. Random data hardly compresses, so a large
// block of it also gives a large zlib stream.
Bytes RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(rng());
    return out;
}

// High byte first, the order PNG uses for its lengths and checksums.
void Put32(Bytes& out, std::uint32_t v)
{
    for (int shift : {24, 16, 8, 0})
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}
// High byte first, as JPEG segment lengths need; a value above 65535 would lose its upper bits.
void Put16(Bytes& out, int v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}
void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

Bytes Compress(const Bytes& data)
{
    // Leaves room for data that grows when compressed: one input byte gets 1 + 0 + 64 = 65 bytes.
    // The buffer is cut to the written length afterwards.
    Bytes out(data.size() + data.size() / 100 + 64);
    int len = 0;
    // EXPECT rather than ASSERT, since gtest's fatal checks only work in functions returning void.
    EXPECT_TRUE(ZlibCompress(data.data(), static_cast<int>(data.size()), out.data(), len, static_cast<int>(out.size())));
    out.resize(static_cast<std::size_t>(len));
    return out;
}

Bytes PngChunk(const char* type, const Bytes& data)
{
    Bytes chunk;
    // The length counts the data alone, so a whole chunk is 12 bytes longer than its data: 4 each
    // for length, type and checksum.
    Put32(chunk, static_cast<std::uint32_t>(data.size()));
    chunk.insert(chunk.end(), type, type + 4);
    Append(chunk, data);
    const uLong crc = crc32(crc32(0, reinterpret_cast<const Bytef*>(type), 4), data.data(), static_cast<uInt>(data.size()));
    Put32(chunk, static_cast<std::uint32_t>(crc));
    return chunk;
}

// The name keeps its terminating zero, because that is where a reader finds its end. With the
// default name, 11 + 1 + 1 = 13 bytes come before the zlib stream. A method other than 0 makes a
// chunk that must be refused.
Bytes IccpData(const Bytes& profile, int method = 0, const char* name = "ICC profile")
{
    Bytes data(name, name + std::strlen(name) + 1);
    data.push_back(static_cast<std::uint8_t>(method));
    Append(data, Compress(profile));
    return data;
}

// A 1 x 1 grey PNG with the given chunks between the header and the image.
Bytes Png(const std::vector<Bytes>& chunks)
{
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    Put32(ihdr, 1);
    Put32(ihdr, 1);
    Append(ihdr, {8, 0, 0, 0, 0});
    Append(png, PngChunk("IHDR", ihdr));
    for (const Bytes& c : chunks)
        Append(png, c);
    // One row of one pixel: a filter byte of 0, then the grey sample.
    Append(png, PngChunk("IDAT", Compress({0, 0x80})));
    Append(png, PngChunk("IEND", {}));
    return png;
}

Bytes JpegSegment(int marker, const Bytes& payload)
{
    Bytes seg = {0xff, static_cast<std::uint8_t>(marker)};
    // The length counts its own two bytes but not the marker, so a payload may have at most 65533
    // bytes.
    Put16(seg, static_cast<int>(payload.size()) + 2);
    Append(seg, payload);
    return seg;
}

Bytes IccApp2(int seq, int count, const Bytes& part)
{
    // The header takes 14 bytes: the 12-byte tag with its zero, the sequence number and the count.
    // That leaves 65533 - 14 = 65519 bytes for the profile part, the size used below for full
    // segments.
    Bytes payload = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0,
                     static_cast<std::uint8_t>(seq), static_cast<std::uint8_t>(count)};
    Append(payload, part);
    return JpegSegment(0xe2, payload);
}

// The profile cut into parts of at most partSize bytes, as APP2 segments
// numbered from 1.
std::vector<Bytes> IccSegments(const Bytes& profile, std::size_t partSize)
{
    // Rounds up, so a shorter last part is counted: 150000 bytes in parts of 65519 give 3, the
    // last holding 18962. The count is stored in one byte, so partSize must keep it at 255 or
    // below.
    const std::size_t count = (profile.size() + partSize - 1) / partSize;
    std::vector<Bytes> segments;
    for (std::size_t i = 0; i < count; ++i) {
        const auto begin = profile.begin() + static_cast<std::ptrdiff_t>(i * partSize);
        const auto end = profile.begin() + static_cast<std::ptrdiff_t>(std::min(profile.size(), (i + 1) * partSize));
        segments.push_back(IccApp2(static_cast<int>(i + 1), static_cast<int>(count), Bytes(begin, end)));
    }
    return segments;
}

Bytes Jpeg(const std::vector<Bytes>& segments, const std::vector<Bytes>& afterScan = {})
{
    Bytes jpeg = {0xff, 0xd8};
    Append(jpeg, JpegSegment(0xe0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}));
    for (const Bytes& s : segments)
        Append(jpeg, s);
    Append(jpeg, JpegSegment(0xda, {1, 1, 0, 0, 63, 0}));
    // Stand for the scan's data. None of them is 0xff, so none can be taken for the start of a
    // marker.
    Append(jpeg, {0x12, 0x34, 0x56});
    for (const Bytes& s : afterScan)
        Append(jpeg, s);
    Append(jpeg, {0xff, 0xd9});
    return jpeg;
}

using TReader = bool (*)(QIODevice&, std::vector<std::uint8_t>&);

// Runs a reader on bytes in memory and checks on each call that a failed read leaves the output
// empty, so the tests needn't repeat that check.
bool ReadFrom(TReader reader, const Bytes& file, Bytes& out)
{
    QByteArray data(reinterpret_cast<const char*>(file.data()), static_cast<int>(file.size()));
    QBuffer buffer(&data);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    out = {0xee}; // must be cleared on failure
    const bool ok = reader(buffer, out);
    if (!ok) {
        EXPECT_TRUE(out.empty());
    }
    return ok;
}

const TReader kPng = &ReadPngIccProfile;
const TReader kJpeg = &ReadJpegIccProfile;

TEST(EmbeddedIcc, PngIccpChunkReadsBackExactly)
{
    // Random bytes and a single byte are no valid profiles, yet they must come back: the reader
    // extracts the data without judging it. The gAMA chunk in front has to be skipped.
    for (const Bytes& profile : {test::SrgbProfileBytes(), RandomBytes(150000, 1), Bytes(1, 42)}) {
        const Bytes png = Png({PngChunk("gAMA", {0, 0, 0xb1, 0x8f}), PngChunk("iCCP", IccpData(profile))});
        Bytes out;
        ASSERT_TRUE(ReadFrom(kPng, png, out));
        EXPECT_EQ(out, profile);
    }
}

TEST(EmbeddedIcc, PngWithoutUsableIccpLoadsNothing)
{
    const Bytes profile = test::SrgbProfileBytes();
    Bytes iccp = IccpData(profile);
    Bytes corrupt = iccp;
    // The chunk is put together only later, so its checksum matches the damaged data and the fault
    // has to be noticed in the zlib stream. The same holds for the shortened stream below.
    corrupt[corrupt.size() / 2] ^= 0xff;
    Bytes truncatedStream = iccp;
    truncatedStream.resize(truncatedStream.size() - 20);
    const Bytes noZero(90, 'n'); // name never ends inside the chunk
    // The data ends right after the name, with no method byte and no stream.
    const Bytes nameOnly = {'a', 'b', 0};
    Bytes hostileLength = Png({PngChunk("iCCP", iccp)});
    hostileLength[33 + 0] = 0xff; // the iCCP length field follows the 33 bytes of signature and IHDR
    Bytes pastEnd = Png({PngChunk("iCCP", iccp)});
    // Alters the third length byte, so with the upper two at zero the chunk claims 32512 to 32767
    // bytes, more than the file holds.
    pastEnd[33 + 2] = 0x7f;

    // Inflates past the cap: zeros compress to almost nothing.
    const Bytes bomb = IccpData(Bytes(kMaxEmbeddedIccSize + 1, 0));

    const std::vector<Bytes> files = {
        Png({}),
        Png({PngChunk("iCCP", IccpData(profile, 1))}),
        Png({PngChunk("iCCP", corrupt)}),
        Png({PngChunk("iCCP", truncatedStream)}),
        Png({PngChunk("iCCP", noZero)}),
        Png({PngChunk("iCCP", nameOnly)}),
        Png({PngChunk("iCCP", {})}),
        Png({PngChunk("iCCP", bomb)}),
        hostileLength,
        pastEnd,
        Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g', '!'},
        Bytes{},
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        Bytes out;
        EXPECT_FALSE(ReadFrom(kPng, files[i], out)) << "case " << i;
    }
}

TEST(EmbeddedIcc, JpegSegmentsJoinInSequenceOrder)
{
    const Bytes profile = RandomBytes(150000, 2);
    std::vector<Bytes> parts = IccSegments(profile, 65519);
    ASSERT_EQ(parts.size(), 3u);
    // An APP2 segment with another tag. It shares the marker with profile parts, so the reader has
    // to compare the tag before it takes a segment as one.
    const Bytes mpf = JpegSegment(0xe2, {'M', 'P', 'F', 0, 'I', 'I', '*', 0, 8, 0, 0, 0, 1, 2});

    // In order, shuffled, and mixed with foreign segments. The shuffled layout passes only if the
    // parts are joined by sequence number and not by position.
    std::vector<std::vector<Bytes>> layouts = {
        parts,
        {parts[2], parts[0], parts[1]},
        {parts[0], mpf, parts[1], JpegSegment(0xe1, Bytes(500, 7)), parts[2]},
    };
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        Bytes out;
        ASSERT_TRUE(ReadFrom(kJpeg, Jpeg(layouts[i]), out)) << "layout " << i;
        EXPECT_EQ(out, profile) << "layout " << i;
    }
    Bytes out;
    const Bytes small = test::SrgbProfileBytes();
    ASSERT_TRUE(ReadFrom(kJpeg, Jpeg(IccSegments(small, 65519)), out));
    EXPECT_EQ(out, small);
}

TEST(EmbeddedIcc, JpegWithIncompleteOrHostileSegmentsLoadsNothing)
{
    const Bytes profile = RandomBytes(3000, 3);
    const std::vector<Bytes> parts = IccSegments(profile, 1000);
    // A length of 1 can't be right, as the field counts its own two bytes.
    Bytes badLength = {0xff, 0xd8, 0xff, 0xe2, 0x00, 0x01};
    Bytes pastEnd = {0xff, 0xd8};
    Append(pastEnd, IccApp2(1, 1, {1, 2, 3}));
    // Index 4 is the length's high byte, after two bytes each of start marker and segment marker.
    // The length goes from 19 (0x0013) to 65299 (0xff13) in a file of 23 bytes.
    pastEnd[4] = 0xff; // segment length far beyond the file

    const std::vector<Bytes> files = {
        Jpeg({}),
        Jpeg({parts[0], parts[2]}),                          // a part missing
        Jpeg({parts[0], parts[1], parts[1], parts[2]}),      // a part twice
        Jpeg({parts[0], parts[1]}, {parts[2]}),              // the last part after the scan
        Jpeg({}, parts),                                     // everything after the scan
        Jpeg({parts[0], parts[1], IccApp2(3, 4, {1})}),      // counts disagree
        Jpeg({IccApp2(0, 1, {1, 2})}),                       // sequence number 0
        Jpeg({IccApp2(2, 1, {1, 2})}),                       // number above the count
        Jpeg({IccApp2(1, 1, {})}),                           // empty part
        Jpeg({JpegSegment(0xe2, {'I', 'C', 'C'})}),          // shorter than its header
        badLength,
        pastEnd,
        Bytes{0xff, 0xd9},
        Bytes{0xff},
        Bytes{},
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        Bytes out;
        EXPECT_FALSE(ReadFrom(kJpeg, files[i], out)) << "case " << i;
    }
}

// Every cut of a valid file either finds the whole profile or fails cleanly.
TEST(EmbeddedIcc, TruncatedFilesFailCleanly)
{
    const Bytes profile = test::SrgbProfileBytes();
    const Bytes png = Png({PngChunk("iCCP", IccpData(profile))});
    const Bytes jpeg = Jpeg(IccSegments(profile, 1000));
    for (const auto& [reader, file] : {std::pair<TReader, const Bytes&>{kPng, png}, {kJpeg, jpeg}}) {
        for (std::size_t len = 0; len < file.size(); ++len) {
            Bytes out;
            // A cut after the last profile byte may still succeed, so success is allowed, but then
            // the profile must be complete.
            if (ReadFrom(reader, Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(len)), out)) {
                ASSERT_EQ(out, profile) << "cut at " << len;
            }
        }
    }
    // Cuts inside the profile's own bytes never give a profile.
    Bytes out;
    // 33 bytes of signature and IHDR plus 7 more end within the iCCP chunk's type, before any of
    // its data.
    EXPECT_FALSE(ReadFrom(kPng, Bytes(png.begin(), png.begin() + 40), out));
    EXPECT_FALSE(ReadFrom(kJpeg, Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2)), out));
}

// Qt's own writers embed the profile of an image's colour space; our
// readers get the same bytes back.
TEST(EmbeddedIcc, ReadsProfilesWrittenByQt)
{
    const Bytes srgb = test::SrgbProfileBytes();
    const QColorSpace space = QColorSpace::fromIccProfile(QByteArray(reinterpret_cast<const char*>(srgb.data()),
                                                                     static_cast<int>(srgb.size())));
    ASSERT_TRUE(space.isValid());
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setColorSpace(space);
    // Taken from the image and not from srgb, so the test compares with what Qt holds for the
    // image when it saves it.
    const QByteArray expected = image.colorSpace().iccProfile();
    ASSERT_FALSE(expected.isEmpty());
    for (const auto& [format, reader] : {std::pair<const char*, TReader>{"PNG", kPng}, {"JPEG", kJpeg}}) {
        QByteArray file;
        QBuffer buffer(&file);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(image.save(&buffer, format));
        Bytes out;
        ASSERT_TRUE(ReadFrom(reader, Bytes(file.begin(), file.end()), out)) << format;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<int>(out.size())), expected)
            << format;
    }
}

TEST(EmbeddedIcc, ManagerLoadsFromFilesAndSwitchesOnWhenItCanDisplay)
{
    const Bytes srgb = test::SrgbProfileBytes();
    const QString dir = QDir::tempPath();
    // The QFile closes when the lambda returns, so the contents are on disk before a manager opens
    // the path.
    const auto write = [&dir](const char* name, const Bytes& bytes) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    };
    const QString png = write("with_icc.png", Png({PngChunk("iCCP", IccpData(srgb))}));
    const QString jpeg = write("with_icc.jpg", Jpeg(IccSegments(srgb, 500)));
    const QString plain = write("plain.png", Png({}));
    // The chunk itself is well formed and 500 bytes can be extracted, so the load has to fail when
    // they are opened as a profile.
    const QString notProfile = write("junk_icc.png", Png({PngChunk("iCCP", IccpData(Bytes(500, 3)))}));

    {
        CColorManager cm;
        EXPECT_TRUE(cm.LoadPngIccProfile(png));
        EXPECT_TRUE(cm.IsEnabled());
        EXPECT_EQ(cm.GetRgbProfileData(), srgb);
    }
    {
        CColorManager cm;
        EXPECT_TRUE(cm.LoadJpegIccProfile(jpeg));
        EXPECT_TRUE(cm.IsEnabled());
        EXPECT_EQ(cm.GetRgbProfileData(), srgb);
    }
    // Three different stages fail here: no iCCP chunk, bytes that are no profile, and no file.
    // Each path gets a new manager, so no state carries over from the one before.
    for (const QString& path : {plain, notProfile, dir + QStringLiteral("/missing.png")}) {
        CColorManager cm;
        EXPECT_FALSE(cm.LoadPngIccProfile(path));
        EXPECT_FALSE(cm.IsEnabled());
        EXPECT_FALSE(cm.HasRgbProfile());
    }
    {
        // A profile that opens but cannot feed the display leaves management off.
        const Bytes labBytes = test::ProfileBytes(cmsCreateLab4Profile(nullptr));
        CColorManager cm;
        // The load returns true although management stays off: the result tells that a profile was
        // taken in, and IsEnabled has to be asked separately.
        EXPECT_TRUE(cm.LoadPngIccProfile(write("lab_icc.png", Png({PngChunk("iCCP", IccpData(labBytes))}))));
        EXPECT_TRUE(cm.HasRgbProfile());
        EXPECT_FALSE(cm.IsEnabled());
    }
}

}  // namespace embedded_icc_test
} // namespace vorn
