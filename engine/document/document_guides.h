#pragma once
// The plain records a document keeps beside its layers: the comic-page
// settings (engine/support/comic_guide.h), the ruler guides and the snap
// rulers. Guide positions are in document pixels. The field names equal the
// native file's keys where one exists.
#include "engine/support/comic_guide.h"
#include "engine/support/point_list.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

struct TGuide {
    // 0: vertical, pos is an x; 1: horizontal, pos is a y.
    std::int32_t dir = 0;
    double pos = 0.0;
};

// Kept for the snap tool and the native file, which give it meaning: kind 0
// parallel lines at angle `rad`, 1 radial and 2 circle about (cx, cy), 3 a
// curve through `points` (an ellipse when `ellipse`), 4 four vanishing
// points.
struct TSnapRuler {
    std::wstring name;
    std::int32_t kind = 0;
    double rad = 0.0;
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    std::vector<TPointD> points;
    bool ellipse = false;
};

} // namespace vorn
