/*
 * Keeps three decimal channel fields and one hexadecimal field in step while the user types in
 * either. The channels are the source for the swatches and for the values handed back, but OK
 * first rewrites them from the hexadecimal field. The channels must be filled before the dialog is
 * shown, since the show event derives the hexadecimal text and the opening swatch from them.
 */
#include "ui/dialogs/dialog_palette_name.h"

#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/ok_cancel_buttons.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "l10n/uitext.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

RememberedDialogPosition paletteNamePosition;

QString swatchStyle(const QString& hex)
{
    return QStringLiteral("background-color: #%1;border-style: solid; border-width: 1px; border-color: #BCBCBC;")
        .arg(hex);
}

int decimalOf(const QLineEdit* edit)
{
    return edit->text().toInt(); // 0 when not a number
}

} // namespace

HexValidator::HexValidator(int lowest, int highest, QObject* parent)
    : QValidator(parent), lowest_(lowest), highest_(highest)
{
}

// Never answers Intermediate, so a line edit refuses a bad keystroke at once. That suits a range
// starting at 0, where the beginnings of a valid number are valid too; with a lowest value of 16,
// the first digit of "10" would already be refused. For text that is no number, the position moves
// to the first character that is not a hexadecimal digit.
QValidator::State HexValidator::validate(QString& text, int& position) const
{
    if (text.isEmpty())
        return Acceptable;
    bool ok = false;
    const int v = text.toInt(&ok, 16);
    if (ok)
        return v >= lowest_ && v <= highest_ ? Acceptable : Invalid;
    static const QRegularExpression digit(QStringLiteral("^[0-9A-F]$"), QRegularExpression::CaseInsensitiveOption);
    for (int i = 0; i < text.size(); ++i) {
        if (!digit.match(QString(text.at(i))).hasMatch()) {
            position = i;
            break;
        }
    }
    return Invalid;
}

DialogPaletteName::DialogPaletteName(QWidget* parent) : PlacedDialog(&paletteNamePosition, parent)
{
    removeContextHelpButton(this);
    AppContext* context = AppContext::instance();
    setWindowTitle(UiText::paletteName(context, 0));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);

    auto* box = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameEdit = new QLineEdit(QStringLiteral("---"), this);
    nameRow->addWidget(new QLabel(UiText::paletteName(context, 2), this), 1);
    nameRow->addWidget(nameEdit, 3);
    box->addLayout(nameRow);

    auto* channels = new QHBoxLayout;
    auto* range = new QIntValidator(0, 255, this);
    for (auto [label, edit] : {std::pair{"R", &redEdit}, std::pair{"G", &greenEdit}, std::pair{"B", &blueEdit}}) {
        *edit = new QLineEdit(this);
        (*edit)->setValidator(range);
        channels->addWidget(new QLabel(QLatin1String(label), this));
        channels->addWidget(*edit);
        // textEdited reports typing but not setText, so the fields can fill each other without
        // setting off an endless exchange.
        connect(*edit, &QLineEdit::textEdited, this, &DialogPaletteName::onTextEdited);
    }
    box->addLayout(channels);

    auto* hexRow = new QHBoxLayout;
    hexRow->addStretch();
    hexRow->addWidget(new QLabel(QStringLiteral("#"), this));
    hexEdit = new QLineEdit(this);
    hexEdit->setValidator(new HexValidator(0, 0xFFFFFF, hexEdit));
    connect(hexEdit, &QLineEdit::textEdited, this, &DialogPaletteName::onTextEdited);
    hexRow->addWidget(hexEdit);
    hexRow->addStretch();
    box->addLayout(hexRow);

    auto* grid = new QGridLayout;
    previousText = new QLabel(this);
    previousSwatch = new QWidget(this);
    previousSwatch->setMinimumHeight(24);
    currentText = new QLabel(this);
    currentSwatch = new QWidget(this);
    currentSwatch->setMinimumHeight(24);
    grid->addWidget(new QLabel(UiText::paletteName(context, 3), this), 0, 1);
    grid->addWidget(previousText, 0, 2);
    grid->addWidget(previousSwatch, 0, 3);
    grid->addWidget(new QLabel(UiText::paletteName(context, 4), this), 1, 1);
    grid->addWidget(currentText, 1, 2);
    grid->addWidget(currentSwatch, 1, 3);
    box->addLayout(grid);

    box->addWidget(newOkCancelButtons(this));
}

QSize DialogPaletteName::sizeHint() const
{
    return QSize(250, 1);
}

QString DialogPaletteName::hexText() const
{
    // Channels 255, 128 and 0 make 16711680 + 32768 + 0, which is "FF8000". The zero padding keeps
    // two digits for each channel, provided each is at most 255.
    const int v = decimalOf(redEdit) * 65536 + decimalOf(greenEdit) * 256 + decimalOf(blueEdit);
    return QStringLiteral("%1").arg(v, 6, 16, QLatin1Char('0')).toUpper();
}

void DialogPaletteName::syncHexFromRgb()
{
    hexEdit->setText(hexText());
}

void DialogPaletteName::syncRgbFromHex()
{
    // Short input counts as a number, padded on the left: "F80" becomes "000f80", so red 0, green
    // 15, blue 128. Empty text gives 0 and so black.
    const int v = hexEdit->text().toInt(nullptr, 16);
    const QString s = QStringLiteral("%1").arg(v, 6, 16, QLatin1Char('0'));
    redEdit->setText(QString::number(s.mid(0, 2).toInt(nullptr, 16)));
    greenEdit->setText(QString::number(s.mid(2, 2).toInt(nullptr, 16)));
    blueEdit->setText(QString::number(s.mid(4, 2).toInt(nullptr, 16)));
}

void DialogPaletteName::onTextEdited(const QString&)
{
    // Only the other side is rewritten, which leaves the cursor and half-typed text in the edited
    // field alone. Called directly instead of by a signal, sender() is null and the channels win.
    if (sender() == hexEdit)
        syncRgbFromHex();
    else
        syncHexFromRgb();
    updateCurrentSwatch();
}

void DialogPaletteName::updateCurrentSwatch()
{
    // Reads the channels, so an edit of the hexadecimal field has to be carried over to them
    // first.
    const QString hex = hexText();
    currentSwatch->setStyleSheet(swatchStyle(hex));
    currentText->setText(QLatin1Char('#') + hex);
    currentSwatch->update();
}

void DialogPaletteName::accept()
{
    // Also turns an empty channel into "0", as its digits in the hexadecimal field are already 00.
    syncRgbFromHex();
    QDialog::accept();
}

void DialogPaletteName::showEvent(QShowEvent* event)
{
    PlacedDialog::showEvent(event);
    // Needed even if nothing is edited: accept reads the hexadecimal field, and left empty it
    // would set the channels to 0.
    syncHexFromRgb();
    const QString hex = hexText();
    previousSwatch->setStyleSheet(swatchStyle(hex));
    previousText->setText(QLatin1Char('#') + hex);
    updateCurrentSwatch();
    nameEdit->setFocus(Qt::OtherFocusReason);
    nameEdit->selectAll();
}

bool runPaletteNameDialog(QWidget* parent, const QString& title, PaletteNameFields& fields)
{
    DialogPaletteName dialog(parent);
    dialog.setWindowTitle(title);
    // A null name keeps the "---" placeholder, while an empty one that is not null clears it. On
    // Cancel the caller's fields stay untouched.
    if (!fields.name.isNull())
        dialog.nameEdit->setText(fields.name);
    dialog.redEdit->setText(fields.red);
    dialog.greenEdit->setText(fields.green);
    dialog.blueEdit->setText(fields.blue);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    fields.name = dialog.nameEdit->text();
    fields.red = dialog.redEdit->text();
    fields.green = dialog.greenEdit->text();
    fields.blue = dialog.blueEdit->text();
    return true;
}
