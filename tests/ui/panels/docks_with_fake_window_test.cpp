// The layer, colour and brush docks built over a stand-in for the main
// window: each subscribes to the window's change sets, enters the panel
// registry, and hands its commands to the window it was given; joined, the
// colour panels follow each other's changes of the fore colour.
#include "layer_tree_fixture.h"
#include "support/fake_window_services.h"

#include "app/app_context.h"
#include "ui/panels/brush_docks.h"
#include "ui/panels/panel_registry.h"
#include "ui/panels/widget_brush.h"
#include "ui/panels/widget_brush_control.h"
#include "ui/panels/widget_brush_preview.h"
#include "ui/panels/widget_brush_size.h"
#include "ui/panels/widget_color.h"
#include "ui/dialogs/widget_color_choosers.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_palette.h"
#include "ui/panels/panel_wiring.h"

#include "engine/edit/engine_context.h"
#include "engine/support/held_keys.h"
#include "engine/brush/tool_settings.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace docks_with_fake_window_test {

class DocksWithFakeWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppContext::instance()->setLanguageWithoutTranslator(0);
        AppContext::instance()->setTranslationEnabled(true);
        vorn::ClearHeldKeys();
        fake = std::make_unique<testsupport::FakeWindowServices>();
    }
    void TearDown() override
    {
        panelRegistry() = PanelRegistry();
        fake.reset();
    }

    std::unique_ptr<testsupport::FakeWindowServices> fake;
};

TEST_F(DocksWithFakeWindowTest, LayerDockHandsItsButtonsToTheWindow)
{
    paneltest::PanelDocumentWindow document;
    fake->current = &document;
    std::unique_ptr<WidgetLayer> dock(static_cast<WidgetLayer*>(createLayerDockPanel(*fake)));
    EXPECT_EQ(panelRegistry().layerPanel, dock.get());
    EXPECT_EQ(fake->dropOverlays, 1);
    fake->changes.publish(DocumentChanges::Changes(DocumentChanges::LayerTree) | DocumentChanges::LayerProperties);

    // Each button triggers the window's action it was given, that one only.
    QAction* WidgetLayerBottom::*const kButtons[] = {
        &WidgetLayerBottom::actionAdd,       &WidgetLayerBottom::actionAdd8,      &WidgetLayerBottom::actionAdd1,
        &WidgetLayerBottom::actionAddMask,   &WidgetLayerBottom::actionAddStencil, &WidgetLayerBottom::actionAddFolder,
        &WidgetLayerBottom::actionDuplicate, &WidgetLayerBottom::actionMerge,     &WidgetLayerBottom::actionRemove,
    };
    constexpr std::size_t kButtonCount = std::size(kButtons);
    std::vector<std::unique_ptr<QAction>> commands;
    std::vector<int> triggered(kButtonCount, 0);
    for (std::size_t i = 0; i < kButtonCount; ++i) {
        commands.push_back(std::make_unique<QAction>());
        QObject::connect(commands.back().get(), &QAction::triggered, [&triggered, i] { ++triggered[i]; });
    }
    // Before the window hands its actions over, a button does nothing.
    dock->bottom->actionAdd->trigger();
    EXPECT_EQ(std::count(triggered.begin(), triggered.end(), 0), static_cast<long>(kButtonCount));
    for (std::size_t i = 0; i < kButtonCount; ++i)
        dock->bottom->setCommandAction(kButtons[i], commands[i].get());
    for (std::size_t i = 0; i < kButtonCount; ++i) {
        std::fill(triggered.begin(), triggered.end(), 0);
        // The mask entry is off the bar and its action unconnected; its slot
        // is what a caller reaches.
        if (kButtons[i] == &WidgetLayerBottom::actionAddMask)
            dock->bottom->onAddMask();
        else
            (dock->bottom->*kButtons[i])->trigger();
        for (std::size_t k = 0; k < kButtonCount; ++k)
            EXPECT_EQ(triggered[k], k == i ? 1 : 0) << "button " << i << ", command " << k;
    }
    // The halftone entry, retired from the menus, asks the window directly.
    fake->windowCommands.clear();
    dock->bottom->onAddHalftone();
    EXPECT_EQ(fake->windowCommands, std::vector<std::string>{"addHalftoneLayer"});
    // The window's commands change the document, not the dock.
    EXPECT_EQ(document.engine.Document()->LayerCount(), paneltest::kTreeLayers);

    // Gone with the dock: its subscription ends with it.
    dock.reset();
    fake->changes.publish(DocumentChanges::Changes(DocumentChanges::LayerTree) | DocumentChanges::Document);
}

TEST_F(DocksWithFakeWindowTest, ColourDockFollowsThePublishedForeColour)
{
    vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
    const vorn::TBpp32 saved = tools.ForeColor();
    std::unique_ptr<WidgetColor> dock(static_cast<WidgetColor*>(createColorDockPanel(*fake)));
    EXPECT_EQ(panelRegistry().colorPanel, dock.get());

    tools.SetForeColor(0xff40c080u);
    fake->changes.publish(DocumentChanges::ForeColour);
    EXPECT_EQ(dock->info->red->text(), QStringLiteral("64"));
    EXPECT_EQ(dock->info->green->text(), QStringLiteral("192"));
    EXPECT_EQ(dock->info->blue->text(), QStringLiteral("128"));
    tools.SetForeColor(saved);
}

TEST_F(DocksWithFakeWindowTest, BrushDocksTakeTheWindowsSizesAndEnterTheRegistry)
{
    fake->brushSizes = {1.0, 2.0, 4.0};
    std::unique_ptr<QWidget> list(createBrushDockPanel(*fake));
    std::unique_ptr<QWidget> control(createBrushControlDockPanel(*fake));
    std::unique_ptr<QWidget> preview(createBrushPreviewDockPanel(*fake));
    std::unique_ptr<QWidget> size(createBrushSizeDockPanel(*fake));

    EXPECT_EQ(panelRegistry().brushPanel, list.get());
    EXPECT_EQ(panelRegistry().brushControlPanel, control.get());
    EXPECT_EQ(panelRegistry().brushPreviewPanel, preview.get());
    EXPECT_EQ(panelRegistry().brushSizePanel, size.get());
    EXPECT_EQ(static_cast<WidgetBrushSize*>(size.get())->sizes, &fake->brushSizes);
    EXPECT_EQ(fake->dropOverlays, 1);
}

TEST_F(DocksWithFakeWindowTest, JoinedColourPanelsFollowEachOthersForeColour)
{
    vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
    const vorn::TBpp32 savedFore = tools.ForeColor();
    const vorn::TBpp32 savedBack = tools.BackColor();
    std::unique_ptr<WidgetColor> colour(static_cast<WidgetColor*>(createColorDockPanel(*fake)));
    std::unique_ptr<WidgetPalette> palette(static_cast<WidgetPalette*>(createPaletteDockPanel(*fake)));
    connectPanels(panelRegistry());
    palette->list->entries = {{0xffff0000u, L"red"}, {0xff0000ffu, L"blue"}};
    palette->list->layoutChildren();
    colour->resize(260, 140);
    colour->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(colour.get()));

    // A swap in the colour dock: the palette selects the new fore colour's swatch.
    tools.transparentColor = false;
    tools.SetForeColor(0xff0000ffu);
    tools.SetBackColor(0xffff0000u);
    QSignalSpy chosen(colour.get(), &WidgetColor::foreColourChosen);
    QTest::mouseClick(colour->info->foreBack, Qt::LeftButton);
    EXPECT_EQ(tools.ForeColor() | 0xff000000u, 0xffff0000u);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(palette->list->view.selectedIndex, 0);

    // A swatch added in the palette becomes the fore colour: the colour dock's fields follow.
    palette->add({0xff20c040u, L"green"});
    EXPECT_EQ(colour->info->red->text(), QStringLiteral("32"));
    EXPECT_EQ(colour->info->green->text(), QStringLiteral("192"));
    EXPECT_EQ(colour->info->blue->text(), QStringLiteral("64"));

    tools.SetForeColor(savedFore);
    tools.SetBackColor(savedBack);
}

} // namespace docks_with_fake_window_test
