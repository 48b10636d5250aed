/*
 * Lets the user pick a centre in a small widget and builds a concentration line filter around it.
 * The pick is held in static fractions from 0 to 1, shared by the widget that draws it and the
 * dialog that converts it to document pixels in filterValue(). A changed pick reaches the dialog
 * through the static current pointer, which the constructor sets and the destructor clears.
 */
#include "ui/dialogs/dialog_line_concent.h"

#include "app/app_context.h"
#include "ui/kit/document_window.h"
#include "engine/document/manga_document.h"
#include "engine/image/line_draw.h"
#include "engine/support/interface_style.h"
#include "engine/view/brush_cursor.h"
#include "engine/view/editor.h"
#include "l10n/uitext.h"

#include <cstdlib>

EffectLineMemory DialogLineConcent::kept;
double DialogLineConcent::pickX = 0.5;
double DialogLineConcent::pickY = 0.5;
DialogLineConcent* DialogLineConcent::current = nullptr;

namespace line_concent {

// The order of the rows matters: valueText() and filterValue() address the last one, which runs
// from -100 to 100, by its index 5.
const std::vector<EffectLineRow>& rows()
{
    static const std::vector<EffectLineRow> table = {
        {1001, 1, 100, 70, " %"}, {1002, 0, 100, 20, " %"}, {1003, 1, 100, 10, " px"},
        {1004, 3, 100, 50, " %"}, {1005, 0, 100, 0, " %"},  {1006, -100, 100, 0, ""},
    };
    return table;
}

} // namespace line_concent

// --- Centre widget -----------------------------------------------------------------

WidgetLineConcentCenter::WidgetLineConcentCenter(QWidget* parent)
    : WidgetEffectLinePick(
          DialogLineConcent::pickX, DialogLineConcent::pickY,
          [] {
              // The widget holds no pointer to its dialog, and current is null once that dialog is
              // gone.
              if (DialogLineConcent::current)
                  DialogLineConcent::current->updatePreview();
          },
          parent)
{
}

void WidgetLineConcentCenter::drawPick(vorn::CImageView& surface)
{
    const int w = surface.width;
    const int h = surface.height;
    surface.Fill(0xffffffffu);
    (void)vorn::DrawLine32(surface, w / 2, 0, w / 2, h, 0xffa0a0a0u, 255);
    (void)vorn::DrawLine32(surface, 0, h / 2, w, h / 2, 0xffa0a0a0u, 255);
    const double x = static_cast<int>(w * DialogLineConcent::pickX);
    const double y = static_cast<int>(h * DialogLineConcent::pickY);
    // The larger disc goes first. The smaller one then covers its middle and leaves a rim about 2
    // pixels wide.
    vorn::TDiscStyle ring;
    vorn::DrawAntialiasedDisc(surface, ring, x, y, 5.0);
    vorn::TDiscStyle dot;
    dot.colour = 0xff80c4f7u;
    vorn::DrawAntialiasedDisc(surface, dot, x, y, 3.0);
}

// --- Dialog --------------------------------------------------------------------------

DialogLineConcent::DialogLineConcent(QWidget* parent)
    : DialogEffectLines(line_concent::rows(), kept, 1000, parent)
{
    current = this;
    centreWidget = new WidgetLineConcentCenter;
    buildLayout(centreWidget, 1012, 1010, 1011);
}

DialogLineConcent::~DialogLineConcent()
{
    // A dialog created later may have taken over the pointer, and must keep it.
    if (current == this)
        current = nullptr;
}

QSize DialogLineConcent::sizeHint() const
{
    return QSize(static_cast<int>(600 * vorn::UiScale()), 1);
}

// Row 5 shows its sign as words: 0 has a text of its own, and -40 becomes text 1009 followed by
// "40 %". The other rows use the base format.
QString DialogLineConcent::valueText(int row, int value) const
{
    if (row != 5)
        return DialogEffectLines::valueText(row, value);
    const AppContext* texts = AppContext::instance();
    if (value == 0)
        return UiText::general(texts, 1007);
    const QString amount = QStringLiteral("  ") + QString::number(std::abs(value)) + QStringLiteral(" %");
    return UiText::general(texts, value > 0 ? 1008 : 1009) + amount;
}

void DialogLineConcent::initFromDocument(bool reset)
{
    // filterValue() falls back on this centre when no document is open.
    centreOfActiveDocument(centreX, centreY);
    DialogEffectLines::initFromDocument(reset);
}

vorn::TEffectLinesFilter DialogLineConcent::filterValue()
{
    vorn::TEffectLinesFilter value = shapeValue(vorn::TEffectLinesFilter::Kind::Concentration);
    // Maps the slider to -0.75 to 0.75, so 40 gives 0.3.
    value.flatten = sliderValue(5) / 100.0 * 0.75;
    DocumentWindow* window = filter_dialog::activeWindow();
    if (const vorn::CMangaDocument* document = window ? window->editor().Document() : nullptr) {
        // The box starts as the whole document, which stands if there is no selection to narrow
        // it. For a box at x = 200 with width 400, a pick of 0.25 puts the centre at 300.
        vorn::TRect box(0, 0, document->width, document->height);
        selectionBounds(*document, box);
        centreX = box.x + pickX * box.width;
        centreY = box.y + pickY * box.height;
    }
    value.centreX = centreX;
    value.centreY = centreY;
    return value;
}

void DialogLineConcent::resetPicker()
{
    pickX = 0.5;
    pickY = 0.5;
    centreWidget->repaint();
}
