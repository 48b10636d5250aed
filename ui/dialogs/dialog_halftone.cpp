/*
 * Collects halftone settings in a widget that a small OK/Cancel dialog wraps. The getters read the
 * controls at the moment they are called, so nothing is cached between an edit and its use. Index
 * changes in the combos and toggles of the check box run through OnValueChanged, which greys out
 * controls that have no effect and then emits ValueChanged.
 */
#include "ui/dialogs/dialog_halftone.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "l10n/uitext.h"
#include "ui/dialogs/ok_cancel_buttons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// QIntValidator lets a number above the top through as unfinished when it
// has no more digits than the top; a count or percentage can only grow by
// typing on, so such a number is refused at once.
class NoOverTopValidator : public QIntValidator {
public:
    NoOverTopValidator(int lowest, int highest, QObject* parent) : QIntValidator(lowest, highest, parent) {}
    State validate(QString& text, int& position) const override
    {
        // With a top of 100, "150" may come back Intermediate and turns Invalid here, so the
        // keystroke is refused. "3" under a lowest of 5 stays Intermediate, since it can still
        // become 30. Empty text does not parse and keeps the base class's answer, so the field can
        // be cleared.
        const State state = QIntValidator::validate(text, position);
        bool ok = false;
        const int value = text.toInt(&ok);
        return state == Intermediate && ok && value > top() ? Invalid : state;
    }
};

QComboBox* numberCombo(QWidget* parent, const QStringList& items, const QString& current, int lowest, int highest)
{
    auto* combo = new QComboBox(parent);
    combo->addItems(items);
    // Must come before the validator and the lineEdit() calls: a combo has no line edit until it
    // is editable.
    combo->setEditable(true);
    combo->setCurrentText(current);
    combo->setValidator(new NoOverTopValidator(lowest, highest, combo));
    combo->lineEdit()->setAlignment(Qt::AlignRight);
    combo->setAttribute(Qt::WA_InputMethodEnabled, false);
    combo->lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
    return combo;
}

// Covers text that is empty or no number. The range is not applied here, so a half-typed "3" reads
// as 3.
int numberOr(const QString& text, int fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : fallback;
}

} // namespace

WidgetHalftone::WidgetHalftone(bool withoutNone, QWidget* parent) : QWidget(parent)
{
    const AppContext* context = AppContext::instance();
    typeCombo = new QComboBox(this);
    // Leaving out the first entry shifts the indexes of the rest, so the screen kind travels as
    // item data and not as a position. The data does not follow the list order either: 3 comes
    // before 2.
    if (!withoutNone)
        typeCombo->addItem(UiText::layerProperty(context, 5), 0);
    typeCombo->addItem(UiText::layerProperty(context, 6), 1);
    typeCombo->addItem(UiText::layerProperty(context, 7), 3);
    typeCombo->addItem(UiText::layerProperty(context, 8), 2);

    linesCombo = numberCombo(this, {"10", "20", "30", "40", "50", "60", "70", "80", "90"}, QStringLiteral("60"), 5,
                             100);
    densityCheck = new QCheckBox(UiText::layerProperty(context, 17), this);
    densityCheck->setCheckable(true);
    densityCombo = numberCombo(this, {"5", "10", "20", "30", "40", "50", "60", "70", "80", "90"},
                               QStringLiteral("10"), 1, 100);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 0);
    grid->addWidget(typeCombo, 0, 0, 1, 2);
    grid->addWidget(linesCombo, 1, 0);
    grid->addWidget(new QLabel(UiText::layerProperty(context, 9), this), 1, 1, Qt::AlignLeft);
    grid->addWidget(densityCheck, 3, 0, 1, 2);
    grid->addWidget(densityCombo, 4, 0);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), 4, 1, Qt::AlignLeft);

    // Selects the overload that carries the index; the slot takes no argument and drops it.
    const auto changed = QOverload<int>::of(&QComboBox::currentIndexChanged);
    connect(typeCombo, changed, this, &WidgetHalftone::OnValueChanged);
    connect(linesCombo, changed, this, &WidgetHalftone::OnValueChanged);
    connect(densityCombo, changed, this, &WidgetHalftone::OnValueChanged);
    connect(densityCheck, &QCheckBox::toggled, this, &WidgetHalftone::OnValueChanged);
    // Sets the initial enabled states, which needs the four controls to exist. The signal it emits
    // reaches nobody yet, as no one can connect before construction ends.
    OnValueChanged();
}

int WidgetHalftone::screenType() const
{
    // An empty selection has no data and reads as 0, the same as no screen.
    return typeCombo->currentData().toInt();
}

int WidgetHalftone::lines() const
{
    return numberOr(linesCombo->currentText(), 60);
}

bool WidgetHalftone::densityFixed() const
{
    return densityCheck->isChecked();
}

int WidgetHalftone::densityValue() const
{
    return numberOr(densityCombo->currentText(), 10);
}

void WidgetHalftone::OnValueChanged()
{
    const bool screened = screenType() != 0;
    linesCombo->setEnabled(screened);
    densityCheck->setEnabled(screened);
    // The depth needs both a screen and the ticked box. Disabled controls keep their values, and
    // the getters still return them.
    densityCombo->setEnabled(screened && densityCheck->isChecked());
    emit ValueChanged();
}

DialogHalftone::DialogHalftone(QWidget* parent) : QDialog(parent)
{
    removeContextHelpButton(this);
    // Without the "none" entry screenType() cannot be 0 while an item is selected, so the line
    // count stays enabled.
    halftone = new WidgetHalftone(true, this);
    auto* box = new QVBoxLayout(this);
    box->addWidget(halftone);
    box->addStretch();
    box->addWidget(newOkCancelButtons(this));
    setWindowTitle(UiText::layerProperty(AppContext::instance(), 4));
}
