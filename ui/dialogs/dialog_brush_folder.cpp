/*
 * Each dialog is run by a function at the end of the file that hands in the caller's value, waits
 * for the answer and writes the result back only on acceptance. The name passes through a line
 * edit unchanged; the sizes become lines of text when the dialog is shown and are parsed back
 * after it closes.
 */
#include "ui/dialogs/dialog_brush_folder.h"

#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/ok_cancel_buttons.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "l10n/uitext.h"

#include "engine/support/clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cstdint>

namespace {

RememberedDialogPosition folderPosition;
RememberedDialogPosition sizePosition;

} // namespace

DialogBrushFolder::DialogBrushFolder(QWidget* parent) : PlacedDialog(&folderPosition, parent)
{
    removeContextHelpButton(this);
    AppContext* context = AppContext::instance();
    auto* box = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(UiText::brushFolder(context, 1), this));
    const auto start = static_cast<std::uint32_t>(vorn::ElapsedMs());
    // A starting name taken from the running clock, between 0 and 998: 12345 ms gives 12345 % 999
    // = 357. setName replaces it.
    nameEdit = new QLineEdit(QString::number(start % 999u), this);
    row->addWidget(nameEdit);
    box->addLayout(row);
    box->addWidget(newOkCancelButtons(this));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    setWindowTitle(UiText::brushFolder(context, 0));
}

QSize DialogBrushFolder::sizeHint() const
{
    return QSize(200, 1);
}

QString DialogBrushFolder::name() const
{
    return nameEdit->text();
}

void DialogBrushFolder::setName(const QString& name)
{
    nameEdit->setText(name);
}

void DialogBrushFolder::showEvent(QShowEvent* event)
{
    PlacedDialog::showEvent(event);
    // Focus and a full selection let the first key typed replace the old name.
    nameEdit->setFocus(Qt::OtherFocusReason);
    nameEdit->selectAll();
}

DialogBrushSize::DialogBrushSize(std::vector<double> sizes, QWidget* parent)
    : PlacedDialog(&sizePosition, parent), sizes_(std::move(sizes))
{
    removeContextHelpButton(this);
    AppContext* context = AppContext::instance();
    auto* box = new QVBoxLayout(this);
    text = new QTextEdit(this);
    text->setAcceptRichText(false);
    box->addWidget(text);
    auto* init = new QPushButton(UiText::general(context, 901), this);
    connect(init, &QPushButton::clicked, this, &DialogBrushSize::onButtonInit);
    box->addWidget(init);
    box->addWidget(newOkCancelButtons(this));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    setWindowTitle(UiText::general(context, 900));
}

QSize DialogBrushSize::sizeHint() const
{
    return QSize(350, 400);
}

// Every entry lies within the range parseSizeList accepts, so resetting and confirming gives back
// this same list.
std::vector<double> DialogBrushSize::defaultSizes()
{
    return {0.5, 0.7, 1,  1.5, 2,  3,  4,   5,   7,   10,  12,  15,  20,
            25,  30,  40, 50,  70, 100, 150, 200, 300, 400, 500, 700, 1000};
}

// Lines that fail are dropped without a message, and a list with no valid line comes back empty.
// Numbers need a decimal point whatever the system's language: the lines "12", "0,5", "2000" and "
// 0.7 " give 12 and 0.7.
std::vector<double> DialogBrushSize::parseSizeList() const
{
    std::vector<double> sizes;
    for (const QString& part : text->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double v = part.trimmed().toDouble(&ok);
        if (ok && v > 0 && v <= 1000)
            sizes.push_back(v);
    }
    return sizes;
}

void DialogBrushSize::fill(const std::vector<double>& sizes)
{
    text->clear();
    // append starts a new paragraph for each size, which gives the line break the parser splits
    // at. Six significant digits are kept, so 123.4567 comes back as 123.457.
    for (const double size : sizes)
        text->append(QString::number(size, 'g', 6));
}

void DialogBrushSize::onButtonInit(bool)
{
    fill(defaultSizes());
}

void DialogBrushSize::showEvent(QShowEvent* event)
{
    PlacedDialog::showEvent(event);
    // Starts again from the list given to the constructor, so edits from an earlier showing are
    // not kept.
    fill(sizes_);
}

bool runBrushGroupNameDialog(QWidget* parent, QString& name)
{
    DialogBrushFolder dialog(parent);
    dialog.setName(name);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.name();
    return true;
}

bool runBrushSizeListDialog(QWidget* parent, std::vector<double>& sizes)
{
    DialogBrushSize dialog(sizes, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    sizes = dialog.parseSizeList();
    return true;
}
