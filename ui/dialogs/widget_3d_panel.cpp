/*
 * Turns Qt events into calls on the object list and hands tool bar clicks to the host's viewport,
 * which carries out the scene change. Pointer and resize handlers pass their data to listView and
 * then ask for a repaint, in which listView does the drawing. A press may change the current
 * object, so it also refreshes the viewport, the property editor, the actions and the status text.
 * The tool bar slots do not call updateActions() themselves: it has to run after a change of the
 * current object or of the object count.
 */
#include "ui/dialogs/widget_3d_panel.h"

#include "app/app_context.h"
#include "engine/scene3d/scene3d.h"
#include "l10n/uitext.h"
#include "ui/dialogs/dialog_3d.h"
#include "ui/dialogs/widget_3d.h"
#include "ui/dialogs/widget_3d_panel_prop.h"
#include "ui/kit/context_text.h"
#include "ui/kit/rounded_position.h"

#include <QAction>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

Widget3DPanelList::Widget3DPanelList(Dialog3D* host, QWidget* parent) : QWidget(parent), host_(host)
{
    // Move events must arrive with no button held too, or listView would not learn where the
    // pointer hovers.
    setMouseTracking(true);
    setContentsMargins(0, 0, 0, 0);
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->setFocusPolicy(Qt::NoFocus);
    listView.Attach(scrollBar_, 0);
    connect(scrollBar_, &QScrollBar::valueChanged, this, &Widget3DPanelList::onScroll);
}

// Runs on valueChanged and can be called directly as well. From value 0, onScroll(40) moves the
// bar, which calls back once with 40; setting 40 again emits nothing, so the recursion ends there.
void Widget3DPanelList::onScroll(int value)
{
    scrollBar_->setValue(value);
    update();
}

void Widget3DPanelList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    listView.Paint(&painter);
}

void Widget3DPanelList::resizeEvent(QResizeEvent*)
{
    // The bar takes the right 20 pixels and the rows get the rest: at a width of 220 the list is
    // 200 wide and the bar starts at x = 200.
    scrollBar_->setGeometry(width() - 20, 0, 20, height());
    listView.Resize(width() - 20, height());
    update();
}

void Widget3DPanelList::mousePressEvent(QMouseEvent* event)
{
    listView.OnPointerPress(roundedPosition(event).x(), roundedPosition(event).y(), 1);
    update();
    host_->viewport()->rerender();
    host_->panel()->propEditor()->updateFromObject();
    host_->panel()->updateActions();
    host_->updateStatusText();
}

void Widget3DPanelList::mouseReleaseEvent(QMouseEvent* event)
{
    listView.OnPointerRelease(roundedPosition(event).x(), roundedPosition(event).y(), 1);
    update();
}

void Widget3DPanelList::mouseMoveEvent(QMouseEvent* event)
{
    listView.OnPointerMove(roundedPosition(event).x(), roundedPosition(event).y());
    update();
}

void Widget3DPanelList::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int x = roundedPosition(event).x();
    const int y = roundedPosition(event).y();
    // OnDoubleClick() takes no coordinates, so the position has to be passed on first.
    listView.OnPointerMove(x, y);
    const int row = listView.OnDoubleClick();
    if (row != -1 && listView.scene) {
        vorn::C3DObject* o = listView.scene->Get(row);
        auto* dialog = new Dialog3DProp(nullptr);
        dialog->setName(QString::fromStdWString(o->name));
        if (dialog->exec() != 0) {
            o->name = dialog->name().toStdWString();
            update();
        }
        delete dialog;
    }
    // Qt sends a double-click event in place of the second press, so that press is passed on here;
    // its release still arrives on its own.
    listView.OnPointerPress(x, y, 1);
    update();
}

void Widget3DPanelList::wheelEvent(QWheelEvent* event)
{
    // Accepted without scrolling, which keeps the wheel from going on to the parent widget.
    event->accept();
}

void Widget3DPanelList::leaveEvent(QEvent*)
{
    // A point far outside the widget, so that no row stays under the pointer.
    listView.OnPointerMove(99999, 99999);
    update();
}

Widget3DPanel::Widget3DPanel(Dialog3D* host, QWidget* parent) : QWidget(parent), host_(host)
{
    setMouseTracking(true);
    setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Ignored);
    prop_ = new Widget3DPanelProp(host, this);
    list_ = new Widget3DPanelList(host, this);
    toolBar_ = new QToolBar(this);
    toolBar_->setIconSize(QSize(20, 20));
    const auto make = [this](const char* icon, int text, void (Widget3DPanel::*slot)(bool)) {
        auto* a = new QAction(QIcon(QString::fromLatin1(icon)), text3d(text), this);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    addBox_ = make(":/images/3d_add_box.png", 20, &Widget3DPanel::onAddBox);
    addPlane_ = make(":/images/3d_add_plane.png", 21, &Widget3DPanel::onAddPlane);
    addCamera_ = make(":/images/3d_add_camera.png", 22, &Widget3DPanel::onAddCamera);
    duplicate_ = make(":/images/layer_duplicate.png", 24, &Widget3DPanel::onDuplicate);
    delete_ = make(":/images/layer_remove.png", 23, &Widget3DPanel::onDelete);
    toolBar_->addAction(addBox_);
    toolBar_->addAction(addPlane_);
    toolBar_->addAction(addCamera_);
    toolBar_->addSeparator();
    toolBar_->addAction(duplicate_);
    toolBar_->addSeparator();
    toolBar_->addAction(delete_);
    ok_ = new QPushButton(QStringLiteral("Ok"), this);
    ok_->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(prop_, 0);
    layout->addWidget(list_, 0);
    layout->addWidget(toolBar_, 0);
    layout->addWidget(ok_, 0);
    list_->setMinimumHeight(4 * vorn::C3DObjectListView::kRowHeight);
    // The list takes the spare height, as the property editor's vertical policy is Fixed.
    list_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

// At k3DMaxObjects nothing can be added or duplicated, while deleting stays possible. The stage
// can be neither duplicated nor deleted at any count. Without a current object the actions keep
// their last state.
void Widget3DPanel::updateActions()
{
    const vorn::C3DScene& scene = host_->viewport()->scene;
    const vorn::C3DObject* o = scene.GetCurrent();
    if (!o)
        return;
    const bool full = scene.Count() == vorn::k3DMaxObjects;
    addBox_->setEnabled(!full);
    addPlane_->setEnabled(!full);
    addCamera_->setEnabled(!full);
    duplicate_->setEnabled(!full && !o->IsStage());
    delete_->setEnabled(!o->IsStage());
}

void Widget3DPanel::onAddBox(bool)
{
    host_->viewport()->addBox();
}

void Widget3DPanel::onAddPlane(bool)
{
    host_->viewport()->addPlane();
}

void Widget3DPanel::onAddCamera(bool)
{
    host_->viewport()->addCamera();
}

void Widget3DPanel::onDuplicate(bool)
{
    host_->viewport()->duplicateObject();
}

void Widget3DPanel::onDelete(bool)
{
    host_->viewport()->deleteObject();
}
