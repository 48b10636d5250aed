#pragma once
// The owning tables of the document model. A TPtrList holds at most
// `capacity` owned objects in the order of their indexes plus a current
// index; a TSelectableList pairs one with a table of one-byte selection
// flags kept in the same order. Other code reads `count`, `items` and
// `current` directly and indexes `items` itself.
//
// The current index as callers read it is `current` while the table holds
// entries and -1 when it is empty (CurrentIndex()).
//
// The capacity is fixed at construction and never grows: a full table
// refuses silently. Removing an entry or destroying the table deletes the
// object. Application thread only.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

namespace vorn {

template <class T>
class TPtrList {
public:
    int count = 0;
    T** items = nullptr;
    int current = 0;

    explicit TPtrList(int capacity) : items(new T*[capacity > 0 ? capacity : 0]()), capacity_(capacity > 0 ? capacity : 0)
    {
    }
    TPtrList(const TPtrList&) = delete;
    TPtrList& operator=(const TPtrList&) = delete;
    ~TPtrList()
    {
        Clear();
        delete[] items;
    }

    int Capacity() const { return capacity_; }
    bool IsFull() const { return count >= capacity_; }
    int CurrentIndex() const { return count > 0 ? current : -1; }
    bool IsIndex(int i) const { return i >= 0 && i < count; }

    T* Get(int i) const { return IsIndex(i) ? items[i] : nullptr; }
    T* GetCurrent() const { return Get(CurrentIndex()); }

    // Takes ownership and makes the entry current; a full table stores
    // nothing (and then the caller still owns p).
    bool Add(T* p)
    {
        if (IsFull())
            return false;
        items[count] = p;
        current = count;
        ++count;
        return true;
    }

    // The entry at `from` goes to `to`, the entries between shift by one
    // toward `from`'s side, and `to` becomes current.
    bool Move(int to, int from)
    {
        if (count < 2 || from == to || !IsIndex(from) || !IsIndex(to))
            return false;
        if (from < to)
            std::rotate(items + from, items + from + 1, items + to + 1);
        else
            std::rotate(items + to, items + from, items + from + 1);
        current = to;
        return true;
    }

    // Deletes the entry; a current index past the end steps back to the
    // last entry, so removing an entry below the current one keeps the
    // number, which then names the next entry up.
    void RemoveAt(int i)
    {
        if (!IsIndex(i))
            return;
        delete items[i];
        std::copy(items + i + 1, items + count, items + i);
        items[count - 1] = nullptr;
        --count;
        if (current >= count)
            --current;
        if (current < 0)
            current = 0;
    }

    // Gives the entry up without deleting it; the table closes the gap as
    // RemoveAt does.
    T* TakeAt(int i)
    {
        if (!IsIndex(i))
            return nullptr;
        T* p = items[i];
        items[i] = nullptr;
        RemoveAt(i);
        return p;
    }

    // Deletes every object; `current` keeps its value.
    void Clear()
    {
        for (int i = 0; i < count; ++i) {
            delete items[i];
            items[i] = nullptr;
        }
        count = 0;
    }

    // Exchanges the entries, current indexes and capacities of two tables:
    // a table filled aside takes another's place without an allocation.
    void Swap(TPtrList& other) noexcept
    {
        std::swap(count, other.count);
        std::swap(items, other.items);
        std::swap(current, other.current);
        std::swap(capacity_, other.capacity_);
    }

private:
    int capacity_ = 0;
};

template <class T>
class TSelectableList {
public:
    TPtrList<T> list;
    TPtrList<std::uint8_t> selected;

    explicit TSelectableList(int capacity) : list(capacity), selected(capacity) {}

    int Count() const { return list.count; }
    int CurrentIndex() const { return list.CurrentIndex(); }
    T* Get(int i) const { return list.Get(i); }
    T* GetCurrent() const { return list.GetCurrent(); }

    bool IsSelected(int i) const
    {
        const std::uint8_t* flag = selected.Get(i);
        return flag && *flag != 0;
    }
    int SelectedCount() const
    {
        int n = 0;
        for (int i = 0; i < selected.count; ++i)
            n += IsSelected(i) ? 1 : 0;
        return n;
    }
    void SetSelected(int i, bool on)
    {
        if (std::uint8_t* flag = selected.Get(i))
            *flag = on ? 1 : 0;
    }
    void ClearSelection()
    {
        for (int i = 0; i < selected.count; ++i)
            *selected.items[i] = 0;
    }

    // Inserts a new default object at pos (appended when pos lies outside
    // the table) as the current and only selected entry. A full table makes
    // nothing and returns null; its current entry is then the only selected
    // one.
    T* InsertNew(int pos)
    {
        // Both made before either table changes: memory running out leaves
        // the flags and the objects as they were, one flag to an object.
        std::unique_ptr<std::uint8_t> flag(selected.IsFull() ? nullptr : new std::uint8_t(0));
        std::unique_ptr<T> made(list.IsFull() ? nullptr : new T());
        const int oldFlags = selected.count;
        if (flag) {
            selected.Add(flag.release());
            if (pos >= 0 && pos < oldFlags)
                selected.Move(pos, selected.count - 1);
        }
        T* object = made.release();
        const int oldCount = list.count;
        if (object) {
            list.Add(object);
            if (pos >= 0 && pos < oldCount)
                list.Move(pos, list.count - 1);
        }
        ClearSelection();
        SyncSelection();
        return object;
    }

    // Appends a flag and a new default object, as loaders that rebuild a
    // table entry by entry do.
    T* AppendNew() { return InsertNew(-1); }

    // Removes an object together with its flag (flag first).
    void RemoveAt(int i)
    {
        selected.RemoveAt(i);
        list.RemoveAt(i);
    }

    void Clear()
    {
        list.Clear();
        selected.Clear();
    }

    void Swap(TSelectableList& other) noexcept
    {
        list.Swap(other.list);
        selected.Swap(other.selected);
    }

    // Repairs the selection after the current index or the flags changed:
    // with nothing selected the current entry becomes the only selected one;
    // otherwise, when the current entry is not selected, the topmost
    // selected entry becomes current.
    void SyncSelection()
    {
        if (list.count == 0)
            return;
        if (SelectedCount() == 0) {
            if (list.IsIndex(list.current)) {
                ClearSelection();
                SetSelected(list.current, true);
                selected.current = list.current;
            }
        }
        if (list.current < selected.count && IsSelected(list.current))
            return;
        for (int i = list.count - 1; i >= 0; --i) {
            if (IsSelected(i)) {
                list.current = i;
                selected.current = i;
                return;
            }
        }
    }

    // Reorders both tables; true when the objects were reordered.
    bool Move(int to, int from)
    {
        selected.Move(to, from);
        return list.Move(to, from);
    }

    void SelectOnly(int i)
    {
        list.current = i;
        if (i < selected.count) {
            selected.current = i;
            ClearSelection();
            SetSelected(i, true);
            SyncSelection();
        }
    }
};

} // namespace vorn
