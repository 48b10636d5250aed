/*
 * Changes the one drawing guide held in the engine context, which is not kept per window; the
 * window passed in supplies the view centre, the brush tools or the document's list of named
 * guides. chooseSnapGuide sets the kind, and its answer tells the caller whether placeSnapGuide
 * should follow to start the shape. Keeping and recalling a guide go through the preset functions,
 * which translate between the live settings and a stored entry.
 */
#include "ui/shell/snap_menu_commands.h"

#include "app/update_flags.h"
#include "ui/kit/document_window.h"
#include "ui/kit/window_services.h"
#include "ui/shell/snap_presets.h"
#include "platform/wait_cursor.h"

#include "engine/document/manga_document.h"
#include "engine/document/snap_settings.h"
#include "engine/edit/engine_context.h"
#include "engine/view/brush_shape_command.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"

#include <vector>

namespace {

// The engine's kinds.
constexpr int kGuideParallel = 1;
constexpr int kGuideFour = 3;
constexpr int kGuideCurve = 6;

vorn::TSnapSettings& drawingGuide() { return *vorn::GetEngineContext()->snap; }

} // namespace

bool chooseSnapGuide(int id)
{
    vorn::TSnapSettings& snap = drawingGuide();
    // Ids lie one above the engine's kinds: id 4 stores kind 3, while 0 and 9 fall outside the
    // range and change nothing.
    if (id >= 1 && id <= kSnapGuideKinds)
        snap.snapKind = id - 1;
    // Choosing the curve again while it is being edited ends the editing, provided it has at least
    // one point.
    if (id == kGuideCurve + 1 && snap.editing && !snap.curvePoints.Empty())
        snap.editing = false;
    // A shape counts as missing below four vanishing points or three curve points: id 7 with two
    // points answers true, with three false. Other ids answer false.
    return (id == kGuideFour + 1 && snap.fourPointCount < 4) ||
           (id == kGuideCurve + 1 && snap.curvePoints.Size() < 3);
}

bool snapGuidePlaceable()
{
    const int kind = drawingGuide().snapKind;
    // True for kind 1 and for 3 to 7; kinds 0 and 2 have nothing to place.
    return kind == kGuideParallel || (kind >= kGuideFour && kind <= kSnapGuideKinds - 1);
}

void placeSnapGuide(DocumentWindow& window)
{
    vorn::TSnapSettings& snap = drawingGuide();
    snap.editing = true;
    switch (snap.snapKind) {
    case kGuideParallel:
        // Without a view the old direction stays, though editing is already on. The casts cut the
        // fraction off: 412.9 becomes 412.
        if (const vorn::CMangaView* view = window.editor().View()) {
            double x = 0.0;
            double y = 0.0;
            view->GetViewCenterInDoc(x, y);
            snap.directionX = static_cast<int>(x);
            snap.directionY = static_cast<int>(y);
        }
        break;
    case kGuideFour:
        // Resetting the count is enough: the old coordinates stay in the array, but
        // captureSnapPreset reads only as many as are counted.
        snap.fourPointCount = 0;
        break;
    case kGuideCurve:
        snap.curvePoints.Clear();
        // Cleared along with the points, so that no polyline of the former curve outlives them.
        snap.curveViewPolyline.Clear();
        break;
    default:
        break;
    }
    window.requestFullRepaint();
}

void toggleSnapGuideEditing(DocumentWindow& window)
{
    vorn::TSnapSettings& snap = drawingGuide();
    snap.editing = !snap.editing;
    window.requestFullRepaint();
}

void strokeAlongSnapCurve(DocumentWindow& window, WindowServices& services, bool fade)
{
    if (!window.editor().Tools())
        return;
    const vorn::CWaitCursorScope wait;
    const vorn::TSnapSettings& snap = drawingGuide();
    const std::vector<vorn::TPointD> points(snap.curvePoints.begin(), snap.curvePoints.end());
    vorn::DrawBrushShape(*window.editor().Tools(), points, fade, true);
    services.updatePanels(UpdateFlags::LAYER_R | UpdateFlags::CHILD | UpdateFlags::NAVI_R);
}

bool keepSnapGuide(DocumentWindow& window, const std::wstring& name)
{
    vorn::CMangaDocument* document = window.editor().Document();
    if (!document)
        return false;
    const vorn::TSnapRuler preset = captureSnapPreset(drawingGuide(), name);
    // A kind of -1 has no stored form; stopping here keeps such an entry out of the list, as
    // insertSnapPreset does not check.
    if (preset.kind < 0)
        return false;
    insertSnapPreset(document->snapRulers, preset);
    return true;
}

bool useKeptSnapGuide(DocumentWindow& window, int index)
{
    vorn::CMangaDocument* document = window.editor().Document();
    if (!document)
        return false;
    const vorn::TSnapRuler* preset = useSnapPreset(document->snapRulers, index);
    return preset && applySnapPreset(*preset, drawingGuide());
}
