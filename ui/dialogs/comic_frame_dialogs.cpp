/*
 * Builds three dialogs that gather values for comic frames: a division into columns and rows, the
 * border of new frames, and the border width and colour of a frame. Callers preset values through
 * the setters and read the outcome through the accessors. In the two border dialogs each spin box
 * change runs through onSpin to a label in millimetres, worked out at the active document's
 * resolution. Their showEvent refreshes that label, since the active document may differ from one
 * showing to the next.
 */
#include "ui/dialogs/comic_frame_dialogs.h"

#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/ok_cancel_buttons.h"
#include "ui/dialogs/widget_color_plain.h"
#include "ui/kit/panel_context.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "l10n/uitext.h"

#include "engine/document/manga_document.h"
#include "engine/support/interface_style.h"
#include "engine/support/number_format.h"
#include "engine/support/units.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Each dialog class hands PlacedDialog a pointer to its own store. At file scope the stores
// outlive a single dialog object, so the next one made can use them again.
RememberedDialogPosition dividePosition;
RememberedDialogPosition komaPosition;
RememberedDialogPosition propPosition;

QSpinBox* newSpin(QWidget* parent, int lowest, int highest, int value)
{
    auto* spin = new QSpinBox(parent);
    // The range must come before the value: a new spin box allows 0 to 99, so a value of 100 set
    // first would be cut to 99.
    spin->setRange(lowest, highest);
    spin->setValue(value);
    spin->setAttribute(Qt::WA_InputMethodEnabled, false);
    return spin;
}

QHBoxLayout* labelledRow(QWidget* parent, const QString& label, QWidget* field)
{
    // Made without a parent; the box layout that the caller adds the row to takes ownership.
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(label, parent));
    row->addWidget(field);
    return row;
}

QHBoxLayout* millimetreRow(QLabel* label)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(label, 1);
    return row;
}

// Without an active document the label keeps what it shows.
void showMillimetres(QLabel* label, int pixels)
{
    if (const vorn::CMangaDocument* document = documentOf(activeDocumentWindow()))
        label->setText(frameWidthInMillimetres(pixels, document->GetResolution()));
}

int scaledWidth(int width)
{
    // The cast drops the fraction: a width of 250 at a scale of 1.25 gives 312.5 and so 312.
    return static_cast<int>(width * vorn::UiScale());
}

} // namespace

QString frameWidthInMillimetres(int pixels, int dpi)
{
    // Centimetres times ten: 16 pixels at 600 dpi are about 0.0677 cm, shown as "0.68 mm".
    const double mm = vorn::PixelToCm(pixels, dpi) * 10.0;
    return QString::fromStdString(vorn::FormatNumber(mm, 2)) + QStringLiteral(" mm");
}

// --- Divide -------------------------------------------------------------------------------------

DialogMaterialDivide::DialogMaterialDivide(QWidget* parent) : PlacedDialog(&dividePosition, parent)
{
    removeContextHelpButton(this);
    const AppContext* context = AppContext::instance();
    auto* box = new QVBoxLayout(this);
    // Both ranges start at 1, so columns() and rows() cannot return 0. Left untouched, the dialog
    // gives 2 by 2.
    columnsSpin = newSpin(this, 1, 20, 2);
    rowsSpin = newSpin(this, 1, 20, 2);
    box->addLayout(labelledRow(this, UiText::material(context, 1101), columnsSpin));
    box->addLayout(labelledRow(this, UiText::material(context, 1102), rowsSpin));
    addOkCancelRow(this, box);
    setWindowTitle(UiText::material(context, 1100));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
}

QSize DialogMaterialDivide::sizeHint() const
{
    // Only the width is a real wish. The layout's minimum size raises the height of 1 to what the
    // rows need.
    return QSize(scaledWidth(200), 1);
}

int DialogMaterialDivide::columns() const
{
    return columnsSpin->value();
}

int DialogMaterialDivide::rows() const
{
    return rowsSpin->value();
}

// --- New frames ---------------------------------------------------------------------------------

DialogMaterialKoma::DialogMaterialKoma(QWidget* parent) : PlacedDialog(&komaPosition, parent)
{
    removeContextHelpButton(this);
    const AppContext* context = AppContext::instance();
    auto* box = new QVBoxLayout(this);
    widthSpin = newSpin(this, 1, 100, 1);
    box->addLayout(labelledRow(this, UiText::material(context, 1301), widthSpin));
    // A starting text that stands until onSpin runs with a document active; showEvent makes that
    // call.
    mmLabel = new QLabel(QStringLiteral("1 mm"), this);
    box->addLayout(millimetreRow(mmLabel));

    colorCombo = new QComboBox(this);
    // The second argument is what useForegroundColor() tests: the entry with 1 stands for the
    // foreground colour. Entries may change places as long as they keep their data.
    colorCombo->addItem(UiText::material(context, 1303), 0);
    colorCombo->addItem(UiText::material(context, 1304), 1);
    box->addLayout(labelledRow(this, UiText::material(context, 1302), colorCombo));

    // The guide's frames are offered only where the caller found a guide.
    positionCombo = new QComboBox(this);
    // The order must match EKomaPosition, because position() returns the bare index: 1306 is
    // kKomaUnspecified, 1307 kKomaInner and 1308 kKomaOuter.
    for (int id : {1306, 1307, 1308})
        positionCombo->addItem(UiText::material(context, id));
    box->addLayout(labelledRow(this, UiText::material(context, 1305), positionCombo));

    addOkCancelRow(this, box);
    connect(widthSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &DialogMaterialKoma::onSpin);
    setWindowTitle(UiText::material(context, 1300));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
}

QSize DialogMaterialKoma::sizeHint() const
{
    return QSize(scaledWidth(250), 1);
}

void DialogMaterialKoma::setPositionEnabled(bool enabled)
{
    positionCombo->setEnabled(enabled);
    // Sets the index in both cases, so an earlier choice is lost on each call. A disabled list
    // still answers position(), which then gives kKomaUnspecified.
    positionCombo->setCurrentIndex(enabled ? kKomaInner : kKomaUnspecified);
}

int DialogMaterialKoma::position() const
{
    return positionCombo->currentIndex();
}

void DialogMaterialKoma::setLineWidth(int width)
{
    // The spin box limits the width to its range: 0 becomes 1 and 150 becomes 100.
    widthSpin->setValue(width);
}

int DialogMaterialKoma::lineWidth() const
{
    // Parses the displayed text, so a prefix or suffix added to this spin box would make the
    // conversion fail and give 0.
    return widthSpin->text().toInt();
}

bool DialogMaterialKoma::useForegroundColor() const
{
    return colorCombo->currentData().toInt() == 1;
}

void DialogMaterialKoma::onSpin(int value)
{
    showMillimetres(mmLabel, value);
}

void DialogMaterialKoma::showEvent(QShowEvent* event)
{
    PlacedDialog::showEvent(event);
    // Focus with the whole number selected lets the user type a new width at once.
    widthSpin->setFocus(Qt::OtherFocusReason);
    widthSpin->selectAll();
    // Called directly because setValue() emits nothing when the value stays the same, while the
    // resolution behind the label may have changed.
    onSpin(widthSpin->value());
}

// --- Frame properties ---------------------------------------------------------------------------

DialogMaterialProp::DialogMaterialProp(QWidget* parent) : PlacedDialog(&propPosition, parent)
{
    removeContextHelpButton(this);
    auto* box = new QVBoxLayout(this);
    widthSpin = newSpin(this, 1, 100, 1);
    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(widthSpin);
    widthRow->addWidget(new QLabel(QStringLiteral("pixel"), this));
    box->addLayout(widthRow);
    mmLabel = new QLabel(QStringLiteral("1 mm"), this);
    box->addLayout(millimetreRow(mmLabel));
    picker = new WidgetColorGradPlain(this);
    box->addWidget(picker);
    box->addStretch();
    addOkCancelRow(this, box);
    connect(widthSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &DialogMaterialProp::onSpin);
    setWindowTitle(UiText::material(AppContext::instance(), 1400));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
}

QSize DialogMaterialProp::sizeHint() const
{
    return QSize(200, 1);
}

void DialogMaterialProp::setLineWidth(int width)
{
    widthSpin->setValue(width);
}

void DialogMaterialProp::setColor(vorn::TBpp32 colour)
{
    // Only stored here; showEvent passes it to the picker. A call while the dialog is visible
    // therefore shows no effect until the next showing.
    colour_ = colour;
}

int DialogMaterialProp::lineWidth() const
{
    return widthSpin->value();
}

vorn::TBpp32 DialogMaterialProp::color() const
{
    // Forces the top byte to full alpha: 0x00336699 comes back as 0xff336699.
    return picker->model.GetSelectedColor() | 0xff000000u;
}

void DialogMaterialProp::onSpin(int value)
{
    showMillimetres(mmLabel, value);
}

void DialogMaterialProp::showEvent(QShowEvent* event)
{
    PlacedDialog::showEvent(event);
    widthSpin->setFocus(Qt::OtherFocusReason);
    widthSpin->selectAll();
    onSpin(widthSpin->value());
    // The colour goes straight into the picker's model, so a repaint of the dialog follows.
    picker->model.LocateColor(colour_);
    repaint();
}
