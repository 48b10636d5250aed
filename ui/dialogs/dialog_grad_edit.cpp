/*
 * A gradient editor in which the list, the stop bar and the colour swatch work on the same vector
 * of gradients, held by the dialog as a reference to its caller's data. The widgets keep no
 * gradient of their own: they ask the dialog for the current one and reach one another through it.
 * After a change they call updateControl() for the stop's settings, refresh() to repaint and, in
 * several handlers, updateMapPreview() for the canvas. The vector must not be empty and the index
 * must stay in range, because most handlers use the current gradient without a null test.
 */
#include "ui/dialogs/dialog_grad_edit.h"

#include "ui/dialogs/dialog_placement.h"
#include "ui/kit/file_dialogs.h"
#include "ui/dialogs/filter_dialog_support.h"
#include "ui/dialogs/widget_grad_prop.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "ui/kit/document_window.h"
#include "l10n/uitext.h"

#include "engine/blend/gradient.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/engine_context.h"
#include "engine/filter/colour_adjust.h"
#include "engine/support/dialog_wait.h"
#include "engine/support/interface_style.h"
#include "engine/support/pixel_types.h"
#include "engine/view/filter_preview.h"
#include "ui/kit/list_scroll_bar.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// One position for the whole program, shared by successive editors through the pointer given to
// PlacedDialog.
RememberedDialogPosition gradEditPosition;

const vorn::CToolSettings& toolSettings()
{
    // Needs an engine context with tool settings in place; neither pointer is tested.
    return *vorn::GetEngineContext()->tools;
}

int scaled(int size)
{
    return static_cast<int>(size * vorn::UiScale());
}

QPoint pointerOf(const QMouseEvent* event)
{
    // Rounds to the nearest pixel, where a plain cast would cut 10.6 down to 10.
    return QPoint(static_cast<int>(std::lround(event->localPos().x())),
                  static_cast<int>(std::lround(event->localPos().y())));
}

} // namespace

vorn::TGradient newGradient()
{
    vorn::TGradient gradient;
    gradient.Reset(L"New", 0, 0);
    gradient.SetHue(0);
    gradient.AddColorStop(0xff202020u, 1.0, 1, 0.0);
    gradient.AddColorStop(0xffefefefu, 1.0, 1, 1.0);
    return gradient;
}

void applyGradientMap(const vorn::TGradient& gradient)
{
    DocumentWindow* window = filter_dialog::activeWindow();
    if (!window)
        return;
    const vorn::CToolSettings& tools = toolSettings();
    // The OR forces the tool colours to full opacity, so 0x00123456 becomes 0xff123456.
    // updateMapPreview() does the same, which keeps preview and result alike.
    const vorn::TGradientMapFilter filter{gradient, tools.ForeColor() | 0xff000000u, tools.BackColor() | 0xff000000u};
    // A named object, so that it lasts until the function returns and covers the whole run of the
    // filter.
    const vorn::CDialogWaitScope wait;
    if (!filter_dialog::applyToLayer(*window, filter, vorn::NoProgressCallback()))
        window->requestFullRepaint();
}

// --- List ----------------------------------------------------------------------------------------

WidgetGradList::WidgetGradList(DialogGradEdit& editor, QWidget* parent) : QWidget(parent), editor_(editor)
{
    scrollBar = new QScrollBar(Qt::Vertical, this);
    scrollBar->setFocusPolicy(Qt::NoFocus);
    // The view gets the address of the vector, not of its elements, so it stays valid when adding
    // a gradient makes the vector reallocate.
    view.Attach(&editor.gradients(), scrollBar);
    view.SetCurrent(editor.currentIndex());
    connect(scrollBar, &QScrollBar::valueChanged, this, &WidgetGradList::onSliderChanged);
    connect(scrollBar, &QScrollBar::sliderReleased, this, &WidgetGradList::onSliderReleased);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

QSize WidgetGradList::sizeHint() const
{
    return QSize(1, scaled(320));
}

void WidgetGradList::setCurrent(int index, bool alsoView)
{
    // The editor ignores an index out of range, but the view receives it unchecked, so callers
    // should pass a valid one. alsoView is false when the view has already moved its own
    // highlight, as after a mouse press.
    editor_.setCurrentIndex(index);
    if (alsoView)
        view.SetCurrent(index);
}

void WidgetGradList::layoutView()
{
    // The scroll bar takes a fixed strip at the right edge and the view gets the remaining width.
    // refresh() runs this too, not only a resize.
    scrollBar->setGeometry(width() - kScrollBarWidth, 0, kScrollBarWidth, height());
    view.Resize(width() - kScrollBarWidth, height());
}

void WidgetGradList::onSliderChanged(int)
{
    // While the bar is dragged only the list repaints; the full refresh waits for the release.
    update();
}

void WidgetGradList::onSliderReleased()
{
    editor_.refresh();
}

void WidgetGradList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    view.Paint(&painter, toolSettings(), 0, 0);
}

void WidgetGradList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutView();
    update();
}

void WidgetGradList::mousePressEvent(QMouseEvent* event)
{
    const int before = view.Current();
    const QPoint p = pointerOf(event);
    view.SelectAt(p.x(), p.y());
    // Pressing the row that is already current does nothing, unless the view and the editor
    // disagree about which row that is.
    if (view.Current() == before && before == editor_.currentIndex())
        return;
    setCurrent(view.Current(), false);
    // A gradient with fewer stops keeps the selection on its last one.
    WidgetGradEdit& bar = *editor_.properties->stopBar;
    // Runs after setCurrent(), so the count is that of the new gradient. With stop 4 selected and
    // 2 stops in the new gradient the result is min(4, 1) = 1; a gradient without stops gives 0.
    bar.view.selected = std::min(bar.view.selected, std::max(editor_.currentGradient()->StopCount() - 1, 0));
    editor_.properties->updateControl();
    editor_.refresh();
    editor_.updateMapPreview();
}

void WidgetGradList::mouseDoubleClickEvent(QMouseEvent*)
{
    // A double click closes the editor through reject(), so accept() does not run and no map is
    // applied to the layer. Edits to the gradients stay, as they were made in place.
    editor_.reject();
}

// --- Stop bar --------------------------------------------------------------------------------------

WidgetGradEdit::WidgetGradEdit(DialogGradEdit& editor, QWidget* parent) : QWidget(parent), editor_(editor)
{
    // Without tracking, move events would arrive only while a button is held, and the cursor could
    // not change on hovering over a stop.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

QSize WidgetGradEdit::sizeHint() const
{
    return QSize(1, scaled(60));
}

void WidgetGradEdit::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor window = palette().color(QPalette::Window);
    view.Paint(&painter, toolSettings(), *editor_.currentGradient(), window.rgba(), 0, 0);
}

void WidgetGradEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    view.Resize(width(), height());
}

void WidgetGradEdit::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = pointerOf(event);
    view.OnPointerPress(*editor_.currentGradient(), p.x(), p.y());
    update();
    // The press may have selected another stop, so the settings beside the bar have to follow.
    editor_.properties->updateControl();
}

void WidgetGradEdit::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = pointerOf(event);
    vorn::TGradient& gradient = *editor_.currentGradient();
    // A value of 0 or more means a stop is being dragged. The gradient changes with every move,
    // but the canvas preview is left for the release.
    if (view.dragged >= 0) {
        view.OnPointerMove(gradient, p.x(), p.y());
        update();
    }
    // Tested after the move, so the cursor is chosen from the stop's new place.
    setCursor(view.HitTest(gradient, p.x(), p.y()) >= 0 ? Qt::SizeHorCursor : Qt::ArrowCursor);
}

void WidgetGradEdit::mouseReleaseEvent(QMouseEvent*)
{
    // The drag ends before the repaint and the preview, so both show the finished state.
    view.OnPointerRelease();
    editor_.refresh();
    editor_.properties->updateControl();
    editor_.updateMapPreview();
}

// --- Colour swatch ---------------------------------------------------------------------------------

WidgetGradColor::WidgetGradColor(DialogGradEdit& editor, QWidget* parent) : QWidget(parent), editor_(editor)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize WidgetGradColor::sizeHint() const
{
    return QSize(scaled(24), scaled(24));
}

void WidgetGradColor::paintEvent(QPaintEvent*)
{
    const vorn::TGradientStop* stop = editor_.properties->currentStop();
    if (!stop)
        return;
    const vorn::CToolSettings& tools = toolSettings();
    vorn::TBpp32 colour = stop->colour;
    // Kinds 0 and 1 follow the current foreground and background colour, so their stored colour is
    // not used here. The other kinds show the colour kept in the stop.
    if (stop->kind == 0)
        colour = tools.ForeColor() | 0xff000000u;
    else if (stop->kind == 1)
        colour = tools.BackColor() | 0xff000000u;
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(colour));
    painter.setPen(QColor::fromRgba(0xff3399ffu));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the
    // reduction. In a 24-pixel swatch this frame covers pixels 0 to 23 and the white one inside it
    // 1 to 22.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(Qt::white);
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
}

void WidgetGradColor::mousePressEvent(QMouseEvent*)
{
    vorn::TGradientStop* stop = editor_.properties->currentStop();
    // Only kind 2 can be edited here; the colours of kinds 0 and 1 come from the tool settings.
    if (!stop || stop->kind != 2)
        return;
    workaroundColorDialog dialog(QColor::fromRgba(stop->colour), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The stop may have gone while the colour dialog was open.
    if (vorn::TGradientStop* still = editor_.properties->currentStop(); still == stop)
        stop->colour = dialog.selectedColor().rgba();
    editor_.refresh();
    editor_.updateMapPreview();
}

// --- Dialog --------------------------------------------------------------------------------------

DialogGradEdit::DialogGradEdit(std::vector<vorn::TGradient>& gradients, int& currentIndex, QWidget* parent)
    : PlacedDialog(&gradEditPosition, parent), gradients_(gradients), currentIndex_(currentIndex)
{
    removeContextHelpButton(this);
    // The list must be filled and the index clamped before the child widgets are made, as they
    // read both. The index is a reference, so the caller's variable changes too: 7 with three
    // gradients becomes 2, and -1 becomes 0.
    if (gradients_.empty())
        gradients_.push_back(newGradient());
    currentIndex_ = std::clamp(currentIndex_, 0, static_cast<int>(gradients_.size()) - 1);

    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    columns->addLayout(left, 2);
    columns->addLayout(right, 3);

    list = new WidgetGradList(*this, this);
    left->addWidget(list, 99);
    auto* tools = new QToolBar(this);
    tools->setIconSize(QSize(20, 20));
    connect(tools->addAction(QIcon(QStringLiteral(":/images/layer_add.png")), QString()), &QAction::triggered, this,
            &DialogGradEdit::onAdd);
    connect(tools->addAction(QIcon(QStringLiteral(":/images/layer_duplicate.png")), QString()), &QAction::triggered,
            this, &DialogGradEdit::onDuplicate);
    connect(tools->addAction(QIcon(QStringLiteral(":/images/layer_remove.png")), QString()), &QAction::triggered,
            this, &DialogGradEdit::onRemove);
    left->addWidget(tools, 1);

    properties = new WidgetGradProp(*this, this);
    right->addWidget(properties);

    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    setWindowTitle(UiText::general(AppContext::instance(), 1600));
}

QSize DialogGradEdit::sizeHint() const
{
    return QSize(500, 1);
}

void DialogGradEdit::setCurrentIndex(int index)
{
    // An index out of range is dropped and the previous one kept.
    if (index >= 0 && index < static_cast<int>(gradients_.size()))
        currentIndex_ = index;
}

vorn::TGradient* DialogGradEdit::currentGradient()
{
    if (currentIndex_ < 0 || currentIndex_ >= static_cast<int>(gradients_.size()))
        return nullptr;
    // Points into the vector, so it must not be kept across an add, a duplicate or a remove, which
    // can move the elements.
    return &gradients_[static_cast<std::size_t>(currentIndex_)];
}

void DialogGradEdit::setGradientMapMode()
{
    setWindowTitle(UiText::general(AppContext::instance(), 1601));
    properties->buttons->show();
    // Set the mode before the dialog is shown, since showEvent() draws the first preview only when
    // this flag is on.
    mapMode_ = true;
}

void DialogGradEdit::refresh()
{
    // The list is laid out again before the repaints, so they use the new geometry. The canvas
    // preview is not part of this; callers that need it ask for it separately.
    list->layoutView();
    update();
    list->update();
    properties->stopBar->update();
}

void DialogGradEdit::selectLast()
{
    list->setCurrent(static_cast<int>(gradients_.size()) - 1, true);
    properties->updateControl();
    refresh();
}

void DialogGradEdit::updateMapPreview()
{
    if (!mapMode_)
        return;
    DocumentWindow* window = filter_dialog::activeWindow();
    if (!window)
        return;
    filter_dialog::PreviewTarget target;
    // A refused preview or a layer that is not 32-bit skips the map, but endPreview() is still
    // called.
    if (filter_dialog::beginPreview(*window, target) && target.layer->kind == vorn::kLayer32bpp) {
        const vorn::CToolSettings& tools = toolSettings();
        vorn::GradientMap32(target.context, target.preview->preview32, *currentGradient(),
                            tools.ForeColor() | 0xff000000u, tools.BackColor() | 0xff000000u);
    }
    filter_dialog::endPreview(*window);
}

void DialogGradEdit::accept()
{
    // Outside map mode there is nothing to write back, as the edits already went into the caller's
    // list.
    if (mapMode_)
        if (const vorn::TGradient* gradient = currentGradient())
            applyGradientMap(*gradient);
    PlacedDialog::accept();
}

void DialogGradEdit::onAdd()
{
    gradients_.push_back(newGradient());
    selectLast();
}

void DialogGradEdit::onDuplicate()
{
    // A separate object, so the new name does not touch the original, and the pointer into the
    // vector is no longer used once push_back() may have moved the elements.
    vorn::TGradient copy = *currentGradient();
    copy.SetName(L"New");
    gradients_.push_back(copy);
    selectLast();
}

void DialogGradEdit::onRemove()
{
    if (gradients_.size() <= 1)
        return;
    const int removed = currentIndex_;
    gradients_.erase(gradients_.begin() + removed);
    // Must directly follow the erase: if the last gradient was removed, the index is past the end
    // until this call. Removing 3 selects 2; removing 0 selects the gradient that has moved up to
    // 0.
    list->setCurrent(std::max(removed - 1, 0), true);
    WidgetGradEdit& bar = *properties->stopBar;
    // The newly selected gradient may have fewer stops, so the selected stop is limited as after a
    // press in the list.
    bar.view.selected = std::min(bar.view.selected, std::max(currentGradient()->StopCount() - 1, 0));
    properties->updateControl();
    refresh();
}

void DialogGradEdit::showEvent(QShowEvent* event)
{
    PlacedDialog::showEvent(event);
    // Fills the stop's controls at each showing, so they match the gradient and index as they are
    // by then.
    properties->updateControl();
    updateMapPreview();
}
