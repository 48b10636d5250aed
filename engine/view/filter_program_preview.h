#pragma once
// A filter program run over the live filter preview of a canvas view.
#include "engine/support/pixel_types.h"

namespace vorn {

class CMangaFilterProgram;
class CMangaView;

// One run over the view's filter preview (refreshed with a margin of 32), at
// the preview's level; never recorded. Without a preview, or on a layer
// other than 32- or 8-bit, nothing runs and the program's error text says
// why.
bool RunFilterProgramOnPreview(CMangaFilterProgram& program, CMangaView* view, const TBpp32* fore, const TBpp32* back);

} // namespace vorn
