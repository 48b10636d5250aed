#include "engine/support/file_chores.h"

#include "engine/support/worker_threads.h"

#include <new>

namespace vorn {

void RunFileChore(std::function<void()> chore)
{
    static CWorkerThreads* const thread = CWorkerThreads::Make(1);
    try {
        // A copy, so the chore is still whole when it cannot be handed over.
        std::function<void()> job = chore;
        if (thread && thread->Post(job))
            return;
    } catch (const std::bad_alloc&) {
    }
    chore();
}

} // namespace vorn
