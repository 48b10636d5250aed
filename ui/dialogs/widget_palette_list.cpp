/*
 * Runs the palette's swatch list: mouse events go to the view, which answers with an action and an
 * index, and an action of 1 leads to selectEntry. The view works on the widget's own entries
 * vector, so an edited entry shows at the next paint. Public state is set before the matching
 * signal goes out, so a slot can read the new value from the widget.
 */
#include "ui/dialogs/widget_palette_list.h"

#include "ui/kit/panel_context.h"
#include "ui/kit/rounded_position.h"

#include "app/app_context.h"
#include "l10n/uitext.h"

#include "engine/document/manga_document.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

// One hook serves all instances; while it is empty, a double click does nothing.
WidgetPaletteList::NameDialog WidgetPaletteList::nameDialog;

WidgetPaletteList::WidgetPaletteList(QWidget* parent) : QWidget(parent)
{
    // Without tracking, moves would arrive just while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    scrollBar = new QScrollBar(Qt::Vertical, this);
    scrollBar->setFocusPolicy(Qt::NoFocus);
    connect(scrollBar, &QScrollBar::valueChanged, this, &WidgetPaletteList::onScroll);
    view.Attach(scrollBar, 0, &entries);
}

void WidgetPaletteList::selectEntry(int i)
{
    if (i < 0 || i >= static_cast<int>(entries.size()))
        return;
    activeColor = entries[static_cast<std::size_t>(i)].color;
    emit activeColorChanged();
    view.SetSelected(i);
    emit shownEntryChanged();
}

void WidgetPaletteList::layoutChildren()
{
    scrollBar->setGeometry(width() - 20, 0, 20, height());
    // Held to at least 1: a widget 15 pixels wide would otherwise give the view a width of -5.
    view.Resize(std::max(1, width() - 20), height());
    repaint();
}

void WidgetPaletteList::onScroll(int value)
{
    // Changes nothing when the bar itself sent the value. A direct call moves the bar, whose
    // valueChanged comes back here once and stops, as the value is then equal.
    scrollBar->setValue(value);
    repaint();
}

void WidgetPaletteList::resizeEvent(QResizeEvent*)
{
    layoutChildren();
}

void WidgetPaletteList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    vorn::CMangaDocument* document = documentOf(activeDocumentWindow());
    view.Paint(&painter, document ? document->colorManager.get() : nullptr);
    // The scroll range needs the rows of this paint.
    view.Resize(std::max(1, width() - 20), height());
}

void WidgetPaletteList::mousePressEvent(QMouseEvent* event)
{
    // Any button other than the right one, the middle one included, counts as 1.
    dragButton = event->button() == Qt::RightButton ? 2 : 1;
    const QPoint p = roundedPosition(event);
    const vorn::TPaletteAction action = view.OnPointerPress(p.x(), p.y(), dragButton);
    if (action.action == 1)
        selectEntry(action.index);
    repaint();
}

void WidgetPaletteList::mouseReleaseEvent(QMouseEvent*)
{
    // Read before the release call, which may reset it. Pressed on 2 and released with index 5,
    // the list selects 5 and announces a reorder; 2 and 2 is a plain selection.
    const int pressed = view.pressedIndex;
    const vorn::TPaletteAction action = view.OnPointerRelease();
    if (action.action == 1) {
        selectEntry(action.index);
        if (pressed != -1 && pressed != action.index)
            emit entriesChanged();
    }
    repaint();
}

void WidgetPaletteList::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = roundedPosition(event);
    (void)view.OnPointerMove(p.x(), p.y());
    repaint();
    emit shownEntryChanged();
}

void WidgetPaletteList::mouseDoubleClickEvent(QMouseEvent*)
{
    // The selected entry is edited; the position of the double click is not looked up.
    const int i = view.selectedIndex;
    if (!editable || i < 0 || i >= static_cast<int>(entries.size()) || !nameDialog)
        return;
    vorn::CMangaPalette& entry = entries[static_cast<std::size_t>(i)];
    // The dialog works on a copy, so cancelling leaves the entry as it was.
    PaletteNameFields fields;
    fields.name = QString::fromStdWString(entry.name);
    setPaletteFieldsColour(fields, entry.color);
    if (!nameDialog(this, UiText::paletteName(AppContext::instance(), 1), fields))
        return;
    entry.name = fields.name.toStdWString();
    entry.color = paletteColourFromFields(fields);
    activeColor = entry.color;
    emit activeColorChanged();
    emit entriesChanged();
    emit entryEdited();
    repaint();
}

void WidgetPaletteList::enterEvent(QEvent*)
{
    pointerInside = true;
    emit shownEntryChanged();
}

void WidgetPaletteList::leaveEvent(QEvent*)
{
    pointerInside = false;
    emit shownEntryChanged();
}
