#include "engine/document/vector_object_list.h"

#include "engine/document/manga_document.h"

#include <new>
#include <vector>

namespace vorn {

bool CopyVectorObjects(TVectorObjectList& target, const TVectorObjectList& source, CMangaDocument* doc)
{
    target.Clear();
    bool ok = true;
    for (int i = 0; i < source.Count(); ++i) {
        CMangaVectorObject* copy = target.AppendNew();
        if (!copy) {
            ok = false;
            break;
        }
        ok = copy->Assign(*source.Get(i), doc) && ok;
    }
    for (int i = 0; i < target.Count(); ++i)
        target.SetSelected(i, source.IsSelected(i));
    target.SyncSelection();
    return ok;
}

CMangaVectorObject* CMangaDocument::AddVectorObject(CMangaLayer* layer, int pos)
{
    if (!layer || !layer->IsVector())
        return nullptr;
    CMangaVectorObject* object = layer->objects.InsertNew(pos);
    if (object)
        object->SetDocument(this);
    return object;
}

CMangaVectorObject* CMangaDocument::GetVectorObject(int layerIndex, int objectIndex) const
{
    const CMangaLayer* layer = GetLayer(layerIndex);
    return layer ? layer->objects.Get(objectIndex) : nullptr;
}

bool MendVectorObjectLevels(TVectorObjectList& objects)
{
    bool whole = true;
    for (int i = 0; i < objects.Count(); ++i)
        whole = objects.Get(i)->MendLevels() && whole;
    return whole;
}

bool TurnVectorObjects(TVectorObjectList& objects, EStoreTurn turn)
{
    std::vector<TVectorObjectTurn> turned;
    try {
        turned = std::vector<TVectorObjectTurn>(static_cast<std::size_t>(objects.Count()));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int i = 0; i < objects.Count(); ++i)
        if (!objects.Get(i)->PrepareTurn(turn, turned[static_cast<std::size_t>(i)]))
            return false;
    for (int i = 0; i < objects.Count(); ++i)
        objects.Get(i)->CommitTurn(turn, turned[static_cast<std::size_t>(i)]);
    for (int i = 0; i < objects.Count(); ++i)
        objects.Get(i)->RedrawTurnedPixels();
    return true;
}

} // namespace vorn
