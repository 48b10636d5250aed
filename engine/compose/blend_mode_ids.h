#pragma once
// The layer blend ids as stored in documents, apart from the blend code so
// that layer records can name them without pulling in the pixel kernels.

namespace vorn {

enum EBlendMode : int {
    kBlendThrough = 0,
    kBlendNormal,
    kBlendMultiply,
    kBlendAdd,
    kBlendInverse,
    kBlendDivide,
    kBlendOverlay,
    kBlendScreen,
    kBlendLighten,
    kBlendDarken,
    kBlendDifference,
    kBlendDodge,
    kBlendBurn,
    kBlendSoftLight,
    kBlendHardLight,
    kBlendHue,
    kBlendSaturation,
    kBlendColor,
    kBlendLuminosity,
    kBlendModeCount
};

}  // namespace vorn
