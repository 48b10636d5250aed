/*
 * Maps a pointer column to a pressure exponent, words that exponent as a caption, and paints its
 * curve with axes and caption into an image. PressureGammaFromX supplies the value, and
 * DrawPressureCurve takes it and calls PressureGammaCaption for the text. Nothing is kept between
 * calls, so a new value needs a full redraw.
 */
#include "ui/dialogs/pressure_curve_view.h"

#include "app/app_context.h"
#include "l10n/uitext.h"

#include "engine/image/image_view.h"
#include "engine/image/line_draw.h"
#include "engine/support/interface_style.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

constexpr int kHardTextId = 62;
constexpr int kSoftTextId = 63;

} // namespace

double PressureGammaFromX(int x, int width)
{
    const int c = width / 2;
    // Widths 0 and 1 give a centre of 0, which both formulas below would divide by.
    if (c <= 0)
        return 1.0;
    x = std::clamp(x, 0, width);
    // With width 200 the centre is 100: column 150 gives 2.5 and column 200 gives 4.0. On the
    // left, column 50 gives 0.6 and column 100 gives 1.0, so the two slopes meet at 1 without a
    // jump.
    if (x > c)
        return (x - c) * 3.0 / c + 1.0;
    return x * 0.8 / c + 0.2;
}

QString PressureGammaCaption(double gamma)
{
    QString caption = QString::number(gamma, 'f', 2);
    if (gamma > 1.2)
        caption += QStringLiteral(" (") + UiText::environment(AppContext::instance(), kHardTextId) + QLatin1Char(')');
    else if (gamma < 0.8)
        caption += QStringLiteral(" (") + UiText::environment(AppContext::instance(), kSoftTextId) + QLatin1Char(')');
    return caption;
}

void DrawPressureCurve(CImageView& image, double gamma)
{
    const int W = image.width;
    const int H = image.height;
    image.Fill(0xffffffffu);
    (void)DrawLine32(image, 0, H / 2, W, H / 2, 0xff000000u, 32);
    (void)DrawLine32(image, W / 2, 0, W / 2, H, 0xff000000u, 32);
    // Rising steps are filled with vertical runs so the curve has no gaps.
    int prev = 0;
    for (int x = 0; x < W; ++x) {
        double t = static_cast<double>(x) / W;
        if (gamma != 1.0)
            t = std::pow(t, gamma);
        // Rounds to the nearest step: in a 100 x 100 image with gamma 2, column 50 gives t = 0.25
        // and y = 25, painted in row 74 because rows count downwards.
        const int y = static_cast<int>(t * H + 0.5);
        if (y == prev)
            image.BlendPixelOpaque(x, H - y - 1, 0xff000000u, 255);
        else
            for (int k = prev + 1; k <= y; ++k)
                image.BlendPixelOpaque(x, H - 1 - k, 0xff000000u, 255);
        prev = y;
    }
    // Without a QImage behind the view the curve is still drawn and only the caption is left out.
    if (QImage* surface = image.Image()) {
        QPainter painter(surface);
        QFont font;
        font.setPixelSize(std::max(1, static_cast<int>(10 * UiScale())));
        painter.setFont(font);
        painter.setPen(QColor(32, 32, 32));
        painter.drawText(QPoint(5, 15), PressureGammaCaption(gamma));
    }
}

} // namespace vorn
