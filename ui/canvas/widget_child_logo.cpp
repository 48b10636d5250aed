// The menu of the logo button at the canvas's top right: clear the active
// layer, share the picture on the maker's image service, open the service's
// web page.
#include "ui/canvas/widget_child.h"

#include "app/app_context.h"
#include "app/desktop_opener.h"
#include "app/web_services.h"
#include "app/window/main_window.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/view/canvas_view.h"
#include "l10n/uitext.h"
#include "platform/wait_cursor.h"
#include "ui/dialogs/dialog_post.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QUrl>

namespace {

constexpr int kJapanese = 1; // interface language index

QString generalText(int id)
{
    return UiText::general(AppContext::instance(), id);
}

// The logo button's press, on the active canvas window.
void logoButtonAction(int)
{
    MainWindow* main = AppContext::instance()->mainWindow;
    if (auto* window = main ? dynamic_cast<WidgetChild*>(main->currentChild()) : nullptr)
        window->showLogoMenu();
}

// The active layer's store for its kind has an allocated tile.
bool layerHasTiles(const vorn::CMangaLayer* layer)
{
    if (!layer || !layer->IsRaster())
        return false;
    switch (layer->kind) {
    case vorn::kLayer1bpp:
        return layer->store1.HasTiles();
    case vorn::kLayer8bpp:
        return layer->store8.HasTiles();
    default:
        return layer->store32.HasTiles();
    }
}

} // namespace

void WidgetChild::createLogoMenu()
{
    if (!actClearLayer) {
        actClearLayer = new QAction(generalText(30), this);
        actShareImage = new QAction(generalText(31), this);
        actOpenWebsite = new QAction(generalText(32), this);
        connect(actClearLayer, &QAction::triggered, this, &WidgetChild::onActPelmoq0);
        connect(actShareImage, &QAction::triggered, this, &WidgetChild::onActPelmoq1);
        connect(actOpenWebsite, &QAction::triggered, this, &WidgetChild::onActPelmoq2);
    }
    vorn::CMangaView& view = *engine.View();
    if (!view.buttons.empty())
        view.buttons.back().action.plainCallback = &logoButtonAction;
}

void WidgetChild::showLogoMenu()
{
    const vorn::CMangaDocument* doc = document();
    actClearLayer->setEnabled(doc && layerHasTiles(doc->ActiveLayer()));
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
        mainWindow->onLayerClear();
}

void WidgetChild::onActPelmoq1(bool)
{
    runImageSharing(document(), mainWindow ? mainWindow->installationUuid : QString());
}

void WidgetChild::onActPelmoq2(bool)
{
    const bool japanese = AppContext::instance()->languageIndex() == kJapanese;
    const QUrl page = webServiceUrl(japanese ? QStringLiteral("/ja/") : QStringLiteral("/en/"));
    if (!page.isValid()) {
        showWebServiceUnavailable(this);
        return;
    }
    const vorn::TCursorHandle cursor = vorn::BeginWaitCursor();
    (void)openWithDesktop(page);
    vorn::RestoreCursor(cursor);
}
