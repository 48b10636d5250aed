#pragma once
// The Image Size dialog: the document's pixel width and height and its
// resolution in dpi. A new pixel size resamples the whole document; a new
// resolution alone only changes the stored dpi. With "Constrain Proportions"
// typing one side sets the other by the proportions of the size given at
// opening. The dialog only collects the values; the canvas window makes the
// change as one undo step. OK stays disabled while either side reads below 1,
// so an empty or non-numeric entry never reaches the resampling.
#include "ui/dialogs/placed_dialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class DialogReso : public PlacedDialog {
    Q_OBJECT
public:
    static constexpr int kMaxSide = 20000;

    explicit DialogReso(QWidget* parent = nullptr);

    // Ignored unless width and height are both above 0.
    void setValues(int width, int height, int resolution);
    // The edit read as a decimal integer; 0 when it is no number.
    int newWidth() const;
    int newHeight() const;
    int newResolution() const;

    QLineEdit* widthEdit() const { return widthEdit_; }
    QLineEdit* heightEdit() const { return heightEdit_; }
    QLineEdit* resolutionEdit() const { return resolutionEdit_; }
    QCheckBox* constrainBox() const { return constrain_; }
    QPushButton* okButton() const { return ok_; }

private slots:
    void onEditWidth(const QString& typed);
    void onEditHeight(const QString& typed);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The edited side cut at kMaxSide, the other side following the ratio.
    void link(QLineEdit* edited, QLineEdit* other, const QString& typed, double ratio);
    void updateOk();

    QLineEdit* widthEdit_ = nullptr;
    QLineEdit* heightEdit_ = nullptr;
    QLineEdit* resolutionEdit_ = nullptr;
    QCheckBox* constrain_ = nullptr;
    QPushButton* ok_ = nullptr;
    int initialWidth = 1;
    int initialHeight = 1;
};
