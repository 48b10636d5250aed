/*
 * Shows the current object's properties in rows of controls and writes the user's changes back.
 * updateFromObject() copies the object to the controls with updating_ set, so that the signals
 * this raises are ignored; the slots go the other way and end in afterEdit(). Sizes and divisions
 * go straight into the object, whereas the field-of-view slider changes only the viewport's view,
 * which the button then stores in the camera. The current object is looked up anew on each call,
 * and without one nothing happens.
 */
#include "ui/dialogs/widget_3d_panel_prop.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "engine/scene3d/scene3d.h"
#include "engine/scene3d/view3d.h"
#include "l10n/uitext.h"
#include "ui/dialogs/dialog_3d.h"
#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/ok_cancel_buttons.h"
#include "ui/dialogs/widget_3d.h"
#include "ui/dialogs/widget_3d_panel.h"
#include "ui/kit/context_text.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Kept outside Dialog3DProp because a new dialog is built for each rename, and all of them are
// given this same object.
RememberedDialogPosition namePosition;

// The general format with six significant digits: 100, 12.5, 1e+06.
QString sizeText(double v)
{
    return QString::number(v, 'g', 6);
}

double sizeValue(const QLineEdit* edit)
{
    bool ok = false;
    const double v = edit->text().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

} // namespace

Widget3DPanelProp::Widget3DPanelProp(Dialog3D* host, QWidget* parent) : QWidget(parent), host_(host)
{
    layout_ = new QVBoxLayout(this);
    const char* axes[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QString::fromLatin1(axes[i])), 1);
        sizeEdits_[i] = new QLineEdit(QStringLiteral("100"));
        row->addWidget(sizeEdits_[i], 2);
        row->addWidget(new QLabel(QStringLiteral("cm")), 1);
        // The row is found by adding i, so kRowX, kRowY and kRowZ must stay consecutive, as must
        // kRowLong and kRowShort below.
        rows_[kRowX + i] = addRow(row);
        // textEdited follows typing but not setText(), so filling the fields from the object does
        // not call the slot.
        connect(sizeEdits_[i], &QLineEdit::textEdited, this, &Widget3DPanelProp::onEditControl);
    }
    QSpinBox** spins[2] = {&longSpin_, &shortSpin_};
    for (int i = 0; i < 2; ++i) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(text3d(1 + i)), 2);
        *spins[i] = new QSpinBox;
        (*spins[i])->setRange(1, 100);
        row->addWidget(*spins[i], 1);
        rows_[kRowLong + i] = addRow(row);
        // Unlike textEdited, textChanged also follows setValue(), which is one reason
        // updateFromObject() needs updating_.
        connect(*spins[i], &QSpinBox::textChanged, this,
                &Widget3DPanelProp::onEditControl);
    }
    auto* fov = new QHBoxLayout;
    fov->addWidget(new QLabel(text3d(6)), 1);
    fovSlider_ = new QSlider(Qt::Horizontal);
    // Raises the slider's initial 0 to 30. This comes before the connection, so onSlider() does
    // not run while the widget is still being built.
    fovSlider_->setRange(30, 135);
    fov->addWidget(fovSlider_, 2);
    fovValue_ = new QLabel(QStringLiteral("90 ") + text3d(7));
    fov->addWidget(fovValue_, 1);
    rows_[kRowFov] = addRow(fov);
    connect(fovSlider_, &QSlider::valueChanged, this, &Widget3DPanelProp::onSlider);

    auto* check = new QHBoxLayout;
    defaultCheck_ = new QCheckBox(text3d(3));
    check->addStretch(1);
    check->addWidget(defaultCheck_, 2);
    check->addStretch(1);
    rows_[kRowCheck] = addRow(check);
    connect(defaultCheck_, &QCheckBox::clicked, this, &Widget3DPanelProp::onCheck);

    auto* button = new QHBoxLayout;
    updateButton_ = new QPushButton(text3d(4));
    button->addStretch(1);
    button->addWidget(updateButton_, 2);
    button->addStretch(1);
    rows_[kRowButton] = addRow(button);
    connect(updateButton_, &QPushButton::clicked, this, &Widget3DPanelProp::onButton);

    layout_->addStretch(1);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// Wraps the row in a widget of its own because a layout cannot be hidden; hiding the holder hides
// its controls and closes the gap.
QWidget* Widget3DPanelProp::addRow(QHBoxLayout* row)
{
    auto* holder = new QWidget(this);
    row->setContentsMargins(0, 0, 0, 0);
    holder->setLayout(row);
    layout_->addWidget(holder);
    return holder;
}

bool Widget3DPanelProp::isRowShown(int row) const
{
    // isHidden() tells whether the row itself was hidden, so the answer holds even while the
    // window is not on screen; isVisible() would then be false for all rows.
    return row >= 0 && row < kRowCount && !rows_[row]->isHidden();
}

// A kind not listed here leaves no row shown. shownKind_ is not updated, so a direct call puts it
// out of step; setShownKind() keeps the two together.
void Widget3DPanelProp::showRowsForKind(int kind)
{
    for (QWidget* row : rows_)
        row->hide();
    const auto show = [&](std::initializer_list<int> list) {
        for (int r : list)
            rows_[r]->show();
    };
    if (kind == vorn::k3DBox)
        show({kRowX, kRowY, kRowZ, kRowLong, kRowShort});
    else if (kind == vorn::k3DPlane)
        show({kRowX, kRowZ, kRowLong, kRowShort});
    else if (kind == vorn::k3DCamera)
        show({kRowFov, kRowCheck, kRowButton});
}

void Widget3DPanelProp::setShownKind(int kind)
{
    if (kind == shownKind_)
        return;
    shownKind_ = kind;
    showRowsForKind(kind);
}

void Widget3DPanelProp::updateFromObject()
{
    vorn::C3DObject* o = host_->viewport()->scene.GetCurrent();
    if (!o)
        return;
    updating_ = true;
    setShownKind(o->type);
    if (o->type == vorn::k3DBox) {
        sizeEdits_[0]->setText(sizeText(o->box.x));
        sizeEdits_[1]->setText(sizeText(o->box.y));
        sizeEdits_[2]->setText(sizeText(o->box.z));
        longSpin_->setValue(o->divlong);
        shortSpin_->setValue(o->divshort);
        applyBoxDivisionRule();
    } else if (o->type == vorn::k3DPlane) {
        sizeEdits_[0]->setText(sizeText(o->plane.x));
        sizeEdits_[2]->setText(sizeText(o->plane.z));
        longSpin_->setValue(o->divlong);
        shortSpin_->setValue(o->divshort);
        applyPlaneDivisionRule();
    } else if (o->type == vorn::k3DCamera) {
        // The slider holds whole degrees from 30 to 135, the label the stored value: an angle of
        // 52.7 puts the slider at 52 and shows "52.7 deg". updating_ keeps that 52 from reaching
        // the view.
        fovSlider_->setValue(static_cast<int>(std::trunc(o->camera.angle)));
        fovValue_->setText(sizeText(o->camera.angle) + QStringLiteral(" deg"));
        defaultCheck_->setChecked(o->camera.defaultCamera);
        // The default camera's box is locked, so the user cannot clear the flag here, only check
        // it on another camera.
        defaultCheck_->setEnabled(!o->camera.defaultCamera);
    }
    updateCameraButton();
    updating_ = false;
}

// Equal sides lock the long division at 1; freeing it again leaves the value at 1. During an edit,
// setValue(1) re-enters onEditControl(): coming from 4, the nested call stores divlong = 1 before
// the outer one rebuilds the mesh.
void Widget3DPanelProp::applyDivisionRule(bool equal)
{
    if (equal) {
        longSpin_->setEnabled(false);
        longSpin_->setValue(1);
    } else {
        longSpin_->setEnabled(true);
    }
}

// Compares the sizes stored in the object, not the text in the fields, so they must be written
// first. 100, 100, 100 locks the long division; 100, 100, 50 frees it.
void Widget3DPanelProp::applyBoxDivisionRule()
{
    if (const vorn::C3DObject* o = host_->viewport()->scene.GetCurrent())
        applyDivisionRule(o->box.x == o->box.y && o->box.y == o->box.z);
}

void Widget3DPanelProp::applyPlaneDivisionRule()
{
    if (const vorn::C3DObject* o = host_->viewport()->scene.GetCurrent())
        applyDivisionRule(o->plane.x == o->plane.z);
}

// The button is enabled only while the viewport's view differs from the stored camera, that is,
// while there is something to store. Other kinds leave it as it is.
void Widget3DPanelProp::updateCameraButton()
{
    Widget3D* viewport = host_->viewport();
    const vorn::C3DObject* o = viewport->scene.GetCurrent();
    if (o && o->type == vorn::k3DCamera)
        updateButton_->setEnabled(!viewport->view.CameraEquals(*o));
}

// Only size and division edits pass true; the slider, the check box and the button redraw without
// setting the modified flag.
void Widget3DPanelProp::afterEdit(bool modifies)
{
    Widget3D* viewport = host_->viewport();
    viewport->rerender();
    host_->panel()->update();
    if (modifies)
        viewport->controller->modified = true;
}

void Widget3DPanelProp::onEditControl()
{
    if (updating_)
        return;
    vorn::C3DObject* o = host_->viewport()->scene.GetCurrent();
    if (!o)
        return;
    // All of the kind's fields are read again, whichever control changed. The mesh is rebuilt
    // last, once the division rule has had its say on divlong.
    if (o->type == vorn::k3DBox) {
        o->box.x = sizeValue(sizeEdits_[0]);
        o->box.y = sizeValue(sizeEdits_[1]);
        o->box.z = sizeValue(sizeEdits_[2]);
        o->divlong = longSpin_->value();
        o->divshort = shortSpin_->value();
        applyBoxDivisionRule();
        o->RebuildMesh();
    } else if (o->type == vorn::k3DPlane) {
        o->plane.x = sizeValue(sizeEdits_[0]);
        o->plane.z = sizeValue(sizeEdits_[2]);
        o->divlong = longSpin_->value();
        o->divshort = shortSpin_->value();
        applyPlaneDivisionRule();
        o->RebuildMesh();
    }
    afterEdit(true);
}

void Widget3DPanelProp::onSlider(int value)
{
    if (updating_)
        return;
    vorn::C3DObject* o = host_->viewport()->scene.GetCurrent();
    if (!o)
        return;
    if (o->type == vorn::k3DCamera) {
        fovValue_->setText(QString::number(value) + QStringLiteral(" deg"));
        // Only the view turns to the new angle; the camera object keeps its own until onButton(),
        // so the button usually becomes enabled here.
        host_->viewport()->view.angle = value;
        updateCameraButton();
    }
    afterEdit(false);
}

void Widget3DPanelProp::onCheck(bool checked)
{
    if (updating_)
        return;
    vorn::C3DScene& scene = host_->viewport()->scene;
    vorn::C3DObject* o = scene.GetCurrent();
    if (!o)
        return;
    if (o->type == vorn::k3DCamera) {
        defaultCheck_->setEnabled(!checked);
        scene.SetDefaultCamera(scene.CurrentIndex());
    }
    afterEdit(false);
}

void Widget3DPanelProp::onButton(bool)
{
    if (updating_)
        return;
    Widget3D* viewport = host_->viewport();
    vorn::C3DObject* o = viewport->scene.GetCurrent();
    if (!o)
        return;
    if (o->type == vorn::k3DCamera) {
        // The flag is carried across SetCamera(), so storing a view does not change which camera
        // is the default.
        const bool isDefault = o->camera.defaultCamera;
        o->SetCamera(viewport->view);
        o->camera.defaultCamera = isDefault;
        o->RebuildMesh();
        updateCameraButton();
    }
    afterEdit(false);
}

Dialog3DProp::Dialog3DProp(QWidget* parent) : PlacedDialog(&namePosition, parent)
{
    setWindowTitle(text3d(40));
    removeContextHelpButton(this);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(text3d(41)), 1);
    nameEdit_ = new QLineEdit;
    row->addWidget(nameEdit_, 2);
    layout->addLayout(row);
    layout->addWidget(newOkCancelButtons(this));
}

void Dialog3DProp::setName(const QString& name)
{
    nameEdit_->setText(name);
}

QString Dialog3DProp::name() const
{
    return nameEdit_->text();
}
