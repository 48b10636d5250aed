#pragma once
// The frame and handles of a floating free transform drawn over the view's
// display image: the rectangle's outline with its eight handles, the four
// free corners with their edge midpoints, or every row and column of the
// mesh with a handle at each point. Dark lines with light handles, so they
// show on any picture. GUI thread only.
namespace vorn {

class CImage32;
class CMangaView;

void DrawFreeTransformFrame(const CMangaView& view, CImage32& target);

} // namespace vorn
