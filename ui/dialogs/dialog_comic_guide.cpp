/*
 * Edits the comic page guide as text fields and converts between them and the engine's
 * TComicGuide. readGuide fills the fields, either from a guide already enabled in the document or
 * from the canvas size, and guide() parses them back. The frames are in centimetres on both sides,
 * while bleed and spine are shown in millimetres but stored in centimetres, so both directions
 * scale those two by 10. The dialog does not write to the document, which readGuide takes as
 * const.
 */
#include "ui/dialogs/dialog_comic_guide.h"

#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/ok_cancel_buttons.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "l10n/uitext.h"

#include "engine/document/manga_document.h"
#include "engine/support/units.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

RememberedDialogPosition comicGuidePosition;

// A row of a label, an edit and its fixed unit; every widget with stretch 1.
QHBoxLayout* lengthRow(QWidget* parent, const QString& label, QLineEdit* edit, const QStringList& units,
                       int unitIndex)
{
    // The unit box is for display only: it is disabled and no pointer to it is kept, and guide()
    // assumes the units fixed here.
    auto* unit = new QComboBox(parent);
    unit->addItems(units);
    unit->setCurrentIndex(unitIndex);
    unit->setEnabled(false);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(label, parent), 1);
    row->addWidget(edit, 1);
    row->addWidget(unit, 1);
    return row;
}

// Gives six significant digits without trailing zeros: 21.0 shows as 21 and 12.3456789 as 12.3457,
// so a value with more digits comes back rounded from guide().
QString stored(double value)
{
    return QString::number(value, 'g', 6);
}

// A canvas smaller than the margins would give a negative size, which is clamped to 0.0.
QString proposed(double value)
{
    return QString::number(std::max(value, 0.0), 'f', 1);
}

} // namespace

DialogComicGuide::DialogComicGuide(QWidget* parent) : PlacedDialog(&comicGuidePosition, parent)
{
    removeContextHelpButton(this);
    const AppContext* context = AppContext::instance();
    auto* validator = new QDoubleValidator(this);
    auto newEdit = [this, validator](const char* text) {
        auto* edit = new QLineEdit(QString::fromLatin1(text), this);
        edit->setValidator(validator);
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        return edit;
    };
    const QStringList frameUnits{QStringLiteral("pixel"), QStringLiteral("cm"), QStringLiteral("inch")};
    const QStringList mm{QStringLiteral("mm")};

    auto* box = new QVBoxLayout(this);
    auto* finish = new QGroupBox(UiText::newCanvas(context, 12), this);
    auto* finishBox = new QVBoxLayout(finish);
    finishWidth = newEdit("20");
    finishHeight = newEdit("30");
    finishBox->addLayout(lengthRow(this, UiText::newCanvas(context, 0), finishWidth, frameUnits, 1));
    finishBox->addLayout(lengthRow(this, UiText::newCanvas(context, 1), finishHeight, frameUnits, 1));
    box->addWidget(finish);

    auto* safe = new QGroupBox(UiText::newCanvas(context, 13), this);
    auto* safeBox = new QVBoxLayout(safe);
    safeWidth = newEdit("15");
    safeHeight = newEdit("20");
    safeBox->addLayout(lengthRow(this, UiText::newCanvas(context, 0), safeWidth, frameUnits, 1));
    safeBox->addLayout(lengthRow(this, UiText::newCanvas(context, 1), safeHeight, frameUnits, 1));
    box->addWidget(safe);

    bleed = newEdit("3");
    box->addLayout(lengthRow(this, UiText::newCanvas(context, 14), bleed, mm, 0));

    spread = new QCheckBox(UiText::newCanvas(context, 27), this);
    auto* spreadRow = new QHBoxLayout;
    // The empty label fills the caption column, so the check box starts under the edits; stretch 1
    // and 2 matches the 1, 1, 1 of the other rows.
    spreadRow->addWidget(new QLabel(this), 1);
    spreadRow->addWidget(spread, 2);
    box->addLayout(spreadRow);

    spine = newEdit("0");
    spine->setEnabled(false);
    // The spine can be edited only while the spread box is ticked. When readGuide changes the box
    // it goes through the same signal, so the enabled state follows there too.
    connect(spread, &QCheckBox::toggled, spine, &QLineEdit::setEnabled);
    box->addLayout(lengthRow(this, UiText::newCanvas(context, 30), spine, mm, 0));

    box->addWidget(newOkCancelButtons(this));

    setWindowTitle(UiText::newCanvas(context, 25));
}

QSize DialogComicGuide::sizeHint() const
{
    return QSize(280, 1);
}

void DialogComicGuide::readGuide(const vorn::CMangaDocument& document)
{
    const vorn::TComicGuide& guide = document.comicGuide;
    if (guide.enabled) {
        finishWidth->setText(stored(guide.outerWidth));
        finishHeight->setText(stored(guide.outerHeight));
        safeWidth->setText(stored(guide.innerWidth));
        safeHeight->setText(stored(guide.innerHeight));
        // Centimetres to millimetres: 0.3 in the guide shows as 3.
        bleed->setText(stored(guide.nuritashi * 10.0));
        spread->setChecked(guide.spread);
        spine->setText(guide.spread ? stored(guide.spineWidth * 10.0) : QStringLiteral("0"));
        return;
    }
    // Twice the proposed 3 mm bleed comes off the canvas for the finish
    // frame, and a further 2 cm for the safe frame.
    const int dpi = document.GetResolution();
    const double w = vorn::PixelToCm(document.width, dpi);
    const double h = vorn::PixelToCm(document.height, dpi);
    // A canvas 21.0 cm wide proposes a finish width of 20.4 and a safe width of 18.4.
    finishWidth->setText(proposed(w - 0.6));
    finishHeight->setText(proposed(h - 0.6));
    safeWidth->setText(proposed(w - 2.0 - 0.6));
    safeHeight->setText(proposed(h - 2.0 - 0.6));
    bleed->setText(QStringLiteral("3.0"));
    spread->setChecked(false);
    spine->setText(QStringLiteral("0"));
}

vorn::TComicGuide DialogComicGuide::guide() const
{
    vorn::TComicGuide guide;
    guide.outerWidth = finishWidth->text().toDouble();
    guide.outerHeight = finishHeight->text().toDouble();
    guide.innerWidth = safeWidth->text().toDouble();
    guide.innerHeight = safeHeight->text().toDouble();
    guide.nuritashi = bleed->text().toDouble() / 10.0;
    guide.spread = spread->isChecked();
    // Read even while the spread box is off and the edit disabled; readGuide shows 0 in that case.
    guide.spineWidth = spine->text().toDouble() / 10.0;
    // Marks the guide as set, which is the flag readGuide tests to show stored values instead of
    // proposing new ones.
    guide.enabled = true;
    guide.visible = true;
    return guide;
}
