#include "ui/dialogs/dialog_line_ryusen.h"

#include "engine/support/interface_style.h"
#include "engine/support/numeric.h"
#include "ui/dialogs/direction_dial.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

EffectLineMemory DialogLineRyusen::kept;
double DialogLineRyusen::pickX = 0.5;
double DialogLineRyusen::pickY = 0.5;
DialogLineRyusen* DialogLineRyusen::current = nullptr;

namespace line_ryusen {

const std::vector<EffectLineRow>& rows()
{
    static const std::vector<EffectLineRow> table = {
        {1101, 1, 100, 70, " %"}, {1102, 0, 100, 20, " %"}, {1103, 1, 100, 10, " px"},
        {1104, 3, 100, 50, " %"}, {1105, 0, 100, 0, " %"},
    };
    return table;
}

} // namespace line_ryusen

// --- Direction widget ----------------------------------------------------------------

WidgetLineRyusenDir::WidgetLineRyusenDir(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_MouseTracking);
    setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::DefaultType));
}

QSize WidgetLineRyusenDir::sizeHint() const
{
    const int side = static_cast<int>(150 * vorn::UiScale());
    return QSize(side, side);
}

void WidgetLineRyusenDir::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    (void)surface.Resize(width(), height());
}

void WidgetLineRyusenDir::setDirectionFromEvent(const QMouseEvent& event)
{
    const QPoint p = event.pos();
    DialogLineRyusen::pickX = std::clamp(static_cast<double>(p.x()) / std::max(1, width()), 0.0, 1.0);
    DialogLineRyusen::pickY = std::clamp(static_cast<double>(p.y()) / std::max(1, height()), 0.0, 1.0);
}

void WidgetLineRyusenDir::mousePressEvent(QMouseEvent* event)
{
    pressed = true;
    setDirectionFromEvent(*event);
    repaint();
}

void WidgetLineRyusenDir::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed)
        return;
    setDirectionFromEvent(*event);
    repaint();
}

void WidgetLineRyusenDir::mouseReleaseEvent(QMouseEvent* event)
{
    pressed = false;
    setDirectionFromEvent(*event);
    repaint();
    if (DialogLineRyusen::current)
        DialogLineRyusen::current->updatePreview();
}

void WidgetLineRyusenDir::paintEvent(QPaintEvent*)
{
    if (!surface.Image())
        return;
    direction_dial::draw(surface, direction_dial::arrow(surface.width), DialogLineRyusen::directionAngle());
    QPainter painter(this);
    painter.drawImage(0, 0, *surface.Image());
}

// --- Dialog --------------------------------------------------------------------------

DialogLineRyusen::DialogLineRyusen(QWidget* parent) : DialogEffectLines(line_ryusen::rows(), kept, 1100, parent)
{
    current = this;
    directionWidget = new WidgetLineRyusenDir;
    buildLayout(directionWidget, 1108, 1106, 1107);
}

DialogLineRyusen::~DialogLineRyusen()
{
    if (current == this)
        current = nullptr;
}

QSize DialogLineRyusen::sizeHint() const
{
    return QSize(static_cast<int>(500 * vorn::UiScale()), 1);
}

double DialogLineRyusen::directionAngle()
{
    return vorn::Angle(pickY - 0.5, pickX - 0.5);
}

vorn::TEffectLinesFilter DialogLineRyusen::filterValue()
{
    vorn::TEffectLinesFilter value = shapeValue(vorn::TEffectLinesFilter::Kind::Speed);
    value.angle = directionAngle();
    return value;
}

void DialogLineRyusen::resetPicker()
{
    pickX = 0.5;
    pickY = 0.5;
    directionWidget->repaint();
}
