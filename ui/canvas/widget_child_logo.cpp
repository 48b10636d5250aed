// The canvas window's logo button and its menu (clear the layer, post the
// picture to the image service, open the service's page), and what the
// property button of the material button strip opens.
#include "ui/canvas/widget_child.h"

#include "app/app_context.h"
#include "app/web_services.h"
#include "ui/kit/window_services.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/view/canvas_view.h"
#include "engine/view/tool_controller.h"
#include "l10n/uitext.h"
#include "ui/dialogs/dialog_post.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QUrl>

namespace {

// The logo button's action: the menu of the active canvas window.
void logoButtonAction(int)
{
    WindowServices* main = windowServices();
    DocumentWindow* active = main ? main->currentChild() : nullptr;
    if (auto* window = active ? qobject_cast<WidgetChild*>(active->widget()) : nullptr)
        window->showLogoMenu();
}

} // namespace

void WidgetChild::connectLogoAndMaterialHooks(vorn::TViewButton& logo)
{
    logo.action.plainCallback = logoButtonAction;

    const AppContext* context = AppContext::instance();
    actClearLayer = new QAction(UiText::general(context, 30), this);
    actShareImage = new QAction(UiText::general(context, 31), this);
    actOpenWebsite = new QAction(UiText::general(context, 32), this);
    actClearLayer->setObjectName(QStringLiteral("actClearLayer"));
    actShareImage->setObjectName(QStringLiteral("actShareImage"));
    actOpenWebsite->setObjectName(QStringLiteral("actOpenWebsite"));
    connect(actClearLayer, &QAction::triggered, this, &WidgetChild::onActPelmoq0);
    connect(actShareImage, &QAction::triggered, this, &WidgetChild::onActPelmoq1);
    connect(actOpenWebsite, &QAction::triggered, this, &WidgetChild::onActPelmoq2);

    // The property button of the material button strip: the frame
    // properties of the current material item of this window's layer.
    canvasEditor.Tools()->materialButtonAction = [this] {
        if (mainWindow)
            mainWindow->editFrameProperties(*this);
        return 0;
    };
}

void WidgetChild::showLogoMenu()
{
    const vorn::CMangaDocument* doc = canvasEditor.Document();
    const vorn::CMangaLayer* layer = doc ? doc->ActiveLayer() : nullptr;
    actClearLayer->setEnabled(layer && layer->IsRaster() && layer->HasPixelContent());
    QMenu menu;
    menu.addAction(actClearLayer);
    menu.addSeparator();
    menu.addAction(actShareImage);
    menu.addAction(actOpenWebsite);
    menu.exec(QCursor::pos());
}

void WidgetChild::onActPelmoq0(bool)
{
    if (mainWindow)
        mainWindow->clearActiveLayer();
}

void WidgetChild::onActPelmoq1(bool)
{
    if (!prepareForOutput())
        return;
    runImageSharing(document(), mainWindow ? mainWindow->installationId() : QString());
}

void WidgetChild::onActPelmoq2(bool)
{
    const bool japanese = AppContext::instance()->languageIndex() == 1;
    const QUrl page = webServiceUrl(japanese ? QStringLiteral("/ja/") : QStringLiteral("/en/"));
    if (!page.isValid()) {
        showWebServiceUnavailable(this);
        return;
    }
    openInBrowser(page);
}
