#pragma once
// Named drawing guides a document keeps (its snap list): the current guide of
// the engine's snap settings taken into an entry, an entry made the current
// guide again, and the list's order, newest or most recently used first and
// never longer than ten. Application thread.
#include "engine/document/document_guides.h"

#include <vector>

namespace vorn {
struct TSnapSettings;
}

constexpr int kMaxSnapPresets = 10;

// The entry kinds: 0 parallel, 1 radial, 2 circle, 3 curve, 4 vanishing
// point. The guides without a stored form (off, crisscross, 3D) give -1.
int snapPresetKindOf(int snapKind);

// The current guide under `name`; its kind is -1 for a guide that cannot be
// stored.
vorn::TSnapRuler captureSnapPreset(const vorn::TSnapSettings& snap, const std::wstring& name);
// Makes the entry the current guide; an entry of an unknown kind changes
// nothing and answers false.
bool applySnapPreset(const vorn::TSnapRuler& preset, vorn::TSnapSettings& snap);

// Puts the entry first and drops what lies past the tenth.
void insertSnapPreset(std::vector<vorn::TSnapRuler>& list, vorn::TSnapRuler preset);
// Moves entry `index` to the front and answers a pointer to it there; null
// for an index outside the list.
const vorn::TSnapRuler* useSnapPreset(std::vector<vorn::TSnapRuler>& list, int index);
