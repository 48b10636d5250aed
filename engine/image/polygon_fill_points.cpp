#include "engine/image/polygon_fill_points.h"

#include "engine/image/image32.h"
#include "engine/image/polygon_fill_kernels.h"
#include "engine/image/tiled_image.h"
#include "engine/support/polygon_edges.h"
#include "engine/support/polygon_fill.h"

#include <algorithm>
#include <limits>

namespace vorn {
namespace {

// A row number truncated toward zero from a point's y, kept far inside the
// int range so that the row arithmetic below cannot overflow.
int TruncateRow(double y)
{
    constexpr double kLimit = 1.0e9;
    if (!(y > -kLimit))
        return -static_cast<int>(kLimit);
    if (y > kLimit)
        return static_cast<int>(kLimit);
    return static_cast<int>(y);
}

// The edges of one or more closed outlines and the y range of their points.
class CEdgeBuilder {
public:
    explicit CEdgeBuilder(int height) : height_(height) {}

    void AddOutline(const TPointList& list)
    {
        const std::size_t n = list.Size();
        for (std::size_t i = 0; i < n; ++i) {
            const TPointD& p0 = list[i];
            const TPointD& p1 = list[i + 1 == n ? 0 : i + 1];
            minY_ = std::min(minY_, p0.y);
            maxY_ = std::max(maxY_, p0.y);
            const bool above = p0.y < 0.0 && p1.y < 0.0;
            const bool below = p0.y > height_ && p1.y > height_;
            if (!above && !below)
                edges_.Add(&p0, &p1);
        }
        used_ = true;
    }

    const TPolygonEdges& Edges() const { return edges_; }
    int Top() const { return used_ ? TruncateRow(minY_) : 0; }
    int Bottom() const { return used_ ? TruncateRow(maxY_) : 0; }
    bool MissesTarget() const { return std::max(Top(), 0) >= height_ || Bottom() < 0; }
    int FirstRow() const { return std::max(Top(), 0) - 1; }
    int LastRow() const { return std::min(Bottom(), height_ - 1) + 1; }

private:
    int height_;
    TPolygonEdges edges_;
    double minY_ = std::numeric_limits<double>::infinity();
    double maxY_ = -std::numeric_limits<double>::infinity();
    bool used_ = false;
};

template <class TKernel>
bool FillOneOutline(CImage32& image, const TPointList& list, TBpp32 colour, int opacity, TPolygonFill& options,
                    TKernel&& kernel)
{
    if (list.Size() < 3)
        return false;
    CEdgeBuilder builder(image.height);
    builder.AddOutline(list);
    if (builder.MissesTarget())
        return false;
    return kernel(image, builder.Edges(), colour, opacity, options, builder.FirstRow(), builder.LastRow());
}

CEdgeBuilder BuildOutlines(const std::vector<TPointList>& lists, int height)
{
    CEdgeBuilder builder(height);
    for (const TPointList& list : lists) {
        if (list.Size() >= 3)
            builder.AddOutline(list);
    }
    return builder;
}

} // namespace

bool FillPolygonPoints32(CImage32& image, const TPointList& list, TBpp32 colour, int opacity, TPolygonFill& options)
{
    return FillOneOutline(image, list, colour, opacity, options, FillPolygonEdgesImage32);
}

bool FillPolygonPointsNonZero32(CImage32& image, const TPointList& list, TBpp32 colour, int opacity,
                                TPolygonFill& options)
{
    return FillOneOutline(image, list, colour, opacity, options, FillPolygonEdgesNonZeroImage32);
}

bool FillPointsImage32(CImage32& image, const std::vector<TPointList>& lists, TBpp32 colour, int opacity,
                       TPolygonFill& options)
{
    const CEdgeBuilder builder = BuildOutlines(lists, image.height);
    return FillPolygonEdgesImage32(image, builder.Edges(), colour, opacity, options, builder.FirstRow(),
                                   builder.LastRow());
}

bool FillPointsTiled32(TiledImage32& store, const std::vector<TPointList>& lists, TBpp32 colour, int opacity,
                       TPolygonFill& options)
{
    const CEdgeBuilder builder = BuildOutlines(lists, store.height);
    return FillPolygonEdgesTiled32(store, builder.Edges(), colour, opacity, options, builder.FirstRow(),
                                   builder.LastRow());
}

} // namespace vorn
