#pragma once
// A document's colour management: its settings, up to four ICC profiles and
// the three transforms built from them on Little CMS 2, and the in-place
// display conversion of composed images.
//
// Profile slots: 0 the built-in sRGB profile (display target when no output
// profile is used; no ICC bytes kept), 1 the output (monitor) profile, 2 the
// CMYK profile (soft proof and CMYK export), 3 the document's RGB profile.
// Transforms: 0 display (slot 3 -> display target, RGB 8-bit), 1 RGB to CMYK
// (slot 3 -> slot 2, CMYK 16-bit), 2 CMYK to display (slot 2 -> target).
// They are built when first needed; a transform that cannot be built is
// marked and not tried again until the marks are cleared.
//
// No lock: profiles, settings and building happen on the application
// thread. The view calls PrepareTransforms before rendering, so worker
// threads only run transforms that exist already.
#include "engine/image/image32.h"
#include "engine/support/rect.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QString;

namespace vorn {

constexpr int kColorSlotSrgb = 0;
constexpr int kColorSlotOutput = 1;
constexpr int kColorSlotCmyk = 2;
constexpr int kColorSlotRgb = 3;
constexpr int kColorSlotCount = 4;

constexpr int kColorTransformDisplay = 0;
constexpr int kColorTransformRgbToCmyk = 1;
constexpr int kColorTransformCmykToDisplay = 2;
constexpr int kColorTransformCount = 3;

class CColorManager {
public:
    CColorManager();
    ~CColorManager();
    CColorManager(const CColorManager&) = delete;
    CColorManager& operator=(const CColorManager&) = delete;

    // --- Settings (intent, black point and output choice take effect at
    // the next ResetTransforms) ----------------------------------------------
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }
    bool IsCmykView() const { return cmykView_; }
    void SetCmykView(bool on) { cmykView_ = on; }
    // 0 perceptual, 1 saturation, 2 relative, 3 absolute colorimetric;
    // other values work as perceptual.
    int GetIntent() const { return intent_; }
    void SetIntent(int intent) { intent_ = intent; }
    bool GetBlackPointCompensation() const { return blackPointCompensation_; }
    void SetBlackPointCompensation(bool on) { blackPointCompensation_ = on; }
    bool GetUseOutputProfile() const { return useOutputProfile_; }
    void SetUseOutputProfile(bool on) { useOutputProfile_ = on; }

    // --- Profiles --------------------------------------------------------------
    // Replaces the slot's profile. False for a slot above 3 and for bytes that
    // are no profile; the slot is then empty. Built transforms stay until
    // ResetTransforms.
    [[nodiscard]] bool SetProfileData(int slot, const std::uint8_t* bytes, int size);
    [[nodiscard]] bool SetOutputProfileData(const std::uint8_t* bytes, int size) { return SetProfileData(kColorSlotOutput, bytes, size); }
    [[nodiscard]] bool SetCmykProfileData(const std::uint8_t* bytes, int size) { return SetProfileData(kColorSlotCmyk, bytes, size); }
    [[nodiscard]] bool SetRgbProfileData(const std::uint8_t* bytes, int size) { return SetProfileData(kColorSlotRgb, bytes, size); }
    void ClearProfile(int slot);
    void ClearOutputProfile() { ClearProfile(kColorSlotOutput); }
    void ClearCmykProfile() { ClearProfile(kColorSlotCmyk); }
    void ClearRgbProfile() { ClearProfile(kColorSlotRgb); }

    bool HasRgbProfile() const { return profiles_[kColorSlotRgb] != nullptr; }
    bool HasCmykProfile() const { return profiles_[kColorSlotCmyk] != nullptr; }
    bool HasDisplayProfile() const { return profiles_[kColorSlotOutput] || profiles_[kColorSlotSrgb]; }
    const std::string& GetRgbProfileName() const { return names_[kColorSlotRgb]; }
    const std::string& GetCmykProfileName() const { return names_[kColorSlotCmyk]; }
    const std::string& GetDisplayProfileName() const { return names_[DisplayTargetSlot()]; }
    const std::string& GetProfileName(int slot) const { return names_[static_cast<std::size_t>(slot)]; }
    const std::vector<std::uint8_t>& GetRgbProfileData() const { return data_[kColorSlotRgb]; }
    const std::vector<std::uint8_t>& GetCmykProfileData() const { return data_[kColorSlotCmyk]; }
    const std::vector<std::uint8_t>& GetOutputProfileData() const { return data_[kColorSlotOutput]; }

    // Takes over another manager's profiles (slots 1 to 3) and settings, then
    // resets the transforms. False when a profile could not be had (memory
    // ran out inside Little CMS): its slot is then empty.
    [[nodiscard]] bool CopyProfilesFrom(const CColorManager& other);
    // Everything, profiles, settings and transforms, exchanged with other;
    // needs no memory, so a kept copy can always be put back.
    void SwapWith(CColorManager& other) noexcept;

    // Embedded profile of an image file into slot 3; colour management is
    // switched on when the display transform can then be built. True when a
    // profile was loaded.
    bool LoadPngIccProfile(const QString& path);
    bool LoadJpegIccProfile(const QString& path);

    // --- Transforms ----------------------------------------------------------
    void BuildTransform(int kind);
    void PrepareTransforms();
    // Deletes the transforms, clears the failure marks and builds them anew.
    void ResetTransforms();
    bool HasDisplayTransform();
    // The RGB-to-CMYK and CMYK-to-display transforms both exist.
    bool IsProofReady();
    // Runs a transform over pixelCount pixels in its own formats (RGB 8-bit
    // triples, CMYK 16-bit quadruples). False when it cannot be built.
    [[nodiscard]] bool DoTransform(int kind, const void* input, void* output, int pixelCount);

    // Converts for display in place; alpha is never touched. Nothing happens
    // without a display transform. Safe on worker threads once the
    // transforms are prepared, on disjoint rectangles.
    void ApplyToImage(CImage32& image);
    void ApplyRect(CImage32& image, const TRect& rect);
    void ApplyDisplayRect(CImage32& image, const TRect& rect);
    void ApplyProofRect(CImage32& image, const TRect& rect);

    // RGB 8-bit triples to CMYK 16-bit quadruples for the CMYK export; the
    // output is untouched unless the CMYK view is on and both the display
    // and the RGB-to-CMYK transform exist.
    void ConvertRowToCmyk(const std::uint8_t* rgb, std::uint16_t* cmyk, int pixelCount);

private:
    int DisplayTargetSlot() const;
    bool LoadEmbeddedProfile(const std::vector<std::uint8_t>& bytes);
    void DeleteTransforms();

    bool enabled_ = false;
    bool cmykView_ = false;
    int intent_ = 0;
    bool blackPointCompensation_ = true;
    bool useOutputProfile_ = true;
    std::array<void*, kColorTransformCount> transforms_{};
    std::array<void*, kColorSlotCount> profiles_{};
    std::array<std::string, kColorSlotCount> names_;
    std::array<std::vector<std::uint8_t>, kColorSlotCount> data_;
    std::array<bool, kColorTransformCount> transformFailed_{};
};

} // namespace vorn
