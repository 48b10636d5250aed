#include "engine/support/file_chores.h"

#include <QThreadPool>

#include <new>

namespace vorn {

void RunFileChore(std::function<void()> chore)
{
    static QThreadPool chores;
    static const bool oneThread = (chores.setMaxThreadCount(1), true);
    (void)oneThread;
    try {
        // A copy, so the chore is still whole when the start fails.
        chores.start(chore);
    } catch (const std::bad_alloc&) {
        chore();
    }
}

} // namespace vorn
