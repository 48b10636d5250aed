/*
 * Shows the preset brush sizes as a grid: `sizeView` handles layout, painting and the hovered
 * cell, and the widget feeds it mouse, wheel and scroll bar events. Clicks and the circle on the
 * canvas both get their size from hoveredSize, so the hover state has to be current before either
 * is used. The list is borrowed through `sizes`; while that is null the grid is empty. After the
 * list changes, updateLayout must run so that cells and scroll range match it.
 */
#include "ui/panels/widget_brush_size.h"

#include "ui/kit/list_scroll_bar.h"
#include "ui/kit/panel_context.h"

#include "app/app_context.h"
#include "app/brush_groups_file.h"
#include "ui/kit/document_window.h"
#include "ui/panels/panel_registry.h"
#include "l10n/uitext.h"
#include "ui/kit/rounded_position.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

std::function<bool(QWidget*, std::vector<double>&)> WidgetBrushSize::sizeListDialog;

namespace {

constexpr int kEditSizesTextId = 900;

} // namespace

WidgetBrushSize::WidgetBrushSize(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and hovering would show
    // nothing.
    setMouseTracking(true);
    scrollBar = new QScrollBar(Qt::Vertical, this);
    scrollBar->setFocusPolicy(Qt::NoFocus);
    sizeView.SetScrollBar(scrollBar);
    setMinimumHeight(50);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    editAction = new QAction(UiText::general(AppContext::instance(), kEditSizesTextId), this);
    connect(scrollBar, &QScrollBar::valueChanged, this, &WidgetBrushSize::onScroll);
    connect(editAction, &QAction::triggered, this, &WidgetBrushSize::onMenuEdit);
}

QSize WidgetBrushSize::sizeHint() const
{
    return QSize(200, 80);
}

// Returns a reference, so the null case needs a static empty list that outlives the call.
const std::vector<double>& WidgetBrushSize::shownSizes() const
{
    static const std::vector<double> kNone;
    return sizes ? *sizes : kNone;
}

void WidgetBrushSize::updateLayout()
{
    const int W = width();
    const int H = height();
    scrollBar->setGeometry(W - kScrollBarWidth, 0, kScrollBarWidth, H);
    sizeView.Layout(shownSizes(), W - kScrollBarWidth, H);
    repaint();
    // Set after Layout, because the range is computed from the rows and cell height that the view
    // then holds.
    setScrollBarRange(scrollBar, sizeView.rows, sizeView.CellHeight(), H);
}

double WidgetBrushSize::hoveredSize() const
{
    const std::vector<double>& list = shownSizes();
    const int i = sizeView.hoverIndex;
    // The bounds check covers a hover index left over from a longer list: index 11 with 10 sizes
    // gives 0.0, which callers take as no size.
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)] : 0.0;
}

void WidgetBrushSize::applyHoveredSize()
{
    const double size = hoveredSize();
    if (size == 0.0)
        return;
    emit sizeChosen(size);
}

void WidgetBrushSize::resizeEvent(QResizeEvent*)
{
    updateLayout();
}

void WidgetBrushSize::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    sizeView.Paint(&painter, shownSizes());
}

void WidgetBrushSize::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = roundedPosition(event);
    if (!sizeView.UpdateHover(p.x(), p.y()))
        return;
    repaint();
    const double size = hoveredSize();
    if (size != 0.0)
        if (DocumentWindow* window = activeDocumentWindow())
            window->showBrushSizePreview(size, true);
}

void WidgetBrushSize::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    sizeView.pressed = true;
    applyHoveredSize();
    repaint();
}

void WidgetBrushSize::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The size is sent on press and again on release, so dragging from one cell to another
        // ends with the second cell's size.
        applyHoveredSize();
        sizeView.pressed = false;
        repaint();
    } else if (event->button() == Qt::RightButton) {
        // Checked each time the menu opens, since the editor can be installed after this widget
        // was built.
        editAction->setEnabled(static_cast<bool>(sizeListDialog));
        QMenu menu;
        menu.addAction(editAction);
        menu.exec(event->globalPos());
    }
}

// QWidget's own handler would call mousePressEvent. The release that follows a double click still
// applies the size.
void WidgetBrushSize::mouseDoubleClickEvent(QMouseEvent*) {}

void WidgetBrushSize::leaveEvent(QEvent*)
{
    if (sizeView.UpdateHover(-1, -1))
        repaint();
}

void WidgetBrushSize::wheelEvent(QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    if (angle.isNull() && event->pixelDelta().isNull())
        return;
    // Small deltas are summed until they reach 120, one notch of a common wheel. Three events of
    // 50 give 150 and one step of half a cell; the total then returns to 0, and the extra 30 is
    // dropped. Vertical movement takes precedence over horizontal.
    wheelAccumulator += angle.y() != 0 ? angle.y() : angle.x();
    if (wheelAccumulator > -120 && wheelAccumulator < 120)
        return;
    const int step = sizeView.CellHeight() / 2;
    scrollBar->setValue(scrollBar->value() + (wheelAccumulator <= 0 ? step : -step));
    wheelAccumulator = 0;
    repaint();
}

void WidgetBrushSize::onScroll(int)
{
    repaint();
}

void WidgetBrushSize::onMenuEdit()
{
    if (!sizeListDialog || !sizes)
        return;
    // The dialog edits a copy, so cancelling leaves the list as it was.
    std::vector<double> edited = *sizes;
    if (!sizeListDialog(this, edited))
        return;
    *sizes = edited;
    // A failed write only logs a warning; the edited list stays in use in memory.
    if (!sizesPath.isEmpty() && !BrushSizesFile(sizesPath).write(*sizes))
        qWarning("The brush sizes could not be written to %s", qUtf8Printable(sizesPath));
    updateLayout();
}

void WidgetBrushSize::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!ignoreVisibilityEvents)
        hiddenByUser = true;
}

void WidgetBrushSize::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!ignoreVisibilityEvents)
        hiddenByUser = false;
}

WidgetBrushSize::~WidgetBrushSize()
{
    if (panelRegistry().brushSizePanel == this)
        panelRegistry().brushSizePanel = nullptr;
}
