/*
 * Appends brushes to a list that the engine points into, noting the positions of its two brush
 * pointers beforehand and setting them again afterwards. A pointer that is null or lies outside
 * the list is left as it was.
 */
#include "app/brush_list_append.h"

#include "engine/brush/tool_settings.h"

#include <functional>

namespace {

// The position `brush` has in the list, -1 when it points elsewhere. The
// comparison goes through std::less, which orders any two pointers.
long positionIn(const std::vector<vorn::CBrushInfo>& brushes, const vorn::CBrushInfo* brush)
{
    if (!brush || brushes.empty())
        return -1;
    const std::less<const vorn::CBrushInfo*> before;
    const vorn::CBrushInfo* first = brushes.data();
    const vorn::CBrushInfo* end = first + brushes.size();
    if (before(brush, first) || !before(brush, end))
        return -1;
    return static_cast<long>(brush - first);
}

} // namespace

void appendBrushesKeepingCurrent(std::vector<vorn::CBrushInfo>& brushes, const std::vector<vorn::CBrushInfo>& added,
                                 vorn::CToolSettings& tools)
{
    // Both positions are taken before the insert, which may move the storage and leave the old
    // pointers useless for comparison.
    const long current = positionIn(brushes, tools.currentBrush);
    const long stroke = positionIn(brushes, tools.stroke.GetBrush());
    brushes.insert(brushes.end(), added.begin(), added.end());
    if (current >= 0)
        tools.SetCurrentBrush(&brushes[static_cast<size_t>(current)]);
    if (stroke >= 0)
        tools.stroke.SetBrush(&brushes[static_cast<size_t>(stroke)]);
}

void appendBrushKeepingCurrent(std::vector<vorn::CBrushInfo>& brushes, const vorn::CBrushInfo& brush,
                               vorn::CToolSettings& tools)
{
    // The temporary holds a copy, so the brush may itself be an element of the list being grown.
    appendBrushesKeepingCurrent(brushes, std::vector<vorn::CBrushInfo>{brush}, tools);
}
