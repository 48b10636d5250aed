#pragma once
// Reordering of the layer table together with its panel-selection flags: the
// two operations the reordering commands share. Both lists of a
// TSelectableList move by one rule, so a layer and its flag never part.
#include "engine/support/ptr_list.h"

#include <algorithm>
#include <vector>

namespace vorn {

// The `length` entries from `start` are taken out and put back, in order, in
// front of the entry at `destination` (destination == count: at the top);
// when the destination lies above the block the block ends at destination -
// length, below it at destination, inside it (or just above it) nowhere new.
// The current index becomes the block's last entry at its new place. False,
// with nothing changed, for fewer than two entries, a start outside the list,
// a destination outside 0..count, a destination equal to start, or a block
// that does not fit.
template <class T>
bool MoveBlock(TPtrList<T>& list, int destination, int start, int length)
{
    const int count = list.count;
    if (count < 2 || start < 0 || start >= count || destination < 0 || destination > count || destination == start
        || length < 1 || length > count - start)
        return false;
    int newStart = start;
    if (destination >= start + length) {
        std::rotate(list.items + start, list.items + start + length, list.items + destination);
        newStart = destination - length;
    } else if (destination < start) {
        std::rotate(list.items + destination, list.items + start, list.items + start + length);
        newStart = destination;
    }
    list.current = newStart + length - 1;
    return true;
}

template <class T>
bool MoveBlock(TSelectableList<T>& table, int destination, int start, int length)
{
    (void)MoveBlock(table.selected, destination, start, length);
    return MoveBlock(table.list, destination, start, length);
}

// Both lists put into a new order: entry k becomes the old entry order[k].
// Nothing when order is not a permutation of the table's indexes.
template <class T>
void ApplyOrder(TSelectableList<T>& table, const std::vector<int>& order)
{
    const int count = table.list.count;
    if (static_cast<int>(order.size()) != count || table.selected.count != count)
        return;
    std::vector<bool> seen(static_cast<std::size_t>(count), false);
    for (int i : order) {
        if (i < 0 || i >= count || seen[static_cast<std::size_t>(i)])
            return;
        seen[static_cast<std::size_t>(i)] = true;
    }
    std::vector<T*> layers(table.list.items, table.list.items + count);
    std::vector<std::uint8_t*> flags(table.selected.items, table.selected.items + count);
    for (int k = 0; k < count; ++k) {
        table.list.items[k] = layers[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
        table.selected.items[k] = flags[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
    }
}

} // namespace vorn
