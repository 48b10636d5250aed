/*
 * Presents the environment preferences as rows of check boxes and combo boxes, and moves them to
 * and from an EnvPreferences value. showPreferences fills the controls and preferences() reads
 * them back; neither saves anything, which is left to the caller. Combo positions carry meaning:
 * the indexes of the two zoom boxes are the stored numbers, while the rotation box is translated
 * through kRotationSteps. The row helpers are plain functions that work on a box layout passed in.
 */
#include "ui/dialogs/dialog_env.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "engine/support/interface_style.h"
#include "l10n/uitext.h"
#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/ok_cancel_buttons.h"
#include "ui/kit/context_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

RememberedDialogPosition envPosition;

// The order is that of the combo box items, and entry 0 is also the fallback for unknown values.
constexpr std::array<int, 4> kRotationSteps = {90, 45, 30, 15};
constexpr int kPreferredWidth = 420;

QComboBox* comboOf(QWidget* parent, std::initializer_list<QString> items)
{
    auto* combo = new QComboBox(parent);
    for (const QString& item : items)
        combo->addItem(item);
    return combo;
}

} // namespace

QHBoxLayout* addPreferenceRow(QBoxLayout* rows, QWidget* label, QWidget* control)
{
    auto* row = new QHBoxLayout;
    row->addWidget(label, 10);
    row->addWidget(control, 20);
    rows->addLayout(row);
    return row;
}

// Stretch factors alone do not line up rows whose widgets have different minimum widths, so the
// labels all get the widest label's minimum, and the controls likewise. Labels of 60, 95 and 80
// end up at 95 each. Rows added after the call are not covered.
void alignPreferenceRows(QBoxLayout* rows)
{
    QList<QWidget*> labels;
    QList<QWidget*> controls;
    for (int i = 0; i < rows->count(); ++i) {
        auto* row = qobject_cast<QHBoxLayout*>(rows->itemAt(i)->layout());
        if (!row || row->count() < 2 || !row->itemAt(0)->widget())
            continue;
        labels << row->itemAt(0)->widget();
        // Only a two-item row has a control that fills the second column; the rotation row has
        // three items, so just its label takes part.
        if (row->count() == 2 && row->itemAt(1)->widget())
            controls << row->itemAt(1)->widget();
    }
    for (const QList<QWidget*>& column : {labels, controls}) {
        int width = 0;
        for (const QWidget* w : column)
            width = std::max(width, w->minimumSizeHint().width());
        for (QWidget* w : column)
            w->setMinimumWidth(std::max(w->minimumWidth(), width));
    }
}

DialogEnv::DialogEnv(QWidget* parent) : PlacedDialog(&envPosition, parent)
{
    removeContextHelpButton(this);
    auto* rows = new QVBoxLayout(this);

    invertCheck = new QCheckBox(envText(1), this);
    addPreferenceRow(rows, new QLabel(envText(0), this), invertCheck);

    rotationCombo = new QComboBox(this);
    for (int degrees : kRotationSteps)
        rotationCombo->addItem(QString::number(degrees));
    // Stretch 10, 5 and 15 adds up to the 10 and 20 of the other rows, so the label column keeps
    // the same share.
    auto* rotationRow = new QHBoxLayout;
    rotationRow->addWidget(new QLabel(envText(2), this), 10);
    rotationRow->addWidget(rotationCombo, 5);
    rotationRow->addWidget(new QLabel(envText(3), this), 15);
    rows->addLayout(rotationRow);

    zoomTypeCombo = comboOf(this, {envText(7), envText(8)});
    addPreferenceRow(rows, new QLabel(envText(6), this), zoomTypeCombo);
    zoomDirCombo = comboOf(this, {envText(9), envText(10)});
    addPreferenceRow(rows, new QLabel(QString(), this), zoomDirCombo);

    editModeLabel = new QLabel(envText(11), this);
    editModeCombo = comboOf(this, {envText(12), envText(13)});
    addPreferenceRow(rows, editModeLabel, editModeCombo);

    antiAliasLabel = new QLabel(commonText(20), this);
    antiAliasCheck = new QCheckBox(envText(19), this);
    addPreferenceRow(rows, antiAliasLabel, antiAliasCheck);

    naviLabel = new QLabel(commonText(43), this);
    naviCheck = new QCheckBox(envText(26), this);
    addPreferenceRow(rows, naviLabel, naviCheck);

    nativeTextCheck = new QCheckBox(envText(24), this);
    addPreferenceRow(rows, new QLabel(envText(23), this), nativeTextCheck);

    pathLabel = new QLabel(envText(41), this);
    fullPathCheck = new QCheckBox(envText(42), this);
    addPreferenceRow(rows, pathLabel, fullPathCheck);

    autoSaveCheck = new QCheckBox(envText(51), this);
    addPreferenceRow(rows, new QLabel(envText(50), this), autoSaveCheck);

    alignPreferenceRows(rows);
    rows->addStretch();
    addOkCancelRow(this, rows);

    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    setWindowTitle(envText(4));
}

// The search starts at 1 because index 0 is the answer both for 90 and for a step not in the
// table: 30 gives 2, 60 gives 0.
int DialogEnv::rotationIndexOf(int degrees)
{
    for (std::size_t i = 1; i < kRotationSteps.size(); ++i)
        if (kRotationSteps[i] == degrees)
            return static_cast<int>(i);
    return 0;
}

// Index -1, which a combo box reports when nothing is selected, gives 90 just as index 0 does.
int DialogEnv::rotationDegreesAt(int index)
{
    return index > 0 && index < static_cast<int>(kRotationSteps.size()) ? kRotationSteps[static_cast<std::size_t>(index)]
                                                                         : kRotationSteps[0];
}

void DialogEnv::showPreferences(const EnvPreferences& values)
{
    invertCheck->setChecked(values.invertWheel);
    // A step outside the table shows as 90, and preferences() then returns 90 in its place.
    rotationCombo->setCurrentIndex(rotationIndexOf(values.rotateStep));
    // The view zooms smoothly only for 1 and measures along x only for 1.
    zoomTypeCombo->setCurrentIndex(values.zoomType == 1 ? 1 : 0);
    zoomDirCombo->setCurrentIndex(values.zoomDir == 1 ? 1 : 0);
    editModeCombo->setCurrentIndex(values.proMode ? 1 : 0);
    antiAliasCheck->setChecked(values.initAA);
    naviCheck->setChecked(values.showNaviRot);
    fullPathCheck->setChecked(values.fullPath);
    autoSaveCheck->setChecked(values.autoSave);
    // Whatever engine draws now, the native one is the only choice offered.
    nativeTextCheck->setChecked(true);
    // The user cannot clear the box, so after this call preferences() reports nativeText as true,
    // whatever the values passed in held.
    nativeTextCheck->setEnabled(false);
}

EnvPreferences DialogEnv::preferences() const
{
    EnvPreferences values;
    values.invertWheel = invertCheck->isChecked();
    values.rotateStep = rotationDegreesAt(rotationCombo->currentIndex());
    // The index is itself the stored number, 0 for the first item and 1 for the second, so the
    // item order in the constructor must not change.
    values.zoomType = zoomTypeCombo->currentIndex();
    values.zoomDir = zoomDirCombo->currentIndex();
    values.proMode = editModeCombo->currentIndex() == 1;
    values.initAA = antiAliasCheck->isChecked();
    values.showNaviRot = naviCheck->isChecked();
    values.nativeText = nativeTextCheck->isChecked();
    values.fullPath = fullPathCheck->isChecked();
    values.autoSave = autoSaveCheck->isChecked();
    return values;
}

QSize DialogEnv::sizeHint() const
{
    // At a scale of 1.5 this asks for a width of 630; the height of 1 leaves the real height to
    // the layout.
    return QSize(static_cast<int>(vorn::UiScale() * kPreferredWidth), 1);
}
