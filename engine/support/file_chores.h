#pragma once
// Slow file-system work nobody waits for: freeing the blocks of a replaced
// file, asking the system to read ahead what a document read will take.
// The chores run one after another on a thread of their own, so they never
// hold up the thread that asked nor crowd the cores doing the real work.
#include <functional>

namespace vorn {

// Runs chore on the chores' thread, in the order asked; at once on the
// calling thread when that thread cannot take it.
void RunFileChore(std::function<void()> chore);

} // namespace vorn
