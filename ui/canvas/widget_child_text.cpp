// Text on the canvas: a click of the text tool on an empty spot opens the
// text dialog for a new text layer at that point, and a double-click on a
// text layer or on a text object of a vector layer opens it for editing.
// The dialog previews into the layer while it is open; OK is one undo step,
// Cancel leaves the document as it was.
#include "ui/canvas/widget_child.h"

#include "app/update_flags.h"
#include "ui/kit/window_services.h"
#include "engine/brush/current_tool.h"
#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/vector_object.h"
#include "engine/edit/engine_context.h"
#include "engine/edit/text_layer_commands.h"
#include "engine/history/manga_history.h"
#include "engine/support/interface_style.h"
#include "engine/view/canvas_view.h"
#include "engine/view/shape_tool.h"
#include "engine/view/tool_controller.h"
#include "ui/dialogs/dialog_text.h"
#include "ui/canvas/widget_material_paste.h"
#include "ui/toolbars/option_bar_controls.h"


#include <QPlainTextEdit>

#include <memory>
#include <new>

namespace {

// The dialog previewing into layer `layerIndex` of this window's document.
std::unique_ptr<DialogText> makeCanvasTextDialog(WidgetChild& window, WindowServices* main, int layerIndex)
{
    auto dialog = std::make_unique<DialogText>(main ? main->configSettings() : nullptr);
    vorn::CMangaDocument* document = window.document();
    dialog->setPreviewTarget({[document, layerIndex] { return document->GetLayer(layerIndex); },
                              [&window] { window.requestFullRepaint(); }});
    return dialog;
}

// A view button with an action under the window point.
bool onViewButton(vorn::CMangaView& view, double x, double y)
{
    vorn::ApplyViewScale(x, y);
    const vorn::TViewButton* button = view.HitViewButton(static_cast<int>(x), static_cast<int>(y));
    return button != nullptr && button->HasAction();
}

} // namespace

void WidgetChild::placeNewText(double releaseX, double releaseY)
{
    vorn::CMangaToolController& tools = *canvasEditor.Tools();
    vorn::CMangaView& view = *canvasEditor.View();
    vorn::CMangaDocument* doc = canvasEditor.Document();
    vorn::CMangaHistory* history = canvasEditor.History();
    const vorn::TCurrentTool* tool = tools.currentTool;
    if (!doc || !history || !tool || !tool->IsText() || isTransformFloating() || tools.shapeTools->spaceAtPress)
        return;
    // A material waiting on the paste bar, on this window or another, takes
    // the click: no text layer under it.
    if (const WidgetMaterialPaste* bar = WidgetMaterialPaste::programBar(); bar && bar->isPasting())
        return;
    if (onViewButton(view, releaseX, releaseY) || onViewButton(view, pressX, pressY))
        return;
    double pressDocX = 0.0;
    double pressDocY = 0.0;
    double releaseDocX = 0.0;
    double releaseDocY = 0.0;
    view.WidgetToDoc(pressX, pressY, pressDocX, pressDocY);
    view.WidgetToDoc(releaseX, releaseY, releaseDocX, releaseDocY);
    if (!tools.CanPlaceNewText(pressDocX, pressDocY) || !tools.CanPlaceNewText(releaseDocX, releaseDocY))
        return;

    // The dialog previews over the page, and the layer goes above the
    // active one: an undo or redo stopped part way goes on first.
    (void)finishStoppedStep();
    int index = -1;
    vorn::CMangaLayer* layer = doc->AddTextLayer(&index, true);
    if (!layer)
        return;
    layer->tofsx = static_cast<int>(releaseDocX);
    layer->tofsy = static_cast<int>(releaseDocY);
    layer->textStyle.color = vorn::GetEngineContext()->tools->ForeColor();
    const std::unique_ptr<DialogText> dialog = makeCanvasTextDialog(*this, mainWindow, index);
    // The text bar's AntiAliasing box decides how the new text is drawn; a
    // window without a main window keeps the dialog's last choice.
    const std::optional<bool> barChoice = mainWindow ? mainWindow->textBarAntiAlias() : std::nullopt;
    dialog->prepareNewText(barChoice.value_or(DialogText::lastAntiAlias));
    dialog->textEdit->setFocus();

    const bool accepted = dialog->exec() == QDialog::Accepted;
    bool outOfMemory = false;
    if (accepted && dialog->hasText()) {
        vorn::TTextStyle style = layer->textStyle;
        dialog->getTextStyle(style);
        try {
            (void)vorn::CommitNewTextLayer(*doc, *history, index, style);
        } catch (const std::bad_alloc&) {
            // The layer went again as on Cancel; told once the panels no
            // longer show it.
            outOfMemory = true;
        }
    } else {
        // An empty text layer would be an invisible layer no undo step
        // holds: it goes as on Cancel.
        doc->DeleteLayer(index);
        doc->SetActiveLayer(index > 0 ? index - 1 : 0);
    }
    invalidateView();
    requestFullRepaint();
    if (mainWindow)
        mainWindow->updatePanels(UpdateFlags::LAYER_R | UpdateFlags::CHILD_R | UpdateFlags::NAVI_R);
    if (outOfMemory)
        throw std::bad_alloc();
}

bool WidgetChild::editTextAtPointer()
{
    vorn::CMangaToolController& tools = *canvasEditor.Tools();
    vorn::CMangaDocument* doc = canvasEditor.Document();
    vorn::CMangaHistory* history = canvasEditor.History();
    if (!doc || !history || isTransformFloating())
        return false;
    // The text under the pointer is looked for on the page the history
    // knows, the one the dialog will preview over.
    (void)finishStoppedStep();
    int layerIndex = -1;
    int objectIndex = -1;
    // The dialog's previews draw into the layer or object under the pointer.
    const auto runDialog = [&](vorn::TTextStyle& style) {
        const std::unique_ptr<DialogText> dialog = makeCanvasTextDialog(*this, mainWindow, layerIndex);
        dialog->setTextStyle(style);
        if (dialog->exec() != QDialog::Accepted)
            return false;
        dialog->getTextStyle(style);
        return true;
    };
    vorn::ETextEditEnd end = vorn::ETextEditEnd::kNotText;
    if (tools.FindKind12ObjectAt(layerIndex, objectIndex, true)) {
        tools.MarkDoubleClick();
        doc->GetLayer(layerIndex)->objects.SelectOnly(objectIndex);
        end = vorn::EditTextObjectThroughDialog(*doc, *history, layerIndex, objectIndex, runDialog);
    } else if (tools.FindKind5LayerAt(layerIndex)) {
        tools.MarkDoubleClick();
        end = vorn::EditTextLayerThroughDialog(*doc, *history, layerIndex, runDialog);
    } else {
        return false;
    }
    invalidateView();
    requestFullRepaint();
    if (mainWindow)
        mainWindow->updatePanels(UpdateFlags::LAYER_R | UpdateFlags::NAVI_R);
    if (end == vorn::ETextEditEnd::kOutOfMemory)
        throw std::bad_alloc();
    return true;
}
