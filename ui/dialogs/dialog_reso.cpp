/*
 * Collects a new pixel size and resolution, keeping the two sides in proportion while the box is
 * checked. setValues fills the edits and stores the size both ratios are taken from. Typing in a
 * side then goes through link, which can rewrite the other side and then updates OK. The
 * resolution edit takes no part in either step.
 */
#include "ui/dialogs/dialog_reso.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "l10n/uitext.h"
#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/ok_cancel_buttons.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

RememberedDialogPosition resoPosition;

QString resoText(int id)
{
    return UiText::resolution(AppContext::instance(), id);
}

// isNumber tells a typed 0 from text that is no number, since both return 0.
int decimalText(const QString& text, bool* isNumber = nullptr)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (isNumber)
        *isNumber = ok;
    return ok ? value : 0;
}

} // namespace

DialogReso::DialogReso(QWidget* parent) : PlacedDialog(&resoPosition, parent)
{
    removeContextHelpButton(this);
    auto* layout = new QVBoxLayout(this);
    auto addRow = [&](const QString& label, const QString& unit) {
        auto* row = new QHBoxLayout;
        auto* edit = new QLineEdit(this);
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        row->addWidget(new QLabel(label, this), 1);
        row->addWidget(edit, 1);
        row->addWidget(new QLabel(unit, this), 1);
        layout->addLayout(row);
        return edit;
    };
    widthEdit_ = addRow(resoText(0), QStringLiteral("pixel"));
    heightEdit_ = addRow(resoText(1), QStringLiteral("pixel"));
    resolutionEdit_ = addRow(QString(), QStringLiteral("dpi"));
    constrain_ = new QCheckBox(resoText(4), this);
    constrain_->setChecked(true);
    layout->addWidget(constrain_);

    QDialogButtonBox* buttons = newOkCancelButtons(this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setEnabled(false);
    layout->addWidget(buttons);

    // textEdited does not fire for setText, so when link rewrites the other side, that side's slot
    // is not run and the two cannot drive each other.
    connect(widthEdit_, &QLineEdit::textEdited, this, &DialogReso::onEditWidth);
    connect(heightEdit_, &QLineEdit::textEdited, this, &DialogReso::onEditHeight);
    setWindowTitle(resoText(5));
}

void DialogReso::setValues(int width, int height, int resolution)
{
    if (width <= 0 || height <= 0)
        return;
    widthEdit_->setText(QString::number(width));
    heightEdit_->setText(QString::number(height));
    resolutionEdit_->setText(QString::number(resolution));
    // The ratios come from these stored sides and not from the current edits, so rounding does not
    // build up from one keystroke to the next. The check above keeps both over 0, which the
    // divisions in the edit slots need.
    initialWidth = width;
    initialHeight = height;
    updateOk();
}

int DialogReso::newWidth() const
{
    return decimalText(widthEdit_->text());
}

int DialogReso::newHeight() const
{
    return decimalText(heightEdit_->text());
}

int DialogReso::newResolution() const
{
    return decimalText(resolutionEdit_->text());
}

void DialogReso::link(QLineEdit* edited, QLineEdit* other, const QString& typed, double ratio)
{
    if (constrain_->isChecked()) {
        if (decimalText(edited->text()) > kMaxSide)
            edited->setText(QString::number(kMaxSide));
        bool isNumber = false;
        const int value = decimalText(typed, &isNumber);
        // While the typed text is empty or no number, the other side keeps its last value.
        if (isNumber) {
            // Halves round away from zero: from a start of 1000 x 500, typing width 333 gives
            // 166.5 and so height 167. The clamp holds the result at 1 or more: from 1000 x 100,
            // typing width 1 gives 0.1, rounded to 0 and raised to 1.
            const long long follow = std::llround(value * ratio);
            other->setText(QString::number(std::clamp<long long>(follow, 1, kMaxSide)));
        }
    }
    updateOk();
}

void DialogReso::onEditWidth(const QString& typed)
{
    link(widthEdit_, heightEdit_, typed, double(initialHeight) / initialWidth);
}

void DialogReso::onEditHeight(const QString& typed)
{
    link(heightEdit_, widthEdit_, typed, double(initialWidth) / initialHeight);
}

void DialogReso::updateOk()
{
    ok_->setEnabled(newWidth() >= 1 && newHeight() >= 1);
}

void DialogReso::showEvent(QShowEvent* event)
{
    PlacedDialog::showEvent(event);
    widthEdit_->setFocus(Qt::OtherFocusReason);
    widthEdit_->selectAll();
}
