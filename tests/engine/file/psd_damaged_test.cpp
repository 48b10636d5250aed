// Damaged and hostile PSD files: a seeded sweep of truncations, bit flips
// and lying length fields over files of every form. Each read either fails
// with a reason or gives a whole document of the file's size; the probes
// survive the same bytes. (Crashes and out-of-bounds reads show under the
// sanitizer build.)
#include "engine/file/psd_probes.h"
#include "engine/file/psd_structure.h"
#include "engine/file/psd_writer.h"
#include "kvx_fixture.h"
#include "psd_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace vorn {
namespace psd_damaged_test {

using test::Bytes;

std::vector<Bytes> SeedFiles(const QTemporaryDir& dir)
{
    std::vector<Bytes> files;
    // Layered, with groups, every kind of layer, a profile and guides.
    {
        CMangaDocument doc(nullptr, nullptr);
        test::BuildFixture(doc);
        const std::wstring path = dir.filePath(QStringLiteral("fixture.psd")).toStdWString();
        CImage32 thumbnail;
        EXPECT_TRUE(MakePsdThumbnail(doc, thumbnail));
        EXPECT_TRUE(WritePsd(path, doc, TPsdSaveOptions(), &thumbnail, nullptr, nullptr));
        files.push_back(test::LoadFileBytes(QString::fromStdWString(path)));
    }
    // Flat, raw rows.
    {
        CMangaDocument doc(nullptr, nullptr);
        EXPECT_TRUE(doc.Reset(37, 21));
        CMangaLayer* layer = test::Append(doc, kLayer8bpp, 0, test::DefaultLayerName().c_str(), 37, 21);
        test::Scribble(layer->store8, 0, 0, 37, 21, 5u, [](std::uint32_t v) { return static_cast<TBpp8>(v); });
        TPsdSaveOptions raw;
        raw.packBits = false;
        const std::wstring path = dir.filePath(QStringLiteral("flat.psd")).toStdWString();
        EXPECT_TRUE(WritePsd(path, doc, raw, nullptr, nullptr, nullptr));
        files.push_back(test::LoadFileBytes(QString::fromStdWString(path)));
    }
    // CMYK layers with transparency, PackBits, and a bitmap merged image.
    {
        test::TPsdFileRecipe cmyk;
        cmyk.mode = 4;
        cmyk.channels = 4;
        cmyk.width = 9;
        cmyk.height = 7;
        cmyk.merged.assign(4, test::Plane(9, 7, 200));
        cmyk.mergedCompression = 1;
        test::TTestLayer layer;
        layer.top = -2;
        layer.left = 3;
        layer.bottom = 5;
        layer.right = 12;
        layer.compression = 1;
        for (const int id : {-1, 0, 1, 2, 3})
            layer.channels.push_back({id, test::Plane(9, 7, static_cast<std::uint8_t>(40 * (id + 2))), {}});
        cmyk.layers = {layer, layer};
        files.push_back(test::BuildPsd(cmyk));

        test::TPsdFileRecipe bitmap;
        bitmap.mode = 0;
        bitmap.depth = 1;
        bitmap.channels = 1;
        bitmap.width = 13;
        bitmap.height = 5;
        bitmap.merged = {test::Plane(2, 5, 0x5a)};
        bitmap.mergedCompression = 1;
        files.push_back(test::BuildPsd(bitmap));
    }
    return files;
}

void CheckRead(const Bytes& bytes, const char* what, std::size_t index)
{
    CMangaDocument doc(nullptr, nullptr);
    TPsdOpenOptions options;
    const bool ok = ReadPsdFromMemory(bytes.data(), bytes.size(), doc, options, nullptr);
    if (ok) {
        ASSERT_EQ(options.error, EPsdError::kNone) << what << " " << index;
        ASSERT_GE(doc.LayerCount(), 1) << what << " " << index;
        ASSERT_GE(doc.ActiveIndex(), 0) << what << " " << index;
    } else {
        ASSERT_NE(options.error, EPsdError::kNone) << what << " " << index;
    }
}

class PsdDamagedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        seeds_ = SeedFiles(dir_);
        for (const Bytes& b : seeds_)
            ASSERT_FALSE(b.empty());
    }

    std::uint32_t Next()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }

    QTemporaryDir dir_;
    std::vector<Bytes> seeds_;
    std::uint32_t state_ = 2024;
};

// A cut anywhere fails cleanly, except inside the merged image of a file
// read from its layer records, which does not need it: that opens whole.
TEST_F(PsdDamagedTest, TruncatedFilesFailCleanly)
{
    for (std::size_t f = 0; f < seeds_.size(); ++f) {
        const Bytes& seed = seeds_[f];
        TPsdLayout layout;
        ASSERT_EQ(ParsePsdLayout(TPsdSpan{seed.data(), seed.size()}, layout), EPsdError::kNone);
        const bool layered = layout.layerCount != 0 && layout.header.mode >= kPsdModeRgb;
        CMangaDocument whole(nullptr, nullptr);
        TPsdOpenOptions wholeOptions;
        ASSERT_TRUE(ReadPsdFromMemory(seed.data(), seed.size(), whole, wholeOptions, nullptr)) << f;
        for (int n = 0; n < 120; ++n) {
            const std::size_t length = n < 40 ? static_cast<std::size_t>(n) : Next() % seed.size();
            Bytes cut(seed.begin(), seed.begin() + static_cast<std::ptrdiff_t>(length));
            CMangaDocument doc(nullptr, nullptr);
            TPsdOpenOptions options;
            const bool read = ReadPsdFromMemory(cut.data(), cut.size(), doc, options, nullptr);
            if (layered && length >= layout.imageDataPos) {
                EXPECT_TRUE(read) << f << " " << length << ": " << PsdErrorText(options.error);
                EXPECT_EQ(doc.LayerCount(), whole.LayerCount()) << f << " " << length;
                continue;
            }
            EXPECT_FALSE(read) << f << " " << length;
            EXPECT_NE(options.error, EPsdError::kNone);
        }
    }
}

TEST_F(PsdDamagedTest, FlippedBitsAndLyingLengthsNeverHalfOpen)
{
    for (std::size_t f = 0; f < seeds_.size(); ++f) {
        const Bytes& seed = seeds_[f];
        for (int n = 0; n < 200; ++n) {
            Bytes bytes = seed;
            const int kind = static_cast<int>(Next() % 3);
            const int edits = 1 + static_cast<int>(Next() % 4);
            for (int e = 0; e < edits; ++e) {
                // Most structure sits in the first kilobytes; aim there often.
                const std::size_t span = Next() % 2 ? std::min<std::size_t>(bytes.size(), 2048) : bytes.size();
                const std::size_t at = Next() % span;
                if (kind == 0) {
                    bytes[at] ^= static_cast<std::uint8_t>(1u << (Next() % 8));
                } else if (at + 4 <= bytes.size()) {
                    // A length field that lies: huge, negative, off by one or zero.
                    const std::uint32_t values[] = {0xffffffffu, 0x80000000u, 0x7fffffffu, 0u,
                                                    static_cast<std::uint32_t>(bytes.size()), Next()};
                    std::uint32_t v = values[Next() % 6];
                    if (kind == 2) {
                        v = (std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
                             std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3]) +
                            (Next() % 2 ? 1u : 0xffffffffu);
                    }
                    for (int i = 0; i < 4; ++i)
                        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
                }
            }
            CheckRead(bytes, "edited", static_cast<std::size_t>(n));
        }
    }
}

TEST_F(PsdDamagedTest, ProbesSurviveDamagedFiles)
{
    const QString path = dir_.filePath(QStringLiteral("probe.psd"));
    for (std::size_t f = 0; f < seeds_.size(); ++f) {
        for (int n = 0; n < 60; ++n) {
            Bytes bytes = seeds_[f];
            if (n % 2)
                bytes.resize(Next() % bytes.size());
            for (int e = 0; e < 3 && !bytes.empty(); ++e)
                bytes[Next() % std::min<std::size_t>(bytes.size(), 512)] ^= static_cast<std::uint8_t>(Next());
            ASSERT_TRUE(test::SaveFileBytes(path, bytes));
            const std::wstring p = path.toStdWString();
            int depth = 0;
            (void)PsdProbeBitDepth(p, depth);
            (void)PsdIsRgb(p);
            CImage32 image;
            int w = 0;
            int h = 0;
            (void)PsdReadThumbnail(p, image, w, h, DecodePsdJpegThumbnail);
            EXPECT_GE(image.width, 1);
            (void)ReadPsdMergedImage32(p, image);
            CImage8 grey;
            CImage1 bits;
            (void)ReadPsdMergedImageMono(p, &grey, &bits);
        }
    }
}

}  // namespace psd_damaged_test
} // namespace vorn

namespace vorn {
namespace psd_damaged_test {

// A file of a few kilobytes that claims a page of 30000 x 12830 pixels
// with PackBits rows of no bytes: refused as damaged before any image of
// that size is made (the fuzzer's out-of-memory find).
TEST(PsdClaimedSize, NeedsTheBytesToDescribeIt)
{
    test::TPsdFileRecipe recipe;
    recipe.width = 30000;
    recipe.height = 12830;
    recipe.channels = 3;
    Bytes bytes = test::BuildPsd(recipe);
    // The builder wrote compression 0 and no planes: make it PackBits with
    // a table of zero counts.
    bytes[bytes.size() - 1] = 1;
    bytes.resize(bytes.size() + std::size_t{3} * 12830 * 2, 0);

    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(5, 5, 2));
    TPsdOpenOptions options;
    EXPECT_FALSE(ReadPsdFromMemory(bytes.data(), bytes.size(), doc, options, nullptr));
    EXPECT_EQ(options.error, EPsdError::kDamagedImageData);
    EXPECT_EQ(doc.width, 5) << "refused before the document was touched";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("claim.psd"));
    ASSERT_TRUE(test::SaveFileBytes(path, bytes));
    CImage32 image;
    EXPECT_FALSE(ReadPsdMergedImage32(path.toStdWString(), image));
    EXPECT_EQ(image.width, 1) << "no image of the claimed size";
}

}  // namespace psd_damaged_test
} // namespace vorn
