#pragma once
// The filters of this library that have no filter value (inversion,
// binarization, halftone, mask, fast blur, morphology, ...) entered into the
// operation table of filter programs, so that their fs_ functions change
// pixels. A null filter context stands for a run over the whole image
// without a selection.
namespace vorn {

struct TFilterProgramOperations;

void InstallFilterLibraryOperations(TFilterProgramOperations& operations);

} // namespace vorn
