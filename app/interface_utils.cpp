/*
 * Formats percentages, adjusts window flags, and finds and sets icons. setScaledIcon builds on the
 * other two image helpers: uiPixelRatio gives the ratio and pixelRatioImagePath picks the file for
 * it.
 */
#include "app/interface_utils.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <cmath>

QString percentText(int value)
{
    return QString::number(value) + QStringLiteral(" %");
}

QString alphaPercentText(int value)
{
    // 64-bit so that no value can overflow the product.
    const double percent = (static_cast<long long>(value) * 100) / 255.0;
    return QString::number(static_cast<long long>(std::round(percent))) + QStringLiteral(" %");
}

void removeContextHelpButton(QWidget* widget)
{
    // Qt hides a widget whose window flags are set, so one already on screen has to be shown again
    // afterwards.
    if (widget)
        widget->setWindowFlags(widget->windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

double uiPixelRatio(QWidget*, int)
{
    return 1.0;
}

QString pixelRatioImagePath(const QString& path, double ratio)
{
    QString result = path;
    const QFileInfo info(path);
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.baseName();
    // A ratio of 2.5 tries @2x and then @3x; a ratio of 1.0 never enters the loop and returns the
    // path unchanged.
    const double last = std::ceil(ratio);
    for (int n = 2; n <= last; ++n) {
        const QString candidate = QStringLiteral("%1@%2x.%3").arg(stem).arg(n).arg(info.suffix());
        if (!QFileInfo::exists(candidate))
            break;
        result = candidate;
    }
    return result;
}

void setScaledIcon(QObject* target, QObject* container, const QString& path, const QString& tip,
                   const QString& text, int size)
{
    if (!target || !container)
        return;
    QPixmap pixmap(pixelRatioImagePath(path, uiPixelRatio(nullptr, 0)));
    // Checked before anything is set, so an image that does not load leaves the old icon, tip,
    // text and icon size in place.
    if (pixmap.isNull())
        return;
    // With size 24, a 16 x 16 image becomes 24 x 24, while a 48 x 48 one keeps its pixels.
    if (pixmap.width() < size || pixmap.height() < size)
        pixmap = pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QIcon icon(pixmap);
    const QSize iconSize(size, size);
    if (auto* button = qobject_cast<QToolButton*>(container))
        button->setIconSize(iconSize);
    else if (auto* bar = qobject_cast<QToolBar*>(container))
        bar->setIconSize(iconSize);
    // Target and container are handled independently, so one tool button may be passed as both.
    if (auto* button = qobject_cast<QToolButton*>(target)) {
        button->setIcon(icon);
        if (!tip.isEmpty()) {
            button->setToolTip(tip);
            button->setStatusTip(tip);
        }
        if (!text.isEmpty())
            button->setText(text);
    } else if (auto* action = qobject_cast<QAction*>(target)) {
        action->setIcon(icon);
        if (!tip.isEmpty()) {
            action->setToolTip(tip);
            action->setStatusTip(tip);
        }
        if (!text.isEmpty())
            action->setText(text);
    }
}

void setTabletPenServiceProperty(WId)
{
}
