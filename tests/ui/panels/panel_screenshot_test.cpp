// Pictures of the layer, navigator and palette docks with a document, and of
// the 3D tool window's object list during a drag, for
// people to look at, kept in build/artifacts (never committed). Under a real
// X server (xvfb-run) they show the platform's style; under offscreen the
// widgets' own drawing. Each test checks what its picture shows.
#include "support/artifacts.h"
#include "support/picture_checks.h"
#include "panel_window_fixture.h"

#include "ui/dialogs/object_3d_list_view.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_layer_list.h"
#include "ui/panels/widget_navi.h"
#include "ui/panels/widget_palette.h"
#include "ui/panels/panel_registry.h"

#include "engine/document/manga_layer.h"
#include "engine/scene3d/scene3d.h"

#include <QDir>
#include <QHBoxLayout>
#include <QTest>

#include <algorithm>

namespace panel_screenshot_test {

using test_support::artifactsFolder;

class PanelScreenshot : public paneltest::PanelWindowTest {};

TEST_F(PanelScreenshot, LayerNavigatorAndPaletteDocks)
{
    openDocument();
    vorn::CMangaDocument& d = doc();
    // Some content, flags and marks to look at.
    ASSERT_TRUE(d.GetLayer(0)->store32.FillRect(0, 0, 40, 30, 0xff3366ccu));
    d.GetLayer(0)->RebuildLevels();
    d.GetLayer(0)->UpdateThumbnail();
    d.GetLayer(7)->locked = 1;
    d.GetLayer(3)->draft = 1;
    d.GetLayer(2)->color = 0xffcc3333u;

    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    auto* layers = static_cast<WidgetLayer*>(createLayerDockPanel(*services));
    auto* navi = static_cast<WidgetNavi*>(createNavigatorDockPanel(*services));
    auto* palette = static_cast<WidgetPalette*>(createPaletteDockPanel(*services));
    for (int i = 0; i < 23; ++i)
        palette->add({0xff000000u | static_cast<vorn::TBpp32>(i * 0x0b1725), std::to_wstring(i)});
    layout->addWidget(layers);
    layout->addWidget(navi);
    layout->addWidget(palette);
    host.resize(900, 560);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    layers->updatePanels();
    navi->main->updateThumbnail(true);
    navi->updatePanel();
    // A row being dragged into the closed folder.
    WidgetLayerList* list = layers->list;
    move(list, QPoint(150, 20), Qt::NoButton);
    press(list, Qt::LeftButton, QPoint(150, 20));
    move(list, QPoint(150, 60));
    const QImage picture = host.grab().toImage();
    release(list, Qt::LeftButton, QPoint(150, 20));
    EXPECT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(artifactsFolder() + QStringLiteral("/panels_docks.png")));
    // The navigator shows the blue corner of the page, the palette its
    // swatches and the layer list its rows.
    EXPECT_GT(test_support::pixelsOfColour(picture, test_support::areaIn(*navi, host), 0x3366ccu, 8), 20);
    for (int i : {1, 11, 22}) {
        const QRgb swatch = static_cast<QRgb>(i * 0x0b1725) & 0xffffffu;
        EXPECT_GT(test_support::pixelsOfColour(picture, test_support::areaIn(*palette, host), swatch, 2), 4) << i;
    }
    EXPECT_GT(test_support::coloursIn(picture, test_support::areaIn(*list, host)), 8);
    host.hide();
    panelRegistry().layerPanel = nullptr;
    panelRegistry().naviPanel = nullptr;
    panelRegistry().palettePanel = nullptr;
}

TEST(PanelScreenshot3D, ObjectListDuringADrag)
{
    vorn::C3DScene scene;
    scene.BuildDefault();
    vorn::C3DObject* camera = scene.AddObject();
    ASSERT_NE(camera, nullptr);
    camera->type = vorn::k3DCamera;
    camera->camera.angle = 45;
    camera->camera.defaultCamera = true;
    camera->name = L"Camera1";
    vorn::C3DObject* roof = scene.AddRoof(0xffcc6633u);
    ASSERT_NE(roof, nullptr);
    roof->name = L"Roof1";
    roof->visible = false;
    vorn::C3DObject* stairs = scene.AddStairway(0xff3366ccu);
    ASSERT_NE(stairs, nullptr);
    stairs->name = L"Stairway1";
    vorn::C3DObjectListView view;
    view.SetScene(&scene, nullptr);
    view.Resize(240, 240);
    // The top row dragged down past the middle of the third.
    view.OnPointerPress(150, 10, 1);
    view.OnPointerMove(120, 100);
    view.Paint(nullptr);
    const QImage* picture = view.Image().Image();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->save(artifactsFolder() + QStringLiteral("/object_3d_list.png")));
    // The drag has a landing row, and every row shown is drawn with its texts.
    EXPECT_NE(view.DropObject(100), -1);
    const int rows = std::min(view.RowCount(), 240 / vorn::C3DObjectListView::kRowHeight);
    ASSERT_GT(rows, 2);
    for (int row = 0; row < rows; ++row) {
        const QRect band(vorn::C3DObjectListView::kVisibilityWidth, row * vorn::C3DObjectListView::kRowHeight,
                         240 - vorn::C3DObjectListView::kVisibilityWidth, vorn::C3DObjectListView::kRowHeight);
        EXPECT_GT(test_support::coloursIn(*picture, band), 3) << row;
    }
}

}  // namespace panel_screenshot_test
