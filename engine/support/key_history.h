#pragma once
// The keys held in one canvas window, as the tool controller saw them: a ring
// of the last 64 key events, each stored with the complete key-down table
// after it, so a query reads one table and never asks the system. Keys are
// Windows virtual-key codes 0..255. GUI thread only.
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace vorn {

struct TKeyEvent {
    int key = 0;
    std::uint8_t down = 0; // 1 press, 0 release
    int timeMs = 0;
};

class CKeyHistory {
public:
    static constexpr int kSlots = 64;
    static constexpr int kKeys = 256;

    CKeyHistory();

    void Clear();

    // False (and nothing recorded) for a key already down, or out of range.
    bool KeyDown(int key);
    // False (and nothing recorded) for a key not down, or out of range.
    bool KeyUp(int key);

    // True when the last event released `key` right after pressing it.
    bool LastTapDuration(int key, int& msOut) const;

    // Every key down is listed and as many keys are down as listed; a list
    // that repeats a key never matches.
    bool AreExactlyHeld(std::initializer_list<int> keys) const;
    bool IsOnlyKeyHeld(int key) const;
    bool NoKeyHeld() const;

    // The event `n` places back (0 = the last).
    void EventAt(int n, int& keyOut, int& downOut, int& timeOut) const;
    int EventIndex(int n) const;
    const std::uint8_t* SnapshotOffset(int n) const;

    // The key-down table after the last event.
    const std::uint8_t* CurrentTable() const { return SnapshotOffset(0); }

    int head = 0;

private:
    bool Record(int key, std::uint8_t down);

    std::unique_ptr<std::uint8_t[]> snapshots_;
    std::unique_ptr<TKeyEvent[]> events_;
};

// The fixed modifier combinations the tools test, on a bound history.
class CModifierQuery {
public:
    void SetHistory(const CKeyHistory* history) { history_ = history; }

    bool OnlyShift() const;
    bool OnlyCtrl() const;
    bool OnlyAlt() const;
    bool OnlySpace() const;
    bool OnlyA() const;
    bool OnlyZ() const;
    bool OnlyCtrlAlt() const;
    bool OnlyCtrlShift() const;
    bool OnlySpaceCtrl() const;
    bool OnlySpaceCtrlAlt() const;
    bool SpaceCombination() const;
    bool NoneOrShiftCtrl() const;
    bool OtherCombination() const;
    bool ShiftCtrlState() const { return NoneOrShiftCtrl(); }

private:
    bool Exactly(std::initializer_list<int> keys) const;

    const CKeyHistory* history_ = nullptr;
};

bool IsEscapeHeld();
// True when the system reports none of the keys a shortcut could use down.
bool NoShortcutKeyHeld();

} // namespace vorn
