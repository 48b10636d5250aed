#pragma once
// Turns the engine's worker pool on or off for one scope and puts the
// earlier setting back, even when an assertion leaves the test early, so a
// serial run never leaks into the tests after it.
#include "engine/support/parallel.h"

namespace vorn::test {

class TMultithreading {
public:
    explicit TMultithreading(bool on) : was_(IsMultithreadingEnabled()) { SetMultithreadingEnabled(on); }
    ~TMultithreading() { SetMultithreadingEnabled(was_); }
    TMultithreading(const TMultithreading&) = delete;
    TMultithreading& operator=(const TMultithreading&) = delete;

private:
    bool was_;
};

} // namespace vorn::test
