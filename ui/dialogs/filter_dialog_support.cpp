/*
 * Serves a filter dialog from the moment its controls move to the filter's run on the layer. Each
 * change stamps a time in StillnessTimer, and a later tick lets one preview through once the
 * controls have rested. The preview pass then runs between beginPreview, which fills the target
 * the filter works on, and endPreview, which repaints the canvas. applyToLayer goes through the
 * tools' edit context instead and needs no preview.
 */
#include "ui/dialogs/filter_dialog_support.h"

#include "ui/kit/document_window.h"
#include "ui/kit/window_services.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/filter_command.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "engine/view/filter_preview.h"
#include "engine/view/tool_controller.h"

#include "engine/filter/slider_curve.h"
#include "engine/support/clock.h"

#include <QTimerEvent>
#include <QWidget>

namespace filter_dialog {

DocumentWindow* activeWindow()
{
    const WindowServices* main = windowServices();
    return main ? main->currentChild() : nullptr;
}

void addRadiusKnots(vorn::TSliderCurve& curve)
{
    // On the 0 to 200 slider these knots fall at 0, 80, 120, 170 and 200, so the first 40% of the
    // travel covers only 0.5 to 10 pixels.
    curve.AddPoint(0, 0.5);
    curve.AddPoint(0.4, 10);
    curve.AddPoint(0.6, 50);
    curve.AddPoint(0.85, 100);
    curve.AddPoint(1, 300);
}

QString radiusText(double radius)
{
    // The cast drops the fraction instead of rounding: 12.9 shows as 12, while 9.999 is still
    // below 10 and shows as 10.00.
    return radius < 10 ? QString::number(radius, 'f', 2) : QString::number(static_cast<int>(radius));
}

std::function<std::int64_t()> StillnessTimer::clock;

namespace {

std::uint32_t stillnessNowMs()
{
    return static_cast<std::uint32_t>(StillnessTimer::clock ? StillnessTimer::clock() : vorn::ElapsedMs());
}

} // namespace

void StillnessTimer::start(QObject& owner)
{
    // Starting again keeps the running timer, so a second show adds no second tick; a change still
    // waiting is dropped.
    if (id == 0)
        id = owner.startTimer(100, Qt::CoarseTimer);
    dirty = false;
}

void StillnessTimer::changed()
{
    dirty = true;
    lastChangeMs = stillnessNowMs();
}

bool StillnessTimer::due(const QTimerEvent& event, std::uint32_t thresholdMs)
{
    if (event.timerId() != id || !dirty)
        return false;
    // The unsigned difference stays right when the 32-bit millisecond count wraps: from 0xFFFFFFF0
    // to 0x10 is 32 ms. While the rest is too short, dirty stays set and the next tick asks again.
    if (stillnessNowMs() - lastChangeMs <= thresholdMs)
        return false;
    dirty = false;
    return true;
}

bool beginPreview(DocumentWindow& window, PreviewTarget& target, int margin)
{
    vorn::CMangaView* view = window.editor().View();
    vorn::CMangaDocument* document = window.editor().Document();
    if (!view || !document || !view->filterPreview)
        return false;
    vorn::CFilterPreview& preview = *view->filterPreview;
    // Refresh comes before the preview's active state and scale are read. From here on a false
    // return can leave the target partly filled, so callers use it only after true.
    preview.Refresh(margin);
    target.layer = document->ActiveLayer();
    if (!preview.IsActive() || !target.layer)
        return false;
    target.preview = &preview;
    target.context = vorn::TFilterContext();
    if (!window.captureFilterTarget(target.context))
        return false;
    target.scale = preview.scale > 0 ? preview.scale : 1.0;
    return target.context.work.width > 0 && target.context.work.height > 0;
}

void endPreview(DocumentWindow& window)
{
    window.requestFullRepaint();
}

bool applyToLayer(DocumentWindow& window, const vorn::TFilterValue& filter, vorn::TProgressCallback progress)
{
    return window.editor().Document()
        && vorn::ApplyLayerFilter(window.editor().Tools()->EditContext(), filter, progress);
}

} // namespace filter_dialog
