#include "engine/compose/clip_groups.h"

#include "engine/document/manga_document.h"

#include <unordered_map>

namespace vorn {
namespace {

bool IsMember(const CMangaLayer& layer)
{
    return layer.clipping || layer.masking;
}

bool IsPassThroughFolder(const CMangaLayer& layer)
{
    return layer.IsFolder() && layer.mode == kBlendThrough;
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

    // Upwards: per folder, the last clipping base and the last layer that
    // is neither clipping nor a mask (the base a group member names).
    std::vector<int> memberBase(static_cast<std::size_t>(n), -1);
    std::unordered_map<int, int> lastClipBase;
    std::unordered_map<int, int> lastPlain;
    for (int i = 0; i < n; ++i) {
        const CMangaLayer& layer = *document.GetLayer(i);
        if (layer.IsClippingBase())
            lastClipBase[layer.parentId] = i;
        clipBase[static_cast<std::size_t>(i)] = Lookup(lastClipBase, layer.parentId);
        if (IsMember(layer))
            memberBase[static_cast<std::size_t>(i)] = Lookup(lastPlain, layer.parentId);
        else
            lastPlain[layer.parentId] = i;
    }

    // Downwards: per folder, the next layer above and whether the group run
    // above goes on (a member that is no pass-through folder comes before
    // any plain layer; member pass-through folders neither end nor continue
    // it).
    std::unordered_map<int, int> nextAbove;
    std::unordered_map<int, bool> runGoesOn;
    for (int i = n - 1; i >= 0; --i) {
        const CMangaLayer& layer = *document.GetLayer(i);
        const auto k = static_cast<std::size_t>(i);
        if (IsMember(layer)) {
            const auto run = runGoesOn.find(layer.parentId);
            const bool goesOn = run != runGoesOn.end() && run->second;
            if (!goesOn)
                groupEndBase[k] = memberBase[k];
        } else {
            const int above = Lookup(nextAbove, layer.parentId);
            hasClippedAbove[k] = above >= 0 && !document.GetLayer(above)->IsClippingBase();
        }
        nextAbove[layer.parentId] = i;
        if (!IsMember(layer))
            runGoesOn[layer.parentId] = false;
        else if (!IsPassThroughFolder(layer))
            runGoesOn[layer.parentId] = true;
    }
}

} // namespace vorn
