// The navigator dock with a canvas window: buttons and the angle bar follow
// the view, a right drag of the real widget zooms, the wheel steps the zoom
// by its direction setting, and a change of the document reaches the
// miniature through the dirty rectangle.
#include "panel_window_fixture.h"

#include "ui/panels/widget_navi.h"

#include "app/debug_log.h"

#include "engine/document/engine_settings.h"
#include "engine/edit/engine_context.h"
#include "engine/support/numeric.h"
#include "engine/view/canvas_view.h"
#include "engine/view/view_transform.h"

#include <QAction>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace navigator_dock_test {

// Runs the navigator dock as an exposed widget and compares its buttons, angle bar and miniature
// with the state of the engine's view. makeDock() builds the dock from the fixture's services.
// transform() reaches the open document's view, so openDocument() has to come before it. The tests
// push state one way by calling updatePanel() or checkDirty() by hand, and the other way with
// slider, action, mouse and wheel input, then read the transform or the preview directly.
class NavigatorDockTest : public paneltest::PanelWindowTest {
protected:
    void TearDown() override
    {
        navi.reset();
        // The setting lives in the engine context and not in this fixture, so the value the wheel
        // test leaves behind is put back here, even when that test fails half way.
        vorn::GetEngineContext()->settings->invertWheel = false;
        PanelWindowTest::TearDown();
    }

    WidgetNavi& makeDock()
    {
        // The cast is unchecked and relies on the factory building a WidgetNavi. With a second
        // call the new dock exists before reset() destroys the old one.
        navi.reset(static_cast<WidgetNavi*>(createNavigatorDockPanel(*services)));
        navi->resize(200, 220);
        navi->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(navi.get()));
        return *navi;
    }

    vorn::CViewTransform& transform() { return *document->engine.View()->transform; }

    std::unique_ptr<WidgetNavi> navi;
};

TEST_F(NavigatorDockTest, AngleText)
{
    // The number is right-aligned to four characters, which -180 fills completely.
    const struct {
        int degrees;
        const char* text;
    } kCases[] = {{0, "   0 Degree"}, {45, "  45 Degree"}, {-45, " -45 Degree"}, {-180, "-180 Degree"}};
    for (const auto& c : kCases)
        EXPECT_EQ(WidgetNaviRot::angleText(c.degrees).toStdString(), c.text);
    WidgetNaviRot bar;
    EXPECT_EQ(bar.label->text(), QStringLiteral("   0 Degree")) << "at construction";
}

TEST_F(NavigatorDockTest, ButtonsAndAngleBarFollowTheView)
{
    WidgetNavi& dock = makeDock();
    dock.updatePanel();
    EXPECT_FALSE(dock.panel->actionZoomIn->isEnabled()) << "no document";
    EXPECT_FALSE(dock.rotation->slider->isEnabled());
    // Without a document the text has no padding, so it differs from the "   0 Degree" set at
    // construction.
    EXPECT_EQ(dock.rotation->label->text(), QStringLiteral("0 Degree"));

    openDocument();
    dock.updatePanel();
    for (QAction* a : {dock.panel->actionZoomIn, dock.panel->actionZoomOut, dock.panel->actionZoomInit,
                       dock.panel->actionLeft, dock.panel->actionRight, dock.panel->actionFlip})
        EXPECT_TRUE(a->isEnabled());
    EXPECT_FALSE(dock.panel->actionNorot->isEnabled()) << "nothing to clear";

    // Unmirrored, the slider runs against the view angle: 190 gives 360 - 190 = 170. Mirrored, it
    // runs with it: 190 - 360 = -170. 359.6 leaves 0.4, which the whole-degree slider shows as 0.
    const struct {
        double angle;
        bool mirrored;
        int slider;
    } kCases[] = {{359.6, false, 0}, {190.0, false, 170}, {190.0, true, -170}, {45.0, false, -45}};
    for (const auto& c : kCases) {
        transform().mirrorX = c.mirrored ? -1.0 : 1.0;
        transform().SetAngle(vorn::DegToRad(c.angle));
        dock.updatePanel();
        EXPECT_EQ(dock.rotation->slider->value(), c.slider) << c.angle << " mirrored " << c.mirrored;
        EXPECT_EQ(dock.panel->actionFlip->isChecked(), c.mirrored);
        // This holds for 359.6 too, where the slider reads 0: the button goes by the real angle,
        // not the rounded one.
        EXPECT_TRUE(dock.panel->actionNorot->isEnabled());
    }

    // The slider sets the angle: the opposite way round unless mirrored.
    transform().mirrorX = 1.0;
    // The last case left the slider at -45, so this is a real change; QSlider emits valueChanged
    // only when the value differs. 360 - 30 gives the 330 degrees expected.
    dock.rotation->slider->setValue(30);
    EXPECT_NEAR(transform().angle, vorn::DegToRad(330.0), 1e-9);
    EXPECT_EQ(dock.rotation->label->text(), QStringLiteral("  30 Degree"));
    dock.panel->actionNorot->trigger();
    EXPECT_EQ(transform().angle, 0.0);
    dock.panel->actionFlip->trigger();
    EXPECT_TRUE(transform().IsMirrored());
}

TEST_F(NavigatorDockTest, RightDragUpTenPixelsZoomsByNinePercentLess)
{
    WidgetNavi& dock = makeDock();
    openDocument();
    dock.main->updateThumbnail(true);
    // From a zoom of 1.0 the factor can be read off directly: 10 pixels up at one percent each
    // gives 0.9.
    transform().SetZoom(1.0);
    QWidget* mini = dock.main;
    const QPoint start(mini->width() / 2, mini->height() / 2);
    press(mini, Qt::RightButton, start);
    EXPECT_DOUBLE_EQ(transform().zoom, 1.0);
    move(mini, start - QPoint(0, 10), Qt::RightButton);
    EXPECT_NEAR(transform().zoom, 0.9, 1e-12);
    release(mini, Qt::RightButton, start - QPoint(0, 10));
    EXPECT_EQ(dock.main->dragMode, 0);
    EXPECT_TRUE(document->calls.contains(QStringLiteral("invalidateView")));
}

TEST_F(NavigatorDockTest, WheelStepsTheZoomByItsDirectionSetting)
{
    WidgetNavi& dock = makeDock();
    openDocument();
    // sendEvent() delivers synchronously, so the zoom can be read right after the call. The delta
    // goes in as the angle delta; the pixel delta stays empty.
    auto wheel = [&dock](int delta) {
        QWheelEvent e(QPointF(10, 10), dock.main->mapToGlobal(QPoint(10, 10)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(dock.main, &e);
    };
    transform().SetZoom(1.0);
    wheel(-120);
    const double in = transform().zoom;
    EXPECT_GT(in, 1.0) << "toward the user zooms in";
    wheel(-2000);
    EXPECT_GT(transform().zoom, in) << "one step whatever the size";
    const double before = transform().zoom;
    wheel(0);
    EXPECT_EQ(transform().zoom, before) << "no delta, no step";
    // The same event that zoomed in above must now zoom out.
    vorn::GetEngineContext()->settings->invertWheel = true;
    wheel(-120);
    EXPECT_LT(transform().zoom, before);
}

TEST_F(NavigatorDockTest, AChangedDocumentReachesTheMiniature)
{
    WidgetNavi& dock = makeDock();
    openDocument();
    dock.main->updateThumbnail(true);
    vorn::CMangaDocument& d = doc();
    // This reference is kept across checkDirty(), so the test relies on the preview being
    // repainted in the same image object.
    const vorn::CImage32& preview = *d.previewScratch;
    const vorn::TBpp32 before = preview.GetPixel(preview.width / 2, preview.height / 2);
    // A stroke's worth of change: the pixels, their levels, the dirty mark.
    vorn::CMangaLayer& top = *d.GetLayer(7);
    ASSERT_TRUE(top.store32.FillRect(0, 0, d.width, d.height, 0xff0000ffu));
    // The miniature is composited from the layers' reduced levels, so they have to follow the fill
    // before checkDirty() runs.
    top.RebuildLevels();
    d.MarkDirty(0, 0, d.width, d.height);
    DebugLog::instance().setLogging(true);
    // The log is shared, so it is emptied first; a line found below then comes from this
    // checkDirty().
    DebugLog::instance().clear();
    dock.main->checkDirty();
    EXPECT_NE(preview.GetPixel(preview.width / 2, preview.height / 2), before);
    EXPECT_EQ(preview.GetPixel(preview.width / 2, preview.height / 2), 0xff0000ffu);
    EXPECT_TRUE(d.GetDirtyRect().IsNull());
    EXPECT_TRUE(DebugLog::instance().lines().join(QString()).contains(QStringLiteral("CheckDirty: ")));
    DebugLog::instance().setLogging(false);

    // Nothing dirty, or a locked document: nothing to do.
    ASSERT_TRUE(top.store32.FillRect(0, 0, d.width, d.height, 0xff00ff00u));
    top.RebuildLevels();
    // The layer is green now but nothing was marked dirty, so the preview keeps the blue of the
    // first change.
    dock.main->checkDirty();
    EXPECT_EQ(preview.GetPixel(preview.width / 2, preview.height / 2), 0xff0000ffu);
    // This time there is a dirty rectangle, which leaves the lock as the reason for the blue to
    // stay.
    d.MarkDirty(0, 0, 4, 4);
    d.documentLock = 1;
    dock.main->checkDirty();
    EXPECT_EQ(preview.GetPixel(preview.width / 2, preview.height / 2), 0xff0000ffu);
    d.documentLock = 0;
}

TEST_F(NavigatorDockTest, TheAngleBarShowsWhileThePointerIsOverTheDock)
{
    WidgetNavi& dock = makeDock();
    // isHidden() reports the bar's own hide state, whatever the visibility of its parents.
    EXPECT_TRUE(dock.rotation->isHidden());
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&dock, &enter);
    EXPECT_FALSE(dock.rotation->isHidden());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&dock, &leave);
    EXPECT_TRUE(dock.rotation->isHidden());
    services->options.showNaviRot = true;
    dock.updateRotationControl();
    // With the option on, the same leave event that hid the bar above must leave it shown.
    QCoreApplication::sendEvent(&dock, &leave);
    EXPECT_FALSE(dock.rotation->isHidden()) << "always shown by the setting";
}

}  // namespace navigator_dock_test
