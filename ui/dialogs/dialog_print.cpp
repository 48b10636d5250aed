/*
 * Lets the user choose how the picture goes on the paper and shows the outcome in a square
 * preview. Every change of mode or scale text redraws the preview from scratch: a checkered
 * ground, the sheet fitted into it, the picture, then the sheet's outline. The document is
 * rendered anew each time, at a size kept near what is shown. The dialog prints nothing itself;
 * mode() and zoomPercent() give the choices made. A web view below the buttons loads a page from
 * the service when an address is available.
 */
#include "ui/dialogs/dialog_print.h"

#include "app/app_context.h"
#include "app/interface_utils.h"
#include "app/web_services.h"
#include "engine/document/manga_document.h"
#include "engine/image/image32.h"
#include "engine/image/qt_image_exchange.h"
#include "engine/view/document_render.h"
#include "l10n/uitext.h"
#include "ui/dialogs/ok_cancel_buttons.h"
#include "ui/dialogs/print_layout.h"
#include "ui/kit/widget_image.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWebPage>
#include <QWebView>

namespace {

constexpr int kPreview = DialogPrint::kPreviewSize;
constexpr QRgb kCheckerLight = 0xFFF0F0F0u;
constexpr QRgb kCheckerDark = 0xFFE0E0E0u;
constexpr int kCheckerSquare = 4;
// The preview shows at most kPreview pixels of the picture across, so a
// picture placed larger is rendered no larger than this and stretched: a
// large document at a large typed scale would otherwise be rendered whole,
// gigabytes for each keystroke, to show a corner of it.
constexpr int kMaxRenderedSide = 8 * kPreview;

QString printText(int id)
{
    return UiText::print(AppContext::instance(), id);
}

// Writes whole QRgb values, so the image must have 32 bits per pixel. Pixel (4, 0) adds 1 and 0,
// which is odd and dark; pixel (4, 4) adds 1 and 1, which is even and light.
void fillChecker(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = ((x / kCheckerSquare + y / kCheckerSquare) & 1) ? kCheckerDark : kCheckerLight;
    }
}

// The document rendered at w x h, as a QImage; null when it cannot be had.
QImage renderedDocument(vorn::CMangaDocument& document, int w, int h)
{
    vorn::CImage32 picture;
    // Sizes of zero or less and a failed allocation both end in a null image, which updatePreview
    // leaves undrawn.
    if (w <= 0 || h <= 0 || !picture.Resize(w, h))
        return QImage();
    vorn::RenderDocumentScaled(document, picture);
    QImage out(w, h, QImage::Format_ARGB32);
    if (out.isNull())
        return QImage();
    vorn::ImageToQImage(picture, out, 0.0);
    return out;
}

// The size the picture is rendered at to be drawn stretched over `wanted`.
QSize renderedSize(const QSize& wanted)
{
    if (wanted.width() <= kMaxRenderedSide && wanted.height() <= kMaxRenderedSide)
        return wanted;
    // The longer side comes down to the limit and the other follows: twice the limit by the limit
    // becomes the limit by half of it. A very long strip one pixel high would round to height 0
    // and not be rendered, hence the minimum of 1.
    return wanted.scaled(kMaxRenderedSide, kMaxRenderedSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

WidgetPrintAd::WidgetPrintAd(QWidget* parent) : QWidget(parent)
{
    setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view = new QWebView(this);
    view->page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    layout->addWidget(view);
    const QUrl page = webServiceUrl(QStringLiteral("/a/ads_output.php?mode=PRINT"));
    // Without a valid address the view stays blank but keeps its place in the layout.
    if (page.isValid())
        view->load(page);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

DialogPrint::DialogPrint(const QRect& paperRect, int dpi, vorn::CMangaDocument* shown, QWidget* parent)
    : PlacedDialog(nullptr, parent), paper(paperRect), printerDpi(dpi), document(shown)
{
    removeContextHelpButton(this);
    auto* layout = new QVBoxLayout(this);

    // Gives the widget an image from the start; it stays on show when there is no document, since
    // updatePreview then returns at once.
    vorn::CImage32 blank;
    (void)blank.Resize(kPreview, kPreview);
    blank.Fill(kCheckerLight);
    preview = new WidgetImage(blank, this);
    layout->addWidget(preview);

    modeCombo = new QComboBox(this);
    modeCombo->addItem(printText(1));
    modeCombo->addItem(printText(2));
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(modeCombo);
    layout->addLayout(modeRow);

    scaleCombo = new QComboBox(this);
    scaleCombo->setEditable(true);
    scaleCombo->addItems({QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("400")});
    scaleCombo->setEditText(QStringLiteral("100"));
    // The default completer would fill in a listed item while the user types, turning a typed 1
    // into 100, and the preview would follow the completed text.
    scaleCombo->setCompleter(nullptr);
    scaleCombo->setAttribute(Qt::WA_InputMethodEnabled, false);
    scaleCombo->setEnabled(false);
    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(new QLabel(printText(3), this), 1);
    scaleRow->addWidget(scaleCombo, 2);
    scaleRow->addWidget(new QLabel(QStringLiteral("%"), this), 1);
    layout->addLayout(scaleRow);

    addOkCancelRow(this, layout);

    ad = new WidgetPrintAd;
    ad->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ad);
    setWindowTitle(printText(0));

    // Connected after the starting values are set, so filling the combo boxes triggers no redraws
    // and the single call below draws the first preview.
    connect(modeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DialogPrint::onComboSelect);
    connect(scaleCombo, &QComboBox::editTextChanged, this, &DialogPrint::onComboZoomChange);
    connect(ad->view, &QWebView::linkClicked, this, &DialogPrint::onLink);
    updatePreview();
}

int DialogPrint::mode() const
{
    return modeCombo->currentIndex();
}

int DialogPrint::zoomPercent() const
{
    bool ok = false;
    const int percent = scaleCombo->currentText().toInt(&ok, 10);
    // Text that is no whole number, such as an empty field or 12.5, counts as 0.
    return ok ? percent : 0;
}

// Refers to the preview widget's own member, so a caller that needs the picture beyond the
// dialog's life must copy it.
const QImage& DialogPrint::previewImage() const
{
    return preview->image;
}

void DialogPrint::updatePreview()
{
    if (!document)
        return;
    QImage page(kPreview, kPreview, QImage::Format_ARGB32);
    if (page.isNull())
        return;
    fillChecker(page);
    const QSize box(kPreview, kPreview);
    const QSize paperSize = paper.size();
    const QRect sheet = centredFitRect(box, paperSize, box);
    const QSize picture(document->width, document->height);
    QPainter painter(&page);
    painter.fillRect(sheet, Qt::white);

    if (mode() == kPrintAtImageResolution) {
        // The print scale applies to the full paper and is reduced by the same factor as the
        // sheet. With paper 5000 units wide shown 250 pixels wide the factor is 0.05, so a print
        // scale of 2 becomes 0.1. The minimum of 1 prevents division by zero for empty paper.
        const double scale = printScale(printerDpi, document->GetResolution(), zoomPercent()) * sheet.width() /
                             std::max(paperSize.width(), 1);
        const QRect target = centredScaledRect(box, picture, scale);
        if (!target.isEmpty()) {
            // Reduced pictures are rendered at their shown size; enlarged ones
            // at full size and stretched.
            const QSize size = renderedSize(scale <= 1.0 ? target.size() : picture);
            const QImage rendered = renderedDocument(*document, size.width(), size.height());
            if (!rendered.isNull())
                painter.drawImage(target, rendered);
        }
    } else {
        // The picture is fitted to the sheet's size but centred in the whole preview. The sheet is
        // centred there too, so the picture lies in its middle.
        const QRect target = centredFitRect(sheet.size(), picture, box);
        const QImage rendered = renderedDocument(*document, target.width(), target.height());
        if (!rendered.isNull())
            painter.drawImage(target.topLeft(), rendered);
    }
    // Drawn after the picture, which would otherwise cover the outline where it reaches the
    // sheet's edge.
    painter.setPen(QColor(0, 0, 0, 128));
    painter.setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen covers one column and one row more than the rectangle's size,
    // so a sheet 100 pixels wide needs a rectangle of 99.
    painter.drawRect(sheet.adjusted(0, 0, -1, -1));
    painter.end();

    vorn::CImage32 shown;
    // When the conversion fails, the previous preview stays on show.
    if (!vorn::QImageToImage(page, shown))
        return;
    preview->setImage(shown);
    preview->update();
}

void DialogPrint::onComboSelect(int index)
{
    // The typed scale is used in this mode only, so the field is disabled in the other; its text
    // is kept for switching back.
    scaleCombo->setEnabled(index == kPrintAtImageResolution);
    updatePreview();
}

void DialogPrint::onComboZoomChange(const QString&)
{
    updatePreview();
}

void DialogPrint::onLink(const QUrl& url)
{
    openInBrowser(url);
}
