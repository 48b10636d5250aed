#pragma once
// Checks the rule that lets parallel tasks write one tiled store without a
// lock: at any moment at most one task works inside a tile row, because tile
// creation writes the tile array and the new tile unsynchronised. Each tile
// row has a counter of writers inside it; Enter reports whether the caller is
// alone. The stores run it in builds without NDEBUG and assert on its answer,
// so a task that strays into another task's tile row stops the debug build
// instead of silently losing a tile.
#include <atomic>
#include <memory>

namespace vorn {

class CTileRowWriteGuard {
public:
    // Forgets every writer and sizes the guard for `rows` tile rows (0 or
    // less: no rows). Not to be called while writers are inside.
    void Reset(int rows);

    // Marks a writer inside tile row `row`; false when another writer is
    // already inside it. Rows the guard does not cover are not checked
    // (true). Every Enter, true or false, is paired with one Leave.
    [[nodiscard]] bool Enter(int row);
    void Leave(int row);

private:
    std::unique_ptr<std::atomic<int>[]> writers_;
    int rows_ = 0;
};

} // namespace vorn
