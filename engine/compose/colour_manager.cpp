/*
 * Converts image rows between ICC profiles with Little CMS, either straight to the display target
 * or through CMYK and back as a proof. Profiles sit in slots together with the bytes they were
 * opened from, and transforms are built from them on first use and then kept. A transform that
 * could not be had is marked as failed so that it is not tried again for each row. Because a built
 * transform is reused as it is, a change of profile or intent takes effect only after
 * ResetTransforms.
 */
#include "engine/compose/colour_manager.h"

#include "engine/compose/embedded_icc.h"
#include "engine/compose/icc_profile.h"

#include <QString>

#include <lcms2.h>

#include <memory>
#include <new>
#include <utility>

namespace vorn {

namespace {

// The stored intent is the dialog's order; Little CMS numbers saturation
// and relative colorimetric the other way round.
cmsUInt32Number LcmsIntent(int stored)
{
    switch (stored) {
    case 1: return INTENT_SATURATION;
    case 2: return INTENT_RELATIVE_COLORIMETRIC;
    case 3: return INTENT_ABSOLUTE_COLORIMETRIC;
    // Covers the stored 0 and any value outside the dialog's range.
    default: return INTENT_PERCEPTUAL;
    }
}

std::unique_ptr<std::uint8_t[]> AllocateRow(std::size_t bytes)
{
    // Running out of memory gives null instead of an exception; the callers test for it and leave
    // the image unconverted.
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[bytes]);
}

// TBpp32 is B, G, R, A in memory; the transforms take R, G, B.
void PackRgb(const TBpp32* src, std::uint8_t* rgb, int count)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(src);
    for (int i = 0; i < count; ++i, p += 4, rgb += 3) {
        rgb[0] = p[2];
        rgb[1] = p[1];
        rgb[2] = p[0];
    }
}

void UnpackRgb(const std::uint8_t* rgb, TBpp32* dst, int count)
{
    auto* p = reinterpret_cast<std::uint8_t*>(dst);
    for (int i = 0; i < count; ++i, p += 4, rgb += 3) {
        // Only three of the four bytes are written, so the pixel's alpha in p[3] survives the
        // conversion.
        p[2] = rgb[0];
        p[1] = rgb[1];
        p[0] = rgb[2];
    }
}

bool ClipToImage(const CImage32& image, const TRect& rect, TRect& outClipped)
{
    outClipped = rect;
    outClipped.ClipToSize(image.width, image.height);
    return outClipped.width > 0 && outClipped.height > 0;
}

} // namespace

CColorManager::CColorManager()
{
    // This slot is the fallback display target. It has no bytes in data_, and CopyProfilesFrom
    // leaves it out because every manager creates its own.
    profiles_[kColorSlotSrgb] = cmsCreate_sRGBProfile();
    names_[kColorSlotSrgb] = GetIccProfileDescription(profiles_[kColorSlotSrgb]);
}

CColorManager::~CColorManager()
{
    DeleteTransforms();
    for (int slot = 0; slot < kColorSlotCount; ++slot)
        ClearProfile(slot);
}

bool CColorManager::SetProfileData(int slot, const std::uint8_t* bytes, int size)
{
    if (slot < 0 || slot >= kColorSlotCount)
        return false;
    // A pair that was refused or incomplete may work with the new profile, so all kinds may be
    // tried again. Transforms already built stay in use until ResetTransforms.
    transformFailed_.fill(false);
    // The old profile goes before the new bytes are looked at, so a failure below leaves the slot
    // empty. The bytes must not be this slot's own copy in data_, which is emptied here.
    ClearProfile(slot);
    if (!bytes || size <= 0)
        return false;
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes, static_cast<cmsUInt32Number>(size));
    if (!profile)
        return false;
    const auto s = static_cast<std::size_t>(slot);
    profiles_[s] = profile;
    names_[s] = GetIccProfileDescription(profile);
    // The raw bytes are kept so that CopyProfilesFrom can open a second, independent profile from
    // them; a handle belongs to one manager, which closes it.
    data_[s].assign(bytes, bytes + size);
    return true;
}

void CColorManager::ClearProfile(int slot)
{
    if (slot < 0 || slot >= kColorSlotCount)
        return;
    const auto s = static_cast<std::size_t>(slot);
    if (profiles_[s])
        cmsCloseProfile(profiles_[s]);
    profiles_[s] = nullptr;
    names_[s].clear();
    data_[s].clear();
}

int CColorManager::DisplayTargetSlot() const
{
    // The output profile is the target only when it is both switched on and loaded; otherwise the
    // target is sRGB.
    return useOutputProfile_ && profiles_[kColorSlotOutput] ? kColorSlotOutput : kColorSlotSrgb;
}

bool CColorManager::CopyProfilesFrom(const CColorManager& other)
{
    // Copying from itself would make SetProfileData empty the very bytes it is about to read.
    if (&other == this)
        return true;
    bool whole = true;
    for (const int slot : {kColorSlotOutput, kColorSlotRgb, kColorSlotCmyk}) {
        const auto& bytes = other.data_[static_cast<std::size_t>(slot)];
        // The call stands before "&& whole" so that one failed slot does not keep the later slots
        // from being copied.
        if (other.profiles_[static_cast<std::size_t>(slot)] && !bytes.empty())
            whole = SetProfileData(slot, bytes.data(), static_cast<int>(bytes.size())) && whole;
        else
            ClearProfile(slot);
    }
    // The settings are taken over before ResetTransforms, because the intent, the black-point
    // switch and the choice of target go into the transforms it builds.
    enabled_ = other.enabled_;
    cmykView_ = other.cmykView_;
    intent_ = other.intent_;
    blackPointCompensation_ = other.blackPointCompensation_;
    useOutputProfile_ = other.useOutputProfile_;
    ResetTransforms();
    return whole;
}

// Handles change owner without being reopened, and built transforms and failure marks move along
// with their profiles, so nothing has to be rebuilt.
void CColorManager::SwapWith(CColorManager& other) noexcept
{
    std::swap(enabled_, other.enabled_);
    std::swap(cmykView_, other.cmykView_);
    std::swap(intent_, other.intent_);
    std::swap(blackPointCompensation_, other.blackPointCompensation_);
    std::swap(useOutputProfile_, other.useOutputProfile_);
    transforms_.swap(other.transforms_);
    profiles_.swap(other.profiles_);
    names_.swap(other.names_);
    data_.swap(other.data_);
    transformFailed_.swap(other.transformFailed_);
}

bool CColorManager::LoadEmbeddedProfile(const std::vector<std::uint8_t>& bytes)
{
    const bool loaded = SetRgbProfileData(bytes.data(), static_cast<int>(bytes.size()));
    // The display transform may still come from the previous RGB profile, and BuildTransform would
    // keep it.
    ResetTransforms();
    BuildTransform(kColorTransformDisplay);
    // Management is switched on only if the profile gives a usable display transform, and it is
    // not switched off otherwise. The result reports only whether the profile was loaded.
    if (transforms_[kColorTransformDisplay])
        enabled_ = true;
    return loaded;
}

bool CColorManager::LoadPngIccProfile(const QString& path)
{
    std::vector<std::uint8_t> bytes;
    return ReadPngIccProfile(path, bytes) && LoadEmbeddedProfile(bytes);
}

bool CColorManager::LoadJpegIccProfile(const QString& path)
{
    std::vector<std::uint8_t> bytes;
    return ReadJpegIccProfile(path, bytes) && LoadEmbeddedProfile(bytes);
}

void CColorManager::BuildTransform(int kind)
{
    if (kind < 0 || kind >= kColorTransformCount)
        return;
    const auto k = static_cast<std::size_t>(kind);
    if (transforms_[k] || transformFailed_[k])
        return;
    void* const target = profiles_[static_cast<std::size_t>(DisplayTargetSlot())];
    void* const rgb = profiles_[kColorSlotRgb];
    void* const cmyk = profiles_[kColorSlotCmyk];
    void *from = nullptr, *to = nullptr;
    cmsUInt32Number fromFormat = TYPE_RGB_8, toFormat = TYPE_RGB_8;
    switch (kind) {
    case kColorTransformDisplay:
        from = rgb;
        to = target;
        break;
    case kColorTransformRgbToCmyk:
        from = rgb;
        to = cmyk;
        // Four channels of 16 bits make 8 bytes a pixel, the size ApplyProofRect allocates for its
        // middle row.
        toFormat = TYPE_CMYK_16;
        break;
    // The remaining kind is the second half of the proof, from CMYK to the display target.
    default:
        from = cmyk;
        to = target;
        fromFormat = TYPE_CMYK_16;
        break;
    }
    // A missing profile is not marked as failed here; DoTransform does that when a conversion is
    // actually asked for.
    if (!from || !to)
        return;
    // Without the one-pixel cache a transform keeps no state while it runs,
    // so parallel bands may share it once it is built.
    const cmsUInt32Number flags =
        (blackPointCompensation_ ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0) | cmsFLAGS_NOCACHE;
    transforms_[k] = cmsCreateTransform(from, fromFormat, to, toFormat, LcmsIntent(intent_), flags);
    // Little CMS refusing a pair of profiles is not worth asking again for
    // every image; a profile change clears the mark.
    if (!transforms_[k])
        transformFailed_[k] = true;
}

void CColorManager::PrepareTransforms()
{
    // BuildTransform writes the shared arrays without a lock, so this has to run before parallel
    // bands start converting.
    for (int kind = 0; kind < kColorTransformCount; ++kind)
        BuildTransform(kind);
}

void CColorManager::DeleteTransforms()
{
    for (void*& transform : transforms_) {
        if (transform)
            cmsDeleteTransform(transform);
        transform = nullptr;
    }
}

void CColorManager::ResetTransforms()
{
    DeleteTransforms();
    // The marks must be cleared before the rebuild, as BuildTransform skips any kind that carries
    // one.
    transformFailed_.fill(false);
    PrepareTransforms();
}

bool CColorManager::HasDisplayTransform()
{
    BuildTransform(kColorTransformDisplay);
    return transforms_[kColorTransformDisplay] != nullptr;
}

bool CColorManager::IsProofReady()
{
    BuildTransform(kColorTransformRgbToCmyk);
    BuildTransform(kColorTransformCmykToDisplay);
    return transforms_[kColorTransformRgbToCmyk] && transforms_[kColorTransformCmykToDisplay];
}

bool CColorManager::DoTransform(int kind, const void* input, void* output, int pixelCount)
{
    if (kind < 0 || kind >= kColorTransformCount || pixelCount < 0)
        return false;
    const auto k = static_cast<std::size_t>(kind);
    if (transformFailed_[k])
        return false;
    BuildTransform(kind);
    if (!transforms_[k]) {
        // This also marks kinds that lack a profile, so later rows return at once until
        // SetProfileData or ResetTransforms clears the mark.
        transformFailed_[k] = true;
        return false;
    }
    cmsDoTransform(transforms_[k], input, output, static_cast<cmsUInt32Number>(pixelCount));
    return true;
}

void CColorManager::ApplyToImage(CImage32& image)
{
    // The switch is checked here and not in ApplyRect, which converts even while management is
    // off.
    if (enabled_)
        ApplyRect(image, TRect(0, 0, image.width, image.height));
}

void CColorManager::ApplyRect(CImage32& image, const TRect& rect)
{
    if (!HasDisplayTransform())
        return;
    // If either half of the proof cannot be built, the image still gets the plain display
    // conversion.
    if (cmykView_ && IsProofReady())
        ApplyProofRect(image, rect);
    else
        ApplyDisplayRect(image, rect);
}

void CColorManager::ApplyDisplayRect(CImage32& image, const TRect& rect)
{
    TRect r;
    if (!ClipToImage(image, rect, r))
        return;
    // Packed RGB takes 3 bytes a pixel, so a clipped width of 100 needs 300 bytes. One pair of
    // buffers serves all rows.
    const auto rowBytes = static_cast<std::size_t>(r.width) * 3;
    auto in = AllocateRow(rowBytes);
    auto out = AllocateRow(rowBytes);
    if (!in || !out)
        return;
    for (int y = r.y; y < r.y + r.height; ++y) {
        TBpp32* row = image.PixelPtrFast(r.x, y);
        PackRgb(row, in.get(), r.width);
        if (!DoTransform(kColorTransformDisplay, in.get(), out.get(), r.width))
            return;
        UnpackRgb(out.get(), row, r.width);
    }
}

void CColorManager::ApplyProofRect(CImage32& image, const TRect& rect)
{
    TRect r;
    if (!ClipToImage(image, rect, r))
        return;
    const auto rowBytes = static_cast<std::size_t>(r.width) * 3;
    auto in = AllocateRow(rowBytes);
    auto cmyk = AllocateRow(static_cast<std::size_t>(r.width) * 8);
    auto out = AllocateRow(rowBytes);
    if (!in || !cmyk || !out)
        return;
    for (int y = r.y; y < r.y + r.height; ++y) {
        TBpp32* row = image.PixelPtrFast(r.x, y);
        PackRgb(row, in.get(), r.width);
        // The row goes to CMYK and back to the display target, so colours the CMYK profile cannot
        // hold show as they would come out.
        if (!DoTransform(kColorTransformRgbToCmyk, in.get(), cmyk.get(), r.width)
            || !DoTransform(kColorTransformCmykToDisplay, cmyk.get(), out.get(), r.width))
            return;
        UnpackRgb(out.get(), row, r.width);
    }
}

void CColorManager::ConvertRowToCmyk(const std::uint8_t* rgb, std::uint16_t* cmyk, int pixelCount)
{
    // When the display transform is absent, the CMYK view is off or the conversion fails, cmyk is
    // left untouched and the caller is not told, so the buffer needs defined contents beforehand.
    if (HasDisplayTransform() && cmykView_)
        (void)DoTransform(kColorTransformRgbToCmyk, rgb, cmyk, pixelCount);
}

} // namespace vorn
