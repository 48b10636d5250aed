#pragma once
// Point lists written as brace lists in the tests of the geometry helpers.
#include "engine/support/point_list.h"

#include <vector>

namespace vorn::test {

inline TPointList MakeList(const std::vector<TPointD>& points)
{
    TPointList list;
    for (const TPointD& p : points)
        list.Push(p);
    return list;
}

} // namespace vorn::test
