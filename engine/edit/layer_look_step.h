#pragma once
// A dialog that changes the active layer's blend mode, opacity and colour
// live while it is open, and may then apply a pixel edit, commits both as
// one undo step: the look as it was when the dialog opened is recorded as
// the layer's properties (with the empty name) before the pixel edit runs,
// and the two records are grouped when the pixel edit records too.
// Needs context.document and context.history. Application thread.
#include "engine/support/pixel_types.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vorn {

class CMangaLayer;
struct TEditContext;

struct TLayerLook {
    std::int32_t mode = 0;
    std::uint8_t alpha = 255;
    TBpp32 color = 0;
};

TLayerLook LookOfLayer(const CMangaLayer& layer);
// Mode, opacity or colour differ; the colour's alpha byte does not count.
bool LookDiffers(const CMangaLayer& layer, const TLayerLook& look);

// Without an active layer, or with its look unchanged from initial, only
// the pixel edit runs. Otherwise the look is recorded first; when
// pixelsRecorded says the pixel edit will record, both records are bracketed
// as one group named groupName. The whole is one tentative step: when memory
// runs out for any part of it, the pixel edit's included, it is taken back,
// the layer's look put back to initial, and the call ends with a
// std::bad_alloc (the pixel edit then may not have run).
void CommitLayerLookWith(const TEditContext& context, const TLayerLook& initial, bool pixelsRecorded,
                         const std::string& groupName, const std::function<void()>& pixelEdit);

} // namespace vorn
