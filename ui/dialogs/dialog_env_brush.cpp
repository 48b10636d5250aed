/*
 * Builds the brush settings form and moves a BrushEnvPreferences value into its controls and back
 * out. The constructor adds label-and-control rows in reading order, lines them up, then adds the
 * buttons. showPreferences() overwrites the controls from a value, and preferences() reads them
 * into a fresh one, so neither keeps a copy between calls. An opener has to call showPreferences()
 * before running the dialog, since the constructor leaves the controls at their widgets' own
 * initial states.
 */
#include "ui/dialogs/dialog_env_brush.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "engine/brush/tool_settings_config.h"
#include "engine/support/interface_style.h"
#include "l10n/uitext.h"
#include "ui/dialogs/dialog_env.h"
#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/ok_cancel_buttons.h"
#include "ui/dialogs/widget_brush_gamma.h"
#include "ui/kit/context_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// One position for the whole process: PlacedDialog gets its address, so a later dialog of this
// type works with the same record.
RememberedDialogPosition envBrushPosition;

// In unscaled pixels; sizeHint() multiplies it by the interface scale, so a scale of 1.5 gives
// 750.
constexpr int kPreferredBrushPageWidth = 500;

// A table text as a control shows it: line breaks kept, any other control
// character (one English text carries a backspace, which fonts draw as a
// stray mark) left out.
QString shownEnvText(int id)
{
    QString text = envText(id);
    // The ranges skip \x0a, the line feed, which is how two-line captions keep their break; a tab
    // (\x09) and a carriage return (\x0d) are removed.
    text.remove(QRegularExpression(QStringLiteral("[\\x00-\\x09\\x0b-\\x1f\\x7f]")));
    return text;
}

} // namespace

DialogEnvBrush::DialogEnvBrush(QWidget* parent) : PlacedDialog(&envBrushPosition, parent)
{
    removeContextHelpButton(this);
    auto* rows = new QVBoxLayout(this);

    coordLabel = new QLabel(envText(16), this);
    coordCombo = new QComboBox(this);
    coordCombo->addItem(envText(17));
    coordCombo->addItem(envText(18));
    addPreferenceRow(rows, coordLabel, coordCombo);

    nativePressureCheck = new QCheckBox(envText(34), this);
    addPreferenceRow(rows, new QLabel(envText(33), this), nativePressureCheck);
    mouseOnTabletCheck = new QCheckBox(shownEnvText(35), this);
    // The empty label fills the label column, so this box lines up with the control above it.
    addPreferenceRow(rows, new QLabel(QString(), this), mouseOnTabletCheck);
    ignoreTabletCheck = new QCheckBox(shownEnvText(38), this);
    addPreferenceRow(rows, new QLabel(QString(), this), ignoreTabletCheck);

    rightButtonLabel = new QLabel(envText(20), this);
    rightButtonCombo = new QComboBox(this);
    rightButtonCombo->addItem(envText(21));
    rightButtonCombo->addItem(envText(22));
    addPreferenceRow(rows, rightButtonLabel, rightButtonCombo);

    penTabletLabel = new QLabel(envText(43), this);
    huionCheck = new QCheckBox(envText(44), this);
    addPreferenceRow(rows, penTabletLabel, huionCheck);

    gamma = new WidgetBrushGamma(this);
    auto* curveRow = new QHBoxLayout;
    // The curve has no stretch of its own while the label and the trailing space have 10 each, so
    // extra width goes to either side of it.
    curveRow->addWidget(new QLabel(envText(61), this), 10, Qt::AlignTop);
    curveRow->addWidget(gamma);
    curveRow->addStretch(10);
    rows->addLayout(curveRow);

    // Has to come after the last preference row, and before the stretch and the buttons, which are
    // not to be lined up with the columns.
    alignPreferenceRows(rows);
    rows->addStretch();
    addOkCancelRow(this, rows);

    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    setWindowTitle(envText(60));
}

void DialogEnvBrush::showPreferences(const BrushEnvPreferences& values)
{
    // Positions come from the tablet unless 1 asks for the mouse's.
    coordCombo->setCurrentIndex(values.brushCoord == 1 ? 1 : 0);
    nativePressureCheck->setChecked(values.enableNativePressure);
    mouseOnTabletCheck->setChecked(values.triggerMouseOnTablet);
    ignoreTabletCheck->setChecked(values.ignoreTabletEvent);
    rightButtonCombo->setCurrentIndex(values.rightSpoit ? 1 : 0);
    huionCheck->setChecked(values.huion);
    // The exponent is written straight into the widget's field, so the curve is rendered again and
    // a repaint requested by hand.
    gamma->gamma = values.pressureGamma;
    gamma->renderCurve();
    gamma->update();
}

BrushEnvPreferences DialogEnvBrush::preferences() const
{
    BrushEnvPreferences values;
    // The item order is the stored value: index 0 is the tablet and 1 the mouse, so reordering the
    // items would change what is saved.
    values.brushCoord = coordCombo->currentIndex();
    values.enableNativePressure = nativePressureCheck->isChecked();
    values.triggerMouseOnTablet = mouseOnTabletCheck->isChecked();
    values.ignoreTabletEvent = ignoreTabletCheck->isChecked();
    values.rightSpoit = rightButtonCombo->currentIndex() == 1;
    values.huion = huionCheck->isChecked();
    // std::clamp would let a NaN through, because its comparisons are all false. An infinite
    // exponent also becomes 1.0 here rather than the upper limit.
    const double curve = std::isfinite(gamma->gamma) ? gamma->gamma : 1.0;
    values.pressureGamma = std::clamp(curve, vorn::kMinPressureGamma, vorn::kMaxPressureGamma);
    return values;
}

QSize DialogEnvBrush::sizeHint() const
{
    // The height of 1 is only a token: the layout's minimum size decides how tall the window
    // really gets.
    return QSize(static_cast<int>(vorn::UiScale() * kPreferredBrushPageWidth), 1);
}
