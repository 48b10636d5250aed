#include "engine/document/clip_groups.h"

#include "engine/document/manga_document.h"

#include <unordered_map>

namespace vorn {
namespace {

// A pass-through folder is a base whatever its flags, as in the document's
// own queries.
bool IsMember(const CMangaLayer& layer)
{
    return !layer.IsClippingBase();
}

template <class TMap>
int Lookup(const TMap& map, int key)
{
    const auto it = map.find(key);
    return it == map.end() ? -1 : it->second;
}

} // namespace

void TClipGroups::Build(const CMangaDocument& document)
{
    const int n = document.LayerCount();
    clipBase.assign(static_cast<std::size_t>(n), -1);
    hasClippedAbove.assign(static_cast<std::size_t>(n), false);
    groupEndBase.assign(static_cast<std::size_t>(n), -1);

    // Upwards: per folder, the last clipping base.
    std::unordered_map<int, int> lastClipBase;
    for (int i = 0; i < n; ++i) {
        const CMangaLayer& layer = *document.GetLayer(i);
        if (!IsMember(layer))
            lastClipBase[layer.parentId] = i;
        clipBase[static_cast<std::size_t>(i)] = Lookup(lastClipBase, layer.parentId);
    }

    // Downwards: per folder, the next layer above and whether the group run
    // above goes on (a member comes before any base).
    std::unordered_map<int, int> nextAbove;
    std::unordered_map<int, bool> runGoesOn;
    for (int i = n - 1; i >= 0; --i) {
        const CMangaLayer& layer = *document.GetLayer(i);
        const auto k = static_cast<std::size_t>(i);
        if (IsMember(layer)) {
            const auto run = runGoesOn.find(layer.parentId);
            const bool goesOn = run != runGoesOn.end() && run->second;
            if (!goesOn)
                groupEndBase[k] = clipBase[k];
        } else {
            const int above = Lookup(nextAbove, layer.parentId);
            hasClippedAbove[k] = above >= 0 && !document.GetLayer(above)->IsClippingBase();
        }
        nextAbove[layer.parentId] = i;
        runGoesOn[layer.parentId] = IsMember(layer);
    }
}

} // namespace vorn
