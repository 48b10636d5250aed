#pragma once
// The keyboard state the engine asks about by Windows virtual-key code (16
// Shift, 17 Ctrl, 18 Alt, 32 Space, 65..90 A..Z ...), kept from the key
// events the application sees. GUI thread only.
//
// CKeyStateFilter feeds it: installed on the application, it records key
// presses and releases through the Qt key to virtual-key table, takes the
// state of Shift, Ctrl and Alt from every key and pointer press and from
// QGuiApplication::queryKeyboardModifiers() when a window becomes active, and
// forgets every key when the active window loses the focus, since the
// releases then go elsewhere.
#include <QObject>

#include <array>

class QEvent;

namespace vorn {

constexpr int kVkShift = 16;
constexpr int kVkControl = 17;
constexpr int kVkAlt = 18;

// The virtual-key code of a Qt key, 0 for keys without one. The keypad
// modifier picks the keypad's own codes (digits 96..105, + 107, - 109).
int QtKeyToVk(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

class CKeyStateService {
public:
    static constexpr int kKeyCount = 256;

    // Codes outside 0..255 are never down.
    bool IsDown(int vk) const;
    void SetDown(int vk, bool down);
    // Shift, Ctrl and Alt as the modifiers say.
    void SyncModifiers(Qt::KeyboardModifiers modifiers);
    void Clear();

private:
    std::array<bool, kKeyCount> down_{};
};

// The process-wide service, the one vorn::IsKeyHeld asks.
CKeyStateService& KeyStateService();

class CKeyStateFilter : public QObject {
public:
    explicit CKeyStateFilter(CKeyStateService& service, QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CKeyStateService& service_;
};

} // namespace vorn
