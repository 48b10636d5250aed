#pragma once
// A copy of a composited piece into a large result image that the copy
// itself will not read again: whole cache lines of the destination are
// written straight to memory (non-temporal stores), which spares the read
// of every destination line that an ordinary store makes before writing
// it: a composite reads each layer once and writes the result once, so an
// ordinary copy adds a whole read of the result to that. The
// lines at either end of a row, shared with pixels the copy does not own,
// take ordinary stores. The stores are fenced before the call returns, so
// another thread that synchronises with the caller sees them.
#include "engine/image/image32.h"

namespace vorn {

// Copies `source` into `target` at (dx, dy), clipped to the target, as
// CImage32::Copy does. False when nothing of it lies inside the target.
bool CopyImageStreamed(CImage32& target, int dx, int dy, const CImage32& source);

} // namespace vorn
