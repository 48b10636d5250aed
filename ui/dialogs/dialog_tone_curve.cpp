/*
 * Lets the user bend tone curves with the mouse and turns them into lookup tables for the layer's
 * pixels. The widget passes mouse events in curve coordinates to its editor, which holds the
 * channels; the dialog reads their tables for the preview and for the final filter. Channel 0
 * serves 8-bit grey layers, and channels 1 to 3 serve red, green and blue. The widget reaches the
 * dialog through the static current pointer, and the preview runs on explicit calls after a
 * release, a reset or a loaded preset.
 */
#include "ui/dialogs/dialog_tone_curve.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "ui/kit/document_window.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/filter/tone_tables.h"
#include "engine/view/editor.h"
#include "engine/view/filter_preview.h"
#include "l10n/uitext.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

DialogToneCurve* DialogToneCurve::current = nullptr;
RememberedDialogPosition DialogToneCurve::lastPosition;

namespace tone_curve_dialog {

int buttonCode(const QMouseEvent& event)
{
    // Both tests are needed: a move event names no button and shows the right one only among those
    // held, while a release event no longer lists the released button as held. Anything else is 1,
    // even a move with no button down.
    return event.button() == Qt::RightButton || (event.buttons() & Qt::RightButton) ? 2 : 1;
}

// Curve coordinates: y upward from the widget's bottom row.
QPoint curvePoint(const QMouseEvent& event)
{
    // The top row 0 becomes 255 and row 255 becomes 0. A drag can leave the widget, so values
    // outside the range occur: row 300 gives -45.
    return QPoint(qRound(event.localPos().x()), 255 - qRound(event.localPos().y()));
}

const vorn::CMangaLayer* activeLayer()
{
    // Null when there is no active window, no document or no active layer; callers have to test
    // for it.
    DocumentWindow* window = filter_dialog::activeWindow();
    const vorn::CMangaDocument* document = window ? window->editor().Document() : nullptr;
    return document ? document->ActiveLayer() : nullptr;
}

DialogStandAloneFilter::Options options()
{
    // stillMs stays 0, so no timer notices changes and the dialog has to call updatePreview
    // itself.
    DialogStandAloneFilter::Options options;
    options.previewAtShow = true;
    options.filtersGrey = true;
    return options;
}

} // namespace tone_curve_dialog

// --- Curve widget --------------------------------------------------------------------

WidgetToneCurve::WidgetToneCurve(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Without tracking, moves arrive only while a button is held, and the cursor could not show
    // what lies under it beforehand.
    setAttribute(Qt::WA_MouseTracking);
}

QSize WidgetToneCurve::sizeHint() const
{
    // One pixel per level, which is why curvePoint needs no scaling.
    return QSize(256, 256);
}

void WidgetToneCurve::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    (void)picture.Resize(width(), height());
}

void WidgetToneCurve::paintEvent(QPaintEvent*)
{
    if (!picture.Image())
        return;
    editor.Draw(picture);
    QPainter painter(this);
    painter.drawImage(0, 0, *picture.Image());
}

void WidgetToneCurve::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = tone_curve_dialog::curvePoint(*event);
    editor.OnPointerPress(p.x(), p.y(), tone_curve_dialog::buttonCode(*event));
    repaint();
}

void WidgetToneCurve::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = tone_curve_dialog::curvePoint(*event);
    editor.OnPointerMove(p.x(), p.y(), tone_curve_dialog::buttonCode(*event));
    repaint();
    int index = 0;
    int segment = 0;
    double t = 0.0;
    // Points are tested before the curve, so where both match the point decides the cursor.
    if (editor.Active().HitTestPoint(p.x(), p.y(), index))
        setCursor(Qt::SizeAllCursor);
    else if (editor.Active().HitTestCurve(p.x(), p.y(), segment, t))
        setCursor(Qt::CrossCursor);
    else
        setCursor(Qt::ArrowCursor);
}

void WidgetToneCurve::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = tone_curve_dialog::curvePoint(*event);
    editor.OnPointerRelease(p.x(), p.y(), tone_curve_dialog::buttonCode(*event));
    repaint();
    // The canvas is previewed when the drag ends; during moves only the widget is redrawn. The
    // pointer is null when no dialog exists.
    if (DialogToneCurve::current)
        DialogToneCurve::current->updatePreview();
}

// --- Dialog --------------------------------------------------------------------------

DialogToneCurve::DialogToneCurve(QWidget* parent)
    : DialogStandAloneFilter(lastPosition, tone_curve_dialog::options(), parent)
{
    current = this;
    const AppContext* texts = AppContext::instance();
    auto* layout = new QVBoxLayout;
    auto* row = new QHBoxLayout;
    curveWidget = new WidgetToneCurve;
    row->addWidget(curveWidget, 0);
    auto* side = new QVBoxLayout;
    channelCombo = new QComboBox;
    // The order of the entries is the channel index used by the editor, by filterValue and by the
    // presets.
    for (const char* name : {"RGB", "R", "G", "B"})
        channelCombo->addItem(QString::fromLatin1(name));
    auto* reset = new QPushButton(UiText::general(texts, 401));
    side->addWidget(channelCombo, 0);
    side->addWidget(reset, 0);
    side->addStretch();
    row->addLayout(side);
    row->addStretch();
    layout->addLayout(row);
    addButtonRow(*layout);
    setLayout(layout);
    connect(channelCombo, QOverload<int>::of(&QComboBox::activated), this, &DialogToneCurve::onComboSelect);
    connect(reset, &QPushButton::clicked, this, &DialogToneCurve::onReset);
    setWindowTitle(UiText::general(texts, 400));
}

DialogToneCurve::~DialogToneCurve()
{
    // Leaves the pointer alone if a newer dialog has already taken it.
    if (current == this)
        current = nullptr;
}

void DialogToneCurve::onComboSelect(int index)
{
    curveWidget->editor.activeChannel = qBound(0, index, 3);
    curveWidget->repaint();
}

void DialogToneCurve::onReset(bool)
{
    // Resets the channel being edited; the other three keep their curves.
    curveWidget->editor.Reset(curveWidget->editor.activeChannel);
    curveWidget->repaint();
    updatePreview();
}

void DialogToneCurve::showEvent(QShowEvent* event)
{
    if (filter_dialog::activeWindow()) {
        const vorn::CMangaLayer* layer = tone_curve_dialog::activeLayer();
        // The channel choice makes sense for 32-bit colour only, since a grey layer uses curve 0
        // alone. With no active window the combo stays as it was.
        channelCombo->setEnabled(layer && layer->kind == vorn::kLayer32bpp);
    }
    DialogStandAloneFilter::showEvent(event);
}

void DialogToneCurve::previewFilter(filter_dialog::PreviewTarget& target)
{
    // The base calls this for filtered kinds only, so whatever is not 32-bit is 8-bit grey here.
    const auto& curves = curveWidget->editor.channels;
    if (target.layer->kind == vorn::kLayer32bpp)
        vorn::ToneCurve32(target.context, target.preview->preview32, curves[1].Table(), curves[2].Table(),
                          curves[3].Table());
    else
        vorn::ToneCurve8(target.context, target.preview->preview8, curves[0].Table());
}

vorn::TFilterValue DialogToneCurve::filterValue() const
{
    const auto& channels = curveWidget->editor.channels;
    vorn::TToneCurveFilter filter;
    // This order must match the editor's channels: 0 grey, then red, green and blue. The tables
    // are copied, so later edits do not alter the returned filter.
    vorn::TToneCurveFilter::Curve* curves[] = {&filter.grey, &filter.red, &filter.green, &filter.blue};
    for (int i = 0; i < 4; ++i)
        std::copy(channels[i].Table(), channels[i].Table() + curves[i]->size(), curves[i]->begin());
    return filter;
}

QString DialogToneCurve::settingsKey() const
{
    return QStringLiteral("dialogSettings/DialogToneCurve/");
}

QJsonObject DialogToneCurve::toJson() const
{
    // One inner array per channel, x and y apart: a channel with the points (0,0) and (255,255)
    // adds [0,255] to both lists.
    QJsonArray xs;
    QJsonArray ys;
    for (const vorn::CToneCurve& curve : curveWidget->editor.channels) {
        QJsonArray x;
        QJsonArray y;
        for (std::size_t i = 0; i < curve.points.Size(); ++i) {
            x.append(curve.points[i].x);
            y.append(curve.points[i].y);
        }
        xs.append(x);
        ys.append(y);
    }
    return {{QStringLiteral("datx"), xs}, {QStringLiteral("daty"), ys}};
}

void DialogToneCurve::fromJson(const QJsonObject& object)
{
    const QJsonArray xs = object.value(QStringLiteral("datx")).toArray();
    const QJsonArray ys = object.value(QStringLiteral("daty")).toArray();
    auto& curves = curveWidget->editor.channels;
    // Arrays past the fourth have no curve to go to.
    const int count = std::min(xs.size(), static_cast<int>(curves.size()));
    // The editor keeps every point inside the area and can place at most one
    // per level; a preset is held to the same, so drawing and hit tests never
    // meet a far point and a huge list cannot stall the smoothing.
    auto level = [](const QJsonValue& v) { return std::clamp(v.toDouble(0.0), 0.0, 255.0); };
    // Channels that the preset does not hold keep their curves; without "datx" none changes.
    for (int i = 0; i < count; ++i) {
        vorn::CToneCurve& curve = curves[static_cast<std::size_t>(i)];
        const QJsonArray x = xs.at(i).toArray();
        const QJsonArray y = ys.at(i).toArray();
        curve.points.Clear();
        // The x list sets the number of points. A missing or non-numeric partner reads as 0, and a
        // value of 300 is held to 255.
        const int points = std::min(x.size(), kMaxCurvePoints);
        for (int j = 0; j < points; ++j)
            curve.points.Push(level(x.at(j)), level(y.at(j)));
        // Fewer than two points do not make a curve, so the channel falls back to its reset state.
        if (curve.points.Size() < 2)
            curve.Reset();
        // The filters read the table, not the points, so it has to be rebuilt before the preview
        // below.
        curve.UpdateTable();
    }
    const vorn::CMangaLayer* layer = tone_curve_dialog::activeLayer();
    if (layer && (layer->kind == vorn::kLayer32bpp || layer->kind == vorn::kLayer8bpp)) {
        // Setting the index by code does not emit activated, so onComboSelect does not run and the
        // editor's channel is set separately.
        channelCombo->setCurrentIndex(0);
        curveWidget->editor.activeChannel = 0;
    }
    curveWidget->repaint();
    updatePreview();
}
