// File > Environment Settings and Brush Environment Settings through the
// real main window: a stored rotation step the dialog does not offer, every
// value acting from the next event on (the view, the wheel, the menus, the
// panels, the titles, auto-save, the text engine, the pen, the right button
// and the pressure curve), Cancel changing nothing, and every value written
// at once and found again by the next run.
#include "restart_fixture.h"

#include "engine/brush/tool_settings.h"
#include "engine/document/engine_settings.h"
#include "engine/file/autosave_controller.h"
#include "engine/history/manga_history.h"
#include "engine/text/text_engine.h"
#include "engine/view/tool_controller.h"
#include "engine/view/view_transform.h"
#include "ui/canvas/widget_central.h"
#include "ui/dialogs/dialog_env.h"
#include "ui/dialogs/dialog_env_brush.h"
#include "ui/dialogs/dialog_text.h"
#include "ui/dialogs/widget_brush_gamma.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_navi.h"
#include "ui/toolbars/option_bar_controls.h"
#include "ui/panels/panel_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

namespace preference_commands_test {

class PreferenceCommandsTest : public restart_fixture::RestartTest {
protected:
    void TearDown() override
    {
        // The engine's settings outlive a main window; the next test starts
        // from the program's defaults.
        vorn::CEngineContext& engine = *vorn::GetEngineContext();
        engine.settings->zoomDir = 0;
        engine.tools->pressureGamma = 1.0;
        engine.tools->tabletCoordMode = false;
        vorn::UseGdiTextEngine();
        RestartTest::TearDown();
    }

    void runEnv(std::function<void(DialogEnv*)> answer)
    {
        test::answerNextModal<DialogEnv>(std::move(answer));
        window->ui->action_FileEnv->trigger();
    }

    void runEnvBrush(std::function<void(DialogEnvBrush*)> answer)
    {
        test::answerNextModal<DialogEnvBrush>(std::move(answer));
        window->ui->action_FileEnvBrush->trigger();
    }

    static void clickCurve(WidgetBrushGamma* curve, int x)
    {
        QTest::mouseClick(curve, Qt::LeftButton, Qt::NoModifier, QPoint(x, curve->height() / 2));
    }
};

int paintedPixels(const WidgetChild& child)
{
    int painted = 0;
    const vorn::CMangaLayer& layer = *child.document()->ActiveLayer();
    for (int y = 0; y < child.document()->height; ++y)
        for (int x = 0; x < child.document()->width; ++x)
            painted += (layer.store32.GetPixel(x, y) >> 24) > 127 ? 1 : 0;
    return painted;
}

TEST_F(PreferenceCommandsTest, RotateSixtyShowsNinetyAndEveryPreferenceSurvivesARestart)
{
    {
        const QString config = window->paths.configIniPath;
        EXPECT_TRUE(window->close());
        window.reset();
        QSettings file(config, QSettings::IniFormat);
        file.setValue(QStringLiteral("env/rotate"), 60);
        file.sync();
    }
    window = std::make_unique<MainWindow>();
    window->show();
    vorn::CEngineContext& engine = *vorn::GetEngineContext();
    EXPECT_EQ(engine.settings->rotateStep, 60) << "60 lies within 1..90 and is read as it is";

    bool shown = false;
    runEnv([&shown](DialogEnv* dialog) {
        shown = true;
        EXPECT_EQ(dialog->rotationCombo->currentText(), QStringLiteral("90"));
        // Every other control away from its default.
        dialog->invertCheck->setChecked(true);
        dialog->zoomTypeCombo->setCurrentIndex(0);
        dialog->zoomDirCombo->setCurrentIndex(1);
        dialog->editModeCombo->setCurrentIndex(1);
        dialog->antiAliasCheck->setChecked(false);
        dialog->naviCheck->setChecked(true);
        dialog->fullPathCheck->setChecked(true);
        dialog->autoSaveCheck->setChecked(false);
        dialog->accept();
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(engine.settings->rotateStep, 90);
    // Written at once, as a crash would find it.
    EXPECT_EQ(stored("env/rotate").toInt(), 90);
    EXPECT_TRUE(stored("env/pro").toBool());

    shown = false;
    runEnvBrush([&shown](DialogEnvBrush* dialog) {
        shown = true;
        dialog->coordCombo->setCurrentIndex(1);
        dialog->nativePressureCheck->setChecked(false);
        dialog->mouseOnTabletCheck->setChecked(true);
        dialog->ignoreTabletCheck->setChecked(true);
        dialog->rightButtonCombo->setCurrentIndex(0);
        dialog->huionCheck->setChecked(true);
        clickCurve(dialog->gamma, dialog->gamma->width() - 1);
        dialog->accept();
    });
    ASSERT_TRUE(shown);
    EXPECT_NEAR(stored("env/brushPressureGamma").toDouble(), 4.0, 0.05);
    EXPECT_FALSE(stored("env/rightSpoit").toBool());

    restart();
    const vorn::CEngineSettings& settings = *engine.settings;
    const vorn::CToolSettings& tools = *engine.tools;
    const MainOptions& options = window->options;
    EXPECT_TRUE(settings.invertWheel);
    EXPECT_EQ(settings.rotateStep, 90);
    EXPECT_EQ(settings.zoomType, 0);
    EXPECT_EQ(settings.zoomDir, 1);
    EXPECT_TRUE(options.proMode);
    EXPECT_TRUE(window->ui->action_LayerAdd8->isVisible());
    EXPECT_FALSE(options.initAA);
    EXPECT_TRUE(options.showNaviRot);
    EXPECT_TRUE(options.fullPath);
    EXPECT_FALSE(options.autoSave);
    EXPECT_FALSE(window->autoSave->enabled);
    EXPECT_TRUE(vorn::IsGdiTextEngineCurrent());
    EXPECT_EQ(options.brushCoord, 1);
    EXPECT_FALSE(options.enableNativePressure);
    EXPECT_TRUE(options.triggerMouseOnTablet);
    EXPECT_TRUE(options.IgnoreTabletEvent);
    EXPECT_FALSE(settings.rightSpoit);
    EXPECT_TRUE(options.huion);
    EXPECT_FALSE(tools.huionTablet);
    EXPECT_NEAR(tools.pressureGamma, 4.0, 0.05);
    WidgetNavi* navi = panelRegistry().naviPanel;
    ASSERT_NE(navi, nullptr);
    EXPECT_TRUE(navi->rotation->isVisibleTo(navi)) << "the rotation bar follows the setting from the start";

    // The dialogs open on what the run read.
    runEnv([](DialogEnv* dialog) {
        EXPECT_TRUE(dialog->invertCheck->isChecked());
        EXPECT_EQ(dialog->rotationCombo->currentText(), QStringLiteral("90"));
        EXPECT_EQ(dialog->zoomDirCombo->currentIndex(), 1);
        EXPECT_EQ(dialog->editModeCombo->currentIndex(), 1);
        EXPECT_FALSE(dialog->antiAliasCheck->isChecked());
        EXPECT_TRUE(dialog->naviCheck->isChecked());
        EXPECT_TRUE(dialog->fullPathCheck->isChecked());
        EXPECT_FALSE(dialog->autoSaveCheck->isChecked());
        dialog->reject();
    });
    runEnvBrush([](DialogEnvBrush* dialog) {
        EXPECT_EQ(dialog->coordCombo->currentIndex(), 1);
        EXPECT_FALSE(dialog->nativePressureCheck->isChecked());
        EXPECT_TRUE(dialog->mouseOnTabletCheck->isChecked());
        EXPECT_TRUE(dialog->ignoreTabletCheck->isChecked());
        EXPECT_EQ(dialog->rightButtonCombo->currentIndex(), 0);
        EXPECT_TRUE(dialog->huionCheck->isChecked());
        EXPECT_NEAR(dialog->gamma->gamma, 4.0, 0.05);
        dialog->reject();
    });
}

TEST_F(PreferenceCommandsTest, CancelChangesNothingNotEvenTheTextEngine)
{
    vorn::UseQtTextEngine();
    // The start-up step writes its own settings half a second after the
    // show, later on a loaded machine: compare with the file after it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->startupTimerId == 0; }));
    QCoreApplication::processEvents();
    const QByteArray before = [this] {
        QFile file(window->paths.configIniPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    runEnv([](DialogEnv* dialog) {
        dialog->rotationCombo->setCurrentIndex(3);
        dialog->editModeCombo->setCurrentIndex(1);
        dialog->autoSaveCheck->setChecked(false);
        dialog->reject();
    });
    runEnvBrush([](DialogEnvBrush* dialog) {
        clickCurve(dialog->gamma, 0);
        dialog->huionCheck->setChecked(true);
        dialog->reject();
    });
    const vorn::CEngineContext& engine = *vorn::GetEngineContext();
    EXPECT_EQ(engine.settings->rotateStep, 30);
    EXPECT_FALSE(window->options.proMode);
    EXPECT_TRUE(window->autoSave->enabled);
    EXPECT_DOUBLE_EQ(engine.tools->pressureGamma, 1.0);
    EXPECT_FALSE(window->options.huion);
    EXPECT_FALSE(vorn::IsGdiTextEngineCurrent());
    QFile after(window->paths.configIniPath);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST_F(PreferenceCommandsTest, EnvironmentValuesActAtOnce)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    const QString path = QDir::tempPath() + QStringLiteral("/sketches/cover.kvx");
    child->document()->name = path.toStdWString();
    child->updateWindowTitle(QString());
    QMdiSubWindow* sub = window->central->mdiArea->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->windowTitle().contains(path));
    vorn::UseQtTextEngine();

    runEnv([](DialogEnv* dialog) {
        dialog->rotationCombo->setCurrentIndex(1); // 45 degrees
        dialog->invertCheck->setChecked(true);
        dialog->editModeCombo->setCurrentIndex(1);
        dialog->naviCheck->setChecked(true);
        dialog->fullPathCheck->setChecked(true);
        dialog->autoSaveCheck->setChecked(false);
        dialog->accept();
    });

    // The next view rotation turns by the new step (clockwise: the angle
    // falls below 0 and wraps).
    window->ui->action_ViewRight->trigger();
    EXPECT_NEAR(child->editor().View()->transform->angle * 180.0 / M_PI, 315.0, 1e-6);
    // A notch away from the user now zooms in.
    const double zoom = child->editor().View()->transform->zoom;
    QWheelEvent wheel(QPointF(100, 100), child->mapToGlobal(QPoint(100, 100)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(child, &wheel);
    EXPECT_GT(child->editor().View()->transform->zoom, zoom);
    // Professional mode: the 8-bit and 1-bit layers in the menu and the
    // layer dock's bottom bar.
    EXPECT_TRUE(window->ui->action_LayerAdd8->isVisible());
    EXPECT_TRUE(window->ui->action_LayerAdd1->isVisible());
    WidgetLayer* layers = panelRegistry().layerPanel;
    ASSERT_NE(layers, nullptr);
    EXPECT_TRUE(layers->bottom->actionAdd8->isVisible());
    WidgetNavi* navi = panelRegistry().naviPanel;
    ASSERT_NE(navi, nullptr);
    EXPECT_TRUE(navi->rotation->isVisibleTo(navi));
    EXPECT_TRUE(sub->windowTitle().contains(path)) << sub->windowTitle().toStdString();
    EXPECT_FALSE(window->autoSave->enabled);
    EXPECT_TRUE(vorn::IsGdiTextEngineCurrent());

    // And back: standard mode hides the layer kinds again.
    runEnv([](DialogEnv* dialog) {
        dialog->editModeCombo->setCurrentIndex(0);
        dialog->naviCheck->setChecked(false);
        dialog->accept();
    });
    EXPECT_FALSE(window->ui->action_LayerAdd8->isVisible());
    EXPECT_FALSE(layers->bottom->actionAdd8->isVisible());
    EXPECT_FALSE(navi->rotation->isVisibleTo(navi));
}

TEST_F(PreferenceCommandsTest, PenPreferencesActAtTheNextEvent)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    vorn::CEngineContext& engine = *vorn::GetEngineContext();
    engine.tools->CurrentBrush()->SetSizeParams(30.0, true, false, 0.0);
    const double x0 = child->width() * 0.2;
    const double x1 = child->width() * 0.7;
    const auto penStroke = [&](double y, double pressure) {
        pen(child, QEvent::TabletPress, QPointF(x0, y), pressure);
        for (int i = 1; i <= 30; ++i)
            pen(child, QEvent::TabletMove, QPointF(x0 + (x1 - x0) * i / 30, y), pressure);
        pen(child, QEvent::TabletRelease, QPointF(x1, y), 0.0);
    };

    // The pressure curve acts at the next stroke: a half-pressed pen
    // paints far thinner under the hardest curve.
    penStroke(child->height() * 0.25, 0.5);
    const int linear = paintedPixels(*child);
    ASSERT_GT(linear, 0);
    runEnvBrush([](DialogEnvBrush* dialog) {
        clickCurve(dialog->gamma, dialog->gamma->width() - 1);
        dialog->accept();
    });
    penStroke(child->height() * 0.6, 0.5);
    const int hard = paintedPixels(*child) - linear;
    EXPECT_GT(hard, 0);
    EXPECT_LT(hard * 2, linear) << linear << " " << hard;

    // The right button: erasing instead of picking a colour.
    runEnvBrush([](DialogEnvBrush* dialog) {
        dialog->rightButtonCombo->setCurrentIndex(0);
        dialog->accept();
    });
    EXPECT_FALSE(engine.settings->rightSpoit);
    const double y = child->height() * 0.25;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(x0, y), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(child, &press);
    for (int i = 1; i <= 30; ++i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x0 + (x1 - x0) * i / 30, y), Qt::NoButton, Qt::RightButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(child, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(x1, y), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(child, &release);
    const QPoint middle = docPoint(*child, QPointF((x0 + x1) / 2, y));
    EXPECT_EQ(alphaAt(*child, middle), 0) << "the right-button drag erased the first stroke";

    // The HUION switch: the pen's eraser end no longer changes the tool.
    runEnvBrush([](DialogEnvBrush* dialog) {
        dialog->huionCheck->setChecked(true);
        dialog->accept();
    });
    EXPECT_FALSE(engine.tools->huionTablet);
    window->onPenTail(true);
    EXPECT_EQ(window->currentToolIndex(), 0);

    // Mouse coordinates: the next pen sample switches the tool controller
    // to the positions of the window's own press, move and release.
    runEnvBrush([](DialogEnvBrush* dialog) {
        dialog->coordCombo->setCurrentIndex(1);
        dialog->accept();
    });
    EXPECT_FALSE(engine.tools->tabletCoordMode);
    pen(child, QEvent::TabletMove, QPointF(x0, y), 0.0);
    EXPECT_TRUE(engine.tools->tabletCoordMode);

    // Ignoring tablet events: a pen stroke no longer paints.
    runEnvBrush([](DialogEnvBrush* dialog) {
        dialog->coordCombo->setCurrentIndex(0);
        dialog->ignoreTabletCheck->setChecked(true);
        dialog->accept();
    });
    const std::vector<vorn::TBpp32> before = layerPixels(*child);
    penStroke(child->height() * 0.8, 0.9);
    EXPECT_EQ(layerPixels(*child), before);
}

TEST_F(PreferenceCommandsTest, NativePressureAndTabletWithMouseActAtTheNextEvent)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);
    vorn::GetEngineContext()->tools->CurrentBrush()->SetSizeParams(30.0, true, false, 0.0);
    // A mouse drag with a light pen pressure stored: thin while the native
    // pressure is used, full width once it is not.
    const auto mouseStroke = [&](double y) {
        const int before = paintedPixels(*child);
        child->setPenPressure(0.1, false);
        drag(child, QPointF(child->width() * 0.2, y), QPointF(child->width() * 0.7, y), 30);
        return paintedPixels(*child) - before;
    };
    const int light = mouseStroke(child->height() * 0.2);
    runEnvBrush([](DialogEnvBrush* dialog) {
        dialog->nativePressureCheck->setChecked(false);
        dialog->accept();
    });
    const int full = mouseStroke(child->height() * 0.5);
    EXPECT_GT(light, 0);
    EXPECT_GT(full, light * 2) << light << " " << full;

    // With the tablet and the mouse at once, a pen tap is a press and
    // release of the window itself: with the text tool it places a text.
    runEnvBrush([](DialogEnvBrush* dialog) {
        dialog->mouseOnTabletCheck->setChecked(true);
        dialog->accept();
    });
    // A pen stroke still paints, as one undo step.
    const int painted = paintedPixels(*child);
    const int steps = child->editor().History()->count;
    const double y = child->height() * 0.7;
    pen(child, QEvent::TabletPress, QPointF(child->width() * 0.2, y), 0.8);
    for (int i = 1; i <= 30; ++i)
        pen(child, QEvent::TabletMove, QPointF(child->width() * (0.2 + 0.5 * i / 30), y), 0.8);
    pen(child, QEvent::TabletRelease, QPointF(child->width() * 0.7, y), 0.0);
    EXPECT_GT(paintedPixels(*child), painted + 100);
    EXPECT_EQ(child->editor().History()->count, steps + 1);

    window->setTextTool();
    const int layers = child->document()->LayerCount();
    bool asked = false;
    test::answerNextModal<DialogText>([&asked](DialogText* dialog) {
        asked = true;
        dialog->reject();
    });
    const QPointF at(child->width() * 0.4, child->height() * 0.8);
    pen(child, QEvent::TabletPress, at, 0.5);
    pen(child, QEvent::TabletRelease, at, 0.0);
    EXPECT_TRUE(asked) << "the pen tap asked for a new text";
    EXPECT_EQ(child->document()->LayerCount(), layers) << "cancelled: no text layer stays";
}

TEST_F(PreferenceCommandsTest, AntiAliasingAtStartUpTurnsTheFourBoxesOnWhateverWasKept)
{
    const auto boxes = [this] {
        const OptionBarControls& bars = *window->optionBars;
        return std::vector<QCheckBox*>{bars.brushAACheck, bars.fillAACheck, bars.selectAACheck,
                                       bars.selectPenAACheck};
    };
    const auto uncheckAll = [&] {
        for (QCheckBox* box : boxes())
            box->setChecked(false);
        window->applyToolOptions();
    };
    // On (the default): the boxes left unchecked at the close come back on.
    uncheckAll();
    restart();
    for (QCheckBox* box : boxes())
        EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
    EXPECT_TRUE(vorn::GetEngineContext()->tools->brushAA);

    // Off: the kept state holds.
    runEnv([](DialogEnv* dialog) {
        dialog->antiAliasCheck->setChecked(false);
        dialog->accept();
    });
    uncheckAll();
    restart();
    for (QCheckBox* box : boxes())
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    EXPECT_FALSE(vorn::GetEngineContext()->tools->brushAA);
}

} // namespace preference_commands_test
