/*
 * Turns a point picked on a dial into the angle of parallel speed lines. The pick is kept in
 * static fractions, from which directionAngle() derives the angle both for drawing the dial and
 * for filterValue(), so the two agree. A new pick asks for a preview through the static current
 * pointer.
 */
#include "ui/dialogs/dialog_line_ryusen.h"

#include "engine/support/interface_style.h"
#include "engine/support/numeric.h"
#include "ui/dialogs/direction_dial.h"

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

WidgetLineRyusenDir::WidgetLineRyusenDir(QWidget* parent)
    : WidgetEffectLinePick(
          DialogLineRyusen::pickX, DialogLineRyusen::pickY,
          [] {
              // The callback captures nothing and finds the dialog through current, which may be
              // null.
              if (DialogLineRyusen::current)
                  DialogLineRyusen::current->updatePreview();
          },
          parent)
{
}

void WidgetLineRyusenDir::drawPick(vorn::CImageView& surface)
{
    direction_dial::draw(surface, direction_dial::arrow(surface.width), DialogLineRyusen::directionAngle());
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
    // Leaves the pointer alone if a later dialog has replaced it.
    if (current == this)
        current = nullptr;
}

QSize DialogLineRyusen::sizeHint() const
{
    return QSize(static_cast<int>(500 * vorn::UiScale()), 1);
}

// The vertical offset is the first argument. A pick at (0.5, 1.0) gives offsets 0.5 and 0, a
// direction straight down.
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

// Returns the pick to the middle, where the angle is 0. It redraws the dial but asks for no
// preview itself.
void DialogLineRyusen::resetPicker()
{
    pickX = 0.5;
    pickY = 0.5;
    directionWidget->repaint();
}
