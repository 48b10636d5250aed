#pragma once
// The object table of a vector layer: TSelectableList over vector objects,
// bottom (drawn first) to top, with one selection flag per object. Its
// select-only operation ignores an index outside the table, where the
// general table would still move the current entry.
#include "engine/document/vector_object.h"
#include "engine/support/ptr_list.h"

namespace vorn {

using TVectorObjectList = TSelectableList<CMangaVectorObject>;

inline constexpr int kVectorObjectCapacity = 1024;

template <>
inline void TSelectableList<CMangaVectorObject>::SelectOnly(int i)
{
    if (!list.IsIndex(i))
        return;
    list.current = i;
    if (i < selected.count) {
        selected.current = i;
        ClearSelection();
        SetSelected(i, true);
    }
}

// The objects of `source` copied into `target` (emptied first) as objects
// of doc, with their selection flags; the current entry is then re-synced.
// False when some object could not be copied whole.
[[nodiscard]] bool CopyVectorObjects(TVectorObjectList& target, const TVectorObjectList& source, CMangaDocument* doc);

// Every object turned with the page (see CMangaVectorObject::PrepareTurn)
// and its pictures drawn again: all of them, or none when memory ran out
// (false).
[[nodiscard]] bool TurnVectorObjects(TVectorObjectList& objects, EStoreTurn turn);

// The levels of every object's picture mended (CMangaVectorObject::
// MendLevels); true when all are whole.
bool MendVectorObjectLevels(TVectorObjectList& objects);

} // namespace vorn
