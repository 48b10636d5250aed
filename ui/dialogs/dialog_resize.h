#pragma once
// The Canvas Size dialog: a new canvas width and height in pixels, one of
// nine anchors saying where the old picture stays on the new canvas, and
// whether pixels left outside are deleted. A preview shows the document's
// thumbnail with a frame for the new canvas. The dialog only collects the
// values; the canvas window makes the change as one undo step. OK stays
// disabled while either side reads below 1, so an empty or non-numeric entry
// never reaches the canvas operation.
#include "engine/image/image32.h"
#include "engine/image/image_view.h"
#include "ui/dialogs/placed_dialog.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vorn {
class CMangaDocument;
}

class WidgetResizeImage : public QWidget {
    Q_OBJECT
public:
    explicit WidgetResizeImage(QWidget* parent = nullptr);

    // The document's composite fitted into 200 x 200.
    void setDocument(vorn::CMangaDocument& document);
    // Anchor 0..8 (column = id mod 3, row = id div 3), size in document
    // pixels. No repaint.
    void setFrame(int anchor, int width, int height);

    QSize sizeHint() const override;
    // The 200 x 200 preview as paintEvent draws it, for tests and painting.
    void renderPreview(vorn::CImageView& target) const;

    int thumbnailWidth() const { return thumbnail.width; }
    int thumbnailHeight() const { return thumbnail.height; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    vorn::CImage32 thumbnail;
    vorn::CImageView display;
    double scaleX = 1.0;
    double scaleY = 1.0;
    int anchor = 4;
    int newWidth = 0;
    int newHeight = 0;
};

class DialogResize : public PlacedDialog {
    Q_OBJECT
public:
    // Largest side the edits accept while typing.
    static constexpr int kMaxSide = 20000;

    explicit DialogResize(QWidget* parent = nullptr);

    // Ignored unless both sides are above 0.
    void setSize(int width, int height);
    // The edit read as a decimal integer; 0 when it is no number.
    int newWidth() const;
    int newHeight() const;
    // First checked anchor in id order, 4 when none is.
    int anchor() const;
    bool deleteOutside() const;

    WidgetResizeImage* preview() const { return preview_; }
    QLineEdit* widthEdit() const { return widthEdit_; }
    QLineEdit* heightEdit() const { return heightEdit_; }
    QRadioButton* anchorButton(int id) const { return anchors_[id]; }
    QCheckBox* deleteOutsideBox() const { return deleteOutside_; }
    QPushButton* okButton() const { return ok_; }

private slots:
    void onEditWidth();
    void onEditHeight();
    void onRadioChange();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void limitEdit(QLineEdit* edit);
    void refreshPreview();

    WidgetResizeImage* preview_ = nullptr;
    QLineEdit* widthEdit_ = nullptr;
    QLineEdit* heightEdit_ = nullptr;
    QRadioButton* anchors_[9] = {};
    QCheckBox* deleteOutside_ = nullptr;
    QPushButton* ok_ = nullptr;
};
