// The flat CMYK export: file layout, and every plane against Little CMS's
// transicc converting the same composite with the same profiles, intent and
// black-point setting.
#include "engine/document/compositor.h"
#include "engine/compose/colour_manager.h"
#include "engine/file/psd_writer.h"
#include "kvx_fixture.h"
#include "psd_test_profiles.h"
#include "psd_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace vorn {
namespace psd_cmyk_test {

using test::Bytes;

// A gradient under a half-transparent scribble, over a transparent
// background (which the export turns into paper white).
void BuildCmykDocument(CMangaDocument& doc)
{
    // gtest's ASSERT macros need a function that returns void, and a failure here leaves only this
    // helper, not the test that called it.
    ASSERT_TRUE(doc.Reset(64, 40));
    doc.checkerBG = 1;
    CMangaLayer* ground = test::Append(doc, kLayer32bpp, 0, L"ground", 64, 40);
    // Only rows 0 to 29 of the 40 are filled, so the bottom rows hold nothing from this layer; the
    // paper-white check relies on that at row 39. The factors keep each component within its byte:
    // 63 * 4 = 252 and 29 * 8 = 232.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 64; ++x)
            ground->store32.SetPixel(x, y, 0xff000000u | static_cast<TBpp32>(x * 4) << 16 | static_cast<TBpp32>(y * 8) << 8 | 0x80);
    CMangaLayer* top = test::Append(doc, kLayer32bpp, 1, L"top", 64, 40);
    // The lambda keeps the low 24 bits of the value as colour and forces alpha to 0x80.
    test::Scribble(top->store32, 20, 10, 30, 25, 5u, [](std::uint32_t v) { return (v & 0xffffffu) | 0x80000000u; });
    // The layout check expects a guides resource in the file, so the document needs a guide.
    doc.guides = {TGuide{1, 12.0}};
    // The refusal test starts from this ready state and takes away one part of it per case.
    ASSERT_TRUE(test::EnableCmykProof(*doc.colorManager));
}

// The composite the export converts: over white where transparent.
std::vector<TBpp32> CompositeOverWhite(CMangaDocument& doc)
{
    std::vector<TBpp32> out;
    CImage32 band;
    // This is EXPECT because ASSERT cannot be used in a function that returns a value. The band
    // has 128 rows, more than the document's 40; only the first doc.height rows are read back.
    EXPECT_TRUE(band.Resize(doc.width, 128));
    TCompositeOptions options;
    options.background = 0;
    doc.compositor->CompositeBand(band, options, 0, 0);
    (void)band.BitOp(4, 0xffffffffu);
    // Pixels are pushed row by row, so entry y * width + x lines up with the same offset inside
    // each exported plane.
    for (int y = 0; y < doc.height; ++y)
        for (int x = 0; x < doc.width; ++x)
            out.push_back(band.GetPixel(x, y));
    doc.ReleaseCompositeTiles();
    return out;
}

TEST(PsdCmykExport, PlanesMatchTificcForEveryStoredIntent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // findExecutable gives an empty string when the tool is not installed. That does not stop the
    // test here: the layout checks run first for all four intents.
    const QString tificc = QStandardPaths::findExecutable(QStringLiteral("tificc"));
    const QString convert = test::MagickTool("convert");
    const QString srgbPath = dir.filePath(QStringLiteral("srgb.icc"));
    const QString cmykPath = dir.filePath(QStringLiteral("cmyk.icc"));
    // tificc takes its profiles as file names, so both are written to disk once and shared by
    // every pass of the loop.
    ASSERT_TRUE(test::SaveFileBytes(srgbPath, test::SrgbProfileBytes()));
    ASSERT_TRUE(test::SaveFileBytes(cmykPath, test::MakeCmykProfile()));

    // Stored intent -> Little CMS intent.
    const int lcmsIntent[] = {0, 2, 1, 3};
    // The two numberings differ in the middle: stored 1 is Little CMS intent 2 (saturation) and
    // stored 2 is intent 1 (relative colorimetric), while 0 and 3 are the same in both.
    for (int stored = 0; stored < 4; ++stored) {
        SCOPED_TRACE(stored);
        CMangaDocument doc(nullptr, nullptr);
        BuildCmykDocument(doc);
        doc.colorManager->SetIntent(stored);
        // Black-point compensation is off only for stored intent 1, so the loop covers both
        // settings. ResetTransforms comes after both setters and before the export.
        doc.colorManager->SetBlackPointCompensation(stored != 1);
        doc.colorManager->ResetTransforms();
        const QString path = dir.filePath(QStringLiteral("cmyk.psd"));
        // The start value is a failure code, so the kNone check below passes only if the writer
        // itself set the result.
        EPsdError error = EPsdError::kWriteFailed;
        ASSERT_TRUE(WritePsdCmyk(path.toStdWString(), doc, TPsdSaveOptions(), nullptr, nullptr, &error));
        ASSERT_EQ(error, EPsdError::kNone);

        const Bytes bytes = test::LoadFileBytes(path);
        test::TFileOutline o;
        ASSERT_TRUE(test::ParseOutline(bytes, o));
        EXPECT_EQ(o.mode, 4);
        EXPECT_EQ(o.channels, 4);
        EXPECT_EQ(o.depth, 8);
        // This has to be fatal, because the next lines index entries 0 to 2.
        ASSERT_EQ(o.resources.size(), 3u) << "resolution, guides, profile; no target layer";
        EXPECT_EQ(o.resources[0].first, 1005);
        EXPECT_EQ(o.resources[1].first, 1032);
        EXPECT_EQ(o.resources[2].first, 1039);
        EXPECT_EQ(o.resources[2].second, doc.colorManager->GetCmykProfileData());
        EXPECT_EQ(o.layerSectionLength, 0u);
        const int w = 64;
        const int h = 40;
        const std::size_t plane = static_cast<std::size_t>(w) * h;
        // After imageDataPos come a two-byte compression code and four planes of 64 * 40 = 2560
        // bytes, 10242 bytes in all. The exact size also keeps every planes[...] read below inside
        // the buffer.
        ASSERT_EQ(bytes.size(), o.imageDataPos + 2 + 4 * plane);
        // The compression code is big-endian, so its low byte is the second one; 0 means
        // uncompressed.
        EXPECT_EQ(bytes[o.imageDataPos + 1], 0) << "raw planes";
        const std::uint8_t* planes = bytes.data() + o.imageDataPos + 2;

        const std::vector<TBpp32> composite = CompositeOverWhite(doc);
        // Paper white stays (nearly) free of ink.
        const std::size_t white = static_cast<std::size_t>(39 * w + 1);
        // Index 39 * 64 + 1 = 2497 is column 1 of the last row, below the gradient. Checking the
        // composite first makes sure the ink test really looks at a white pixel.
        ASSERT_EQ(composite[white], 0xffffffffu);
        // The file stores ink inverted, 255 being none, so 250 allows at most 5 of 255 in each
        // plane.
        for (int c = 0; c < 4; ++c)
            EXPECT_GE(planes[c * plane + white], 250);

        // This continues rather than skips, since GTEST_SKIP returns from the test and the
        // remaining intents would lose their layout checks.
        if (tificc.isEmpty() || convert.isEmpty())
            continue;
        // The same composite through tificc, 8-bit RGB to 16-bit CMYK.
        QByteArray rgb;
        // Pixels are 0xAARRGGBB. The shifts write R, G, B in that order and drop alpha.
        for (const TBpp32 p : composite) {
            rgb.append(static_cast<char>(p >> 16));
            rgb.append(static_cast<char>(p >> 8));
            rgb.append(static_cast<char>(p));
        }
        const QString in = dir.filePath(QStringLiteral("rgb.tif"));
        const QString out = dir.filePath(QStringLiteral("cmyk.tif"));
        ASSERT_TRUE(test::SaveFileBytes(in, test::PlainTiff(w, h, 3, rgb)));
        // The output is 16-bit so that the comparison can take the high byte of each sample.
        QStringList args = {QStringLiteral("-w16"), QStringLiteral("-t%1").arg(lcmsIntent[stored]),
                            QStringLiteral("-i") + srgbPath, QStringLiteral("-o") + cmykPath};
        if (doc.colorManager->GetBlackPointCompensation())
            args << QStringLiteral("-b");
        args << in << out;
        const test::TToolRun applied = test::RunTool(tificc, args);
        ASSERT_TRUE(applied.ok) << applied.err.toStdString();
        // The TIFF is unpacked to interleaved C, M, Y, K samples of two bytes each, high byte
        // first. That is 8 bytes per pixel, or 20480 for the whole picture.
        const test::TToolRun raw = test::RunTool(convert, {out, QStringLiteral("-depth"), QStringLiteral("16"),
                                                            QStringLiteral("-endian"), QStringLiteral("MSB"),
                                                            QStringLiteral("cmyk:-")});
        ASSERT_TRUE(raw.ok);
        ASSERT_EQ(raw.out.size(), static_cast<int>(plane * 8));
        const auto* ink = reinterpret_cast<const std::uint8_t*>(raw.out.constData());
        int wrong = 0;
        // ink[8 * i + 2 * c] is the high byte of channel c in pixel i. Here 0 means no ink, hence
        // the 255 - ink. A sample of 0x3380 has high byte 51, so the plane should hold 204, and
        // 203 to 205 pass. Differences are counted, so a broken conversion gives one failure
        // instead of thousands.
        for (std::size_t i = 0; i < plane; ++i)
            for (int c = 0; c < 4; ++c)
                wrong += std::abs(planes[c * plane + i] - (255 - ink[8 * i + 2 * c])) <= 1 ? 0 : 1;
        EXPECT_EQ(wrong, 0);
    }
    // The skip waits until the loop is done, so a failed layout check has already been recorded by
    // then.
    if (tificc.isEmpty() || convert.isEmpty())
        GTEST_SKIP() << "liblcms2-utils (tificc) or ImageMagick is not installed; only the layout was checked";
}

TEST(PsdCmykExport, NeedsTheProofTransforms)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::wstring path = dir.filePath(QStringLiteral("no.psd")).toStdWString();
    // The lambdas capture nothing, which lets them convert to the plain function pointer. The two
    // profile cases also reset the transforms; the two switches must take effect without that.
    const struct {
        const char* what;
        void (*change)(CColorManager&);
    } cases[] = {
        {"colour management off", [](CColorManager& cm) { cm.SetEnabled(false); }},
        {"CMYK view off", [](CColorManager& cm) { cm.SetCmykView(false); }},
        {"no CMYK profile", [](CColorManager& cm) { cm.ClearCmykProfile(); cm.ResetTransforms(); }},
        {"no RGB profile", [](CColorManager& cm) { cm.ClearRgbProfile(); cm.ResetTransforms(); }},
    };
    // Each case builds a new document, so its single change is the only difference from a document
    // that is ready for export.
    for (const auto& c : cases) {
        CMangaDocument doc(nullptr, nullptr);
        BuildCmykDocument(doc);
        c.change(*doc.colorManager);
        // The error starts as kNone here, the reverse of the export test, so kCmykNotReady must
        // come from the writer.
        EPsdError error = EPsdError::kNone;
        EXPECT_FALSE(WritePsdCmyk(path, doc, TPsdSaveOptions(), nullptr, nullptr, &error)) << c.what;
        EXPECT_EQ(error, EPsdError::kCmykNotReady) << c.what;
        // A refused export must leave no file behind. All cases share one path, so a file left by
        // one would also fail the cases after it.
        EXPECT_FALSE(QFile::exists(QString::fromStdWString(path))) << c.what;
    }
}

}  // namespace psd_cmyk_test
} // namespace vorn
