/*
 * Runs the window that edits the 3D scene of a layer's vector object, with a toolbar, a viewport,
 * a side panel and a status line. One window is made on first use and shown again each time, so
 * hideEvent puts tools and camera mode back to their start. Toolbar slots write the chosen mode
 * into the viewport's controller and then refresh view and status text. editLayerScene3D drives a
 * session: it loads the object, runs the dialog and, only if that is accepted, commits the
 * viewport's scene and view with the document's history.
 */
#include "ui/dialogs/dialog_3d.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "engine/document/manga_document.h"
#include "engine/document/vector_object.h"
#include "engine/document/vector_object_list.h"
#include "engine/edit/scene_object_commands.h"
#include "engine/support/held_keys.h"
#include "l10n/uitext.h"
#include "ui/dialogs/widget_3d.h"
#include "ui/kit/context_text.h"
#include "ui/kit/panel_resources.h"
#include "ui/dialogs/widget_3d_panel.h"
#include "ui/dialogs/widget_3d_panel_prop.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

// Q_INIT_RESOURCE must stand outside any namespace: the window's icons and
// axis labels live in a resource file of the static widget library.
static void registerScene3DResources()
{
    Q_INIT_RESOURCE(scene3d);
}

// Position and size are kept together: hideEvent writes both, and the size is used only once
// savedPosition_ is marked as stored.
RememberedDialogPosition Dialog3D::savedPosition_;
QSize Dialog3D::savedSize_;

namespace {

constexpr int kVkSpace = 0x20;

Dialog3D* theDialog = nullptr;

} // namespace

Dialog3D* openDialog3D()
{
    // The pointer is not reset anywhere, so the window must not be set to delete itself on
    // closing; the next call would return a dangling pointer.
    if (!theDialog)
        theDialog = new Dialog3D();
    return theDialog;
}

Dialog3D::Dialog3D() : QDialog(nullptr)
{
    // The static makes the registration run once, however often the constructor runs. It must come
    // before the icons below are loaded from their resource paths.
    static const bool registered = (registerScene3DResources(), true);
    (void)registered;
    initPanelResources();
    setWindowTitle(text3d(0));
    removeContextHelpButton(this);
    // Reads the flags after the help button was removed, so that change is kept while the maximise
    // button is added.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setMouseTracking(true);
    setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);

    toolBar_ = new QToolBar(this);
    toolBar_->setOrientation(Qt::Vertical);
    toolBar_->setIconSize(QSize(20, 20));
    viewport_ = new Widget3D(this);
    panel_ = new Widget3DPanel(this);
    status_ = new QLabel(this);
    status_->setContentsMargins(4, 4, 4, 4);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(toolBar_, 1);
    auto* middle = new QVBoxLayout;
    middle->addWidget(viewport_, 99);
    middle->addWidget(status_, 1);
    outer->addLayout(middle, 99);
    outer->addWidget(panel_, 50);

    const auto make = [this](const char* icon, int text, bool checkable, void (Dialog3D::*slot)(bool)) {
        auto* a = new QAction(QIcon(QString::fromLatin1(icon)), text3d(text), this);
        a->setCheckable(checkable);
        // triggered fires when the user activates the action, not on setChecked(). Code here can
        // therefore change check marks without running the slots again, but must update the
        // controller itself.
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    camera_ = make(":/images/tool_camera.png", 10, true, &Dialog3D::onActionCamera);
    select_ = make(":/images/tool_path.png", 11, true, &Dialog3D::onActionSelect);
    move_ = make(":/images/tool_move.png", 12, true, &Dialog3D::onActionMove);
    rotate_ = make(":/images/navi_right.png", 13, true, &Dialog3D::onActionRotate);
    merge_ = make(":/images/3d_merge_canvas.png", 14, true, &Dialog3D::onActionMerge);
    ground_ = make(":/images/3d_ground.png", 16, false, &Dialog3D::onActionGround);
    select_->setChecked(true);
    toolBar_->addAction(camera_);
    toolBar_->addSeparator();
    toolBar_->addAction(select_);
    toolBar_->addAction(move_);
    toolBar_->addAction(rotate_);
    toolBar_->addSeparator();
    toolBar_->addAction(merge_);
    toolBar_->addAction(ground_);

    connect(panel_->okButton(), &QPushButton::clicked, this, &Dialog3D::onButtonOk);
}

void Dialog3D::loadObject(vorn::CMangaVectorObject& object)
{
    // Comes first, so that the list and the property editor are brought up to date with the newly
    // loaded scene.
    viewport_->loadObject(object);
    // The list gets the addresses of the viewport's own scene and view, so both must outlive its
    // use of them.
    panel_->list()->listView.SetScene(&viewport_->scene, &viewport_->view);
    panel_->list()->listView.Resize(panel_->list()->width() - 20, panel_->list()->height());
    panel_->propEditor()->updateFromObject();
}

void Dialog3D::storeObject(vorn::CMangaVectorObject& object)
{
    viewport_->storeObject(object);
}

void Dialog3D::updateStatusText()
{
    const vorn::C3DObject* o = viewport_->scene.GetCurrent();
    QString text = text3d(30);
    // Replaces the tool's hint when the current object is the stage or a camera. With no current
    // object the hint stays.
    const auto fixedObject = [&] {
        if (o && o->IsStage())
            text = text3d(34);
        else if (o && o->type == vorn::k3DCamera)
            text = text3d(35);
    };
    // Later tests override earlier ones. With Move checked and the stage current, the text goes
    // from 30 to 32 to 34; if camera mode is on as well, 31 wins.
    if (move_->isChecked()) {
        text = text3d(32);
        fixedObject();
    }
    if (rotate_->isChecked()) {
        text = text3d(33);
        fixedObject();
    }
    if (camera_->isChecked())
        text = text3d(31);
    status_->setText(text);
}

void Dialog3D::onButtonOk(bool)
{
    // Ends exec() with result 1, the value editLayerScene3D requires before it commits.
    accept();
}

void Dialog3D::onActionCamera(bool checked)
{
    vorn::C3DViewController& c = *viewport_->controller;
    c.cameraMode = checked;
    // The tool buttons are greyed out but keep their check marks, which is how the tool is found
    // again when camera mode ends.
    select_->setEnabled(!checked);
    move_->setEnabled(!checked);
    rotate_->setEnabled(!checked);
    // Camera mode runs with the select tool. On leaving, a checked Move or Rotate button brings
    // its mode back; otherwise Select stays.
    c.toolMode = vorn::k3DToolSelect;
    if (!checked) {
        if (move_->isChecked())
            c.toolMode = vorn::k3DToolMove;
        if (rotate_->isChecked())
            c.toolMode = vorn::k3DToolRotate;
    }
    viewport_->refresh();
    updateStatusText();
}

void Dialog3D::chooseTool(QAction* tool, int mode)
{
    // Makes the three actions behave like one radio group. A click on the tool already in use
    // would uncheck it, and this sets the mark again, which is why the slots ignore their
    // argument.
    select_->setChecked(tool == select_);
    move_->setChecked(tool == move_);
    rotate_->setChecked(tool == rotate_);
    viewport_->controller->toolMode = mode;
    viewport_->refresh();
    updateStatusText();
}

void Dialog3D::onActionSelect(bool)
{
    chooseTool(select_, vorn::k3DToolSelect);
}

void Dialog3D::onActionMove(bool)
{
    chooseTool(move_, vorn::k3DToolMove);
}

void Dialog3D::onActionRotate(bool)
{
    chooseTool(rotate_, vorn::k3DToolRotate);
}

void Dialog3D::onActionMerge(bool)
{
    viewport_->refresh();
}

void Dialog3D::onActionGround(bool)
{
    viewport_->groundCurrentObject();
}

void Dialog3D::showEvent(QShowEvent* event)
{
    // The size is restored before the dialog is placed, so the placement works with the final
    // size. On the first showing nothing is stored and the default size stands.
    if (savedPosition_.stored)
        resize(savedSize_);
    placeDialog(this, savedPosition_);
    QDialog::showEvent(event);
    updateStatusText();
    // The accumulator is static, so a remainder from an earlier session would carry over into the
    // first wheel turn.
    Widget3D::wheelAccumulator = 0;
    // Loading has already happened when the window shows, so only changes made from here on bring
    // up the question in closeEvent.
    viewport_->controller->modified = false;
    panel_->updateActions();
}

void Dialog3D::hideEvent(QHideEvent* event)
{
    rememberDialogPosition(this, savedPosition_);
    savedSize_ = size();
    // Undoes what onActionCamera disabled. The slots do not run for setChecked(), so buttons and
    // controller are reset side by side and must agree.
    select_->setEnabled(true);
    move_->setEnabled(true);
    rotate_->setEnabled(true);
    camera_->setChecked(false);
    select_->setChecked(true);
    move_->setChecked(false);
    rotate_->setChecked(false);
    viewport_->controller->toolMode = vorn::k3DToolSelect;
    viewport_->controller->cameraMode = false;
    // If the key is down while the window hides, its release may go to another window and the key
    // would stay marked as held.
    vorn::SetKeyReleased(kVkSpace);
    // The document may close while the window is hidden; the next opening
    // names it again.
    viewport_->document = nullptr;
    QDialog::hideEvent(event);
}

void Dialog3D::closeEvent(QCloseEvent* event)
{
    if (viewport_->controller->modified) {
        const auto answer = QMessageBox::warning(this, QString(), text3d(5), QMessageBox::Ok | QMessageBox::Cancel,
                                                 QMessageBox::NoButton);
        // Anything but Ok keeps the window open with the changes in it.
        if (answer != QMessageBox::Ok) {
            event->ignore();
            return;
        }
    }
    // The base class rejects the dialog, so exec() does not return 1 and the changes are not
    // committed.
    QDialog::closeEvent(event);
}

bool editLayerScene3D(vorn::CMangaDocument& document, vorn::CMangaHistory& history, int layerIndex)
{
    vorn::CMangaVectorObject* object = vorn::SingleSceneObject(document, layerIndex);
    if (!object)
        return false;
    Dialog3D* dialog = openDialog3D();
    dialog->loadObject(*object);
    // False covers a layer without a fitting object, a cancelled dialog and a failed commit alike.
    if (dialog->exec() != 1)
        return false;
    // hideEvent has run by now, but it resets only the tools and the document pointer; the edited
    // scene and view are still in the viewport.
    const Widget3D& edited = *dialog->viewport();
    return vorn::CommitSceneEdit(document, history, layerIndex, edited.scene, edited.view);
}
