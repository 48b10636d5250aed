#pragma once
// A filter program run over the document's active layer, as the Filter
// menu's script command runs it.
#include "engine/support/pixel_types.h"

namespace vorn {

class CMangaDocument;
class CMangaFilterProgram;
struct TEditContext;

// One run over the document's active layer (32- or 8-bit), through the
// current selection at the layer's offset. With an edit context the run is
// one undo step (recorded before, the layer compacted after, also when main
// fails); without one nothing is recorded. A run cancelled through the
// program's progress answer leaves the layer exactly as it was and records
// nothing (with an edit context); so does a run that could not make a tile
// it wrote or ran out of memory, or whose step could not be recorded, which
// gives false with "not enough memory: the layer is left as it was" and,
// with outOfMemory, true stored there (false otherwise). Other layer kinds
// give "Unsupported Layer Type: <kind>" as the program's error text and
// change nothing.
bool RunFilterProgramOnCurrentLayer(CMangaFilterProgram& program, CMangaDocument* document, const TEditContext* tools,
                                    const TBpp32* fore, const TBpp32* back, bool* outOfMemory = nullptr);

} // namespace vorn
