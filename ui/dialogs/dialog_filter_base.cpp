/*
 * Gives filter dialogs their shared frame: target layer, delayed preview, buttons, window
 * placement and the final application. The constructor picks the active window and its layer, and
 * the first show builds the layout around contentWidget, which a subclass has to set before then.
 * After that markDirty() restarts a quiet period, and timerEvent() redraws the preview once it has
 * passed. OK runs the filter on the layer through applyFilter(), while Cancel closes without
 * applying.
 */
#include "ui/dialogs/dialog_filter_base.h"

#include "app/interface_utils.h"
#include "ui/kit/document_window.h"
#include "ui/kit/window_services.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/edit_frame.h"
#include "engine/support/dialog_wait.h"
#include "engine/view/editor.h"
#include "engine/view/filter_preview.h"
#include "ui/dialogs/filter_dialog_support.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTimerEvent>
#include <QToolButton>

#include <algorithm>
#include <typeinfo>

// One entry per concrete dialog type, shared by the whole process; the key is set in
// buildLayout().
QHash<QString, RememberedDialogPosition> DialogFilterBase::windowPositions;

DialogFilterBase::DialogFilterBase(QWidget* parent) : DialogSettingRestorableBase(parent)
{
    documentWindow = filter_dialog::activeWindow();
    removeContextHelpButton(this);
    stillness.start(*this);
    // The layer is picked once and not followed afterwards; with no window or document it stays
    // unset and canApply() turns false.
    if (documentWindow)
        if (const vorn::CMangaDocument* document = documentWindow->editor().Document())
            layer = document->ActiveLayer();
}

DialogFilterBase::~DialogFilterBase() = default;

QString DialogFilterBase::settingsKey() const
{
    return QStringLiteral("dialogSettings/DialogFilterBase/");
}

bool DialogFilterBase::canApply() const
{
    return documentWindow && layer;
}

void DialogFilterBase::markDirty()
{
    // Draws nothing itself, so a run of quick changes, such as a dragged slider, ends in one
    // preview.
    stillness.changed();
}

void DialogFilterBase::timerEvent(QTimerEvent* event)
{
    DialogSettingRestorableBase::timerEvent(event);
    // Drops other timers' events, and those that come before debounceMs have passed without a
    // change. The wait cursor is made only after this test, so it shows for real work alone.
    if (!stillness.due(*event, static_cast<std::uint32_t>(debounceMs)))
        return;
    vorn::CWaitCursorScope wait;
    if (documentWindow)
        refreshPreview();
}

void DialogFilterBase::refreshPreviewNow()
{
    if (documentWindow)
        refreshPreview();
}

void DialogFilterBase::refreshPreview()
{
    filter_dialog::PreviewTarget target;
    // Dereferences documentWindow, so callers check it first. The preview is begun before
    // canApply() is asked, and endPreview() runs whether or not the filter did.
    if (filter_dialog::beginPreview(*documentWindow, target, previewMargin()) && canApply()) {
        preview32 = &target.preview->preview32;
        preview8 = &target.preview->preview8;
        previewFilter(target.context);
        // The two image pointers are set only while previewFilter() runs; a subclass must not use
        // them at other times.
        preview32 = nullptr;
        preview8 = nullptr;
    }
    filter_dialog::endPreview(*documentWindow);
}

void DialogFilterBase::buildLayout()
{
    // Works because this runs at the first show: there typeid names the concrete dialog, whereas
    // in this class's constructor it would name the base and all filter dialogs would share one
    // position.
    positionKey = QString::fromLatin1(typeid(*this).name());
    auto* layout = new QVBoxLayout(this);
    auto* bottom = new QWidget(this);
    bottom->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(saveSettingsButton());
    row->addWidget(restoreSettingsButton());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, bottom);
    row->addWidget(buttons);
    if (contentWidget)
        layout->addWidget(contentWidget);
    layout->addWidget(bottom);
    connect(buttons, &QDialogButtonBox::accepted, this, &DialogFilterBase::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DialogFilterBase::reject);
    // A fixed width is at least what the controls and their texts need, the
    // buttons at their full width, so a long caption or translation widens
    // the dialog instead of being cut; a wrapped description then keeps the
    // lines it needs at the width it got.
    if (minimumWidth() == maximumWidth()) {
        const QMargins margins = layout->contentsMargins();
        const int buttonsWidth = bottom->sizeHint().width() + margins.left() + margins.right();
        // A dialog fixed at 300 whose layout needs 340 and whose button row needs 360 with margins
        // becomes 360.
        setFixedWidth(std::max({minimumWidth(), layout->totalMinimumSize().width(), buttonsWidth}));
    }
    // Gives the labels their real widths, which heightForWidth() needs; the second activation
    // applies the heights found from them.
    layout->activate();
    for (QLabel* label : findChildren<QLabel*>())
        if (label->wordWrap() && label->width() > 0)
            label->setMinimumHeight(std::max(label->minimumHeight(), label->heightForWidth(label->width())));
    layout->activate();
}

void DialogFilterBase::showEvent(QShowEvent* event)
{
    // Not the preset base's show: the frame restores no preset.
    QDialog::showEvent(event);
    // Layout, placement and first preview happen once; a dialog hidden and shown again keeps its
    // layout and goes through none of this.
    if (!layoutPending)
        return;
    buildLayout();
    // A first opening is centred on the main window rather than the screen.
    WindowServices* main = windowServices();
    // Has to follow buildLayout(), which sets the key and the width. A type without an entry gets
    // a default position, and without a main window the rectangle is empty.
    placeDialog(this, windowPositions.value(positionKey), main ? main->windowWidget()->geometry() : QRect());
    if (documentWindow)
        refreshPreview();
    layoutPending = false;
}

void DialogFilterBase::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The operator creates the entry on the first hide, so the next dialog of this type finds it.
    rememberDialogPosition(this, windowPositions[positionKey]);
}

void DialogFilterBase::accept()
{
    // The filter runs before the dialog closes, so a caller waiting on exec() gets control with
    // the layer already changed.
    applyFilter();
    QDialog::accept();
}

void DialogFilterBase::reject()
{
    QDialog::reject();
}

void DialogFilterBase::applyFilter()
{
    // Returns before the wait begins, so that the begin and end calls stay paired.
    if (!canApply())
        return;
    vorn::BeginDialogWait();
    (void)filter_dialog::applyToLayer(*documentWindow, filterValue(), vorn::NoProgressCallback());
    vorn::EndDialogWait();
}
