// The commands that open the editing dialogs of the Select, Layer and View
// menus: each asks its dialog for values, then runs the engine operation,
// which records the undo step; a cancelled dialog changes nothing.
#include "ui/shell/main_window.h"

#include "app/app_context.h"
#include "app/update_flags.h"
#include "ui/kit/document_edit_context.h"
#include "ui/kit/document_window.h"
#include "l10n/uitext.h"
#include "ui/dialogs/comic_frame_dialogs.h"
#include "ui/dialogs/dialog_bg_color.h"
#include "ui/dialogs/dialog_comic_guide.h"
#include "ui/dialogs/dialog_grad_edit.h"
#include "ui/dialogs/dialog_halftone.h"
#include "ui/dialogs/dialog_onion_play.h"
#include "ui/dialogs/layer_rotate_merge_dialogs.h"
#include "ui/dialogs/selection_dialogs.h"
#include "ui/shell/filter_dialog_runner.h"
#include "ui_main_window.h"

#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/material_item.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/engine_context.h"
#include "engine/edit/document_look_commands.h"
#include "engine/edit/frame_division.h"
#include "engine/edit/layer_rotate_command.h"
#include "engine/edit/layer_structure_commands.h"
#include "engine/edit/material_commands.h"
#include "engine/edit/merge_all_layers.h"
#include "engine/edit/selection_grow_commands.h"
#include "engine/history/manga_history.h"
#include "engine/support/dialog_wait.h"
#include "engine/support/numeric.h"
#include "engine/support/units.h"
#include "engine/support/comic_frame_rects.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "engine/view/filter_preview.h"
#include "engine/view/tool_controller.h"

#include <QAction>
#include <QCheckBox>
#include <QMessageBox>

namespace {

// Set on a canvas window once it has asked about a resolution too low for
// halftone screens, so it asks only once.
constexpr char kHalftoneWarnedProperty[] = "halftoneResolutionWarned";
constexpr int kHalftoneLowestDpi = 300;

} // namespace

void MainWindow::registerGradientMapCommand()
{
    // The gradient map previews on the canvas like the other filters; the
    // gradients edited on the way stay, whichever button closes the editor.
    registerFilterCommand(ui->action_FilterGradMap, [this](DocumentWindow& window) {
        filter_dialog_runner::startPreview(window);
        DialogGradEdit dialog(gradientPresets, currentGradientPreset);
        dialog.setGradientMapMode();
        dialog.exec();
        updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI_R);
    });
}

// --- Select ------------------------------------------------------------------------------

void MainWindow::onSelectBorder()
{
    DocumentWindow* window = documentCommandTarget(sender(), ui->action_SelectBorder, &MainWindow::onSelectMenu);
    if (!window)
        return;
    DialogBorder dialog;
    if (dialog.exec() != QDialog::Accepted)
        return;
    vorn::BeginDialogWait();
    const vorn::TBpp32 fore = vorn::GetEngineContext()->tools->ForeColor() | 0xff000000u;
    vorn::FillBorder(editContextOf(*window), fore, dialog.position(), dialog.width(), dialog.roundCorners(), nullptr);
    DialogBorder::storeLastValues(dialog.position(), dialog.width(), dialog.roundCorners());
    window->invalidateView();
    updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI);
    vorn::EndDialogWait();
}

void MainWindow::onSelectExpand()
{
    if (guardSlot(sender(), ui->action_SelectExpand, &MainWindow::onSelectMenu))
        onSelectExpandKind(0);
}

void MainWindow::onSelectContract()
{
    if (guardSlot(sender(), ui->action_SelectContract, &MainWindow::onSelectMenu))
        onSelectExpandKind(1);
}

void MainWindow::onSelectExpandKind(int kind)
{
    // The slots above have passed the guard.
    DocumentWindow* window = documentCommandTarget(nullptr, nullptr, nullptr);
    if (!window)
        return;
    DialogExpand dialog;
    dialog.setWindowTitle(UiText::common(AppContext::instance(), kind == 0 ? 60 : 61));
    if (dialog.exec() != QDialog::Accepted)
        return;
    vorn::BeginDialogWait();
    const vorn::TEditContext context = editContextOf(*window);
    if (kind == 0)
        vorn::SelectExtend(context, dialog.width(), dialog.roundCorners(), nullptr);
    else
        vorn::SelectShrink(context, dialog.width(), dialog.roundCorners(), nullptr);
    window->invalidateView();
    updatePanels(UpdateFlags::LAYER | UpdateFlags::NAVI_R);
    vorn::EndDialogWait();
}

// --- View ----------------------------------------------------------------------------------

void MainWindow::onViewBG()
{
    if (!guardSlot(sender(), ui->action_ViewBG, &MainWindow::onViewMenu) || isMenuForbidden())
        return;
    DocumentWindow* window = currentChild();
    vorn::CMangaDocument* document = window ? window->editor().Document() : nullptr;
    vorn::CMangaHistory* history = window ? window->editor().History() : nullptr;
    if (document && history) {
        const vorn::TBpp32 before = document->bgColor;
        DialogBgColor dialog(window->widget());
        dialog.setColor(before);
        const bool accepted = dialog.exec() == QDialog::Accepted;
        // The picker previews on the document; only an accepted change stays.
        document->bgColor = before;
        if (accepted)
            (void)vorn::SetBackgroundColor(editContextOf(*window), dialog.selectedColor());
        window->updateLayout();
    }
    updatePanels(UpdateFlags::NAVI_R);
}

void MainWindow::onViewComicSettings()
{
    if (!guardSlot(sender(), ui->action_ViewComicSettings, &MainWindow::onViewMenu) || isMenuForbidden())
        return;
    DocumentWindow* window = currentChild();
    vorn::CMangaDocument* document = window ? window->editor().Document() : nullptr;
    vorn::CMangaHistory* history = window ? window->editor().History() : nullptr;
    if (!document || !history)
        return;
    DialogComicGuide dialog;
    dialog.readGuide(*document);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The step records the whole document: pixels lifted by a transform
    // must be back in their layer first, or its undo would bring the hole.
    cancelPendingTransform();
    (void)vorn::SetComicGuide(editContextOf(*window), dialog.guide());
    window->updateLayout();
}

void MainWindow::onViewOnionPlay()
{
    DialogOnionPlay dialog;
    dialog.setRateIndex(options.onionFpsIndex);
    dialog.exec();
    options.onionFpsIndex = dialog.rateIndex();
    if (config)
        (void)config->setValue(QStringLiteral("view/onionFpsIndex"), options.onionFpsIndex);
}

// --- Layer ---------------------------------------------------------------------------------

void MainWindow::onLayerAddHalftone()
{
    DocumentWindow* window =
        documentCommandTarget(sender(), ui->action_LayerAddHalftone, &MainWindow::onLayerMenu);
    vorn::CMangaDocument* document = window ? window->editor().Document() : nullptr;
    if (!document || document->LayerCount() >= vorn::kMaxLayerCount)
        return;
    DialogHalftone dialog;
    if (dialog.exec() != QDialog::Accepted)
        return;
    const WidgetHalftone& values = *dialog.halftone;
    vorn::AddHalftoneLayer(editContextOf(*window), values.screenType(), values.lines(), values.densityFixed() ? 1 : 0,
                           values.densityValue());
    window->requestFullRepaint();
    refreshAfterLayerChange();

    QObject* asked = window->widget();
    if (document->GetResolution() >= kHalftoneLowestDpi || asked->property(kHalftoneWarnedProperty).toBool())
        return;
    asked->setProperty(kHalftoneWarnedProperty, true);
    const AppContext* context = AppContext::instance();
    QMessageBox box(QMessageBox::Warning, UiText::common(context, 117),
                    UiText::common(context, 118).arg(kHalftoneLowestDpi), QMessageBox::Ok | QMessageBox::Cancel);
    if (box.exec() == QMessageBox::Ok)
        onEditResolution();
}

// The common road of the Layer menu's dialog commands: the guard, an ended
// transform, no transform bar, no pending paste, not busy, a document.
DocumentWindow* MainWindow::layerDialogTarget(QAction* own)
{
    DocumentWindow* window = documentCommandTarget(sender(), own, &MainWindow::onLayerMenu);
    return window && window->editor().Document() && window->editor().History() ? window : nullptr;
}

void MainWindow::onLayerRotateDegree()
{
    DocumentWindow* window = layerDialogTarget(ui->action_LayerRotateDeg);
    if (!window)
        return;
    vorn::CMangaDocument& document = *window->editor().Document();
    DialogLayerRotate dialog(document.ActiveLayer());
    if (dialog.exec() != QDialog::Accepted || dialog.angle() == 0.0)
        return;
    const vorn::CDialogWaitScope wait;
    if (!vorn::RotateActiveLayer(editContextOf(*window), dialog.angle()))
        return;
    window->invalidateView();
    updatePanels(UpdateFlags::LAYER_R | UpdateFlags::NAVI_R);
}

void MainWindow::onLayerMergeAll()
{
    DocumentWindow* window = layerDialogTarget(ui->action_LayerMergeAll);
    if (!window)
        return;
    vorn::CMangaDocument& document = *window->editor().Document();
    const bool solidBackground = !document.checkerBG;
    DialogLayerMerge dialog(solidBackground, geometry().center());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const vorn::CDialogWaitScope wait;
    vorn::TMergeAllChoice choice;
    choice.preserveUnmerged = dialog.preserveCheck->isChecked();
    choice.excludeText = dialog.excludeTextCheck->isChecked();
    choice.onBackground = dialog.flattenCheck->isChecked();
    (void)vorn::MergeAllLayersCommand(editContextOf(*window), choice);
    window->invalidateView();
    updatePanels(UpdateFlags::LAYER_R | UpdateFlags::CHILD_R | UpdateFlags::NAVI_R);
}

void MainWindow::onLayerMaterialDivide()
{
    DocumentWindow* window = layerDialogTarget(ui->action_LayerMaterialDivide);
    if (!window)
        return;
    DialogMaterialDivide dialog;
    if (dialog.exec() != QDialog::Accepted || dialog.columns() + dialog.rows() <= 2)
        return;
    vorn::DivideFrameAt(editContextOf(*window), 0, 0, dialog.rows(), dialog.columns(), 1, 1, false);
    window->invalidateView();
    updatePanels(UpdateFlags::LAYER_R | UpdateFlags::CHILD_R | UpdateFlags::NAVI_R);
}

void MainWindow::onLayerMaterialAddKoma()
{
    DocumentWindow* window = documentCommandTarget(sender(), ui->action_LayerAddKoma, &MainWindow::onLayerMenu);
    vorn::CMangaDocument* document = window ? window->editor().Document() : nullptr;
    if (!document || !window->editor().History())
        return;
    const vorn::TComicGuide& guide = document->comicGuide;
    DialogMaterialKoma dialog;
    dialog.setLineWidth(options.frameWidth);
    dialog.setPositionEnabled(vorn::GuideOffersFrames(guide));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int lineWidth = dialog.lineWidth();
    const bool fore = dialog.useForegroundColor();
    const vorn::TEditContext context = editContextOf(*window);
    const vorn::EFramePlacement placement = dialog.position() == kKomaUnspecified ? vorn::kFrameAtMargin
                                            : dialog.position() == kKomaInner     ? vorn::kFrameAtInnerGuide
                                                                                  : vorn::kFrameAtOuterGuide;
    for (const vorn::TRect& frame :
         vorn::NewFrameRects(guide, document->width, document->height, document->GetResolution(), placement))
        vorn::AddMaterialKoma(context, frame.x, frame.y, frame.width, frame.height, lineWidth, fore);
    setDivTool();
    updatePanels(UpdateFlags::CHILD_R | UpdateFlags::LAYER_R | UpdateFlags::NAVI_R);
    options.frameWidth = lineWidth;
    if (config)
        (void)config->setValue(QStringLiteral("tool/frameWidth"), lineWidth);
}

void MainWindow::onLayerMaterialProperty()
{
    if (DocumentWindow* window = layerDialogTarget(ui->action_LayerMaterialProperty))
        editFrameProperties(*window);
}

void MainWindow::editFrameProperties(DocumentWindow& window)
{
    vorn::CMangaDocument* document = window.editor().Document();
    vorn::CMangaLayer* layer = document ? document->ActiveLayer() : nullptr;
    vorn::CMangaMaterial* item = layer ? layer->materials.GetCurrent() : nullptr;
    if (!item || (item->type != vorn::kMaterialFrameRect && item->type != vorn::kMaterialFramePoly))
        return;
    DialogMaterialProp dialog;
    dialog.setLineWidth(item->state.fw);
    dialog.setColor(item->state.color);
    if (dialog.exec() != QDialog::Accepted)
        return;
    (void)vorn::SetFrameBorder(editContextOf(window), dialog.lineWidth(), dialog.color());
    updatePanels(UpdateFlags::CHILD_R);
}
