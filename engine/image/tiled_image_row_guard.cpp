#include "engine/image/tiled_image_row_guard.h"

#include <new>

namespace vorn {

void CTileRowWriteGuard::Reset(int rows)
{
    writers_.reset();
    rows_ = 0;
    if (rows <= 0)
        return;
    // A guard that cannot be allocated checks nothing rather than failing the
    // store it watches.
    writers_.reset(new (std::nothrow) std::atomic<int>[static_cast<std::size_t>(rows)]);
    if (!writers_)
        return;
    for (int i = 0; i < rows; ++i)
        writers_[i].store(0, std::memory_order_relaxed);
    rows_ = rows;
}

bool CTileRowWriteGuard::Enter(int row)
{
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(rows_))
        return true;
    return writers_[row].fetch_add(1, std::memory_order_acq_rel) == 0;
}

void CTileRowWriteGuard::Leave(int row)
{
    if (static_cast<unsigned>(row) < static_cast<unsigned>(rows_))
        writers_[row].fetch_sub(1, std::memory_order_acq_rel);
}

} // namespace vorn
