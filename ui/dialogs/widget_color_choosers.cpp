/*
 * Two colour-bar pickers write their marked colour into the active document: one into the active
 * layer while dragging, the other into the background colour on release. The choosers around them
 * also take colours from the fore colour and the palette dialog; both routes end in applyColour(),
 * which moves the marker and then calls the picker's onPointerReleased() as if a drag had ended.
 * Window, document and layer are looked up anew for each write, so none is held between events.
 * The swatch at the end is independent and keeps its own colour.
 */
#include "ui/dialogs/widget_color_choosers.h"

#include "ui/dialogs/dialog_palette.h"
#include "ui/kit/document_window.h"
#include "ui/kit/file_dialogs.h"
#include "ui/kit/panel_context.h"
#include "ui/kit/window_services.h"

#include "app/app_context.h"
#include "app/settings_folder.h"
#include "l10n/uitext.h"

#include "engine/brush/tool_settings.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/engine_context.h"
#include "engine/support/interface_style.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Null when there is no document or no active layer, so callers test the result.
vorn::CMangaLayer* activeLayer()
{
    vorn::CMangaDocument* document = documentOf(activeDocumentWindow());
    return document ? document->ActiveLayer() : nullptr;
}

void paintPickerView(QWidget* widget, const vorn::CColorPickerModel& model)
{
    QPainter painter(widget);
    model.View().DrawAt(&painter, model.SquareRect().x, model.SquareRect().y);
}

} // namespace

// --- Layer colour -----------------------------------------------------------------------------

WidgetColorGradLayer::WidgetColorGradLayer(QWidget* parent) : WidgetColorGradBase(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void WidgetColorGradLayer::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so the colour picture lies on top of whatever it draws.
    WidgetColorGradBase::paintEvent(event);
    paintPickerView(this, model);
}

void WidgetColorGradLayer::syncFromSource()
{
    if (!activeDocumentWindow())
        return;
    // Only the marker moves. The layer is not written here, because the nearest colour in the
    // picture may differ from the one the layer holds.
    if (const vorn::CMangaLayer* layer = activeLayer())
        model.LocateColor(layer->color);
    repaint();
}

void WidgetColorGradLayer::writeLayerColour()
{
    // The picker repaints even when there is no layer to write to, so the marker still follows the
    // pointer.
    repaint();
    DocumentWindow* window = activeDocumentWindow();
    vorn::CMangaLayer* layer = activeLayer();
    if (!window || !layer)
        return;
    layer->color = model.GetSelectedColor();
    // The layer's colour is a plain field, so the canvas must be told separately to redraw.
    window->invalidateView();
}

void WidgetColorGradLayer::onPointerPressed()
{
    // A press beside the picture starts no drag and so must not reach the layer.
    if (model.IsDragging())
        writeLayerColour();
}

void WidgetColorGradLayer::onPointerMoved()
{
    if (model.IsDragging())
        writeLayerColour();
}

void WidgetColorGradLayer::mouseReleaseEvent(QMouseEvent* event)
{
    // onPointerReleased() writes without checking for a drag, so a release that ends none is held
    // back here, before the base class handles it.
    if (model.IsDragging())
        WidgetColorGradBase::mouseReleaseEvent(event);
}

void WidgetColorGradLayer::onPointerReleased()
{
    // No drag check here, since applyColour() calls this with no drag under way.
    writeLayerColour();
}

// --- Background colour ------------------------------------------------------------------------

WidgetColorGradBG::WidgetColorGradBG(QWidget* parent) : WidgetColorGradBase(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void WidgetColorGradBG::paintEvent(QPaintEvent* event)
{
    WidgetColorGradBase::paintEvent(event);
    paintPickerView(this, model);
}

void WidgetColorGradBG::syncFromSource()
{
    if (activeDocumentWindow())
        repaint();
}

void WidgetColorGradBG::onPointerPressed()
{
    repaint();
}

void WidgetColorGradBG::onPointerMoved()
{
    repaint();
}

void WidgetColorGradBG::onPointerReleased()
{
    // Press and move only repaint; the document gets its colour once, when the drag ends.
    repaint();
    DocumentWindow* window = activeDocumentWindow();
    vorn::CMangaDocument* document = documentOf(window);
    if (!document)
        return;
    document->bgColor = model.GetSelectedColor();
    window->invalidateView();
}

// --- Chooser base -----------------------------------------------------------------------------

WidgetColorBase::WidgetColorBase(QWidget* parent) : QWidget(parent)
{
    // The buttons are made here but placed by the derived constructors. picker() is still pure
    // virtual at this point, so nothing in this constructor may call it.
    applyForeButton = new QToolButton(this);
    applyForeButton->setText(UiText::general(AppContext::instance(), 33));
    paletteButton = new QToolButton(this);
    paletteButton->setIcon(QIcon(QStringLiteral(":/images/color_palette.png")));
    connect(applyForeButton, &QToolButton::clicked, this, &WidgetColorBase::onApplyFGClicked);
    connect(paletteButton, &QToolButton::clicked, this, &WidgetColorBase::onShowPaletteClicked);
    // Explicitly hidden children stay hidden when their parent is shown, so each button appears
    // only after a setVisible(true) from outside.
    applyForeButton->setVisible(false);
    paletteButton->setVisible(false);
}

// The virtual onPointerReleased() decides where the colour goes, layer or background. The marker
// must be placed first, because that method reads the colour back from the model; what gets
// written is therefore the marker's colour, not necessarily the exact argument.
void WidgetColorBase::applyColour(vorn::TBpp32 colour)
{
    WidgetColorGradBase* p = picker();
    p->model.LocateColor(colour);
    p->repaint();
    p->onPointerReleased();
}

void WidgetColorBase::onApplyFGClicked()
{
    applyColour(vorn::GetEngineContext()->tools->ForeColor());
}

void WidgetColorBase::onChangePaletteColor()
{
    // The pointer is set only while onShowPaletteClicked() has its dialog open.
    if (paletteDialog)
        applyColour(paletteDialog->selectedColour);
}

// Runs the palette dialog modally with live preview: each colour activated in it is applied at
// once through onChangePaletteColor(). The picker's colour from before the dialog is remembered,
// and cancelling applies it again.
void WidgetColorBase::onShowPaletteClicked()
{
    QString path = paletteIniPath;
    if (path.isEmpty())
        if (WindowServices* main = panelMainWindow())
            path = main->settingsPaths().paletteIniPath;
    // Stored in the member before exec(), since the live slot reads the dialog through it.
    paletteDialog = new DialogPalette(path);
    const vorn::TBpp32 previous = picker()->model.GetSelectedColor();
    const QMetaObject::Connection live =
        connect(paletteDialog, &DialogPalette::activeColorChanged, this, &WidgetColorBase::onChangePaletteColor);
    const vorn::TBpp32 result = paletteDialog->exec() == QDialog::Accepted ? paletteDialog->selectedColour : previous;
    // The live link is cut and the member cleared before the final colour is applied, so the
    // closed dialog can no longer change the picker.
    disconnect(live);
    paletteDialog->deleteLater();
    paletteDialog = nullptr;
    // Needed after Cancel too, because the preview may already have written other colours.
    applyColour(result);
}

WidgetColorLayer::WidgetColorLayer(QWidget* parent) : WidgetColorBase(parent)
{
    // Created before any use of picker(), which returns this member.
    picker_ = new WidgetColorGradLayer(this);
    auto* mainLayout = new QVBoxLayout(this);
    auto* buttonLayout = new QHBoxLayout;
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(picker_);
    mainLayout->addLayout(buttonLayout);
    buttonLayout->addWidget(applyForeButton);
    buttonLayout->addWidget(paletteButton);
}

WidgetColorBG::WidgetColorBG(QWidget* parent) : WidgetColorBase(parent)
{
    // Same arrangement as WidgetColorLayer; only the picker differs, and with it the target of
    // applyColour().
    picker_ = new WidgetColorGradBG(this);
    auto* mainLayout = new QVBoxLayout(this);
    auto* buttonLayout = new QHBoxLayout;
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(picker_);
    mainLayout->addLayout(buttonLayout);
    buttonLayout->addWidget(applyForeButton);
    buttonLayout->addWidget(paletteButton);
}

// --- Colour selector swatch -------------------------------------------------------------------

WidgetColorSelector::WidgetColorSelector(QWidget* parent) : QWidget(parent), image(8, 8)
{
    setCursor(Qt::OpenHandCursor);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
}

QSize WidgetColorSelector::sizeHint() const
{
    return QSize(18, 18);
}

void WidgetColorSelector::resizeEvent(QResizeEvent*)
{
    (void)image.Resize(height(), height());
}

void WidgetColorSelector::paintEvent(QPaintEvent*)
{
    image.Fill(colour);
    // Only alpha 0 gets the checkerboard; a half-transparent colour keeps the plain fill. The cell
    // size is truncated before doubling: scale 1.0 gives 12 pixels, 1.25 gives 2 * 7 = 14.
    if ((colour >> 24) == 0)
        image.FillChecker(0xffc0c0c0u, 0xffffffffu, 2 * static_cast<int>(6 * vorn::UiScale()));
    const int w = image.width, h = image.height;
    // The frame is drawn after the fill or checkerboard, which would otherwise cover it.
    image.FillRect(0, 0, w, 1, 0xffff0000u);
    image.FillRect(0, h - 1, w, 1, 0xffff0000u);
    image.FillRect(0, 0, 1, h, 0xffff0000u);
    image.FillRect(w - 1, 0, 1, h, 0xffff0000u);
    QPainter painter(this);
    image.DrawAt(&painter, 0, 0);
}

void WidgetColorSelector::mousePressEvent(QMouseEvent*)
{
    auto dialog = std::make_unique<workaroundColorDialog>();
    // fromRgba() carries the alpha over; building a QColor from the plain QRgb would make it
    // opaque.
    dialog->setCurrentColor(QColor::fromRgba(colour));
    if (dialog->exec() == QDialog::Accepted) {
        // The field is stored before the signal, so listeners may read either. Cancel changes
        // nothing and sends nothing.
        colour = dialog->selectedColor().rgba();
        update();
        emit colorChanged(colour);
    }
}
