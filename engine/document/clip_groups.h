#pragma once
// The clipping structure of a layer table, worked out in one pass each way
// before a composite walks the layers, so that the walk asks no question
// that scans the table again (a scan per layer makes large clipping groups
// quadratic in the layer count per band). Each entry equals what the
// document's own per-layer query answers:
//   clipBase[i]        the layer whose clip buffer serves layer i: the
//                      nearest clipping base at or below i in its folder
//                      (CMangaDocument::GetClipBaseBuffer), -1 for none;
//   hasClippedAbove[i] layer i starts a clipping group
//                      (CMangaDocument::HasClippedLayersAbove);
//   groupEndBase[i]    the base of the group that ends at layer i, -1 when
//                      no group ends there (CMangaDocument::FindClipGroupBase).
// The layer tree must not change while the table is in use.
#include <vector>

namespace vorn {

class CMangaDocument;

struct TClipGroups {
    std::vector<int> clipBase;
    std::vector<bool> hasClippedAbove;
    std::vector<int> groupEndBase;

    void Build(const CMangaDocument& document);
};

} // namespace vorn
