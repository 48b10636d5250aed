/*
 * Translates Qt key events into a table of held virtual-key codes. CKeyStateFilter turns each key
 * into a code with QtKeyToVk and records it in the CKeyStateService it was given, which IsDown
 * then reads. The modifier bits of key and pointer presses correct Shift, Ctrl and Alt, and a
 * change of activation clears the table. Events are only observed: they go on to
 * QObject::eventFilter, which does not consume them.
 */
#include "platform/key_state.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>

namespace vorn {

namespace {

struct TKeyRange {
    int firstQtKey;
    int lastQtKey;
    int firstVk;
};

// Keys whose codes follow each other in both numberings.
constexpr TKeyRange kKeyRanges[] = {
    {Qt::Key_A, Qt::Key_Z, 65},
    {Qt::Key_0, Qt::Key_9, 48},
    {Qt::Key_F1, Qt::Key_F12, 112},
    {Qt::Key_Left, Qt::Key_Down, 37},  // left, up, right, down
};

struct TKeyCode {
    int qtKey;
    int vk;
};

// Single keys outside the ranges above. Several Qt keys may share a code: Return and Enter both
// give 13, Tab and Backtab both give 9.
constexpr TKeyCode kKeyCodes[] = {
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Shift, kVkShift},
    {Qt::Key_Control, kVkControl},
    {Qt::Key_Alt, kVkAlt},
    {Qt::Key_Muhenkan, 29},
    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
};

constexpr int kVkNumpad0 = 96;
constexpr int kVkAdd = 107;
constexpr int kVkSubtract = 109;

// Returns 0 when the keypad has no separate code for the key, and QtKeyToVk then goes on to the
// general tables: keypad Enter still gives 13.
int KeypadVk(int qtKey)
{
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return kVkNumpad0 + (qtKey - Qt::Key_0);
    if (qtKey == Qt::Key_Plus)
        return kVkAdd;
    if (qtKey == Qt::Key_Minus)
        return kVkSubtract;
    return 0;
}

// activeOut counts only when the result is true. Focus moving between widgets of one window
// carries another reason and gives false, so held keys survive it.
bool IsActivation(const QEvent* event, bool& activeOut)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        const auto* focus = static_cast<const QFocusEvent*>(event);
        activeOut = event->type() == QEvent::FocusIn;
        return focus->reason() == Qt::ActiveWindowFocusReason;
    }
    case QEvent::ApplicationStateChange:
        activeOut = static_cast<const QApplicationStateChangeEvent*>(event)->applicationState() == Qt::ApplicationActive;
        return true;
    default:
        return false;
    }
}

} // namespace

int QtKeyToVk(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        if (const int vk = KeypadVk(qtKey))
            return vk;
    }
    for (const TKeyRange& range : kKeyRanges) {
        // The offset within the range carries over: F5 is four past F1, so it gives 112 + 4 = 116.
        if (qtKey >= range.firstQtKey && qtKey <= range.lastQtKey)
            return range.firstVk + (qtKey - range.firstQtKey);
    }
    for (const TKeyCode& code : kKeyCodes) {
        if (code.qtKey == qtKey)
            return code.vk;
    }
    return 0;
}

bool CKeyStateService::IsDown(int vk) const
{
    return vk >= 0 && vk < kKeyCount && down_[vk];
}

void CKeyStateService::SetDown(int vk, bool down)
{
    if (vk >= 0 && vk < kKeyCount)
        down_[vk] = down;
}

// Writes all three entries, so a modifier absent from the bits becomes up even if its release was
// never seen.
void CKeyStateService::SyncModifiers(Qt::KeyboardModifiers modifiers)
{
    down_[kVkShift] = modifiers.testFlag(Qt::ShiftModifier);
    down_[kVkControl] = modifiers.testFlag(Qt::ControlModifier);
    down_[kVkAlt] = modifiers.testFlag(Qt::AltModifier);
}

void CKeyStateService::Clear()
{
    down_.fill(false);
}

CKeyStateService& KeyStateService()
{
    // Never deleted, so the service stays usable while other static objects are destroyed at exit.
    static CKeyStateService* const service = new CKeyStateService;
    return *service;
}

// Holds the service by reference, so the service must outlive the filter.
CKeyStateFilter::CKeyStateFilter(CKeyStateService& service, QObject* parent)
    : QObject(parent)
    , service_(service)
{
}

bool CKeyStateFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // The event's modifiers give the other modifier keys; the key itself
        // comes last, since a modifier's own press may not list it yet.
        service_.SyncModifiers(key->modifiers());
        if (const int vk = QtKeyToVk(key->key(), key->modifiers()))
            service_.SetDown(vk, event->type() == QEvent::KeyPress);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::TabletPress:
        service_.SyncModifiers(static_cast<const QInputEvent*>(event)->modifiers());
        break;
    default: {
        bool active = false;
        if (IsActivation(event, active)) {
            // Runs for both directions of the switch. On activation only the modifiers are asked
            // for again, so a letter held meanwhile counts as up until its next press event.
            service_.Clear();
            // Keys held while switching in count as held, as the system reports them.
            if (active && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
                service_.SyncModifiers(QGuiApplication::queryKeyboardModifiers());
        }
        break;
    }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vorn
