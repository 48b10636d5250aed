// The menus' state handlers: each sets the enabled, checked and visible
// states of its menu's actions from the active document and the engine
// settings when the menu opens, and again when a command of the menu (or its
// shortcut) is guarded, so a key does exactly what the open menu would
// allow. They read state only and never change a document.
#include "ui/shell/main_window.h"
#include "ui/shell/dock_actions.h"
#include "ui/shell/main_window_commands.h"

#include "app/app_context.h"
#include "ui/kit/document_window.h"
#include "l10n/uitext.h"
#include "ui_main_window.h"

#include "engine/brush/current_tool.h"
#include "engine/compose/colour_manager.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/material_item.h"
#include "engine/document/material_list.h"
#include "engine/document/onion_skin.h"
#include "engine/document/selection.h"
#include "engine/edit/engine_context.h"
#include "engine/history/manga_history.h"
#include "engine/image/qt_image_exchange_clipboard.h"
#include "engine/support/held_keys.h"
#include "engine/support/key_history.h"
#include "engine/view/canvas_view.h"
#include "engine/view/editor.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"
#include "platform/key_state.h"

#include <QDockWidget>
#include <QKeyEvent>
#include <QStatusBar>

#include <initializer_list>

namespace {

// Takes the actions as a plain list, so a handler can switch a whole group off first and turn
// single entries back on once a document is known to exist.
void enableAll(std::initializer_list<QAction*> actions, bool on)
{
    for (QAction* action : actions)
        action->setEnabled(on);
}

// What the handlers read of the active document.
struct ActiveState {
    DocumentWindow* window = nullptr;
    vorn::CMangaDocument* document = nullptr;
    vorn::CMangaLayer* layer = nullptr;
    vorn::CMangaSelection* selection = nullptr;

    // Fills the pointers in steps and stops at the first one missing, so the later members stay
    // null. They are borrowed from the window, which is why the handlers build a fresh ActiveState
    // on each call and do not keep it.
    explicit ActiveState(DocumentWindow* w) : window(w)
    {
        if (!window)
            return;
        document = window->editor().Document();
        if (!document)
            return;
        layer = document->ActiveLayer();
        selection = document->CurrentSelectionMask();
    }
    bool hasDocument() const { return document != nullptr; }
    // -1 stands for no active layer, so the handlers can compare the kind without testing the
    // layer pointer first.
    int kind() const { return layer ? static_cast<int>(layer->kind) : -1; }
    bool isRaster() const { return layer && layer->IsRaster(); }
    // Something is selected, also when the mask was compacted into fill
    // values.
    bool selected() const { return vorn::SelectionInUse(selection); }
    const vorn::CMangaMaterial* material() const { return layer ? layer->materials.GetCurrent() : nullptr; }
};

// A layer can be flipped when it is raster or vector, or a folder while
// nothing is selected.
bool canFlipLayer(const ActiveState& s)
{
    // The callers test hasDocument() first, but a document may still have no active layer.
    if (!s.layer)
        return false;
    if (s.layer->IsRaster() || s.layer->IsVector())
        return true;
    return s.layer->IsFolder() && !s.selected();
}

// A layer can be aligned when it is visible and unlocked, raster, text or a
// folder, and fewer than two layers are selected in the layer panel.
bool canAlignLayer(const ActiveState& s)
{
    if (!s.layer || !s.layer->visible || s.layer->locked)
        return false;
    const int kind = s.kind();
    if (!(s.layer->IsRaster() || kind == vorn::kLayerText || kind == vorn::kLayerFolder))
        return false;
    // Reads the document without a test: a non-null layer was taken from it, so it exists here.
    // Two or more selected layers turn alignment off even if the active one would qualify.
    return s.document->layers.SelectedCount() < 2;
}

// Counts the layers at the root, each of which is one frame. A folder holding three layers plus
// one loose root layer makes 2 frames, not 5, because the children carry their folder's id as
// parentId.
int frameCount(const vorn::CMangaDocument& document)
{
    int frames = 0;
    for (int i = 0; i < document.LayerCount(); ++i)
        if (document.GetLayer(i)->parentId == -1)
            ++frames;
    return frames;
}

// Answers one row's rule from the active state alone. Rules that read the document test
// hasDocument() first, and the raster rules rest on isRaster(), which is false without a layer. A
// new rule must keep that order, since the handlers also run with no document open.
bool enableRuleHolds(EnableRule rule, const ActiveState& s)
{
    // isRaster() comes first because it proves the layer pointer that the lock test then reads.
    const bool editableRaster = s.isRaster() && !s.layer->locked;
    const int kind = s.kind();
    switch (rule) {
    // A custom rule falls through to false. applyEnableRules skips such rows before asking, so
    // their actions keep the state their own handler gives them.
    case EnableRule::Custom: break;
    case EnableRule::Document: return s.hasDocument();
    case EnableRule::DocumentView: return s.hasDocument() && s.window->editor().View() != nullptr;
    case EnableRule::Selection: return s.hasDocument() && s.selected();
    case EnableRule::LayerRoom: return s.hasDocument() && s.document->LayerCount() < vorn::kMaxLayerCount;
    case EnableRule::EditableRaster: return editableRaster;
    case EnableRule::DeepRaster: return editableRaster && (kind == vorn::kLayer8bpp || kind == vorn::kLayer32bpp);
    case EnableRule::ColourRaster: return editableRaster && kind == vorn::kLayer32bpp;
    case EnableRule::ColourUnselected: return editableRaster && kind == vorn::kLayer32bpp && !s.selected();
    case EnableRule::FlippableLayer: return s.hasDocument() && canFlipLayer(s);
    case EnableRule::AlignableLayer: return s.hasDocument() && canAlignLayer(s);
    case EnableRule::OnionSkinView:
        // Asks the DocumentView rule first, which also proves the document pointer before its
        // onion skin is read.
        return enableRuleHolds(EnableRule::DocumentView, s) && s.document->onionSkin && s.document->onionSkin->enabled;
    }
    return false;
}

} // namespace

// Handles the rows whose menu is the given handler, so the member pointer serves as the key of the
// table. The handlers call it before their own special cases, which may then overrule a state set
// here.
void MainWindow::applyEnableRules(MenuHandler menu)
{
    const ActiveState s(currentChild());
    for (const MenuCommand& row : menuCommands()) {
        // Custom rows are left alone, not disabled, so a handler has to set these actions itself.
        if (row.menu != menu || row.rule == EnableRule::Custom)
            continue;
        QAction* action = ui->*row.action;
        // A filter whose dialog is not built stays disabled whatever the layer.
        action->setEnabled(enableRuleHolds(row.rule, s) && (row.run || filterRunners.contains(action)));
    }
}

void MainWindow::onFileMenu()
{
    const ActiveState s(currentChild());
    // Set outside any document test, since a new canvas from the clipboard needs an image there
    // but no open document.
    ui->action_FileNewClip->setEnabled(vorn::ClipboardHasImage());
    applyEnableRules(&MainWindow::onFileMenu);
    const bool onion = s.hasDocument() && s.document->onionSkin && s.document->onionSkin->enabled;
    enableAll({ui->action_FileSerial, ui->action_FileExportToAnimationFile}, onion);
    ui->action_FileExportToAnimationFile->setVisible(false);

    QAction* const recent[kRecentFileCount] = {ui->action_File0, ui->action_File1, ui->action_File2,
                                               ui->action_File3, ui->action_File4, ui->action_File5,
                                               ui->action_File6, ui->action_File7};
    // Slot i shows entry i of the list, and the slots beyond its end are hidden. With three recent
    // files, action_File0 to action_File2 are visible and the rest disappear. The text is set only
    // for shown slots, so at() stays within the list.
    for (int i = 0; i < kRecentFileCount; ++i) {
        const bool shown = i < recentFiles.size();
        recent[i]->setVisible(shown);
        if (shown)
            recent[i]->setText(recentFiles.at(i));
    }
    ui->menu_FileRecent->menuAction()->setEnabled(!recentFiles.isEmpty());
    // Comes last here and in the other handlers, so whatever it disables is not switched back on
    // by the rules above it.
    keepUnbuiltCommandsDisabled();
}

void MainWindow::onEditMenu()
{
    // Switched off first because the block below touches them only when a document is open.
    // Without this they would keep the state of the document that was active before.
    enableAll({ui->action_EditUndo, ui->action_EditRedo, ui->action_EditPaste}, false);
    applyEnableRules(&MainWindow::onEditMenu);
    const ActiveState s(currentChild());
    if (s.hasDocument()) {
        const vorn::CMangaHistory* history = s.window->editor().History();
        // The history may be null, which counts as nothing to undo or redo.
        ui->action_EditUndo->setEnabled(history && history->CanUndo());
        ui->action_EditRedo->setEnabled(history && history->CanRedo());
        // Paste needs both conditions: an open document, from the enclosing block, and an image on
        // the clipboard.
        ui->action_EditPaste->setEnabled(vorn::ClipboardHasImage());
    }
    keepUnbuiltCommandsDisabled();
}

void MainWindow::onFilterMenu()
{
    applyEnableRules(&MainWindow::onFilterMenu);
    keepUnbuiltCommandsDisabled();
}

void MainWindow::onSelectMenu()
{
    // These five depend on the layer and selection in ways the rule table does not express, so
    // they start disabled and are decided below.
    enableAll({ui->action_SelectFromOpacity, ui->action_SelectFromBrightness, ui->action_SelectTransform,
               ui->action_SelectMesh, ui->action_SelectBorder},
              false);
    applyEnableRules(&MainWindow::onSelectMenu);
    ui->action_SelectHighlight->setEnabled(true);
    ui->action_SelectHighlight->setChecked(vorn::GetEngineContext()->settings->highlightMode == 3);
    const ActiveState s(currentChild());
    if (s.hasDocument()) {
        // A raster layer must hold pixels, while a folder qualifies whatever it contains. Other
        // kinds, such as text, cannot supply a selection.
        const bool fromLayer = s.layer && (s.isRaster() ? s.layer->HasPixelContent() : s.layer->IsFolder());
        enableAll({ui->action_SelectFromOpacity, ui->action_SelectFromBrightness}, fromLayer);
        // The border needs a raster layer to draw on and a selection to follow, so either one
        // missing disables it.
        ui->action_SelectBorder->setEnabled(s.isRaster() && s.selected());
        // While a transform floats the same command commits it, even when it
        // lifted everything the layer held.
        const DocumentWindow* window = currentChild();
        enableAll({ui->action_SelectTransform, ui->action_SelectMesh},
                  s.document->ActiveHasEditableContent() || (window && window->isTransformFloating()));
    }
    keepUnbuiltCommandsDisabled();
}

void MainWindow::onLayerMenu()
{
    // The default for a window without a document. The entries are then decided one by one from
    // the document's own Can... checks and the layer's kind.
    enableAll({ui->action_LayerAddVector,         ui->action_LayerDuplicate,    ui->action_LayerMerge,
               ui->action_LayerMergeAll,          ui->action_LayerMergeFolder,  ui->action_LayerRemove,
               ui->action_LayerProtectAlpha,      ui->action_LayerClipping,
               ui->action_LayerConvertColor,      ui->action_LayerConvert8,     ui->action_LayerConvert1,
               ui->action_LayerConvertMask,       ui->action_LayerConvertStencil, ui->action_LayerRotateDeg,
               ui->action_LayerMaterialProperty,  ui->action_LayerMaterialDivide, ui->action_LayerMaterial100,
               ui->action_LayerMaterial0,         ui->action_LayerRasterizeMaterial},
              false);
    applyEnableRules(&MainWindow::onLayerMenu);

    const ActiveState s(currentChild());
    if (s.hasDocument()) {
        vorn::CMangaDocument& doc = *s.document;
        ui->action_LayerAddVector->setEnabled(doc.LayerCount() < vorn::kMaxLayerCount);
        ui->action_LayerDuplicate->setEnabled(doc.CanDuplicate());
        ui->action_LayerMerge->setEnabled(doc.CanMergeDown());
        // One layer leaves nothing to merge, so a second one is required.
        ui->action_LayerMergeAll->setEnabled(doc.LayerCount() > 1);
        ui->action_LayerMergeFolder->setEnabled(doc.CanMergeFolder());
        ui->action_LayerRemove->setEnabled(doc.CanDeleteLayer());

        const int kind = s.kind();
        const bool masking = s.layer && s.layer->masking;
        // The three conversions leave out the kind the layer already has, and a masking layer gets
        // none of them. An 8 bpp layer that is not masking can go to colour or 1 bpp, while a text
        // layer can only go to colour.
        ui->action_LayerConvertColor->setEnabled(
            !masking && (kind == vorn::kLayer1bpp || kind == vorn::kLayer8bpp || kind == vorn::kLayerText));
        ui->action_LayerConvert8->setEnabled(!masking && (kind == vorn::kLayer1bpp || kind == vorn::kLayer32bpp));
        ui->action_LayerConvert1->setEnabled(!masking && (kind == vorn::kLayer8bpp || kind == vorn::kLayer32bpp));
        // Unlike the conversions above, these two stay enabled while the layer is masking, so the
        // checked entry can still be chosen.
        enableAll({ui->action_LayerConvertMask, ui->action_LayerConvertStencil}, kind == vorn::kLayer8bpp);
        // One masking flag is shared by both entries and maskingType tells them apart, so at most
        // one is checked. Without masking both are clear, whatever type is stored.
        ui->action_LayerConvertMask->setChecked(masking && s.layer->maskingType == 0);
        ui->action_LayerConvertStencil->setChecked(masking && s.layer->maskingType == 1);

        ui->action_LayerProtectAlpha->setEnabled(kind == vorn::kLayer32bpp);
        ui->action_LayerProtectAlpha->setChecked(s.layer && s.layer->protectAlpha);
        ui->action_LayerClipping->setEnabled(doc.CanToggleClipping(doc.ActiveIndex()));
        ui->action_LayerClipping->setChecked(s.layer && s.layer->clipping);
        ui->action_LayerLock->setChecked(s.layer && s.layer->locked);

        ui->action_LayerRotateDeg->setEnabled(s.isRaster() && !s.selected());

        // Null unless the layer is raster and has a current material, so the tests below cover
        // both cases by checking this pointer.
        const vorn::CMangaMaterial* material = s.isRaster() ? s.material() : nullptr;
        const bool hasItems = s.isRaster() && s.layer->materials.HasItems();
        ui->action_LayerMaterialProperty->setEnabled(hasItems && material && material->type != vorn::kMaterialBitmap);
        ui->action_LayerMaterialDivide->setEnabled(material && material->type == vorn::kMaterialFrameRect);
        // Enabled when either axis is scaled. A material with mulx 1.0 and muly 0.5 can be reset,
        // one at 1.0 by 1.0 has nothing to reset.
        ui->action_LayerMaterial100->setEnabled(material && (material->state.mulx != 1.0 || material->state.muly != 1.0));
        ui->action_LayerMaterial0->setEnabled(material && material->state.rot != 0.0);
        // Needs items on the layer but no current one, unlike the property entry, which asks for
        // both.
        ui->action_LayerRasterizeMaterial->setEnabled(hasItems);
    }
    keepUnbuiltCommandsDisabled();
}

void MainWindow::onSnapMenu()
{
    // A reference to the engine's shared settings, not a copy: the centre written near the end of
    // this handler changes the snapping itself.
    vorn::TSnapSettings& snap = *vorn::GetEngineContext()->snap;
    const int kind = snap.snapKind;
    const struct {
        QAction* action;
        int kind;
    } kChecks[] = {{ui->action_SnapOff, 0},    {ui->action_SnapParallel, 1}, {ui->action_SnapCrisscross, 2},
                   {ui->action_SnapFour, 3},   {ui->action_SnapRadial, 4},   {ui->action_SnapCircle, 5},
                   {ui->action_SnapCurve, 6},  {ui->action_Snap3D, 7}};
    // Sets each check from one number, so the entries behave as a radio group. Kind 4 checks
    // Radial and clears the other seven.
    for (const auto& check : kChecks)
        check.action->setChecked(kind == check.kind);

    const ActiveState s(currentChild());
    applyEnableRules(&MainWindow::onSnapMenu);
    // Drawing along the snap needs the curve kind, at least one curve point and a document to draw
    // in.
    enableAll({ui->action_SnapDraw, ui->action_SnapDrawFade},
               kind == 6 && !snap.curvePoints.Empty() && s.hasDocument());
    ui->action_SnapSave->setEnabled(false);
    QAction* const saved[] = {ui->action_Snap0, ui->action_Snap1, ui->action_Snap2, ui->action_Snap3,
                              ui->action_Snap4, ui->action_Snap5, ui->action_Snap6, ui->action_Snap7,
                              ui->action_Snap8, ui->action_Snap9};
    // The ten slots are hidden first, then shown again for the rulers the active document has.
    // Otherwise rulers of the previous document would stay listed.
    for (QAction* action : saved)
        action->setVisible(false);
    if (s.hasDocument()) {
        // Kinds 0, 2 and 7, which are off, crisscross and 3D, cannot be saved as a ruler. Saving
        // also waits until editing of the snap has ended.
        ui->action_SnapSave->setEnabled((kind == 1 || kind == 3 || kind == 4 || kind == 5 || kind == 6) &&
                                        !snap.editing);
        const std::vector<vorn::TSnapRuler>& rulers = s.document->snapRulers;
        // Bounded by both the slots and the rulers: twelve rulers fill the ten entries and the
        // last two are not listed, while three rulers leave seven entries hidden.
        for (int i = 0; i < static_cast<int>(std::size(saved)) && i < static_cast<int>(rulers.size()); ++i) {
            const vorn::TSnapRuler& ruler = rulers[static_cast<std::size_t>(i)];
            // Type labels: "Parallel", "Radial", "Circle", "Curve", "Vanishing Point".
            const QString label =
                ruler.kind >= 0 && ruler.kind <= 4 ? UiText::common(AppContext::instance(), 75 + ruler.kind) : QString();
            // ruler.kind counts differently from snapKind above: a ruler of kind 1 named "Ink"
            // takes text 76 and reads "Radial: Ink". A kind outside 0 to 4 gets an empty label, so
            // its text begins with the colon.
            saved[i]->setText(label + QStringLiteral(": ") + QString::fromStdWString(ruler.name));
            saved[i]->setVisible(true);
        }
        if (const vorn::CMangaView* view = s.window->editor().View()) {
            double x = 0.0;
            double y = 0.0;
            view->GetViewCenterInDoc(x, y);
            // Opening the menu moves the snap centre to the middle of the view. The cast drops the
            // fraction, so 412.7 becomes 412.
            snap.centreX = static_cast<int>(x);
            snap.centreY = static_cast<int>(y);
        }
    }
    keepUnbuiltCommandsDisabled();
}

void MainWindow::onViewMenu()
{
    enableAll({ui->action_ViewZoom100, ui->action_ViewZoom200, ui->action_ViewFlipInit, ui->action_ViewCMS,
               ui->action_ViewCMSProof, ui->action_ViewBG, ui->action_ViewGuides, ui->action_ViewComicShow,
               ui->action_ViewOnionUpper, ui->action_ViewOnionLower},
              false);
    applyEnableRules(&MainWindow::onViewMenu);
    const ActiveState s(currentChild());
    // The view is tested apart from the document because either can be missing, and the block
    // below reads both.
    const vorn::CMangaView* view = s.window ? s.window->editor().View() : nullptr;
    if (s.hasDocument() && view) {
        vorn::CMangaDocument& doc = *s.document;
        const vorn::CViewTransform& t = *view->transform;
        // A zoom entry is disabled when it would change nothing. At zoom 1.0 only the 200% entry
        // is available, at 1.5 both are.
        ui->action_ViewZoom100->setEnabled(t.zoom != 1.0);
        ui->action_ViewZoom200->setEnabled(t.zoom != 2.0);
        ui->action_ViewFlip->setChecked(t.IsMirrored());
        // Resetting is offered for a rotated view as well as a mirrored one, although the check on
        // the flip entry follows mirroring alone.
        ui->action_ViewFlipInit->setEnabled(t.angle != 0.0 || t.IsMirrored());
        ui->action_ViewComicShow->setCheckable(true);
        ui->action_ViewComicShow->setEnabled(doc.comicGuide.enabled);
        ui->action_ViewComicShow->setChecked(doc.comicGuide.visible);
        vorn::CColorManager& colours = *doc.colorManager;
        ui->action_ViewCMS->setEnabled(colours.HasDisplayTransform());
        ui->action_ViewCMS->setChecked(colours.IsEnabled());
        // Proofing builds on colour management, so it is unavailable while that is off even if the
        // proof transform is ready.
        ui->action_ViewCMSProof->setEnabled(colours.IsEnabled() && colours.IsProofReady());
        ui->action_ViewCMSProof->setChecked(colours.IsCmykView());
        ui->action_ViewTrans->setChecked(doc.checkerBG != 0);
        // The background entry is available only while the checkerboard is off.
        ui->action_ViewBG->setEnabled(doc.checkerBG == 0);
        const vorn::COnionSkin* onion = doc.onionSkin.get();
        // Proves the pointer as well as the flag, so the two checks below may read the onion skin
        // once this is true.
        const bool onionOn = onion && onion->enabled;
        ui->action_ViewOnion->setChecked(onionOn);
        ui->action_ViewOnionBase->setChecked(onionOn && onion->baseFrame);
        ui->action_ViewOnionNextPrev->setChecked(onionOn && onion->showNeighbours);
        // Upper and lower need another frame to go to, so a document with a single root layer
        // leaves them disabled.
        enableAll({ui->action_ViewOnionUpper, ui->action_ViewOnionLower}, onionOn && frameCount(doc) >= 2);
        ui->action_ViewGuides->setEnabled(!doc.guides.empty());
    }
    // These settings belong to the engine, not to a document, so their checks are set even with no
    // window open. The guides entry can therefore be checked and disabled at once.
    const vorn::CEngineSettings& settings = *vorn::GetEngineContext()->settings;
    ui->action_ViewGrid->setChecked(settings.showGrid);
    ui->action_ViewPixelGrid->setChecked(settings.showPixelGrid);
    ui->action_ViewGuides->setChecked(settings.showGuides);
    ui->action_ViewBrushSize->setChecked(settings.showBrushSize);
    keepUnbuiltCommandsDisabled();
}

void MainWindow::onColorMenu()
{
    // The colour bar and wheel checks and the palette lock are set with
    // their panels. The colour dock's swatches choose and leave the
    // transparent colour without this menu, so its check is taken anew.
    const bool transparent = vorn::GetEngineContext()->tools->transparentColor;
    ui->action_ColorTrans->setChecked(transparent);
    // Swapping is blocked while the transparent colour is chosen. It follows the flag read above,
    // so the check and this state always agree.
    ui->action_ColorSwap->setEnabled(!transparent);
    keepUnbuiltCommandsDisabled();
}

void MainWindow::onToolMenu()
{
    const vorn::TCurrentTool& tool = *vorn::GetCurrentTool();
    // The selection pen and the selection eraser are one tool told apart by this setting: 0 checks
    // the pen entry and 1 the eraser entry.
    const int selectPenErase = vorn::GetEngineContext()->settings->selectPenErase;
    ui->action_ToolBrush->setChecked(tool.IsBrush());
    ui->action_ToolDotBrush->setChecked(tool.IsDot());
    ui->action_ToolEraser->setChecked(tool.IsEraser());
    // The move family has several sub-tools, and this entry stands for sub-tool 0 alone. With
    // another one active it stays unchecked.
    ui->action_ToolMove->setChecked(tool.IsMoveFamily() && tool.moveSub == 0);
    // The rectangle, ellipse and polygon variants share one menu entry, as they do for the
    // selection tool below.
    ui->action_ToolFill->setChecked(tool.IsFillRect() || tool.IsFillEllipse() || tool.IsFillPolygon());
    ui->action_ToolBucket->setChecked(tool.IsBucket());
    ui->action_ToolGradient->setChecked(tool.IsGradient());
    ui->action_ToolSelect->setChecked(tool.IsSelectRect() || tool.IsSelectEllipse() || tool.IsSelectPolygon());
    ui->action_ToolLasso->setChecked(tool.IsLasso());
    ui->action_ToolWand->setChecked(tool.IsWand());
    ui->action_ToolSelectPen->setChecked(tool.IsSelectPen() && selectPenErase == 0);
    ui->action_ToolSelectErase->setChecked(tool.IsSelectPen() && selectPenErase == 1);
    ui->action_ToolText->setChecked(tool.IsText());
    ui->action_ToolObject->setChecked(tool.IsPath());
    ui->action_ToolSpoit->setChecked(tool.IsSpoit());
    ui->action_ToolHand->setChecked(tool.IsHand());
    keepUnbuiltCommandsDisabled();
}

void MainWindow::onWindowMenu()
{
    // While Show/Hide has put the panels away, single docks cannot be toggled. The later restore
    // brings back the saved layout, which would override such a change.
    enableAll({ui->action_WindowInitialize, ui->action_WindowColor, ui->action_WindowPalette,
                ui->action_WindowBrushPreview, ui->action_WindowBrushControl, ui->action_WindowBrush,
                ui->action_WindowNavigator, ui->action_WindowLayer, ui->action_WindowReference,
                ui->action_WindowBrushSize, ui->action_WindowKeyboardSupport},
               !docksHidden);
    // The checks are read from the docks themselves, so a dock closed with its own button is shown
    // correctly too. A panel without a dock is unchecked.
    for (const DockAction& row : dockActions(*ui)) {
        const QDockWidget* dock = docks[static_cast<std::size_t>(row.panel)].dock;
        row.action->setChecked(dock && dock->isVisible());
    }
    // addMaterialDockEntry must have run before this handler, since the action is used without a
    // test. The dock itself may be missing, as it is created on first use.
    materialDockAction->setEnabled(!docksHidden);
    materialDockAction->setChecked(materialDock && materialDock->isVisible());
    ui->action_WindowKeyboardSupport->setVisible(false);
    ui->action_WindowStatus->setChecked(statusBar()->isVisible());
    keepUnbuiltCommandsDisabled();
}

void MainWindow::onHelpMenu()
{
    // The language can be changed only while no document window is open.
    ui->menu_HelpLanguage->setEnabled(!hasDocumentWindow());
    QAction* const languages[] = {ui->action_HelpAuto,       ui->action_HelpEnglish,    ui->action_HelpJapanese,
                                  ui->action_HelpChineseSimp, ui->action_HelpChineseTrad, ui->action_HelpKorean,
                                  ui->action_HelpPortugues,   ui->action_HelpSpanish,    ui->action_HelpGerman,
                                  ui->action_HelpFrench,      ui->action_HelpRussian,    ui->action_HelpItalian,
                                  ui->action_HelpThai,        ui->action_HelpVietnamese, ui->action_HelpPolish,
                                  ui->action_HelpIndonesian,  ui->action_HelpMalay};
    // The position in the array is the stored setting, so the order must not change: setting 0
    // checks Auto and 2 checks Japanese. A value outside the array leaves the entries unchecked.
    for (int i = 0; i < static_cast<int>(std::size(languages)); ++i)
        languages[i]->setChecked(i == languageSetting);
    ui->action_HelpBS->setChecked(isBrushScriptEditorShown());
    keepUnbuiltCommandsDisabled();
}

void MainWindow::onMenuHide()
{
    // Done before the window test, so Alt is marked as released even when no document is open.
    vorn::SetKeyReleased(vorn::kVkAlt);
    DocumentWindow* window = currentChild();
    if (!window)
        return;
    const vorn::CMangaToolController* tools = window->editor().Tools();
    // A tool that saw Alt go down as the menu bar was entered sees it come up.
    if (tools && tools->keyHistory.IsOnlyKeyHeld(vorn::kVkAlt))
        postSyntheticKey(QEvent::KeyRelease, Qt::Key_Alt, vorn::kVkAlt, QStringLiteral("onMenuHideAltRelease"));
}

// The type arrives as an int and is cast back to QEvent::Type. The native virtual key is passed
// along with the Qt key, so a handler that reads either one recognises the event.
void MainWindow::postSyntheticKey(int type, int qtKey, int nativeVirtualKey, const QString& text)
{
    auto* key = new QKeyEvent(static_cast<QEvent::Type>(type), qtKey, Qt::NoModifier, 0,
                              static_cast<quint32>(nativeVirtualKey), 0, text, false, 1);
    // postEvent takes ownership and deletes the event after delivery, so it must come from the
    // heap and must not be touched after this call. Delivery waits for the event loop, so the key
    // arrives after the current handler has returned.
    QCoreApplication::postEvent(this, key);
}
