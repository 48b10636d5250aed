#pragma once
// For programs that test what the engine does when memory runs out: an
// installed refusal is asked before each block Malloc gives, and a true
// answer makes Malloc fail as the system allocator would.
namespace vorn {

using TBlockRefusal = bool (*)();
void SetBlockRefusal(TBlockRefusal refuse);

} // namespace vorn
