#pragma once
// Threads of the engine's own that run the jobs handed to them. Not Qt's
// pools: a thread that Qt fails to make for want of memory is torn down
// half made and ends the program, where a std::thread either starts or
// throws having left nothing behind. Workers are made as jobs ask for them,
// up to a most, and kept: idle, they wait without a timeout. A record is
// never freed, so no worker outlives what it uses at the program's end.
//
// A child of a fork has only the thread that forked: its records forget
// the parent's workers and jobs, and make workers of their own.
#include <functional>

namespace vorn {

class CWorkerThreads {
public:
    // A new record of at most `most` workers, kept for the program's life;
    // null when it could not be made (no memory).
    static CWorkerThreads* Make(int most);

    // Queues job for a worker, waking or making one, and takes it; a job
    // that throws ends nothing but itself. False, with job left to the
    // caller, when it could not be queued or no worker exists to take it.
    // A queued job runs once a worker is free: with several queued and one
    // worker, in the order they were handed.
    bool Post(std::function<void()>& job);

    // Workers running a job at this moment.
    int Busy();

    // At most `most` jobs run at once from now on (at least 1), on workers
    // made before or as jobs ask: for timing work on fewer threads.
    void SetMost(int most);

private:
    class CState;
    explicit CWorkerThreads(CState* state) : state_(state) {}
    CState* const state_;
};

} // namespace vorn
