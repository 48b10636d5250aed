#pragma once
// A thread that runs its work by the time the call returns, for a test that
// forks while a thread of its own runs. A thread still starting allocates
// (AddressSanitizer's start of a thread takes memory from its allocator
// under the allocator's locks), and a child forked meanwhile would find
// those locks held for ever.
#include <atomic>
#include <thread>
#include <utility>

namespace test {

template <class TWork>
std::thread RunningThread(TWork work)
{
    std::atomic<bool> running{false};
    std::thread thread([&running, work = std::move(work)]() mutable {
        running = true;
        work();
    });
    while (!running)
        std::this_thread::yield();
    return thread;
}

} // namespace test
