/*
 * Turns the thumb positions of two trackbars into one level record, which the canvas preview and
 * the applied filter both read. A press, move or release of a thumb ends in onTrackbarChanged(),
 * which redraws the histogram range in mode 1 and then asks for a new preview. The trackbar models
 * are the single store of the points: levelParams(), the preset functions and the preset note read
 * them afresh each time. Both bars and the histogram exist in both modes, so code that reads them
 * needs no null checks.
 */
#include "ui/dialogs/dialog_level.h"

#include "app/app_context.h"
#include "engine/document/manga_layer.h"
#include "engine/filter/colour_adjust.h"
#include "engine/view/filter_preview.h"
#include "l10n/uitext.h"
#include "ui/dialogs/widget_histogram.h"
#include "ui/kit/widget_trackbar_step.h"

#include <QBoxLayout>
#include <QJsonArray>
#include <QLabel>

RememberedDialogPosition DialogLevel::lastPosition;

namespace {

DialogStandAloneFilter::Options levelOptions()
{
    DialogStandAloneFilter::Options options;
    options.filtersGrey = true;
    return options;
}

} // namespace

DialogLevel::DialogLevel(int mode, QWidget* parent)
    : DialogStandAloneFilter(lastPosition, levelOptions(), parent), mode(mode)
{
    const AppContext* texts = AppContext::instance();
    auto* layout = new QVBoxLayout;
    histogram = new WidgetHistogram;
    auto* inputRow = new QHBoxLayout;
    inputBar = new WidgetLevelTrackbar(3);
    inputRow->addWidget(new QLabel(UiText::level(texts, 0)), 1);
    inputRow->addWidget(inputBar, 3);
    auto* outputRow = new QHBoxLayout;
    auto* outputLabel = new QLabel(UiText::level(texts, 1));
    outputBar = new WidgetLevelTrackbar(2);
    outputRow->addWidget(outputLabel, 1);
    outputRow->addWidget(outputBar, 3);
    for (WidgetLevelTrackbar* bar : {inputBar, outputBar}) {
        bar->pressCallback = [this] { onTrackbarChanged(); };
        bar->releaseCallback = [this] { onTrackbarChanged(); };
        bar->moveCallback = [this] { onTrackbarChanged(); };
    }
    // Rows a mode does not show stay hidden children of the dialog.
    auto keepHidden = [this](QWidget* widget) {
        // Without a parent, a widget left out of the layout would have no owner and would count as
        // a window of its own. The dialog now deletes it.
        widget->setParent(this);
        widget->hide();
    };
    if (mode == 1)
        layout->addWidget(histogram);
    else
        keepHidden(histogram);
    layout->addLayout(inputRow);
    if (mode == 0) {
        layout->addLayout(outputRow);
    } else {
        keepHidden(outputLabel);
        // Hidden, but still in use: levelParams() reads the output points from this bar in mode 1
        // too.
        keepHidden(outputBar);
        // This row was never added to the main layout, so nothing else would free it. Deleting a
        // layout leaves its widgets alive.
        delete outputRow;
    }
    addButtonRow(*layout);
    setLayout(layout);
    setWindowTitle(UiText::level(texts, mode == 0 ? 2 : 3));
    histogram->updateHistogram();
}

// Turns the place of the middle thumb between black and white into a gamma. The divisor w + 1 - b
// is at least 1 as long as white is not below black, so equal points do not divide by zero.
double DialogLevel::gamma() const
{
    const double b = inputBar->model.GetValue(0);
    const double m = inputBar->model.GetValue(1);
    const double w = inputBar->model.GetValue(2);
    // With 0 / 128 / 255 the centre is (0 + 255 + 1) * 0.5 = 128 and the offset 0. Middle values
    // 127 to 129 therefore all give exactly 1.
    const int offCentre = static_cast<int>((b + w + 1) * 0.5) - static_cast<int>(m);
    if (offCentre >= -1 && offCentre <= 1)
        return 1.0;
    // The two branches meet at 1 for c = 0.5, but the upper one is four times as steep. Between 0
    // and 255, a middle of 64 gives c = 0.25 and gamma 0.5, while 192 gives c = 0.75 and gamma 3.
    const double c = (m - b) / (w + 1 - b);
    return c < 0.5 ? 2 * c : 1 + 8 * (c - 0.5);
}

vorn::TLevel DialogLevel::levelParams() const
{
    vorn::TLevel p;
    p.inBlack = static_cast<int>(inputBar->model.GetValue(0));
    p.inMid = static_cast<int>(inputBar->model.GetValue(1));
    p.inWhite = static_cast<int>(inputBar->model.GetValue(2));
    p.gamma = gamma();
    p.outBlack = static_cast<int>(outputBar->model.GetValue(0));
    p.outWhite = static_cast<int>(outputBar->model.GetValue(1));
    return p;
}

void DialogLevel::onTrackbarChanged()
{
    if (mode == 1)
        updateHistogramRange();
    updatePreview();
}

void DialogLevel::updateHistogramRange()
{
    histogram->drawHistogram(static_cast<int>(inputBar->model.GetValue(0)),
                             static_cast<int>(inputBar->model.GetValue(2)));
    histogram->repaint();
}

// The range is redrawn on showing because the constructor fills the histogram without marking the
// points. Mode 1 also asks for a preview here, before any thumb has moved.
void DialogLevel::showEvent(QShowEvent* event)
{
    DialogStandAloneFilter::showEvent(event);
    if (mode == 1) {
        updateHistogramRange();
        updatePreview();
    }
}

void DialogLevel::resizeEvent(QResizeEvent* event)
{
    DialogStandAloneFilter::resizeEvent(event);
    if (mode == 1)
        updateHistogramRange();
}

// The layer kind is tested before the mode, so an 8-bit layer gets levels even in mode 1. On other
// layers mode 0 hands the same record over three times, and mode 1 extracts lines.
void DialogLevel::previewFilter(filter_dialog::PreviewTarget& target)
{
    const vorn::TLevel p = levelParams();
    if (target.layer->kind == vorn::kLayer8bpp)
        vorn::ApplyLevels8(target.context, target.preview->preview8, p);
    else if (mode == 0)
        vorn::ApplyLevels32(target.context, target.preview->preview32, p, p, p);
    else
        vorn::ExtractLine32(target.context, p, target.preview->preview32);
}

vorn::TFilterValue DialogLevel::filterValue() const
{
    // An 8-bit layer takes the level in both modes.
    if (mode == 0)
        return vorn::TLevelsFilter{levelParams()};
    return vorn::TExtractLineFilter{levelParams(), true};
}

// Each mode has its own key because the stored objects differ: mode 1 writes no output points.
QString DialogLevel::settingsKey() const
{
    return mode == 0 ? QStringLiteral("dialogSettings/DialogLevel/level/")
                     : QStringLiteral("dialogSettings/DialogLevel/extract/");
}

QJsonObject DialogLevel::toJson() const
{
    const vorn::CTrackbarModel& in = inputBar->model;
    QJsonObject object{{QStringLiteral("in"), QJsonArray{in.GetValue(0), in.GetValue(1), in.GetValue(2)}}};
    if (mode == 0)
        object.insert(QStringLiteral("out"),
                      QJsonArray{outputBar->model.GetValue(0), outputBar->model.GetValue(1)});
    return object;
}

// Restores the points of a preset. A missing or wrongly sized "in" array leaves the dialog
// untouched, and an entry that is not a number counts as 0.
void DialogLevel::fromJson(const QJsonObject& object)
{
    const QJsonArray in = object.value(QStringLiteral("in")).toArray();
    if (in.size() != 3)
        return;
    vorn::CTrackbarModel& input = inputBar->model;
    // Clearing all thumbs and then filling from white down to black keeps the points in order at
    // every step. For 10 / 100 / 200 they pass through 0 / 0 / 200 and 0 / 100 / 200.
    for (int i = 0; i < 3; ++i)
        input.SetValue(i, 0);
    for (int i = 2; i >= 0; --i)
        input.SetValue(i, in.at(i).toDouble(0));
    inputBar->repaint();
    onTrackbarChanged();
    const QJsonArray out = object.value(QStringLiteral("out")).toArray();
    // Presets of mode 1 end here, with their input points already applied.
    if (out.size() != 2)
        return;
    outputBar->model.SetValue(0, out.at(0).toDouble(0));
    outputBar->model.SetValue(1, out.at(1).toDouble(0));
    outputBar->repaint();
    onTrackbarChanged();
}

QString DialogLevel::defaultPresetNote() const
{
    auto text = [](double v) { return QString::number(v, 'f', 0); };
    const vorn::CTrackbarModel& in = inputBar->model;
    if (mode != 0)
        return QStringLiteral("IN: %1 / %2 / %3").arg(text(in.GetValue(0)), text(in.GetValue(1)), text(in.GetValue(2)));
    const vorn::CTrackbarModel& out = outputBar->model;
    return QStringLiteral("IN: %1 / %2 / %3\nOUT: %4 / %5")
        .arg(text(in.GetValue(0)), text(in.GetValue(1)), text(in.GetValue(2)), text(out.GetValue(0)),
             text(out.GetValue(1)));
}
