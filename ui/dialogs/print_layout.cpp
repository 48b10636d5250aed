/*
 * Computes where a picture lands on a page or preview box, either fitted to it or at a scale
 * derived from resolutions and a percentage. printTargetRect picks between the two and passes the
 * result of printScale on to centredScaledRect, where a scale of 0 becomes an empty rectangle. The
 * functions depend on their arguments alone.
 */
#include "ui/dialogs/print_layout.h"

#include "engine/support/rect.h"

#include <algorithm>
#include <cmath>

namespace {

// Far beyond any page at any printer resolution, and safe to add to a
// position without leaving the int range.
constexpr double kLargestSide = 1 << 28;

int truncatedSide(double side)
{
    // The cap is applied while the side is still a double, since converting one beyond the int
    // range is undefined.
    return static_cast<int>(std::min(std::trunc(side), kLargestSide));
}

} // namespace

QRect centredFitRect(const QSize& fitInto, const QSize& picture, const QSize& centreBox)
{
    vorn::TRect fitted;
    vorn::FitAspect(fitInto.width(), fitInto.height(), picture.width(), picture.height(), fitted);
    return QRect(centreBox.width() / 2 - fitted.width / 2, centreBox.height() / 2 - fitted.height / 2, fitted.width,
                 fitted.height);
}

QRect centredScaledRect(const QSize& box, const QSize& picture, double scale)
{
    // Written as a negation so that a NaN scale is rejected as well.
    if (!(scale > 0.0) || picture.isEmpty())
        return QRect();
    const double w = picture.width() * scale;
    const double h = picture.height() * scale;
    // For a box 101 wide and a picture 5 wide at scale 1.5, w is 7.5: the width is 7 and the left
    // edge 50 - 3 = 47.
    return QRect(box.width() / 2 - truncatedSide(w / 2.0), box.height() / 2 - truncatedSide(h / 2.0),
                 truncatedSide(w), truncatedSide(h));
}

double printScale(int printerDpi, int documentDpi, int percent)
{
    if (printerDpi <= 0 || documentDpi <= 0 || percent <= 0)
        return 0.0;
    // The cast keeps the fraction of the dpi ratio. 600 dpi over 300 dpi at 50 percent gives 1.0.
    return static_cast<double>(printerDpi) / documentDpi * percent / 100.0;
}

QRect printTargetRect(int mode, const QSize& page, const QSize& picture, int printerDpi, int documentDpi,
                      int percent)
{
    if (mode == kPrintAtImageResolution)
        return centredScaledRect(page, picture, printScale(printerDpi, documentDpi, percent));
    // Any mode other than kPrintAtImageResolution ends here; the resolutions and percentage then
    // have no effect.
    return centredFitRect(page, picture, page);
}
