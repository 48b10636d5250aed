/*
 * Answers geometric questions about a segment stored as two end points: where its line crosses
 * another, the foot of a perpendicular, and where a point lies along it. Intersect and
 * PerpendicularFoot split off horizontal and vertical lines before computing a slope, which would
 * otherwise divide by zero. ProjectsInside and ParameterEstimate use dot products and squared
 * lengths, so they need no such split.
 */
#include "engine/support/line.h"

#include <cmath>

#include "engine/support/numeric.h"

namespace vorn {

bool TLineD::Intersect(const TLineD& other, TPointD& outPoint) const
{
    const bool horizontal = IsHorizontal();
    const bool vertical = IsVertical();
    if (!horizontal && !vertical) {
        const double k = (y1 - y0) / (x1 - x0);
        if (other.IsHorizontal()) {
            outPoint = TPointD{x0 + (other.y0 - y0) / k, other.y0};
        } else if (other.IsVertical()) {
            outPoint = TPointD{other.x0, y0 + k * (other.x0 - x0)};
        } else {
            const double k2 = (other.y1 - other.y0) / (other.x1 - other.x0);
            if (k == k2)
                return false;
            const double b = y0 - x0 * k;
            // Equates the two line equations. For (0,0)-(2,2) and (0,4)-(4,0), k is 1, k2 is -1
            // and b is 0, so x = 4 / 2 = 2 and the point is (2, 2).
            const double x = ((other.y0 - other.x0 * k2) - b) / (k - k2);
            outPoint = TPointD{x, b + k * x};
        }
        return true;
    }
    if (vertical && !horizontal) {
        if (other.IsVertical())
            return false;
        if (other.IsHorizontal()) {
            outPoint = TPointD{x0, other.y0};
        } else {
            const double k2 = (other.y1 - other.y0) / (other.x1 - other.x0);
            outPoint = TPointD{x0, other.y0 + k2 * (x0 - other.x0)};
        }
        return true;
    }
    // This line is horizontal (a zero-length one counts as horizontal).
    if (other.IsHorizontal() && !other.IsVertical())
        return false;
    // A zero-length other is both horizontal and vertical; it passes the test above and is taken
    // as vertical here, which keeps k2 from being 0 / 0.
    if (other.IsVertical()) {
        outPoint = TPointD{other.x0, y0};
    } else {
        const double k2 = (other.y1 - other.y0) / (other.x1 - other.x0);
        outPoint = TPointD{other.x0 + (y0 - other.y0) / k2, y0};
    }
    return true;
}

void TLineD::PerpendicularFoot(const TPointD& p, double& outDistance, double& outFootX,
                               double& outFootY) const
{
    if (IsVertical()) {
        if (IsHorizontal()) {
            // A segment shrunk to a point is measured to that point; calling
            // it distance 0 would make every repeated vertex of an outline the
            // nearest segment to anything.
            outDistance = Length(p.x - x0, p.y - y0);
            outFootX = x0;
            outFootY = y0;
            return;
        }
        outDistance = std::fabs(x0 - p.x);
        outFootX = x0;
        outFootY = p.y;
        return;
    }
    if (IsHorizontal()) {
        outDistance = std::fabs(y0 - p.y);
        outFootX = p.x;
        outFootY = y0;
        return;
    }
    const double k = (y1 - y0) / (x1 - x0);
    const double kPerp = -1.0 / k;
    const double b = y0 - x0 * k;
    // k and kPerp have opposite signs, so their difference cannot cancel to zero.
    outFootX = (p.y - kPerp * p.x - b) / (k - kPerp);
    outFootY = b + k * outFootX;
    const double dx = p.x - outFootX;
    const double dy = p.y - outFootY;
    outDistance = SafeSqrt(dx * dx + dy * dy);
}

bool TLineD::ProjectsInside(const TPointD& p) const
{
    // Only the signs of the two dot products matter, so the vectors need
    // not be made unit length.
    const double along0 = (p.x - x0) * (x1 - x0) + (p.y - y0) * (y1 - y0);
    const double along1 = (p.x - x1) * (x0 - x1) + (p.y - y1) * (y0 - y1);
    // On a zero-length segment both products are 0, so every finite point counts as inside.
    return along0 >= 0.0 && along1 >= 0.0;
}

double TLineD::ParameterEstimate(const TPointD& p) const
{
    const double segment = (x0 - x1) * (x0 - x1) + (y0 - y1) * (y0 - y1);
    const double h = (x0 - p.x) * (x0 - p.x) + (y0 - p.y) * (y0 - p.y);
    const double l = (x1 - p.x) * (x1 - p.x) + (y1 - p.y) * (y1 - p.y);
    if (segment == 0.0)
        return 0.0;
    if (h + l > segment)
        return l > h ? 0.0 : 1.0;
    // For (0,0)-(4,0) and p = (1,1), h is 2 and l is 10, together not above 16, so the result is 2
    // / 16 = 0.125, while the perpendicular foot lies at 0.25.
    return h / segment;
}

} // namespace vorn
