#include "platform/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

#include <unordered_set>

namespace vorn {

namespace {

// Only reached on the GUI thread, so no lock.
std::uint64_t lastToken = 0;
std::unordered_set<std::uint64_t>& OpenTokens()
{
    static auto* const tokens = new std::unordered_set<std::uint64_t>;
    return *tokens;
}

bool OnGuiThread()
{
    const QCoreApplication* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

} // namespace

TCursorHandle BeginWaitCursor()
{
    if (!OnGuiThread())
        return {};
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const std::uint64_t token = ++lastToken;
    OpenTokens().insert(token);
    return {token};
}

void RestoreCursor(TCursorHandle previous)
{
    if (previous.token == 0 || !OnGuiThread())
        return;
    if (OpenTokens().erase(previous.token) == 0)
        return;
    QGuiApplication::restoreOverrideCursor();
}

} // namespace vorn
