// The panels over the change channel alone: a dock attached to a stand-in
// window's DocumentChanges follows engine commands run through the edit path
// and published as the main window publishes them, with no main window.
#include "panel_window_fixture.h"

#include "ui/kit/document_changes.h"
#include "ui/kit/panel_context.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_layer_list.h"
#include "ui/panels/widget_navi.h"

#include "engine/brush/tool_settings.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/engine_context.h"
#include "engine/edit/fill_clear_commands.h"
#include "engine/edit/layer_structure_commands.h"
#include "engine/support/update_flags.h"

#include <QEvent>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace document_changes_test {

using C = DocumentChanges::Change;
using Changes = DocumentChanges::Changes;

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* target) { target->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

class DocumentChangesTest : public paneltest::PanelWindowTest {
protected:
    // A shown layer dock over the tree document, short enough to scroll.
    void SetUp() override
    {
        PanelWindowTest::SetUp();
        openDocument();
        dock.reset(static_cast<WidgetLayer*>(createLayerDockPanel(*services)));
        dock->resize(240, 200);
        dock->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dock.get()));
        dock->list->rebuild();
    }
    void TearDown() override
    {
        dock.reset();
        PanelWindowTest::TearDown();
    }

    std::unique_ptr<WidgetLayer> dock;
};

TEST_F(DocumentChangesTest, EngineFlagsTranslateIntoTheirChangeSet)
{
    using namespace vorn::UpdateFlags;
    const struct {
        int flags;
        Changes changes;
    } kCases[] = {
        {0, {}},
        {CHILD | CHILD_R | SCROLL | SNAP, {}}, // the canvas window's own work
        {LAYER, Changes(C::LayerRows) | C::LayerPixels},
        {LAYER_R, Changes(C::LayerTree) | C::LayerPixels},
        {NAVI, Changes(C::Navigator) | C::LayerPixels},
        {NAVI_R, Changes(C::NavigatorImage) | C::LayerPixels},
        {MU_LAYERACTIVE, Changes(C::ActiveLayer)},
        {COLOR | COLOR_R, Changes(C::ColourPickers) | C::ForeColour},
        {BRUSH | BRUSHTIP | BRUSHLIST, Changes(C::Brush) | C::BrushTip | C::BrushList},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(DocumentChanges::fromEngineFlags(c.flags), c.changes) << c.flags;

    // An empty set reaches nobody.
    int heard = 0;
    DocumentChanges changes;
    QObject::connect(&changes, &DocumentChanges::changed, [&heard](Changes) { ++heard; });
    changes.publish({});
    EXPECT_EQ(heard, 0);
    changes.publish(C::Document);
    EXPECT_EQ(heard, 1);
}

TEST_F(DocumentChangesTest, LayerListShowsALayerAddedThroughTheEditPath)
{
    QScrollBar& scroll = *dock->list->scrollBar;
    const int rowHeight = dock->list->view.RowHeight();
    const int before = scroll.maximum();
    ASSERT_GT(before, 0) << "the list is meant to scroll";

    vorn::AddLayerByKind(panelEditContext(*document), vorn::kAdd32bpp);
    ASSERT_EQ(doc().LayerCount(), paneltest::kTreeLayers + 1);
    EXPECT_EQ(scroll.maximum(), before) << "nothing told the dock yet";
    refreshPanels(vorn::UpdateFlags::LAYER_R | vorn::UpdateFlags::NAVI_R);
    EXPECT_TRUE(QTest::qWaitFor([&] { return scroll.maximum() == before + rowHeight; }))
        << scroll.maximum() << " after " << before;

    // The new layer is the active one: the property bar and the row follow.
    refreshPanels(vorn::UpdateFlags::MU_LAYERACTIVE);
    const int topRow = (doc().LayerCount() - doc().ActiveIndex() - 1) * rowHeight;
    EXPECT_TRUE(QTest::qWaitFor([&] { return scroll.value() == topRow; })) << scroll.value();
}

TEST_F(DocumentChangesTest, StaleThumbnailIsDrawnOnceTheLayerIsStill)
{
    vorn::CMangaLayer& layer = *doc().ActiveLayer();
    (void)layer.TakeThumbnailDirty();
    PaintCounter counter(dock->list);

    vorn::CToolSettings& tools = *vorn::GetEngineContext()->tools;
    const vorn::TBpp32 saved = tools.ForeColor();
    tools.SetForeColor(0xff2060a0u);
    EXPECT_NE(vorn::FillSelectionForeColor(panelEditContext(*document)), 0);
    tools.SetForeColor(saved);
    ASSERT_EQ(layer.thumbnailDirty, 1) << "the fill changed no pixels";

    // A stroke's release names only the navigator: the thumbnail is not drawn
    // at once but when the layer has stayed still, and is fresh again then.
    refreshPanels(vorn::UpdateFlags::NAVI);
    const int paintsAtRelease = counter.paints;
    EXPECT_EQ(layer.thumbnailDirty, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return layer.thumbnailDirty == 0; }, WidgetLayer::kThumbnailSettleMs * 4));
    EXPECT_GT(counter.paints, paintsAtRelease);
}

TEST_F(DocumentChangesTest, NavigatorRendersTheEditedDocumentOnceItIsStill)
{
    std::unique_ptr<QWidget> navigator(createNavigatorDockPanel(*services));
    doc().GetDirtyRect().Clear();
    EXPECT_NE(vorn::FillSelectionForeColor(panelEditContext(*document)), 0);
    ASSERT_FALSE(doc().GetDirtyRect().IsNull()) << "the fill marked nothing to render";

    refreshPanels(vorn::UpdateFlags::NAVI);
    EXPECT_FALSE(doc().GetDirtyRect().IsNull()) << "rendered during the stroke";
    EXPECT_TRUE(QTest::qWaitFor([&] { return doc().GetDirtyRect().IsNull(); }, 10000))
        << "the navigator never rendered the edited document";
}

TEST_F(DocumentChangesTest, AnotherDocumentRestoresItsListScroll)
{
    doc().layerPanelScroll = dock->list->view.RowHeight();
    services->changes.publish(C::Document);
    EXPECT_EQ(dock->list->scrollBar->value(), doc().layerPanelScroll);

    // The dock gone, its subscription is gone with it.
    dock.reset();
    services->changes.publish(C::Document);
}

} // namespace document_changes_test
