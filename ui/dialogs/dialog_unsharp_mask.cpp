#include "ui/dialogs/dialog_unsharp_mask.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "app/window/document_window.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/edit_frame.h"
#include "engine/filter/unsharp_mask.h"
#include "engine/support/interface_style.h"
#include "engine/view/filter_preview.h"
#include "l10n/uitext.h"
#include "ui/panels/widget_processing.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QSlider>
#include <QTimerEvent>

filter_dialog::RememberedPosition DialogUnsharpMask::lastPosition;
int DialogUnsharpMask::lastAmount = 100;
int DialogUnsharpMask::lastRadiusPosition = 1;

namespace {
constexpr unsigned kStillMs = 500;
} // namespace

DialogUnsharpMask::DialogUnsharpMask(QWidget* parent) : QDialog(parent)
{
    removeContextHelpButton(this);
    const AppContext* texts = AppContext::instance();
    filter_dialog::addRadiusKnots(radiusCurve);
    auto* layout = new QVBoxLayout;
    auto addRow = [&](int text, int minimum, int maximum, QSlider*& slider, QLabel*& label) {
        auto* row = new QHBoxLayout;
        slider = new QSlider(Qt::Horizontal);
        slider->setRange(minimum, maximum);
        label = new QLabel(QStringLiteral("1"));
        row->addWidget(new QLabel(UiText::general(texts, text)), 1);
        row->addWidget(slider, 5);
        row->addWidget(label, 1);
        layout->addLayout(row);
    };
    addRow(1301, 0, 200, radiusSlider, radiusLabel);
    addRow(1302, 1, 300, amountSlider, amountLabel);
    amountSlider->setValue(lastAmount);
    previewCheck = new QCheckBox(UiText::general(texts, 1303));
    previewCheck->setChecked(true);
    layout->addWidget(previewCheck);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(buttons);
    layout->addLayout(buttonRow);
    if (!lastPosition.known)
        lastRadiusPosition = static_cast<int>(radiusCurve.Map(1.0, radiusSlider->maximum()));
    radiusSlider->setValue(lastRadiusPosition);
    connect(radiusSlider, &QSlider::valueChanged, this, &DialogUnsharpMask::onValueChange);
    connect(amountSlider, &QSlider::valueChanged, this, &DialogUnsharpMask::onValueChange);
    connect(previewCheck, &QCheckBox::clicked, this, &DialogUnsharpMask::onPreviewChecked);
    connect(buttons, &QDialogButtonBox::accepted, this, &DialogUnsharpMask::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DialogUnsharpMask::reject);
    setLayout(layout);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    setWindowTitle(UiText::general(texts, 1300));
    updateLabels();
    timerWanted = true;
}

double DialogUnsharpMask::radius() const
{
    return radiusCurve.Unmap(radiusSlider->value(), radiusSlider->maximum());
}

int DialogUnsharpMask::amount() const
{
    return amountSlider->value();
}

void DialogUnsharpMask::updateLabels()
{
    radiusLabel->setText(filter_dialog::radiusText(radius()));
    amountLabel->setText(QString::number(amount()) + QStringLiteral(" %"));
}

void DialogUnsharpMask::onValueChange(int)
{
    updateLabels();
    stillness.changed();
    lastRadiusPosition = radiusSlider->value();
    lastAmount = amountSlider->value();
}

void DialogUnsharpMask::onPreviewChecked(bool)
{
    updatePreview();
}

void DialogUnsharpMask::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    lastPosition.place(*this);
    updatePreview();
    if (timerWanted)
        stillness.start(*this);
}

void DialogUnsharpMask::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    lastPosition.remember(*this);
}

void DialogUnsharpMask::timerEvent(QTimerEvent* event)
{
    QDialog::timerEvent(event);
    if (!stillness.due(*event, kStillMs))
        return;
    vorn::CWaitCursorScope wait;
    updatePreview();
}

void DialogUnsharpMask::updatePreview()
{
    DocumentWindow* window = filter_dialog::activeWindow();
    if (!window)
        return;
    filter_dialog::PreviewTarget target;
    if (filter_dialog::beginPreview(*window, target) && previewCheck->isChecked()) {
        const double r = radius() * target.scale;
        if (target.layer->kind == vorn::kLayer32bpp)
            vorn::UnsharpMask32(target.context, target.preview->preview32, r, amount());
        else if (target.layer->kind == vorn::kLayer8bpp)
            vorn::UnsharpMask8(target.context, target.preview->preview8, r, amount());
    }
    filter_dialog::endPreview(*window);
}

void DialogUnsharpMask::applyFilter()
{
    DocumentWindow* window = filter_dialog::activeWindow();
    if (!window)
        return;
    vorn::CWaitCursorScope wait;
    beginProcessing();
    vorn::TFilterContext context;
    if (vorn::CMangaLayer* layer =
            filter_dialog::applyTarget(*window, vorn::kLayer32bpp, vorn::kLayer8bpp, context, processingProgress)) {
        filter_dialog::recordUndo(*window);
        if (layer->kind == vorn::kLayer32bpp)
            vorn::UnsharpMask32(context, layer->store32, radius(), amount());
        else
            vorn::UnsharpMask8(context, layer->store8, radius(), amount());
        filter_dialog::finishApply(*window);
    }
    endProcessing();
}

QSize DialogUnsharpMask::sizeHint() const
{
    return QSize(static_cast<int>(350 * vorn::UiScale()), 1);
}
