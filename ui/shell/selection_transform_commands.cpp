#include "ui/shell/selection_transform_commands.h"

#include "app/config_file.h"
#include "platform/wait_cursor.h"
#include "ui/canvas/transform_bars.h"
#include "ui/canvas/widget_central.h"
#include "ui/kit/document_window.h"
#include "ui/kit/window_services.h"

#include "engine/document/manga_document.h"
#include "engine/edit/free_transform.h"
#include "engine/view/canvas_view.h"
#include "engine/view/display_compositor.h"
#include "engine/view/editor.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

// Resampling is offered where pixels have shades to blend.
bool transformLayerTakesFilter(const vorn::CMangaDocument& document)
{
    const vorn::CMangaLayer* layer = document.ActiveLayer();
    return layer &&
           (layer->kind == vorn::kLayer8bpp || layer->kind == vorn::kLayer32bpp || layer->kind == vorn::kLayerFolder);
}

// Lifts the active layer's pixels and shows the kind's bar, set from the
// stored bar settings.
void liftIntoTransform(DocumentWindow& window, WindowServices& services, WidgetCentral* central, TransformKind kind)
{
    vorn::CMangaView* view = window.editor().View();
    vorn::CMangaDocument* document = window.editor().Document();
    if (!view || !document || !central)
        return;
    const vorn::CWaitCursorScope wait;
    const MainOptions& options = services.mainOptions();
    vorn::CFreeTransform& transform = *view->freeTransform;
    const bool filtered = transformLayerTakesFilter(*document);
    if (kind == TransformKind::Free) {
        WidgetTransform* bar = central->transformBar;
        transform.BeginTransform(*document);
        bar->filterCombo->setEnabled(filtered);
        bar->filterCombo->setCurrentIndex(options.transformFilter);
        bar->anchorCombo->setCurrentIndex(options.transformAnchor);
        bar->perspectiveCheck->setChecked(transform.perspective != 0);
        bar->refreshFromTransform();
        bar->show();
        view->compositor->interpolation = bar->filterCombo->currentIndex();
        transform.SetWholePixels(options.transformAnchor == 0);
        transform.fromCentre = options.transformAnchor == 0 ? 1 : 0;
    } else {
        WidgetTransformMesh* bar = central->meshTransformBar;
        bar->columnCombo->setEnabled(true);
        bar->rowCombo->setEnabled(true);
        transform.SetMeshGrid(bar->columnCombo->currentIndex() + 2, bar->rowCombo->currentIndex() + 2);
        transform.BeginMeshTransform(*document);
        transform.meshLinkColumn = bar->verticalLinkCheck->isChecked() ? 1 : 0;
        transform.meshLinkRow = bar->horizontalLinkCheck->isChecked() ? 1 : 0;
        bar->filterCombo->setEnabled(filtered);
        bar->filterCombo->setCurrentIndex(options.meshFilter);
        bar->show();
        view->compositor->interpolation = bar->filterCombo->currentIndex();
    }
    window.updateLayout();
}

} // namespace

void runTransformCommand(DocumentWindow& window, WindowServices& services, WidgetCentral* central, TransformKind kind)
{
    // The lifted pixels are what the transform's step records: an undo or
    // redo memory stopped part way goes on first, so they come from a page
    // the history knows, and so does the content asked for here.
    if (!window.isTransformFloating())
        (void)window.finishStoppedStep();
    // A floating transform may have lifted all the layer's content: the
    // second command still commits it.
    const vorn::CMangaDocument* document = window.editor().Document();
    if (!window.isTransformFloating() && (!document || !document->ActiveHasEditableContent()))
        return;
    services.cancelMaterialPaste();
    const vorn::CWaitCursorScope wait;
    if (window.isTransformFloating())
        (void)services.applyPendingTransform();
    else
        liftIntoTransform(window, services, central, kind);
}
