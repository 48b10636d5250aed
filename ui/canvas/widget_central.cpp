/*
 * Stacks the tabbed document area and the bars in one vertical layout and sorts what is dropped on
 * it: files go to the main window's open command, a material goes to the current document. The
 * main window is looked up at each event, and a drop or double click does nothing more without
 * one.
 */
#include "ui/canvas/widget_central.h"

#include "app/app_context.h"
#include "app/debug_log.h"
#include "app/program_data.h"
#include "ui/kit/document_window.h"
#include "ui/kit/window_services.h"
#include "l10n/uitext.h"
#include "platform/file_name_codec.h"
#include "ui/canvas/transform_bars.h"
#include "ui/kit/widget_processing.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Spare height is shared about 100 to 1, so a shown bar stays near its natural height; a hidden
// one takes no room.
constexpr int kAreaStretch = 100;
constexpr int kBarStretch = 1;
constexpr int kDropHintTextId = 1702;

WindowServices* mainWindow()
{
    return windowServices();
}

} // namespace

WidgetCentral::WidgetCentral(QWidget* parent) : WidgetFileDroppableBase(parent)
{
    mdiArea = new QMdiArea(this);
    mdiArea->setViewMode(QMdiArea::TabbedView);

    // Made without a parent; setLayout below makes this widget the parent and so the owner.
    processingBar = new WidgetProcessing(nullptr);
    processingBar->hide();
    setProcessingIndicator(processingBar);

    layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mdiArea, kAreaStretch);
    layout->addWidget(processingBar, kBarStretch);
    setLayout(layout);
    setAcceptDrops(true);

    // The bars come after the layout is set, because addBar uses it and adding them there gives
    // them their parent.
    transformBar = new WidgetTransform(nullptr);
    addBar(transformBar, true);
    meshTransformBar = new WidgetTransformMesh(nullptr);
    addBar(meshTransformBar, true);
}

bool WidgetCentral::isProcessing() const
{
    return processingBar && processingBar->active;
}

void WidgetCentral::addBar(QWidget* bar, bool isTransformBar)
{
    if (!bar)
        return;
    bar->hide();
    layout->addWidget(bar, kBarStretch);
    // The list only refers to the bars; the widget tree owns them.
    if (isTransformBar)
        transformBarWidgets.append(bar);
}

bool WidgetCentral::acceptsDropData(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    // GIF files open through File > Open but are not offered as drops.
    static const QStringList kSuffixes = {QStringLiteral("kvx"), QStringLiteral("png"), QStringLiteral("jpg"),
                                          QStringLiteral("jpeg"), QStringLiteral("bmp"), QStringLiteral("psd")};
    // One file with a listed suffix is enough to accept the whole drag. Case is ignored, so
    // PAGE.PNG counts, but page.psd.bak does not, as only the part after the last dot is compared.
    for (const QUrl& url : data->urls())
        if (kSuffixes.contains(QFileInfo(url.toLocalFile()).suffix().toLower()))
            return true;
    return false;
}

QString WidgetCentral::dropHintText()
{
    return UiText::general(AppContext::instance(), kDropHintTextId);
}

void WidgetCentral::mouseDoubleClickEvent(QMouseEvent*)
{
    WindowServices* window = mainWindow();
    if (window && !window->currentChild())
        window->showOpenDialog();
}

void WidgetCentral::dragEnterEvent(QDragEnterEvent* event)
{
    WidgetFileDroppableBase::dragEnterEvent(event);
    // Accepted whatever the base class decided: a material drag without URLs fails acceptsDropData
    // and would otherwise not be sure to reach dropEvent.
    event->accept();
}

void WidgetCentral::dropEvent(QDropEvent* event)
{
    WidgetFileDroppableBase::dropEvent(event);
    WindowServices* window = mainWindow();
    const QMimeData* data = event->mimeData();
    if (!window || !data)
        return;
    // URLs come first, so a drop carrying both URLs and a material is treated as files only.
    if (data->hasUrls()) {
        // No suffix test here: the open command decides what it can read.
        for (const QUrl& url : data->urls()) {
            // The name's own bytes: toLocalFile would replace those that
            // are not UTF-8, naming a file that does not exist.
            const QString path = vorn::LocalFilePath(url);
            appendDebugLog(url.path(QUrl::FullyDecoded));
            appendDebugLog(path);
            (void)window->openDocumentFile(path, true);
        }
        // Once after the whole batch, for the document that is current by then.
        if (DocumentWindow* active = window->currentChild())
            active->updateLayout();
        return;
    }
    if (data->hasFormat(materialItemMimeType())) {
        // A material needs a document to go into; with none open the drop has no effect.
        if (DocumentWindow* active = window->currentChild()) {
            // The canvas window reads the point in its own pixels, which sit
            // below the tab bar and inside the sub-window's frame.
            const QPoint at = active->widget()->mapFrom(this, event->posF().toPoint());
            active->addMaterial(at.x(), at.y(), data->data(materialItemMimeType()));
        }
    }
}
