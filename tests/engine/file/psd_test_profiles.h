/*
 * Builds a CMYK output profile in memory and loads it into a colour manager. MakeCmykProfile opens
 * a pair of sRGB/Lab transforms, has Little CMS call the two samplers for the grid nodes of the
 * lookup tables, and turns the finished profile into bytes. Both samplers get the transforms
 * through one shared model object, which must outlive the sampling. EnableCmykProof sets the
 * profiles first and switches the manager on afterwards.
 */
#pragma once
// The CMYK printer profile the PSD suites need, made with Little CMS so the
// tests depend on no profile files: a simple ink model with grey-component
// replacement in both directions.
#include "engine/compose/colour_manager.h"
#include "tests/support/icc_profiles.h"

#include <lcms2.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vorn::test {

namespace detail {

struct TCmykModel {
    cmsHTRANSFORM rgbToLab = nullptr;
    cmsHTRANSFORM labToRgb = nullptr;
};

inline cmsInt32Number SampleCmykToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    const auto* m = static_cast<const TCmykModel*>(cargo);
    const double c = in[0] / 65535.0;
    const double mg = in[1] / 65535.0;
    const double y = in[2] / 65535.0;
    const double k = in[3] / 65535.0;
    const double rgb[3] = {(1 - c) * (1 - k), (1 - mg) * (1 - k), (1 - y) * (1 - k)};
    cmsCIELab lab;
    cmsDoTransform(m->rgbToLab, rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return TRUE;
}

// Moves 80 percent of the grey shared by the three inks into black and rescales the rest, so that
// SampleCmykToLab arrives at the same RGB. For a grey of 0.5, k is 0.4 and each ink 0.1 / 0.6 =
// 0.167; going back, 0.833 * 0.6 is 0.5.
inline cmsInt32Number SampleLabToCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    const auto* m = static_cast<const TCmykModel*>(cargo);
    cmsCIELab lab;
    cmsLabEncoded2Float(&lab, in);
    double rgb[3];
    cmsDoTransform(m->labToRgb, &lab, rgb, 1);
    double cmy[3];
    // Lab nodes outside the sRGB gamut can come back below 0 or above 1, hence the clamp.
    for (int i = 0; i < 3; ++i)
        cmy[i] = 1 - std::clamp(rgb[i], 0.0, 1.0);
    const double k = 0.8 * std::min({cmy[0], cmy[1], cmy[2]});
    // k is at most 0.8, so the divisor is at least 0.2. Adding 0.5 rounds to nearest, and full
    // ink, 65535.5, still truncates to 65535.
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<cmsUInt16Number>(std::clamp(k < 1 ? (cmy[i] - k) / (1 - k) : 0.0, 0.0, 1.0) * 65535 + 0.5);
    out[3] = static_cast<cmsUInt16Number>(k * 65535 + 0.5);
    return TRUE;
}

} // namespace detail

// A CMYK output profile (version 4) named "Test CMYK".
inline std::vector<std::uint8_t> MakeCmykProfile()
{
    detail::TCmykModel model;
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    model.rgbToLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    model.labToRgb = cmsCreateTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    // A transform keeps what it needs from its profiles, so both can be closed here.
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);

    std::vector<std::uint8_t> bytes;
    cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
    if (p && model.rgbToLab && model.labToRgb) {
        cmsSetProfileVersion(p, 4.3);
        cmsSetDeviceClass(p, cmsSigOutputClass);
        cmsSetColorSpace(p, cmsSigCmykData);
        cmsSetPCS(p, cmsSigLabData);
        cmsMLU* description = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(description, "en", "US", "Test CMYK");
        cmsWriteTag(p, cmsSigProfileDescriptionTag, description);
        cmsMLUfree(description);
        cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());

        // Tables in the "A curves, CLUT, B curves" form, with identity curves.
        cmsPipeline* toLab = cmsPipelineAlloc(nullptr, 4, 3);
        cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
        cmsStageSampleCLut16bit(clut, detail::SampleCmykToLab, &model, 0);
        cmsPipelineInsertStage(toLab, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
        cmsPipelineInsertStage(toLab, cmsAT_END, clut);
        cmsPipelineInsertStage(toLab, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
        cmsPipeline* toCmyk = cmsPipelineAlloc(nullptr, 3, 4);
        cmsStage* clut2 = cmsStageAllocCLut16bit(nullptr, 17, 3, 4, nullptr);
        cmsStageSampleCLut16bit(clut2, detail::SampleLabToCmyk, &model, 0);
        cmsPipelineInsertStage(toCmyk, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
        cmsPipelineInsertStage(toCmyk, cmsAT_END, clut2);
        cmsPipelineInsertStage(toCmyk, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
        cmsWriteTag(p, cmsSigAToB0Tag, toLab);
        cmsWriteTag(p, cmsSigBToA0Tag, toCmyk);
        // The profile holds its own copy of a written tag, and freeing a pipeline frees the stages
        // inserted into it.
        cmsPipelineFree(toLab);
        cmsPipelineFree(toCmyk);
        bytes = ProfileBytes(p);
    } else if (p) {
        cmsCloseProfile(p);
    }
    if (model.rgbToLab)
        cmsDeleteTransform(model.rgbToLab);
    if (model.labToRgb)
        cmsDeleteTransform(model.labToRgb);
    return bytes;
}

// Colour management on with sRGB and the test CMYK profile, and the CMYK
// view on: what the flat CMYK export asks for. False when a profile was
// refused.
inline bool EnableCmykProof(CColorManager& cm)
{
    // A refused profile returns before the manager is enabled.
    const std::vector<std::uint8_t> srgb = SrgbProfileBytes();
    const std::vector<std::uint8_t> cmyk = MakeCmykProfile();
    if (!cm.SetRgbProfileData(srgb.data(), static_cast<int>(srgb.size())) ||
        !cm.SetCmykProfileData(cmyk.data(), static_cast<int>(cmyk.size())))
        return false;
    cm.SetEnabled(true);
    cm.SetCmykView(true);
    cm.ResetTransforms();
    return true;
}

} // namespace vorn::test
