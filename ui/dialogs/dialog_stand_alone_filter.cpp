/*
 * Runs a filter dialog's preview and its final application to the active document's layer, leaving
 * the filter itself to previewFilter and filterValue. Showing the dialog, toggling the preview box
 * and the stillness timer all lead to updatePreview, while OK goes through applyFilter. The
 * options choose the timing, the layer kinds previewed and the wait display.
 */
#include "ui/dialogs/dialog_stand_alone_filter.h"

#include "app/interface_utils.h"
#include "ui/kit/document_window.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/edit_frame.h"
#include "engine/support/dialog_wait.h"
#include "engine/view/filter_preview.h"
#include "ui/dialogs/ok_cancel_buttons.h"
#include "ui/kit/widget_processing.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QTimerEvent>

#include <optional>

DialogStandAloneFilter::DialogStandAloneFilter(RememberedDialogPosition& position, const Options& options,
                                               QWidget* parent)
    : DialogSettingRestorableBase(parent), options(options), position(position)
{
    removeContextHelpButton(this);
}

DialogStandAloneFilter::Options DialogStandAloneFilter::radiusFilterOptions()
{
    Options options;
    options.stillMs = 500;
    options.previewAtShow = true;
    options.filtersGrey = true;
    options.cursor = ApplyCursor::Wait;
    options.busyIndicator = true;
    return options;
}

void DialogStandAloneFilter::addButtonRow(QBoxLayout& layout)
{
    addOkCancelRow(this, &layout);
}

void DialogStandAloneFilter::addPreviewCheck(QBoxLayout& layout, const QString& text, bool checked)
{
    previewCheck = new QCheckBox(text);
    // Set before the signal is connected, so the initial state does not start a preview while the
    // dialog is still being built.
    previewCheck->setChecked(checked);
    layout.addWidget(previewCheck);
    connect(previewCheck, &QCheckBox::toggled, this, [this] { updatePreview(); });
}

bool DialogStandAloneFilter::previewWanted() const
{
    // A dialog that never added the check box previews unconditionally.
    return !previewCheck || previewCheck->isChecked();
}

bool DialogStandAloneFilter::filtersKind(int kind) const
{
    // Colour layers of 32 bits qualify in each dialog, 8-bit ones only with filtersGrey.
    return kind == vorn::kLayer32bpp || (options.filtersGrey && kind == vorn::kLayer8bpp);
}

void DialogStandAloneFilter::showEvent(QShowEvent* event)
{
    placeDialog(this, position);
    if (options.previewAtShow)
        updatePreview();
    if (options.stillMs > 0)
        stillness.start(*this);
    DialogSettingRestorableBase::showEvent(event);
}

void DialogStandAloneFilter::hideEvent(QHideEvent* event)
{
    DialogSettingRestorableBase::hideEvent(event);
    rememberDialogPosition(this, position);
}

void DialogStandAloneFilter::timerEvent(QTimerEvent* event)
{
    DialogSettingRestorableBase::timerEvent(event);
    // A stillMs of 0 turns the delayed preview off; the timer is not started in showEvent either.
    if (options.stillMs == 0 || !stillness.due(*event, options.stillMs))
        return;
    vorn::CWaitCursorScope wait;
    updatePreview();
}

void DialogStandAloneFilter::updatePreview()
{
    DocumentWindow* window = filter_dialog::activeWindow();
    if (!window)
        return;
    filter_dialog::PreviewTarget target;
    // The order matters: target.layer is read only after beginPreview has succeeded. endPreview
    // follows in each case, also when no filter was run.
    if (filter_dialog::beginPreview(*window, target) && filtersKind(static_cast<int>(target.layer->kind)) &&
        previewWanted())
        previewFilter(target);
    filter_dialog::endPreview(*window);
}

void DialogStandAloneFilter::accept()
{
    // The base accept follows even if applyFilter returned early for want of a window.
    applyFilter();
    DialogSettingRestorableBase::accept();
}

void DialogStandAloneFilter::applyFilter()
{
    DocumentWindow* window = filter_dialog::activeWindow();
    if (!window || !applyWanted())
        return;
    // Held in an optional so that the wait cursor, when chosen, lasts to the end of the function,
    // past endProcessing.
    std::optional<vorn::CWaitCursorScope> waitCursor;
    if (options.cursor == ApplyCursor::Wait)
        waitCursor.emplace();
    else
        vorn::BeginDialogWait();
    if (options.busyIndicator)
        beginProcessing();
    const vorn::TProgressCallback progress =
        options.busyIndicator ? vorn::TProgressCallback(processingProgress) : vorn::NoProgressCallback();
    (void)filter_dialog::applyToLayer(*window, filterValue(), progress);
    if (options.busyIndicator)
        endProcessing();
    if (options.cursor == ApplyCursor::DialogWait)
        vorn::EndDialogWait();
}
