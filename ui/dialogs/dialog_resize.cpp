/*
 * Lets the user pick a canvas size and an anchor, and shows the result as a frame over a
 * thumbnail. Typing in an edit or clicking an anchor ends in refreshPreview, which sets the OK
 * button, hands the values to the preview widget and repaints it. The widget keeps the thumbnail
 * and its scales from setDocument and turns document pixels into preview pixels at each paint. The
 * document and the starting size arrive separately, through the widget's setDocument and the
 * dialog's setSize.
 */
#include "ui/dialogs/dialog_resize.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "engine/document/manga_document.h"
#include "engine/image/line_draw.h"
#include "engine/support/rect.h"
#include "engine/view/document_render.h"
#include "l10n/uitext.h"
#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/ok_cancel_buttons.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kPreviewSide = 200;

RememberedDialogPosition resizePosition;

QString resizeText(int id)
{
    return UiText::resize(AppContext::instance(), id);
}

// Empty text, letters and numbers beyond the int range give 0. A negative number comes back as it
// is, so callers test for at least 1.
int decimalValue(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

// Frame offset inside a span: the start, the centre or the end by cell.
int anchoredOffset(int cell, int span, int frame)
{
    // A frame larger than the span gives a negative offset and sticks out: span 100 and frame 140
    // give -20 for the centre and -40 for the end.
    if (cell == 0)
        return 0;
    if (cell == 1)
        return (span - frame) / 2;
    return span - frame;
}

} // namespace

WidgetResizeImage::WidgetResizeImage(QWidget* parent) : QWidget(parent), display(kPreviewSide, kPreviewSide)
{
    setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::DefaultType));
}

void WidgetResizeImage::setDocument(vorn::CMangaDocument& document)
{
    vorn::TRect fit;
    vorn::FitAspect(kPreviewSide, kPreviewSide, document.width, document.height, fit);
    // Neither side may drop to 0, as the scales below would then be 0 too. If the thumbnail cannot
    // be resized, the earlier scales stay.
    if (!thumbnail.Resize(std::max(1, fit.width), std::max(1, fit.height)))
        return;
    vorn::RenderDocumentScaled(document, thumbnail);
    // Taken per axis from the thumbnail's whole-pixel size, so that the frame matches the picture
    // drawn. A 4000 x 3000 document with a 200 x 150 thumbnail gives 0.05 for both.
    scaleX = double(thumbnail.width) / document.width;
    scaleY = double(thumbnail.height) / document.height;
}

void WidgetResizeImage::setFrame(int anchorId, int width, int height)
{
    anchor = anchorId;
    newWidth = width;
    newHeight = height;
}

QSize WidgetResizeImage::sizeHint() const
{
    return {kPreviewSide, kPreviewSide};
}

void WidgetResizeImage::renderPreview(vorn::CImageView& target) const
{
    if (!target.Resize(kPreviewSide, kPreviewSide))
        return;
    target.FillChecker(0xffe0e0e0, 0xffc0c0c0, 8);
    // Centres the thumbnail in the square: one of 200 x 150 starts at 0, 25.
    const int x0 = kPreviewSide / 2 - thumbnail.width / 2;
    const int y0 = kPreviewSide / 2 - thumbnail.height / 2;
    target.CopyRect(x0, y0, thumbnail, 0, 0, thumbnail.width, thumbnail.height);
    // Adding 0.5 before the cut to int rounds to the nearest pixel: 1234 at scale 0.05 is 61.7 and
    // becomes 62.
    const int fw = int(newWidth * scaleX + 0.5);
    const int fh = int(newHeight * scaleY + 0.5);
    // Anchor 5 is column 2, row 1: a 100 x 50 frame on a 200 x 150 thumbnail then lies 100 right
    // of x0 and 50 below y0.
    const int x = x0 + anchoredOffset(anchor % 3, thumbnail.width, fw);
    const int y = y0 + anchoredOffset(anchor / 3, thumbnail.height, fh);
    vorn::DrawRectOutline32(target, x, y, fw, fh, 0xffff0000, 128);
    // The white outline lies one pixel inside the red one and is left out when its width or height
    // would be 0 or less.
    if (fw - 2 > 0 && fh - 2 > 0)
        vorn::DrawRectOutline32(target, x + 1, y + 1, fw - 2, fh - 2, 0xffffffff, 128);
}

void WidgetResizeImage::paintEvent(QPaintEvent*)
{
    // Rendered anew at each paint, so values from setFrame or setDocument show only after the next
    // repaint.
    renderPreview(display);
    QPainter painter(this);
    display.DrawAt(&painter, 0, 0);
}

DialogResize::DialogResize(QWidget* parent) : PlacedDialog(&resizePosition, parent)
{
    removeContextHelpButton(this);
    auto* layout = new QVBoxLayout(this);

    preview_ = new WidgetResizeImage(this);
    auto* previewRow = new QHBoxLayout;
    previewRow->addWidget(preview_);
    layout->addLayout(previewRow);

    for (int row = 0; row < 3; ++row) {
        auto* line = new QHBoxLayout;
        for (int column = 0; column < 3; ++column) {
            // Ids run row by row from 0 at the top left to 8 at the bottom right, as renderPreview
            // splits them. The same number picks the caption. All nine buttons share one parent,
            // so Qt keeps them exclusive without a button group.
            const int id = row * 3 + column;
            anchors_[id] = new QRadioButton(resizeText(id), this);
            // A click on an anchor leaves the keyboard focus in the size edits.
            anchors_[id]->setFocusPolicy(Qt::NoFocus);
            // The clicked signal does not fire for setChecked, so setSize can check the centre
            // anchor without running the slot.
            connect(anchors_[id], &QRadioButton::clicked, this, &DialogResize::onRadioChange);
            line->addWidget(anchors_[id]);
        }
        layout->addLayout(line);
    }

    deleteOutside_ = new QCheckBox(resizeText(16), this);
    deleteOutside_->setChecked(true);
    layout->addWidget(deleteOutside_);

    auto addSizeRow = [&](int labelId, QLineEdit*& edit) {
        auto* row = new QHBoxLayout;
        edit = new QLineEdit(this);
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        row->addWidget(new QLabel(resizeText(labelId), this), 1);
        row->addWidget(edit, 1);
        row->addWidget(new QLabel(QStringLiteral("pixel"), this), 1);
        layout->addLayout(row);
    };
    addSizeRow(10, widthEdit_);
    addSizeRow(11, heightEdit_);
    // textEdited reports the user's edits only, not setText, so limitEdit can rewrite the text
    // without calling the slot again. The connections must follow addSizeRow, which creates the
    // edits.
    connect(widthEdit_, &QLineEdit::textEdited, this, &DialogResize::onEditWidth);
    connect(heightEdit_, &QLineEdit::textEdited, this, &DialogResize::onEditHeight);

    ok_ = addOkCancelRow(this, layout)->button(QDialogButtonBox::Ok);
    // Both edits are still empty here; setSize or a usable entry enables the button.
    ok_->setEnabled(false);

    setWindowTitle(resizeText(13));
}

// Puts the dialog in its starting state with the centre anchor. It does not repaint, and kMaxSide
// is not applied here.
void DialogResize::setSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    widthEdit_->setText(QString::number(width));
    heightEdit_->setText(QString::number(height));
    anchors_[4]->setChecked(true);
    preview_->setFrame(4, width, height);
    ok_->setEnabled(true);
}

int DialogResize::newWidth() const
{
    return decimalValue(widthEdit_->text());
}

int DialogResize::newHeight() const
{
    return decimalValue(heightEdit_->text());
}

int DialogResize::anchor() const
{
    for (int id = 0; id < 9; ++id)
        if (anchors_[id]->isChecked())
            return id;
    return 4;
}

bool DialogResize::deleteOutside() const
{
    return deleteOutside_->isChecked();
}

void DialogResize::limitEdit(QLineEdit* edit)
{
    if (decimalValue(edit->text()) > kMaxSide)
        edit->setText(QString::number(kMaxSide));
}

void DialogResize::refreshPreview()
{
    ok_->setEnabled(newWidth() >= 1 && newHeight() >= 1);
    preview_->setFrame(anchor(), newWidth(), newHeight());
    preview_->repaint();
}

void DialogResize::onEditWidth()
{
    limitEdit(widthEdit_);
    refreshPreview();
}

void DialogResize::onEditHeight()
{
    limitEdit(heightEdit_);
    refreshPreview();
}

void DialogResize::onRadioChange()
{
    refreshPreview();
}

void DialogResize::showEvent(QShowEvent* event)
{
    // After the base handler the width is focused and selected whole, so the first digit typed
    // replaces it.
    PlacedDialog::showEvent(event);
    widthEdit_->setFocus(Qt::OtherFocusReason);
    widthEdit_->selectAll();
}
