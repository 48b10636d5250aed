/*
 * Tests the colour manager's profile slots, its display, proof and export conversions, and the
 * helpers that describe and list ICC profiles. The profiles are built in memory with lcms, among
 * them a CMYK one with limited inks whose effect on a colour can be worked out by hand. Most tests
 * fill slots through SetProfile, choose settings, call ResetTransforms and then convert pixels.
 * Results are compared with a small tolerance because conversion rounds and lookup tables
 * interpolate, while alpha must come back exact.
 */
#include "engine/compose/colour_manager.h"

#include "engine/compose/icc_profile.h"
#include "engine/file/icc_profile_list.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "tests/support/icc_profiles.h"

#include <gtest/gtest.h>

#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vorn {
namespace colour_manager_test {

using Bytes = std::vector<std::uint8_t>;

// A valid profile that is neither RGB nor CMYK, for the cases where a readable file must still be
// turned down.
Bytes LabBytes() { return test::ProfileBytes(cmsCreateLab4Profile(nullptr)); }

// A printer-like CMYK profile made on the spot: naive CMY+K separation with
// every chromatic ink held to half coverage, so saturated colours lie
// outside its gamut while greys and pale colours stay inside.
constexpr double kInkLimit = 0.5;

// Handed to the samplers as their cargo pointer. The handles are borrowed: CmykBytes creates them
// and deletes them once both tables are filled.
struct TLabConverters {
    cmsHTRANSFORM rgbToLab = nullptr;
    cmsHTRANSFORM labToRgb = nullptr;
};

// Fills the table from ink to Lab. Each of red, green and blue is (1 - ink) * (1 - K), so half
// cyan without black gives about half red. The ink limit is not applied here, since this direction
// only tells what a given mix looks like.
cmsInt32Number CmykToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    const auto* conv = static_cast<const TLabConverters*>(cargo);
    const double k = in[3] / 65535.0;
    cmsUInt16Number rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = static_cast<cmsUInt16Number>((1.0 - in[i] / 65535.0) * (1.0 - k) * 65535.0 + 0.5);
    cmsDoTransform(conv->rgbToLab, rgb, out, 1);
    // lcms stops sampling when a callback returns zero, so success has to be reported for each
    // node.
    return TRUE;
}

// Fills the table from Lab to ink. Blue gives C 1, M 1, Y 0 and K 0, and the limit then cuts C and
// M to 0.5, or 32768. A grey has three equal parts that move into K entirely, so the limit never
// touches it.
cmsInt32Number LabToCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    const auto* conv = static_cast<const TLabConverters*>(cargo);
    cmsUInt16Number rgb[3];
    cmsDoTransform(conv->labToRgb, in, rgb, 1);
    double cmy[3];
    for (int i = 0; i < 3; ++i)
        cmy[i] = 1.0 - rgb[i] / 65535.0;
    const double k = std::min({cmy[0], cmy[1], cmy[2]});
    for (int i = 0; i < 3; ++i) {
        // Pure black has K = 1 and would divide by zero, so its chromatic inks are set to 0.
        const double c = k < 1.0 ? (cmy[i] - k) / (1.0 - k) : 0.0;
        out[i] = static_cast<cmsUInt16Number>(std::min(c, kInkLimit) * 65535.0 + 0.5);
    }
    out[3] = static_cast<cmsUInt16Number>(k * 65535.0 + 0.5);
    return TRUE;
}

cmsPipeline* SampledPipeline(int inputs, int outputs, cmsSAMPLER16 sampler, TLabConverters* conv)
{
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, inputs, outputs);
    // Eleven nodes per input make 14641 entries for CMYK and 1331 for Lab. Colours between nodes
    // are interpolated, which is why the tests below allow some deviation.
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 11, inputs, outputs, nullptr);
    // The sampler runs only during this call, so conv need not outlive it.
    cmsStageSampleCLut16bit(clut, sampler, conv, 0);
    // Version 4 lookup tags want curves around the table; identity ones do.
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, inputs, nullptr));
    // Inserting hands the stage over to the pipeline, so freeing the pipeline later frees the
    // stages too.
    cmsPipelineInsertStage(pipeline, cmsAT_END, clut);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, outputs, nullptr));
    return pipeline;
}

Bytes CmykBytes()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    TLabConverters conv;
    // The 16-bit Lab layout used here is the version 4 encoding and has to agree with the profile
    // version set below, or the tables would be read on a different scale.
    conv.rgbToLab = cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_Lab_16, INTENT_RELATIVE_COLORIMETRIC, 0);
    conv.labToRgb = cmsCreateTransform(lab, TYPE_Lab_16, srgb, TYPE_RGB_16, INTENT_RELATIVE_COLORIMETRIC, 0);

    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    // The tests compare this text in the description, the profile names and the shortened list
    // names, so it has to change together with them.
    cmsMLUsetASCII(description, "en", "US", "Half-ink test CMYK");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    // cmsWriteTag stores its own copy, so the originals of this tag and of the two pipelines are
    // freed here.
    cmsMLUfree(description);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipeline* aToB = SampledPipeline(4, 3, CmykToLab, &conv);
    cmsPipeline* bToA = SampledPipeline(3, 4, LabToCmyk, &conv);
    // A proof needs both directions: BToA separates a colour into inks and AToB shows what those
    // inks look like.
    cmsWriteTag(profile, cmsSigAToB0Tag, aToB);
    cmsWriteTag(profile, cmsSigBToA0Tag, bToA);
    cmsPipelineFree(aToB);
    cmsPipelineFree(bToA);

    cmsDeleteTransform(conv.rgbToLab);
    cmsDeleteTransform(conv.labToRgb);
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
    return test::ProfileBytes(profile);
}

// Arguments must lie in 0 to 255, because a larger one would spill into the next channel. The cast
// comes before the shift, as an int alpha of 0x80 or more shifted by 24 would not fit.
TBpp32 Argb(int a, int r, int g, int b)
{
    return (TBpp32(a) << 24) | (TBpp32(r) << 16) | (TBpp32(g) << 8) | TBpp32(b);
}
// Shift 24 picks alpha, 16 red, 8 green and 0 blue.
int Channel(TBpp32 c, int shift) { return int((c >> shift) & 0xff); }

// A grid of colours with varying alpha, one per pixel.
CImage32 ColourGrid()
{
    // Red peaks at 16 * 15 = 240 and green at 8 * 31 = 248, so only alpha and blue need the mask.
    // The content is fixed, so a second call serves as the untouched copy to compare with.
    CImage32 image(17, 9);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.SetPixel(x, y, Argb((x * 37 + y * 11) & 0xff, x * 15, y * 31, (x * y * 7) & 0xff));
    return image;
}

bool SetProfile(CColorManager& cm, int slot, const Bytes& bytes)
{
    return cm.SetProfileData(slot, bytes.data(), static_cast<int>(bytes.size()));
}

TEST(ColorManager, FreshManagerIsOffAndLeavesImagesAlone)
{
    CColorManager cm;
    EXPECT_FALSE(cm.IsEnabled());
    EXPECT_FALSE(cm.IsCmykView());
    EXPECT_EQ(cm.GetIntent(), 0);
    EXPECT_TRUE(cm.GetBlackPointCompensation());
    EXPECT_TRUE(cm.GetUseOutputProfile());
    EXPECT_NE(cm.GetDisplayProfileName().find("sRGB"), std::string::npos);
    EXPECT_TRUE(cm.HasDisplayProfile());
    EXPECT_FALSE(cm.HasRgbProfile());
    // The display profile is there from the start, but without an RGB source profile there is
    // nothing to convert from.
    EXPECT_FALSE(cm.HasDisplayTransform());
    EXPECT_FALSE(cm.IsProofReady());

    // Switched on but without a transform, applying must leave the image alone, not blank it.
    cm.SetEnabled(true);
    CImage32 image = ColourGrid();
    const CImage32 before = ColourGrid();
    cm.ApplyToImage(image);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            ASSERT_EQ(image.GetPixel(x, y), before.GetPixel(x, y));
}

TEST(ColorManager, ProfileSlotsRefuseBadInput)
{
    CColorManager cm;
    const Bytes srgb = test::SrgbProfileBytes();
    ASSERT_FALSE(srgb.empty());
    // The two numbers just outside the valid slots, given with a good profile so that only the
    // slot can be the reason for refusal.
    EXPECT_FALSE(SetProfile(cm, 4, srgb));
    EXPECT_FALSE(SetProfile(cm, -1, srgb));

    ASSERT_TRUE(cm.SetRgbProfileData(srgb.data(), static_cast<int>(srgb.size())));
    EXPECT_EQ(cm.GetRgbProfileData(), srgb);
    EXPECT_FALSE(cm.GetRgbProfileName().empty());

    // Not a profile, and only a profile's header: the slot ends up empty.
    const Bytes garbage(200, 0x5a);
    const Bytes header(srgb.begin(), srgb.begin() + 100);
    for (const Bytes* bad : {&garbage, &header}) {
        // A good profile goes in before each bad one, so an empty slot afterwards shows that the
        // failed call cleared it.
        ASSERT_TRUE(SetProfile(cm, kColorSlotRgb, srgb));
        EXPECT_FALSE(SetProfile(cm, kColorSlotRgb, *bad));
        EXPECT_FALSE(cm.HasRgbProfile());
        EXPECT_TRUE(cm.GetRgbProfileName().empty());
        EXPECT_TRUE(cm.GetRgbProfileData().empty());
    }
    EXPECT_FALSE(cm.SetRgbProfileData(nullptr, 10));
    EXPECT_FALSE(cm.SetRgbProfileData(srgb.data(), 0));
}

TEST(ColorManager, SrgbToSrgbDisplayIsIdentityAndKeepsAlpha)
{
    CColorManager cm;
    const Bytes srgb = test::SrgbProfileBytes();
    ASSERT_TRUE(SetProfile(cm, kColorSlotRgb, srgb));
    cm.ResetTransforms();
    ASSERT_TRUE(cm.HasDisplayTransform());
    cm.SetEnabled(true);

    for (int intent = 0; intent < 4; ++intent) {
        cm.SetIntent(intent);
        // Rebuilds the transforms, so each pass tests the intent just set and not the one before
        // it.
        cm.ResetTransforms();
        CImage32 image = ColourGrid();
        const CImage32 before = ColourGrid();
        cm.ApplyToImage(image);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const TBpp32 a = image.GetPixel(x, y), b = before.GetPixel(x, y);
                // Alpha is carried over and not converted, so it has no tolerance; the colour
                // channels may be off by one from rounding.
                ASSERT_EQ(Channel(a, 24), Channel(b, 24));
                for (int shift : {0, 8, 16})
                    ASSERT_LE(std::abs(Channel(a, shift) - Channel(b, shift)), 1)
                        << "intent " << intent << " at " << x << "," << y;
            }
        }
    }
}

TEST(ColorManager, DisplayConversionStaysInsideTheClippedRectangle)
{
    CColorManager cm;
    ASSERT_TRUE(SetProfile(cm, kColorSlotRgb, test::SrgbProfileBytes()));
    // The proof view visibly changes saturated blue, which shows which
    // pixels were converted.
    ASSERT_TRUE(SetProfile(cm, kColorSlotCmyk, CmykBytes()));
    cm.SetCmykView(true);
    cm.ResetTransforms();
    ASSERT_TRUE(cm.IsProofReady());

    CImage32 image(8, 6);
    // Blue needs full cyan and magenta, which the profile cuts to half, so a converted pixel
    // cannot keep its value.
    image.Fill(Argb(0x80, 0, 0, 255));
    cm.ApplyRect(image, TRect(-3, 2, 6, 100)); // clips to x 0..2, y 2..5
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const bool inside = x < 3 && y >= 2;
            // Checks both ways at once: each pixel inside has to change and none outside may.
            EXPECT_EQ(image.GetPixel(x, y) != Argb(0x80, 0, 0, 255), inside) << x << "," << y;
            EXPECT_EQ(Channel(image.GetPixel(x, y), 24), 0x80);
        }
    cm.ApplyRect(image, TRect(20, 20, 5, 5)); // entirely outside: nothing, no fault
}

TEST(ColorManager, CmykProofChangesOutOfGamutColoursAndKeepsAlpha)
{
    CColorManager cm;
    const Bytes cmyk = CmykBytes();
    ASSERT_FALSE(cmyk.empty());
    // Starts at a value that is no answer, so the kind checked below must have been written by the
    // call.
    int kind = -1;
    std::string name;
    ASSERT_TRUE(DescribeIccProfile(cmyk.data(), static_cast<int>(cmyk.size()), kind, name));
    EXPECT_EQ(kind, kIccKindCmyk);
    EXPECT_EQ(name, "Half-ink test CMYK");

    ASSERT_TRUE(SetProfile(cm, kColorSlotRgb, test::SrgbProfileBytes()));
    ASSERT_TRUE(SetProfile(cm, kColorSlotCmyk, cmyk));
    cm.SetEnabled(true);
    cm.SetCmykView(true);
    cm.ResetTransforms();
    ASSERT_TRUE(cm.IsProofReady());

    // Blue, red, green and cyan need more than half of some ink and must shift. The pale (200,
    // 180, 170) needs only about 0.1 magenta and 0.15 yellow beside its black and stays within the
    // limit. The alphas include 0 and 1, because a transparent pixel's colour is converted as
    // well.
    struct Case {
        TBpp32 colour;
        bool inGamut;
    };
    const Case cases[] = {
        {Argb(0xff, 0, 0, 255), false},   {Argb(0x40, 255, 0, 0), false}, {Argb(0x01, 0, 255, 0), false},
        {Argb(0x00, 0, 255, 255), false}, {Argb(0xff, 128, 128, 128), true}, {Argb(0x7f, 255, 255, 255), true},
        {Argb(0xc0, 200, 180, 170), true},
    };
    CImage32 image(static_cast<int>(std::size(cases)), 1);
    for (int i = 0; i < image.width; ++i)
        image.SetPixel(i, 0, cases[i].colour);
    cm.ApplyToImage(image);
    for (int i = 0; i < image.width; ++i) {
        const TBpp32 in = cases[i].colour, out = image.GetPixel(i, 0);
        EXPECT_EQ(Channel(out, 24), Channel(in, 24)) << i;
        int worst = 0;
        for (int shift : {0, 8, 16})
            worst = std::max(worst, std::abs(Channel(out, shift) - Channel(in, shift)));
        // The 12 covers interpolation between table nodes. A capped colour moves much further:
        // blue with half the ink comes back with red near 128 where it had 0.
        if (cases[i].inGamut)
            EXPECT_LE(worst, 12) << "case " << i;
        else
            EXPECT_GE(worst, 40) << "case " << i;
    }

    // The CMYK export row follows the same separation.
    const std::uint8_t rgb[6] = {0, 0, 255, 255, 255, 255};
    // Four 16-bit inks per pixel: entries 0 to 3 belong to blue, 4 to 7 to white.
    std::uint16_t out[8] = {};
    cm.ConvertRowToCmyk(rgb, out, 2);
    EXPECT_NEAR(out[0], 32768, 1500); // cyan held at the ink limit
    EXPECT_NEAR(out[1], 32768, 1500);
    EXPECT_LE(out[2], 1500);
    for (int i = 4; i < 8; ++i)
        EXPECT_LE(out[i], 1500); // white takes no ink
}

TEST(ColorManager, ProofFallsBackToDisplayAndExportNeedsTheCmykView)
{
    CColorManager cm;
    ASSERT_TRUE(SetProfile(cm, kColorSlotRgb, test::SrgbProfileBytes()));
    cm.SetEnabled(true);
    cm.SetCmykView(true);
    cm.ResetTransforms();
    // The CMYK view is on but has no profile. The display transform must still be there to take
    // over, while the proof reports that it is not ready.
    EXPECT_TRUE(cm.HasDisplayTransform());
    EXPECT_FALSE(cm.IsProofReady());
    CImage32 image(1, 1);
    image.Fill(Argb(0xff, 0, 0, 255));
    cm.ApplyToImage(image);
    EXPECT_LE(std::abs(Channel(image.GetPixel(0, 0), 0) - 255), 1); // display conversion only

    // The sevens are markers: if one is still there afterwards, the call did not write to the row.
    std::uint16_t out[4] = {7, 7, 7, 7};
    const std::uint8_t rgb[3] = {0, 0, 255};
    cm.ConvertRowToCmyk(rgb, out, 1); // no CMYK profile: untouched
    EXPECT_EQ(out[0], 7);
    ASSERT_TRUE(SetProfile(cm, kColorSlotCmyk, CmykBytes()));
    cm.ResetTransforms();
    cm.SetCmykView(false);
    cm.ConvertRowToCmyk(rgb, out, 1); // view off: untouched
    EXPECT_EQ(out[0], 7);
    // The count is one past the last transform index and must be refused.
    EXPECT_FALSE(cm.DoTransform(kColorTransformCount, rgb, out, 1));
}

TEST(ColorManager, TransformsThatCannotBeBuiltAreMarked)
{
    CColorManager cm;
    // A CMYK profile in the RGB slot opens, but no RGB 8-bit transform can
    // start from it.
    ASSERT_TRUE(SetProfile(cm, kColorSlotRgb, CmykBytes()));
    cm.ResetTransforms();
    EXPECT_FALSE(cm.HasDisplayTransform());
    std::uint8_t rgb[3] = {1, 2, 3}, out[3] = {9, 9, 9};
    // A transform that could not be built reports failure and leaves the output as it was.
    EXPECT_FALSE(cm.DoTransform(kColorTransformDisplay, rgb, out, 1));
    EXPECT_EQ(out[0], 9);
    // A new profile clears the mark.
    ASSERT_TRUE(SetProfile(cm, kColorSlotRgb, test::SrgbProfileBytes()));
    // No ResetTransforms is called in between: setting the profile is enough for the next
    // conversion to build the transform again.
    EXPECT_TRUE(cm.DoTransform(kColorTransformDisplay, rgb, out, 1));
    EXPECT_LE(std::abs(out[0] - 1), 1);
}

TEST(ColorManager, CopyProfilesFromTakesProfilesAndSettings)
{
    CColorManager source;
    ASSERT_TRUE(SetProfile(source, kColorSlotCmyk, CmykBytes()));
    source.SetEnabled(true);
    source.SetCmykView(true);
    // These three settings are the opposite of a new manager's, so a target that kept its own
    // would be noticed.
    source.SetIntent(2);
    source.SetBlackPointCompensation(false);
    source.SetUseOutputProfile(false);

    CColorManager target;
    // The target has profiles in two slots that are empty in the source. Copying must empty them,
    // not just add what the source has.
    ASSERT_TRUE(SetProfile(target, kColorSlotRgb, test::SrgbProfileBytes()));
    ASSERT_TRUE(SetProfile(target, kColorSlotOutput, test::SrgbProfileBytes()));
    EXPECT_TRUE(target.CopyProfilesFrom(source));
    EXPECT_FALSE(target.HasRgbProfile());
    EXPECT_TRUE(target.GetOutputProfileData().empty());
    EXPECT_EQ(target.GetCmykProfileData(), source.GetCmykProfileData());
    EXPECT_EQ(target.GetCmykProfileName(), "Half-ink test CMYK");
    EXPECT_TRUE(target.IsEnabled());
    EXPECT_TRUE(target.IsCmykView());
    EXPECT_EQ(target.GetIntent(), 2);
    EXPECT_FALSE(target.GetBlackPointCompensation());
    EXPECT_FALSE(target.GetUseOutputProfile());
    EXPECT_EQ(target.GetDisplayProfileName(), source.GetDisplayProfileName());
}

TEST(ColorManager, SwapWithExchangesProfilesSettingsAndWorkingTransforms)
{
    CColorManager a;
    ASSERT_TRUE(SetProfile(a, kColorSlotRgb, test::SrgbProfileBytes()));
    a.SetEnabled(true);
    a.SetIntent(3);
    CColorManager b;
    ASSERT_TRUE(SetProfile(b, kColorSlotCmyk, CmykBytes()));
    b.SetBlackPointCompensation(false);
    const std::uint8_t rgb[3] = {10, 200, 30};
    std::uint8_t before[3] = {};
    // Converting before the swap makes sure that a transform is already built and has to move
    // along with its profile.
    ASSERT_TRUE(a.DoTransform(kColorTransformDisplay, rgb, before, 1));

    a.SwapWith(b);
    EXPECT_FALSE(a.HasRgbProfile());
    EXPECT_EQ(a.GetCmykProfileName(), "Half-ink test CMYK");
    EXPECT_FALSE(a.IsEnabled());
    EXPECT_FALSE(a.GetBlackPointCompensation());
    EXPECT_EQ(b.GetRgbProfileData(), test::SrgbProfileBytes());
    EXPECT_TRUE(b.IsEnabled());
    EXPECT_EQ(b.GetIntent(), 3);
    EXPECT_TRUE(b.GetBlackPointCompensation());
    // The transform went with its profiles and still converts the same.
    std::uint8_t after[3] = {};
    ASSERT_TRUE(b.DoTransform(kColorTransformDisplay, rgb, after, 1));
    // The same transform must give the same bytes, so no tolerance is allowed here.
    EXPECT_EQ(std::vector<std::uint8_t>(after, after + 3), std::vector<std::uint8_t>(before, before + 3));
}

TEST(ColorManager, OutputProfileIsTheDisplayTargetOnlyWhenChosen)
{
    CColorManager cm;
    const Bytes lab = LabBytes();
    ASSERT_TRUE(SetProfile(cm, kColorSlotOutput, lab));
    // The output profile takes over the display as soon as it is set, since its use is on by
    // default.
    EXPECT_EQ(cm.GetDisplayProfileName(), cm.GetProfileName(kColorSlotOutput));
    cm.SetUseOutputProfile(false);
    EXPECT_EQ(cm.GetDisplayProfileName(), cm.GetProfileName(kColorSlotSrgb));
    // Choosing not to use the output profile must not discard it.
    EXPECT_EQ(cm.GetOutputProfileData(), lab);
}

TEST(IccProfileList, ListsRgbAndCmykFilesOnly)
{
    // The directory has a fixed name and stays after the test, so a later run finds it again.
    // mkpath accepts that, and opening for writing truncates the old files.
    const QString dir = QDir::tempPath() + QStringLiteral("/icc_list");
    ASSERT_TRUE(QDir().mkpath(dir));
    // The file closes when the lambda returns, so its bytes are on disk before AddFile opens the
    // path it gets back.
    const auto write = [&dir](const char* name, const Bytes& bytes) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path.toStdWString();
    };
    CIccProfileList list;
    const std::wstring rgbPath = write("srgb.icc", test::SrgbProfileBytes());
    const std::wstring cmykPath = write("cmyk.icm", CmykBytes());
    list.AddFile(rgbPath);
    list.AddFile(cmykPath);
    // The Lab profile, the empty file, the plain text and the missing file must each be skipped
    // without leaving an entry.
    list.AddFile(write("lab.icc", LabBytes()));
    list.AddFile(write("empty.icc", {}));
    list.AddFile(write("text.icc", Bytes(300, 'x')));
    list.AddFile((dir + QStringLiteral("/missing.icc")).toStdWString());
    // Fatal, because the first entries are read right after.
    ASSERT_EQ(list.rgbPaths.size(), 1u);
    ASSERT_EQ(list.cmykPaths.size(), 1u);
    EXPECT_EQ(list.rgbPaths[0], rgbPath);
    EXPECT_EQ(list.cmykPaths[0], cmykPath);
    ASSERT_EQ(list.rgbNames.size(), 1u);
    EXPECT_EQ(list.cmykNames[0], "Half-ink test CMYK");

    list.TruncateNames(4);
    // The name is cut to four characters and three dots are added, so a shortened name is seven
    // long, the bound used for the RGB name too.
    EXPECT_EQ(list.cmykNames[0], "Half...");
    EXPECT_LE(list.rgbNames[0].size(), 7u);
    list.Clear();
    // Names and paths share an index, so all four lists have to be emptied together.
    EXPECT_TRUE(list.rgbPaths.empty() && list.rgbNames.empty() && list.cmykPaths.empty() && list.cmykNames.empty());
}

TEST(IccProfile, DescribeReportsOtherColourSpacesAsUnlisted)
{
    const Bytes lab = LabBytes();
    // The 7 is a marker: a profile that is not listed must leave the kind as it was.
    int kind = 7;
    std::string name;
    EXPECT_FALSE(DescribeIccProfile(lab.data(), static_cast<int>(lab.size()), kind, name));
    EXPECT_EQ(kind, 7);
    // A colour space signature that names none (the header's word at 16):
    // unlisted, its description still read.
    Bytes unnamed = test::SrgbProfileBytes();
    ASSERT_GT(unnamed.size(), 20u);
    const std::uint8_t signature[4] = {0xc0, 0x47, 0x42, 0x00};
    std::copy(signature, signature + 4, unnamed.begin() + 16);
    // Emptied first, so that text found afterwards proves the description was read although the
    // call returned false.
    name.clear();
    EXPECT_FALSE(DescribeIccProfile(unnamed.data(), static_cast<int>(unnamed.size()), kind, name));
    EXPECT_EQ(kind, 7);
    EXPECT_FALSE(name.empty());
    const Bytes garbage(100, 1);
    name = "unchanged";
    EXPECT_FALSE(DescribeIccProfile(garbage.data(), static_cast<int>(garbage.size()), kind, name));
    // Data that cannot be opened as a profile leaves the name alone, unlike a readable profile of
    // an unlisted kind.
    EXPECT_EQ(name, "unchanged");
    EXPECT_TRUE(GetIccProfileDescription(nullptr).empty());
}

}  // namespace colour_manager_test
} // namespace vorn
