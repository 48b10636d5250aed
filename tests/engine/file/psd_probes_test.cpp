// The quick looks at PSD files: bit depth and mode probes, thumbnails and
// merged images as plain images.
#include "engine/file/psd_probes.h"
#include "engine/file/psd_writer.h"
#include "kvx_fixture.h"
#include "psd_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace vorn {
namespace psd_probes_test {

using test::Be16;
using test::Be32;
using test::Bytes;
using test::Plane;
using test::TPsdFileRecipe;

// Builds small PSD files from in-memory recipes, saves them into a temporary folder and checks
// what the probes, the thumbnail reader and the merged image readers make of them. The recipe's
// plane bytes follow a fixed formula, so the tests work out the expected pixels from the same
// recipe that was written. The thumbnail test also goes the other way, writing files from a
// document and reading them back. Refused input is checked beside the good cases: a wrong
// signature, missing files, an overstated thumbnail block, and depths or modes the readers do not
// take.
class PsdProbesTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on without a folder
    // to write to.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    std::wstring Save(const Bytes& bytes)
    {
        // The counter gives each saved file its own name, so a path returned earlier still leads
        // to its own bytes after later calls.
        const QString path = dir_.filePath(QStringLiteral("probe%1.psd").arg(count_++));
        // EXPECT rather than ASSERT, because the fatal form can only be used in a function
        // returning void.
        EXPECT_TRUE(test::SaveFileBytes(path, bytes));
        return path.toStdWString();
    }

    static TPsdFileRecipe Recipe(int mode, int channels, int w, int h)
    {
        TPsdFileRecipe s;
        s.mode = static_cast<std::uint16_t>(mode);
        s.depth = mode == 0 ? 1 : 8;
        s.channels = static_cast<std::uint16_t>(channels);
        s.width = static_cast<std::uint32_t>(w);
        s.height = static_cast<std::uint32_t>(h);
        // Bitmap rows are packed eight pixels to a byte and rounded up: 10 pixels take (10 + 7) /
        // 8 = 2 bytes.
        const int rowBytes = mode == 0 ? (w + 7) / 8 : w;
        for (int c = 0; c < channels; ++c) {
            Bytes plane(static_cast<std::size_t>(rowBytes * h));
            // Values wrap at 256 and each plane starts 50 above the one before, so swapped
            // channels or shifted pixels change the result.
            for (std::size_t i = 0; i < plane.size(); ++i)
                plane[i] = static_cast<std::uint8_t>(i * 7 + c * 50);
            s.merged.push_back(plane);
        }
        if (mode == 2) {
            // The palette is three runs of 256 bytes, all reds, then all greens, then all blues,
            // not triples.
            s.colourModeData.resize(768);
            for (int i = 0; i < 768; ++i)
                s.colourModeData[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i / 3);
        }
        return s;
    }

    // The folder and its files are deleted with the fixture. GoogleTest makes a new fixture for
    // each test, so the counter can start at 0 again.
    QTemporaryDir dir_;
    int count_ = 0;
};

TEST_F(PsdProbesTest, BitDepthAndModeProbes)
{
    // The expected depth depends on the channel count as well as the mode: grey is 8 alone but 32
    // with a second channel, and indexed colour counts as 32.
    const struct {
        int mode;
        int channels;
        int depth;
    } cases[] = {{1, 1, 8}, {0, 1, 1}, {2, 1, 32}, {3, 3, 32}, {1, 2, 32}, {4, 4, 32}};
    for (const auto& c : cases) {
        const std::wstring path = Save(test::BuildPsd(Recipe(c.mode, c.channels, 5, 3)));
        int depth = 0;
        ASSERT_TRUE(PsdProbeBitDepth(path, depth)) << c.mode;
        EXPECT_EQ(depth, c.depth) << c.mode << " " << c.channels;
        EXPECT_EQ(PsdIsRgb(path), c.mode == 3);
    }
    int depth = 0;
    EXPECT_FALSE(PsdProbeBitDepth(Save(Bytes{'G', 'I', 'F', '8', '9', 'a'}), depth));
    EXPECT_FALSE(PsdProbeBitDepth(dir_.filePath(QStringLiteral("missing.psd")).toStdWString(), depth));
    EXPECT_FALSE(PsdIsRgb(dir_.filePath(QStringLiteral("missing.psd")).toStdWString()));
}

TEST_F(PsdProbesTest, ThumbnailsRawJpegAndMissing)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Reset(90, 40));
    CMangaLayer* layer = test::Append(doc, kLayer32bpp, 0, L"a", 90, 40);
    test::Scribble(layer->store32, 0, 0, 90, 40, 3u, [](std::uint32_t v) { return v | 0xff000000u; });
    CImage32 thumbnail;
    ASSERT_TRUE(MakePsdThumbnail(doc, thumbnail));
    // The longer side becomes 112 and the other follows in proportion, rounded down: 40 * 112 / 90
    // = 49.8, so 49.
    ASSERT_EQ(thumbnail.width, 112);
    ASSERT_EQ(thumbnail.height, 49);

    // Raw rows are padded to a multiple of four bytes: none for 112 pixels,
    // one byte for 37.
    for (const int width : {112, 37}) {
        CImage32 small;
        ASSERT_TRUE(small.Resize(width, 5));
        // Column goes into red, row into green and a constant into blue, so swapped channels or a
        // row read at the wrong offset fail the comparison.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < width; ++x)
                small.SetPixel(x, y, 0xff000000u | static_cast<TBpp32>(x) << 16 | static_cast<TBpp32>(y * 40) << 8 | 7);
        const std::wstring path = dir_.filePath(QStringLiteral("raw%1.psd").arg(width)).toStdWString();
        // Without an encoder the thumbnail is stored raw, which is why it can be read back below
        // with no decoder and must match exactly.
        ASSERT_TRUE(WritePsd(path, doc, TPsdSaveOptions(), &small, nullptr, nullptr));
        CImage32 back;
        int w = 0;
        int h = 0;
        ASSERT_TRUE(PsdReadThumbnail(path, back, w, h, nullptr));
        // The two size outputs give the document's size, not the thumbnail's.
        EXPECT_EQ(w, 90);
        EXPECT_EQ(h, 40);
        ASSERT_EQ(back.width, width);
        ASSERT_EQ(back.height, 5);
        EXPECT_TRUE(back.Equals(small)) << width;
    }

    const std::wstring jpeg = dir_.filePath(QStringLiteral("jpeg.psd")).toStdWString();
    ASSERT_TRUE(WritePsd(jpeg, doc, TPsdSaveOptions(), &thumbnail, EncodePsdJpegThumbnail, nullptr));
    CImage32 back;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(PsdReadThumbnail(jpeg, back, w, h, DecodePsdJpegThumbnail));
    // JPEG is lossy, so only the size is compared here.
    ASSERT_EQ(back.width, 112);
    ASSERT_EQ(back.height, 49);
    EXPECT_FALSE(PsdReadThumbnail(jpeg, back, w, h, nullptr)) << "JPEG without a decoder";

    const std::wstring none = Save(test::BuildPsd(Recipe(3, 3, 21, 13)));
    EXPECT_FALSE(PsdReadThumbnail(none, back, w, h, DecodePsdJpegThumbnail));
    EXPECT_EQ(w, 21);
    EXPECT_EQ(h, 13);
    ASSERT_EQ(back.width, 128);
    ASSERT_EQ(back.height, 128);
    EXPECT_EQ(back.GetPixel(0, 0), 0xfff0f0f0u);
    EXPECT_EQ(back.GetPixel(16, 0), 0xffd0d0d0u);
    EXPECT_EQ(back.GetPixel(16, 16), 0xfff0f0f0u);

    // A thumbnail block that claims more rows than it holds is not read.
    TPsdFileRecipe lying = Recipe(3, 3, 4, 4);
    Bytes resource;
    // The header agrees with itself: 10 pixels of 3 bytes pad to 32 a row, and 1000 rows make
    // 32000 bytes. Only the 64 bytes that follow, two rows' worth, give it away.
    for (const std::uint32_t v : {0u, 10u, 1000u, 32u, 32000u, 32000u})
        Be32(resource, v);
    Be16(resource, 24);
    Be16(resource, 1);
    resource.resize(resource.size() + 64);
    lying.resources = {{1036, resource}};
    EXPECT_FALSE(PsdReadThumbnail(Save(test::BuildPsd(lying)), back, w, h, nullptr));
}

// A stored merged pixel whose colour was blended over white, taken back:
// stored = c a / 255 + 255 - a.
TBpp32 OffWhite(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // No colour can be recovered at zero alpha, and the division below would be by zero.
    if (a == 0)
        return 0;
    TBpp32 out = TBpp32{a} << 24;
    int shift = 16;
    for (const int stored : {r, g, b}) {
        // For example, stored 200 at alpha 128 gives (200 - 255 + 128) * 255 / 128 = 145.4, so
        // 145. The test planes are arbitrary, and a stored value below 255 - a comes out negative,
        // hence the clamp to 0.
        const double c = (stored - 255.0 + a) * 255.0 / a;
        out |= static_cast<TBpp32>(std::clamp(static_cast<int>(std::lround(c)), 0, 255)) << shift;
        shift -= 8;
    }
    return out;
}

// The transparency channel in both forms: blended over white (a file
// without layer records, or with a negative layer count) and as it is (our
// older files: records and a positive count). Named extra channels are spot
// or alpha channels, not transparency.
TEST_F(PsdProbesTest, MergedImagesAsPlainImages)
{
    TPsdFileRecipe rgba = Recipe(3, 4, 6, 4);
    TPsdFileRecipe withRecords = rgba;
    withRecords.layers = {test::TTestLayer()};
    withRecords.layers[0].bottom = 1;
    withRecords.layers[0].right = 1;
    TPsdFileRecipe negative = withRecords;
    negative.negativeCount = true;
    TPsdFileRecipe named = rgba;
    Bytes names;
    // The name is stored as a character count followed by that many 16-bit units.
    Be32(names, 5);
    for (const char16_t u : std::u16string(u"Spot1"))
        Be16(names, u);
    named.resources = {{1045, names}};
    const struct {
        const char* form;
        const TPsdFileRecipe* recipe;
        int alpha;  // 0 opaque, 1 as stored, 2 off white
    } kForms[] = {{"flat", &rgba, 2}, {"positive count", &withRecords, 1}, {"negative count", &negative, 2},
                  {"named spot channel", &named, 0}};
    CImage32 image;
    // All four recipes share the same planes, so any difference in the result comes from how the
    // fourth channel is treated.
    for (const auto& form : kForms) {
        SCOPED_TRACE(form.form);
        ASSERT_TRUE(ReadPsdMergedImage32(Save(test::BuildPsd(*form.recipe)), image));
        ASSERT_EQ(image.width, 6);
        for (std::size_t i = 0; i < 24; ++i) {
            const std::uint8_t r = rgba.merged[0][i];
            const std::uint8_t g = rgba.merged[1][i];
            const std::uint8_t b = rgba.merged[2][i];
            const std::uint8_t a = rgba.merged[3][i];
            const TBpp32 stored = TBpp32{r} << 16 | TBpp32{g} << 8 | b;
            const TBpp32 expected = form.alpha == 0   ? 0xff000000u | stored
                                    : form.alpha == 1 ? TBpp32{a} << 24 | stored
                                                      : OffWhite(a, r, g, b);
            EXPECT_EQ(image.GetPixel(static_cast<int>(i % 6), static_cast<int>(i / 6)), expected) << i;
        }
    }

    TPsdFileRecipe bitmap = Recipe(0, 1, 10, 2);
    // Two bytes a row, highest bit leftmost, and a set bit is black: 0x81 0x40 blackens pixels 0,
    // 7 and 9 of the first row, and the second row stays white.
    bitmap.merged = {Bytes{0x81, 0x40, 0x00, 0x00}};
    ASSERT_TRUE(ReadPsdMergedImage32(Save(test::BuildPsd(bitmap)), image));
    EXPECT_EQ(image.GetPixel(0, 0), 0xff000000u);
    EXPECT_EQ(image.GetPixel(1, 0), 0xffffffffu);
    EXPECT_EQ(image.GetPixel(7, 0), 0xff000000u);
    EXPECT_EQ(image.GetPixel(9, 0), 0xff000000u);
    EXPECT_EQ(image.GetPixel(9, 1), 0xffffffffu);

    const TPsdFileRecipe greyAlpha = Recipe(1, 2, 3, 3);
    ASSERT_TRUE(ReadPsdMergedImage32(Save(test::BuildPsd(greyAlpha)), image));
    // Index 4 of a 3 by 3 plane is the pixel at (1, 1).
    const std::uint8_t g = greyAlpha.merged[0][4];
    EXPECT_EQ(image.GetPixel(1, 1), OffWhite(greyAlpha.merged[1][4], g, g, g));

    const TPsdFileRecipe indexed = Recipe(2, 1, 3, 2);
    ASSERT_TRUE(ReadPsdMergedImage32(Save(test::BuildPsd(indexed)), image));
    // Index 5 is pixel (2, 1) and holds 5 * 7 = 35, so the palette bytes at 35, 291 and 547 give
    // the colour 244, 158, 73.
    const int index = indexed.merged[0][5];
    EXPECT_EQ(image.GetPixel(2, 1), 0xff000000u | TBpp32{indexed.colourModeData[static_cast<std::size_t>(index)]} << 16 |
                                        TBpp32{indexed.colourModeData[static_cast<std::size_t>(256 + index)]} << 8 |
                                        indexed.colourModeData[static_cast<std::size_t>(512 + index)]);

    TPsdFileRecipe deep = Recipe(3, 3, 2, 2);
    deep.depth = 16;
    EXPECT_FALSE(ReadPsdMergedImage32(Save(test::BuildPsd(deep)), image)) << "16 bits are refused";
    // The depth probe reports 32 for this mode, so its answer does not promise that the merged
    // image can be read.
    EXPECT_FALSE(ReadPsdMergedImage32(Save(test::BuildPsd(Recipe(4, 4, 2, 2))), image)) << "CMYK";

    // The one-channel forms into their own image kinds.
    const TPsdFileRecipe grey = Recipe(1, 1, 5, 2);
    CImage8 values;
    CImage1 bits;
    ASSERT_TRUE(ReadPsdMergedImageMono(Save(test::BuildPsd(grey)), &values, nullptr));
    // The 8-bit image holds the inverse of the file's grey: byte 8 is 56, so the pixel is 199.
    EXPECT_EQ(values.GetPixel(3, 1), 255 - grey.merged[0][8]);
    EXPECT_FALSE(ReadPsdMergedImageMono(Save(test::BuildPsd(grey)), nullptr, &bits)) << "no image of its kind";
    ASSERT_TRUE(ReadPsdMergedImageMono(Save(test::BuildPsd(bitmap)), nullptr, &bits));
    // One-bit pixels keep the file's sense, with 1 for black.
    EXPECT_EQ(bits.GetPixel(0, 0), 1);
    EXPECT_EQ(bits.GetPixel(1, 0), 0);
    EXPECT_EQ(bits.GetPixel(9, 0), 1);
    // Both outputs are offered here, so it is the second channel that causes the refusal.
    EXPECT_FALSE(ReadPsdMergedImageMono(Save(test::BuildPsd(greyAlpha)), &values, &bits)) << "two channels";
}

}  // namespace psd_probes_test
} // namespace vorn
