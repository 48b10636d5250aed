/*
 * Keeps a ring of key events in which each slot pairs one event with a full copy of the key-down
 * table as it stood afterwards. KeyDown and KeyUp both go through Record, and the queries look
 * back from head through EventIndex. CModifierQuery builds its combinations from exact matches
 * against the newest table. IsEscapeHeld and NoShortcutKeyHeld bypass the ring and ask IsKeyHeld.
 */
#include "engine/support/key_history.h"

#include "engine/support/clock.h"
#include "engine/support/held_keys.h"

#include <cstring>

namespace vorn {

namespace {

enum : int { kShift = 16, kCtrl = 17, kAlt = 18, kNonConvert = 29, kSpace = 32, kKeyA = 65, kKeyZ = 90 };

bool IsKey(int key)
{
    return static_cast<unsigned>(key) < static_cast<unsigned>(CKeyHistory::kKeys);
}

} // namespace

CKeyHistory::CKeyHistory()
    : snapshots_(new std::uint8_t[kSlots * kKeys]()), events_(new TKeyEvent[kSlots]())
{
}

void CKeyHistory::Clear()
{
    // With head at 0 the current table is slot 63, so the tables must be zeroed too for no key to
    // count as down.
    head = 0;
    std::memset(snapshots_.get(), 0, kSlots * kKeys);
    for (int i = 0; i < kSlots; ++i)
        events_[i] = TKeyEvent{};
}

int CKeyHistory::EventIndex(int n) const
{
    // head is the slot the next event will take, so the newest lies one before it. C++ keeps the
    // sign in %, hence the second step: head 0 and n 0 give -1, then 63.
    return ((head - n - 1) % kSlots + kSlots) % kSlots;
}

const std::uint8_t* CKeyHistory::SnapshotOffset(int n) const
{
    return snapshots_.get() + EventIndex(n) * kKeys;
}

bool CKeyHistory::Record(int key, std::uint8_t down)
{
    // The range test must come first, as key indexes the table. A repeated press of a held key
    // stops here, so it takes no slot and the first press keeps its time.
    if (!IsKey(key) || (CurrentTable()[key] != 0) == (down != 0))
        return false;
    std::uint8_t* next = snapshots_.get() + head * kKeys;
    // The current table is the previous slot, never the one being written.
    std::memcpy(next, CurrentTable(), kKeys);
    next[key] = down;
    events_[head] = TKeyEvent{key, down, static_cast<int>(ElapsedMs())};
    head = (head + 1) % kSlots;
    return true;
}

bool CKeyHistory::KeyDown(int key)
{
    return Record(key, 1);
}

bool CKeyHistory::KeyUp(int key)
{
    return Record(key, 0);
}

bool CKeyHistory::LastTapDuration(int key, int& msOut) const
{
    const TKeyEvent& release = events_[EventIndex(0)];
    const TKeyEvent& press = events_[EventIndex(1)];
    if (release.key != key || release.down != 0 || press.key != key || press.down != 1)
        return false;
    msOut = release.timeMs - press.timeMs;
    return true;
}

bool CKeyHistory::AreExactlyHeld(std::initializer_list<int> keys) const
{
    const std::uint8_t* table = CurrentTable();
    std::size_t down = 0;
    for (int k = 0; k < kKeys; ++k) {
        if (!table[k])
            continue;
        ++down;
        bool listed = false;
        for (int key : keys)
            listed = listed || key == k;
        if (!listed)
            return false;
    }
    // The loop has shown that no unlisted key is down; the count catches listed keys that are up:
    // {16, 17} with 16 alone held gives 1 against 2.
    return down == keys.size();
}

bool CKeyHistory::IsOnlyKeyHeld(int key) const
{
    return AreExactlyHeld({key});
}

bool CKeyHistory::NoKeyHeld() const
{
    return AreExactlyHeld({});
}

void CKeyHistory::EventAt(int n, int& keyOut, int& downOut, int& timeOut) const
{
    const TKeyEvent& e = events_[EventIndex(n)];
    keyOut = e.key;
    downOut = e.down;
    timeOut = e.timeMs;
}

bool CModifierQuery::Exactly(std::initializer_list<int> keys) const
{
    return history_ && history_->AreExactlyHeld(keys);
}

bool CModifierQuery::OnlyShift() const { return Exactly({kShift}); }
bool CModifierQuery::OnlyCtrl() const { return Exactly({kCtrl}); }
bool CModifierQuery::OnlyAlt() const { return Exactly({kAlt}); }
bool CModifierQuery::OnlySpace() const { return Exactly({kSpace}); }
bool CModifierQuery::OnlyA() const { return Exactly({kKeyA}); }
bool CModifierQuery::OnlyZ() const { return Exactly({kKeyZ}); }
bool CModifierQuery::OnlyCtrlAlt() const { return Exactly({kAlt, kCtrl}); }
bool CModifierQuery::OnlyCtrlShift() const { return Exactly({kShift, kCtrl}); }
bool CModifierQuery::OnlySpaceCtrl() const { return Exactly({kSpace, kCtrl}); }
bool CModifierQuery::OnlySpaceCtrlAlt() const { return Exactly({kSpace, kCtrl, kAlt}); }

bool CModifierQuery::SpaceCombination() const
{
    return Exactly({kNonConvert}) || Exactly({kSpace, kShift}) || Exactly({kSpace, kAlt});
}

bool CModifierQuery::NoneOrShiftCtrl() const
{
    return Exactly({}) || Exactly({kShift}) || Exactly({kCtrl}) || Exactly({kShift, kCtrl});
}

bool CModifierQuery::OtherCombination() const
{
    // Holding nothing counts as another combination here, and so does an unbound history, for
    // which Exactly is false.
    return !Exactly({kShift}) && !Exactly({kCtrl}) && !Exactly({kShift, kCtrl});
}

bool IsEscapeHeld()
{
    return IsKeyHeld(27);
}

bool NoShortcutKeyHeld()
{
    static const int kSingles[] = {8, 9, 12, 13, 16, 17, 18, 27, 32, 37, 38, 39, 40, 45, 46, 107, 109, 29, 33, 34};
    for (int k = 65; k <= 90; ++k)
        if (IsKeyHeld(k))
            return false;
    for (int k = 48; k <= 57; ++k)
        if (IsKeyHeld(k))
            return false;
    for (int k : kSingles)
        if (IsKeyHeld(k))
            return false;
    // Codes 112 to 121 are F1 to F10; F11 and F12 are not tested.
    for (int k = 112; k <= 121; ++k)
        if (IsKeyHeld(k))
            return false;
    return true;
}

} // namespace vorn
