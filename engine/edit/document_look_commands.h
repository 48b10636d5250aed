#pragma once
// The View menu's edits of how the document shows: its background colour,
// its transparent (checkerboard) background and its comic guide. Each is one
// undo step under its English name and returns whether it changed anything.
// Needs context.document and context.history. Application thread.
#include "engine/support/comic_guide.h"
#include "engine/support/pixel_types.h"

namespace vorn {

struct TEditContext;

// "Change Background Color": the background set to colour and the document
// marked modified. False, recording nothing, for the colour it has.
bool SetBackgroundColor(const TEditContext& context, TBpp32 colour);
// "Change Background Color": the transparent-background flag turned over.
// The modified mark is left as it is.
bool ToggleTransparentBackground(const TEditContext& context);
// "Change ComicGuide": the document's comic guide replaced by guide, the
// document marked modified.
bool SetComicGuide(const TEditContext& context, const TComicGuide& guide);

} // namespace vorn
