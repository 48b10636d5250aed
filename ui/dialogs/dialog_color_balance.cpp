#include "ui/dialogs/dialog_color_balance.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "app/window/document_window.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/edit_frame.h"
#include "engine/support/dialog_wait.h"
#include "engine/support/interface_style.h"
#include "engine/view/filter_preview.h"
#include "l10n/uitext.h"
#include "ui/panels/widget_processing.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimerEvent>

filter_dialog::RememberedPosition DialogColorBalance::lastPosition;

namespace {
constexpr unsigned kStillMs = 400;
} // namespace

DialogColorBalance::DialogColorBalance(QWidget* parent) : QDialog(parent)
{
    removeContextHelpButton(this);
    const AppContext* texts = AppContext::instance();
    auto* layout = new QVBoxLayout;
    for (int row = 0; row < 3; ++row) {
        auto* line = new QHBoxLayout;
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setRange(-255, 255);
        slider->setValue(0);
        sliders[row] = slider;
        valueLabels[row] = new QLabel(QStringLiteral("0"));
        // Negative ends cyan, magenta, yellow; positive ends red, green, blue.
        line->addWidget(new QLabel(UiText::general(texts, 204 + row)), 2);
        line->addWidget(slider, 6);
        line->addWidget(new QLabel(UiText::general(texts, 201 + row)), 2);
        line->addWidget(valueLabels[row], 1);
        layout->addLayout(line);
    }
    auto* resetRow = new QHBoxLayout;
    auto* reset = new QPushButton(UiText::general(texts, 207));
    resetRow->addStretch();
    resetRow->addWidget(reset);
    layout->addLayout(resetRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(buttons);
    layout->addLayout(buttonRow);
    connect(sliders[0], &QSlider::valueChanged, this, &DialogColorBalance::onSlider1Change);
    connect(sliders[1], &QSlider::valueChanged, this, &DialogColorBalance::onSlider2Change);
    connect(sliders[2], &QSlider::valueChanged, this, &DialogColorBalance::onSlider3Change);
    connect(reset, &QPushButton::clicked, this, &DialogColorBalance::onReset);
    setLayout(layout);
    connect(buttons, &QDialogButtonBox::accepted, this, &DialogColorBalance::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DialogColorBalance::reject);
    setWindowTitle(UiText::general(texts, 200));
    constructed = true;
}

vorn::TColorBalance DialogColorBalance::amounts() const
{
    const int cyanRed = sliders[0]->value();
    const int magentaGreen = sliders[1]->value();
    const int yellowBlue = sliders[2]->value();
    vorn::TColorBalance b;
    b.red = cyanRed > 0 ? cyanRed : 0;
    b.yellow = yellowBlue < 0 ? -yellowBlue : 0;
    b.green = magentaGreen > 0 ? magentaGreen : 0;
    b.cyan = cyanRed < 0 ? -cyanRed : 0;
    b.blue = yellowBlue > 0 ? yellowBlue : 0;
    b.magenta = magentaGreen < 0 ? -magentaGreen : 0;
    return b;
}

void DialogColorBalance::changed(int row, int value)
{
    valueLabels[row]->setText(QString::number(value));
    stillness.changed();
}

void DialogColorBalance::onSlider1Change(int value)
{
    changed(0, value);
}

void DialogColorBalance::onSlider2Change(int value)
{
    changed(1, value);
}

void DialogColorBalance::onSlider3Change(int value)
{
    changed(2, value);
}

void DialogColorBalance::onReset(bool)
{
    for (QSlider* slider : sliders)
        slider->setValue(0);
    updatePreview();
}

void DialogColorBalance::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    lastPosition.place(*this);
    if (constructed)
        stillness.start(*this);
}

void DialogColorBalance::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    lastPosition.remember(*this);
}

void DialogColorBalance::timerEvent(QTimerEvent* event)
{
    QDialog::timerEvent(event);
    if (!stillness.due(*event, kStillMs))
        return;
    vorn::CWaitCursorScope wait;
    updatePreview();
}

void DialogColorBalance::updatePreview()
{
    DocumentWindow* window = filter_dialog::activeWindow();
    if (!window)
        return;
    filter_dialog::PreviewTarget target;
    if (filter_dialog::beginPreview(*window, target) && target.layer->kind == vorn::kLayer32bpp)
        vorn::ColorBalance32(target.context, target.preview->preview32, amounts());
    filter_dialog::endPreview(*window);
}

void DialogColorBalance::applyFilter()
{
    DocumentWindow* window = filter_dialog::activeWindow();
    if (!window)
        return;
    vorn::BeginDialogWait();
    vorn::TFilterContext context;
    if (vorn::CMangaLayer* layer = filter_dialog::applyTarget(*window, vorn::kLayer32bpp, vorn::kLayer32bpp, context,
                                                              processingProgress)) {
        filter_dialog::recordUndo(*window);
        const vorn::TColorBalance balance = amounts();
        beginProcessing();
        vorn::ColorBalance32(context, layer->store32, balance);
        endProcessing();
        filter_dialog::finishApply(*window);
    }
    vorn::EndDialogWait();
}

QSize DialogColorBalance::sizeHint() const
{
    return QSize(static_cast<int>(500 * vorn::UiScale()), 1);
}
