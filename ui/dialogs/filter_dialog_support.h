#pragma once
// What the stand-alone filter dialogs share: the active canvas window they
// work on (looked up afresh each time), the preview and apply contexts of a
// filter run; each dialog class keeps its window position through
// dialog_placement.h. Application thread only.
#include "engine/edit/filter_bracket.h"
#include "engine/filter/filter_value.h"
#include "engine/filter/filter_context.h"
#include "ui/dialogs/dialog_placement.h"

#include <QString>

#include <cstdint>
#include <functional>

class DocumentWindow;
class QObject;
class QTimerEvent;
class QWidget;

namespace vorn {
struct TSliderCurve;
class CFilterPreview;
class CMangaLayer;
} // namespace vorn

namespace filter_dialog {

// The main window's active canvas window; null when there is none.
DocumentWindow* activeWindow();

// The radius scale of the blur and sharpening sliders (0 to 200): 0.5 to
// 300 pixels, fine steps below 10. Radius 1.0 sits at slider position 4.
void addRadiusKnots(vorn::TSliderCurve& curve);
// Two decimals below 10 pixels, whole pixels from 10 on.
QString radiusText(double radius);

// The preview waits until the controls have rested: a 100 ms timer checks
// whether more than the dialog's threshold has passed since the last change.
struct StillnessTimer {
    int id = 0;
    std::uint32_t lastChangeMs = 0;
    bool dirty = false;
    // The clock every dialog's rest is measured on (vorn::ElapsedMs); a test
    // may put its own.
    static std::function<std::int64_t()> clock;

    // At show: the timer runs (once started, until the dialog is deleted).
    void start(QObject& owner);
    void changed();
    // The tick is this timer's, the controls rested longer than thresholdMs
    // and a change waits: the caller previews now (and dirty is cleared).
    bool due(const QTimerEvent& event, std::uint32_t thresholdMs);
};

// One preview pass: the preview is refreshed (the unfiltered layer around
// the visible area), context covers that area at the preview level.
struct PreviewTarget {
    vorn::CFilterPreview* preview = nullptr;
    const vorn::CMangaLayer* layer = nullptr;
    vorn::TFilterContext context;
    // Sizes in document pixels are multiplied by this for the preview.
    double scale = 1.0;
};
// False without a window, layer or active preview. margin: how far past the
// visible area the preview holds the layer (filters that reach far want more).
bool beginPreview(DocumentWindow& window, PreviewTarget& target, int margin = 32);
// The canvas shows the preview's current pixels at once.
void endPreview(DocumentWindow& window);

// The filter value on the window's active layer as one undo step; false,
// with nothing recorded, when the engine refuses it.
bool applyToLayer(DocumentWindow& window, const vorn::TFilterValue& filter, vorn::TProgressCallback progress);

} // namespace filter_dialog
