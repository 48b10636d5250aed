#include "platform/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

#include <algorithm>
#include <vector>

namespace vorn {

namespace {

// Only reached on the GUI thread, so no lock.
std::uint64_t lastToken = 0;
// The handles given and not restored yet, in no order.
std::vector<std::uint64_t>* openTokens = nullptr;
// The application's override cursors hold our one wait cursor: pushed once
// for any number of nested sections, so that a nested section asks nothing
// of Qt, and taken off when the last ends.
bool pushed = false;

bool OnGuiThread()
{
    const QCoreApplication* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

// Puts the wait cursor on the application's override cursors; whether it
// is there now. A call of Qt's that throws part way does not tell how far
// it got; the address of the top cursor does. It is compared, never read:
// memory running out for Qt's own copy of the cursor leaves a top that
// cannot be read, a fault of Qt's that nothing outside it can mend.
bool PushWaitCursor() noexcept
{
    const QCursor* const before = QGuiApplication::overrideCursor();
    try {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        return true;
    } catch (...) {
        // On the stack though perhaps not shown everywhere: it is taken off
        // like any other.
        return QGuiApplication::overrideCursor() != before;
    }
}

// Takes the wait cursor off again; whether it is gone.
bool PopWaitCursor() noexcept
{
    const QCursor* const before = QGuiApplication::overrideCursor();
    if (!before)
        return true;
    try {
        QGuiApplication::restoreOverrideCursor();
        return true;
    } catch (...) {
        return QGuiApplication::overrideCursor() != before;
    }
}

} // namespace

TCursorHandle BeginWaitCursor() noexcept
{
    if (!OnGuiThread())
        return {};
    // All the memory of ours first: once Qt holds the cursor, nothing of
    // ours may fail to record it.
    try {
        if (!openTokens)
            openTokens = new std::vector<std::uint64_t>;
        openTokens->reserve(openTokens->size() + 1);
    } catch (...) {
        return {};
    }
    if (!pushed)
        pushed = PushWaitCursor();
    if (!pushed)
        return {};
    const std::uint64_t token = ++lastToken;
    openTokens->push_back(token);
    return {token};
}

void RestoreCursor(TCursorHandle previous) noexcept
{
    if (previous.token == 0 || !OnGuiThread() || !openTokens)
        return;
    const auto open = std::find(openTokens->begin(), openTokens->end(), previous.token);
    if (open == openTokens->end())
        return;
    openTokens->erase(open);
    // A cursor Qt failed to take off stays recorded as ours: the next
    // section uses it, and its end takes it off.
    if (openTokens->empty() && pushed)
        pushed = !PopWaitCursor();
}

} // namespace vorn
