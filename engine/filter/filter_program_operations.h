#pragma once
// The blurs, tone and colour filters of this library entered into the
// operation table of filter programs, so that their fs_ functions change
// pixels. A null filter context stands for a run over the whole image
// without a selection.
namespace vorn {

struct TFilterProgramOperations;

void InstallFilterLibraryOperations(TFilterProgramOperations& operations);

} // namespace vorn
