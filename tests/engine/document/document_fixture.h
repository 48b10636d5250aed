#pragma once
// Small documents built layer by layer for the document model's tests, and
// the tree rules every layer operation must keep.
#include "engine/document/manga_document.h"
#include "engine/document/material_list.h"
#include "engine/image/image32.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace vorn::test {

struct TLayerPlan {
    std::uint32_t kind = kLayer32bpp;
    int id = 0;
    int parentId = -1;
};

// Layers bottom to top with the given kinds, ids and parents; the top layer
// is active.
inline void BuildLayers(CMangaDocument& doc, const std::vector<TLayerPlan>& plans, int w = 64, int h = 48)
{
    ASSERT_TRUE(doc.Reset(w, h));
    for (const TLayerPlan& plan : plans) {
        CMangaLayer* layer = doc.layers.AppendNew();
        ASSERT_NE(layer, nullptr);
        layer->document = &doc;
        ASSERT_TRUE(layer->Resize(w, h));
        layer->kind = plan.kind;
        layer->id = plan.id;
        layer->parentId = plan.parentId;
        if (plan.kind == kLayerFolder)
            layer->mode = kBlendThrough;
    }
    doc.SetActiveLayer(doc.LayerCount() - 1);
}

inline std::vector<int> Ids(const CMangaDocument& doc)
{
    std::vector<int> ids;
    for (int i = 0; i < doc.LayerCount(); ++i)
        ids.push_back(doc.GetLayer(i)->id);
    return ids;
}

inline std::vector<int> Parents(const CMangaDocument& doc)
{
    std::vector<int> parents;
    for (int i = 0; i < doc.LayerCount(); ++i)
        parents.push_back(doc.GetLayer(i)->parentId);
    return parents;
}

inline std::vector<int> SelectedFlags(const CMangaDocument& doc)
{
    std::vector<int> flags;
    for (int i = 0; i < doc.LayerCount(); ++i)
        flags.push_back(doc.layers.IsSelected(i) ? 1 : 0);
    return flags;
}

// Ids unique, every parent a folder of the document, every folder's
// contents the run directly below it, flags in step with the layers.
inline ::testing::AssertionResult TreeIsSound(const CMangaDocument& doc)
{
    if (doc.layers.list.count != doc.layers.selected.count)
        return ::testing::AssertionFailure() << "flag count differs from layer count";
    std::set<int> ids;
    for (int i = 0; i < doc.LayerCount(); ++i) {
        const CMangaLayer* layer = doc.GetLayer(i);
        if (!ids.insert(layer->id).second)
            return ::testing::AssertionFailure() << "id " << layer->id << " repeated";
        if (layer->document != &doc)
            return ::testing::AssertionFailure() << "layer " << i << " not owned by the document";
    }
    for (int i = 0; i < doc.LayerCount(); ++i) {
        const CMangaLayer* layer = doc.GetLayer(i);
        if (layer->parentId != -1) {
            const CMangaLayer* parent = doc.FindLayerById(layer->parentId);
            if (!parent || !parent->IsFolder())
                return ::testing::AssertionFailure() << "layer " << i << " has parent " << layer->parentId
                                                     << " that is no folder";
        }
        if (!layer->IsFolder())
            continue;
        const std::vector<int> members = doc.ListFolderMembers(i);
        for (std::size_t k = 0; k < members.size(); ++k)
            if (members[k] != i - static_cast<int>(members.size()) + static_cast<int>(k))
                return ::testing::AssertionFailure() << "folder " << i << " has a member outside its run";
    }
    return ::testing::AssertionSuccess();
}

// A 4 x 4 page: a 32-bit layer, green on its left half, inside a folder of
// `folderMode` whose material overlay is red all over.
inline void BuildFolderOverRedOverlay(CMangaDocument& doc, int folderMode)
{
    BuildLayers(doc, {{kLayer32bpp, 1, 10}, {kLayerFolder, 10, -1}}, 4, 4);
    ASSERT_TRUE(doc.GetLayer(0)->store32.FillRect(0, 0, 2, 4, 0xff00ff00u));
    CMangaLayer& folder = *doc.GetLayer(1);
    folder.mode = folderMode;
    CImage32 red(4, 4);
    red.Fill(0xffff0000u);
    folder.materials.ResizeOverlay(4, 4);
    TMaterialState centred; // a bitmap item is placed by its centre
    centred.x = 2;
    centred.y = 2;
    folder.materials.AddBitmap(red, centred, true);
}

} // namespace vorn::test
