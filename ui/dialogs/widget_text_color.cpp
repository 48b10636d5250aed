/*
 * Draws the text colour as a framed square and lets a press change it. The colour lives in
 * swatchColor; each paint fills the image from it afresh, so a change needs just an update. A
 * press goes through the replaceable chooseColour hook, then stores the colour and notifies the
 * open text dialog, if there is one.
 */
#include "ui/dialogs/widget_text_color.h"

#include "engine/image/line_draw.h"
#include "ui/dialogs/dialog_text.h"
#include "ui/kit/file_dialogs.h"

#include <QPainter>
#include <QResizeEvent>

namespace {

bool ChooseWithColourDialog(QColor& inOut)
{
    workaroundColorDialog dialog(nullptr);
    dialog.setCurrentColor(inOut);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    inOut = dialog.selectedColor();
    return true;
}

} // namespace

bool (*WidgetTextColor::chooseColour)(QColor& inOut) = ChooseWithColourDialog;

WidgetTextColor::WidgetTextColor(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum, QSizePolicy::DefaultType));
}

void WidgetTextColor::setSwatchColor(vorn::TBpp32 colour)
{
    swatchColor = colour;
    update();
}

void WidgetTextColor::resizeEvent(QResizeEvent* event)
{
    // The height sets both sides, so the swatch stays square in a wider widget.
    const int h = event->size().height();
    (void)image.Resize(h, h);
}

void WidgetTextColor::paintEvent(QPaintEvent*)
{
    image.Fill(swatchColor);
    int w = image.width - 1;
    int h = image.height - 1;
    // The side lines leave the corners to the top and bottom lines: an 18-pixel image has w = h =
    // 17 and sides from row 1 to 16.
    int sideEnd = h - 1;
    if (w <= 0)
        w = 1;
    if (h <= 0) {
        h = 1;
        sideEnd = 0;
    }
    constexpr vorn::TBpp32 kFrame = 0xffff0000u;
    vorn::DrawLine32(image, 0, 0, w, 0, kFrame, 255);
    vorn::DrawLine32(image, 0, h, w, h, kFrame, 255);
    vorn::DrawLine32(image, 0, 1, 0, sideEnd, kFrame, 255);
    vorn::DrawLine32(image, w, 1, w, sideEnd, kFrame, 255);
    QPainter painter(this);
    image.Draw(&painter);
}

void WidgetTextColor::mousePressEvent(QMouseEvent*)
{
    // QRgb has the same 0xAARRGGBB layout as swatchColor, so alpha survives the round trip.
    QColor colour = QColor::fromRgba(swatchColor);
    if (!chooseColour || !chooseColour(colour))
        return;
    setSwatchColor(colour.rgba());
    if (DialogText::currentDialog)
        DialogText::currentDialog->OnChangedNow();
}
