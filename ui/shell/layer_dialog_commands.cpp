/*
 * Puts modal dialogs in front of engine edits on one canvas window. The functions check the
 * document before a dialog opens, leave without an edit when it is not accepted, and only then
 * build the edit context and pass the dialog's values to the engine. What must be redrawn is then
 * asked of the window and, through the services, of the panels. Two things outlast a call: the
 * window's mark that it has warned about resolution, and the frame line width kept in the options.
 */
#include "ui/shell/layer_dialog_commands.h"

#include "app/app_context.h"
#include "app/config_file.h"
#include "app/update_flags.h"
#include "l10n/uitext.h"
#include "ui/dialogs/comic_frame_dialogs.h"
#include "ui/dialogs/dialog_halftone.h"
#include "ui/dialogs/layer_rotate_merge_dialogs.h"
#include "ui/kit/document_edit_context.h"
#include "ui/kit/document_window.h"
#include "ui/kit/warning_box.h"
#include "ui/kit/window_services.h"
#include "ui/shell/layer_menu_commands.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/material_item.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/frame_division.h"
#include "engine/edit/layer_rotate_command.h"
#include "engine/edit/layer_structure_commands.h"
#include "engine/edit/material_commands.h"
#include "engine/edit/merge_all_layers.h"
#include "engine/support/comic_frame_rects.h"
#include "engine/support/dialog_wait.h"
#include "engine/view/editor.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QWidget>

namespace {

// Set on a canvas window once it has asked about a resolution too low for
// halftone screens, so it asks only once.
constexpr char kHalftoneWarnedProperty[] = "halftoneResolutionWarned";
// Exclusive limit: a 299 dpi document is asked about, a 300 dpi one is not. The same number is put
// into the warning's text.
constexpr int kHalftoneLowestDpi = 300;
constexpr int kTurnTooFarTextId = 151;

bool hasDocumentAndHistory(DocumentWindow& window)
{
    return window.editor().Document() && window.editor().History();
}

} // namespace

// False does not mean that no layer was added: it is also the result after a successful add when
// no warning was due or the user cancelled it.
bool addHalftoneLayerByDialog(DocumentWindow& window, WindowServices& services)
{
    vorn::CMangaDocument* document = window.editor().Document();
    // Tested before the dialog, so nobody fills in a screen that a full document could not take.
    if (!document || document->LayerCount() >= vorn::kMaxLayerCount)
        return false;
    DialogHalftone dialog;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const WidgetHalftone& values = *dialog.halftone;
    vorn::AddHalftoneLayer(editContextOf(window), values.screenType(), values.lines(), values.densityFixed() ? 1 : 0,
                           values.densityValue());
    window.requestFullRepaint();
    refreshAfterLayerTableChange(window, services);

    QObject* asked = window.widget();
    // A document at or above the limit leaves without setting the mark, so the window can still
    // warn later if its resolution is lowered.
    if (document->GetResolution() >= kHalftoneLowestDpi || asked->property(kHalftoneWarnedProperty).toBool())
        return false;
    // Set before the box is shown, so an answer of Cancel uses up the one warning too.
    asked->setProperty(kHalftoneWarnedProperty, true);
    const AppContext* context = AppContext::instance();
    QMessageBox box(QMessageBox::Warning, UiText::common(context, 117),
                    UiText::common(context, 118).arg(kHalftoneLowestDpi), QMessageBox::Ok | QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

void rotateActiveLayerByDialog(DocumentWindow& window, WindowServices& services)
{
    if (!hasDocumentAndHistory(window))
        return;
    DialogLayerRotate dialog(window.editor().Document()->ActiveLayer());
    // An angle of exactly 0.0 ends here, as there is nothing to turn; past this point a false
    // result means a refusal.
    if (dialog.exec() != QDialog::Accepted || dialog.angle() == 0.0)
        return;
    bool turned = false;
    {
        // The wait scope ends with this block, before the warning box below can open and wait for
        // the user.
        const vorn::CDialogWaitScope wait;
        turned = vorn::RotateActiveLayer(editContextOf(window), dialog.angle());
    }
    if (!turned) {
        // A zero angle is sorted out above; the layer's content lying too
        // far out for its turned store is the refusal the painter is told.
        const vorn::CMangaDocument& document = *window.editor().Document();
        // The failed turn gives no reason, so the layer is tested again with the same angle. Any
        // other refusal, or no active layer, ends silently.
        if (document.ActiveLayer() && !vorn::LayerTurnable(document, dialog.angle()))
            showWarningBox(window.widget(), UiText::documentWindow(AppContext::instance(), kTurnTooFarTextId));
        return;
    }
    window.invalidateView();
    services.updatePanels(UpdateFlags::LAYER_R | UpdateFlags::NAVI_R);
}

void mergeAllLayersByDialog(DocumentWindow& window, WindowServices& services)
{
    if (!hasDocumentAndHistory(window))
        return;
    // The document stores the opposite sense: with the checkerboard shown, the dialog is told
    // there is no solid background.
    const bool solidBackground = !window.editor().Document()->checkerBG;
    DialogLayerMerge dialog(solidBackground, services.windowWidget()->geometry().center());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Declared at function level, so the wait lasts through the merge and the refresh after it.
    const vorn::CDialogWaitScope wait;
    vorn::TMergeAllChoice choice;
    choice.preserveUnmerged = dialog.preserveCheck->isChecked();
    choice.excludeText = dialog.excludeTextCheck->isChecked();
    choice.onBackground = dialog.flattenCheck->isChecked();
    (void)vorn::MergeAllLayersCommand(editContextOf(window), choice);
    // The command's result is dropped, so the view and panels are refreshed whether or not it
    // merged anything.
    window.invalidateView();
    services.updatePanels(UpdateFlags::LAYER_R | UpdateFlags::CHILD_R | UpdateFlags::NAVI_R);
}

void divideFrameByDialog(DocumentWindow& window, WindowServices& services)
{
    if (!hasDocumentAndHistory(window))
        return;
    DialogMaterialDivide dialog;
    // With counts of at least 1, a sum of 2 means one column by one row, which divides nothing; 2
    // columns by 1 row gives 3 and goes on.
    if (dialog.exec() != QDialog::Accepted || dialog.columns() + dialog.rows() <= 2)
        return;
    // Rows are passed before columns, the reverse of the order in the test above.
    vorn::DivideFrameAt(editContextOf(window), 0, 0, dialog.rows(), dialog.columns(), 1, 1, false);
    window.invalidateView();
    services.updatePanels(UpdateFlags::LAYER_R | UpdateFlags::CHILD_R | UpdateFlags::NAVI_R);
}

bool addFramesByDialog(DocumentWindow& window, WindowServices& services)
{
    if (!hasDocumentAndHistory(window))
        return false;
    const vorn::CMangaDocument& document = *window.editor().Document();
    // A reference into the document, not a copy: the guide is read once for the dialog and again
    // after it closes.
    const vorn::TComicGuide& guide = document.comicGuide;
    MainOptions& options = services.mainOptions();
    DialogMaterialKoma dialog;
    dialog.setLineWidth(options.frameWidth);
    // The position can be chosen only when the guide has frames to offer.
    dialog.setPositionEnabled(vorn::GuideOffersFrames(guide));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const int lineWidth = dialog.lineWidth();
    const bool fore = dialog.useForegroundColor();
    const vorn::TEditContext context = editContextOf(window);
    // Unspecified and inner are matched by name; whatever else the dialog returns is taken as the
    // outer guide.
    const vorn::EFramePlacement placement = dialog.position() == kKomaUnspecified ? vorn::kFrameAtMargin
                                            : dialog.position() == kKomaInner     ? vorn::kFrameAtInnerGuide
                                                                                  : vorn::kFrameAtOuterGuide;
    // The guide may yield several rectangles, and each becomes a frame item through its own engine
    // call, all with the same width and colour choice.
    for (const vorn::TRect& frame :
         vorn::NewFrameRects(guide, document.width, document.height, document.GetResolution(), placement))
        vorn::AddMaterialKoma(context, frame.x, frame.y, frame.width, frame.height, lineWidth, fore);
    // The running options take the width first. Without a settings file it still serves the next
    // dialog, but is not written out.
    options.frameWidth = lineWidth;
    if (ConfigFile* config = services.configSettings())
        (void)config->setValue(QStringLiteral("tool/frameWidth"), lineWidth);
    // Reports that the dialog was accepted, even if no rectangle came back. The view and panels
    // are not refreshed here.
    return true;
}

void editFrameBorderByDialog(DocumentWindow& window, WindowServices& services)
{
    if (!hasDocumentAndHistory(window))
        return;
    vorn::CMangaDocument* document = window.editor().Document();
    vorn::CMangaLayer* layer = document ? document->ActiveLayer() : nullptr;
    // Each step of this chain may be null: no document, no active layer or no current item all end
    // at the test below.
    vorn::CMangaMaterial* item = layer ? layer->materials.GetCurrent() : nullptr;
    if (!item || (item->type != vorn::kMaterialFrameRect && item->type != vorn::kMaterialFramePoly))
        return;
    DialogMaterialProp dialog;
    // The item only supplies the dialog's starting values; the edit afterwards receives the edit
    // context, not this pointer.
    dialog.setLineWidth(item->state.fw);
    dialog.setColor(item->state.color);
    if (dialog.exec() != QDialog::Accepted)
        return;
    (void)vorn::SetFrameBorder(editContextOf(window), dialog.lineWidth(), dialog.color());
    services.updatePanels(UpdateFlags::CHILD_R);
}
