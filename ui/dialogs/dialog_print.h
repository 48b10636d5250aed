#pragma once
// File > Print: fit the picture to the paper or print it at the document's
// own resolution with a scale in percent, seen in a small preview of the
// page; the maker's print advert sits below. The dialog prints nothing: the
// main window reads mode() and zoomPercent() after OK and draws the page
// (print_layout.h holds the placement both use).
#include "ui/dialogs/placed_dialog.h"

#include <QImage>
#include <QRect>

class QComboBox;
class QUrl;
class QWebView;
class WidgetImage;

namespace vorn {
class CMangaDocument;
}

// The maker's print advert page in a web view; links are handed to the
// owner through the view's linkClicked. Blank while there is no service.
class WidgetPrintAd : public QWidget {
    Q_OBJECT
public:
    explicit WidgetPrintAd(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {320, 150}; }

    QWebView* view = nullptr;
};

class DialogPrint : public PlacedDialog {
    Q_OBJECT
public:
    static constexpr int kPreviewSize = 250;

    // `paper` runs from (0, 0) to (paper width - 1, paper height - 1) in
    // printer device pixels; `document` (may be null) is what the preview
    // shows. The preview is drawn once here.
    DialogPrint(const QRect& paper, int printerDpi, vorn::CMangaDocument* document, QWidget* parent = nullptr);

    // The mode combo box's index: kPrintToFitPaper or kPrintAtImageResolution.
    int mode() const;
    // The scale text as a decimal integer; 0 when it is not a number.
    int zoomPercent() const;
    // The page as the printout would put the picture on it, with the
    // checkerboard around the paper, into the preview widget.
    void updatePreview();
    // What the preview shows now.
    const QImage& previewImage() const;

    WidgetImage* preview = nullptr;
    QComboBox* modeCombo = nullptr;
    QComboBox* scaleCombo = nullptr;
    WidgetPrintAd* ad = nullptr;

public slots:
    void onComboSelect(int index);
    void onComboZoomChange(const QString& text);
    void onLink(const QUrl& url);

private:
    QRect paper;
    int printerDpi = 0;
    vorn::CMangaDocument* document = nullptr;
};
