// Dialogs under a real window manager: each kind opened and closed ten
// times through the main window comes back where it first appeared, to the
// pixel. Only a window manager's frame shows the fault this guards against
// (a frame position stored on hiding and set as the client position on
// showing, which moves every reopening up by the title bar), so the test
// runs itself again on a virtual X server with openbox; on its own the inner
// part is skipped.
#include "canvas_window_fixture.h"

#include "ui/dialogs/dialog_env.h"
#include "ui/dialogs/dialog_export.h"
#include "ui/dialogs/dialog_gauss.h"
#include "ui/dialogs/dialog_lens_blur.h"
#include "ui/dialogs/dialog_line_concent.h"
#include "ui/dialogs/dialog_text.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include <functional>

namespace dialog_placement_wm_test {

using canvas_window_fixture::CanvasWindowTest;

constexpr char kInnerRun[] = "TOBRELUNIX_PLACEMENT_UNDER_WM";

// Where a shown dialog's client area and frame are once the window manager
// has framed it.
struct Placed {
    QPoint client;
    QPoint frame;
};

class DialogPlacementUnderWm : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(kInnerRun))
            GTEST_SKIP() << "runs on a virtual X server with a window manager (DialogPlacement_WindowManager)";
        CanvasWindowTest::SetUp();
        // The window manager may still be starting: wait until it frames
        // the main window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->windowHandle()->frameMargins().top() > 0; }, 15000))
            << "no window manager framed the main window";
    }

    // Opens a dialog of type T by `open` ten times and closes it each time
    // untouched; the places it was shown at, in order.
    template <class T>
    std::vector<Placed> openTenTimes(const std::function<void()>& open)
    {
        std::vector<Placed> places;
        for (int i = 0; i < 10; ++i) {
            bool answered = false;
            test::answerNextModal<T>(
                [&places, &answered](T* dialog) {
                    answered = true;
                    // The platform window asks the X server for its frame;
                    // QWidget::frameGeometry may lag behind it.
                    const bool framed = QTest::qWaitForWindowExposed(dialog) && QTest::qWaitFor([dialog] {
                        return dialog->windowHandle()->frameMargins().top() > 0;
                    }, 5000);
                    EXPECT_TRUE(framed) << "the dialog was not framed";
                    places.push_back({dialog->geometry().topLeft(), dialog->windowHandle()->framePosition()});
                    dialog->reject();
                },
                15000);
            open();
            if (!answered)
                break;
        }
        return places;
    }

    static void expectStill(const std::vector<Placed>& places, const char* kind)
    {
        ASSERT_EQ(places.size(), 10u) << kind;
        for (size_t i = 1; i < places.size(); ++i) {
            const QPoint moved = places[i].client - places[0].client;
            EXPECT_LE(std::abs(moved.x()), 1) << kind << " opening " << i + 1;
            EXPECT_LE(std::abs(moved.y()), 1) << kind << " opening " << i + 1;
            EXPECT_EQ(places[i].frame - places[i].client, places[0].frame - places[0].client) << kind;
        }
    }
};

TEST_F(DialogPlacementUnderWm, EachKindReopensWhereItFirstAppeared)
{
    WidgetChild* child = newCanvas(5, QStringLiteral("72"));
    ASSERT_NE(child, nullptr);

    expectStill(openTenTimes<DialogNew>([this] { window->ui->action_FileNew->trigger(); }), "New");
    expectStill(openTenTimes<DialogExport>([this] { window->ui->action_FileExport->trigger(); }), "Export");
    expectStill(openTenTimes<DialogEnv>([this] { window->ui->action_FileEnv->trigger(); }), "Environment");
    expectStill(openTenTimes<DialogGauss>([this] { window->ui->action_FilterGauss->trigger(); }), "Gaussian");
    expectStill(openTenTimes<DialogLensBlur>([this] { window->ui->action_FilterLensBlur->trigger(); }), "Lens blur");
    expectStill(openTenTimes<DialogLineConcent>([this] { window->ui->action_FilterLineConcent->trigger(); }),
                "Concentration lines");

    window->setTextTool();
    const QPointF at(child->width() * 0.4, child->height() * 0.4);
    expectStill(openTenTimes<DialogText>([this, child, at] {
                    mouse(child, QEvent::MouseMove, at);
                    mouse(child, QEvent::MouseButtonPress, at);
                    mouse(child, QEvent::MouseButtonRelease, at);
                }),
                "Text");
}

// The outer run: this test program again, on its own X server with openbox,
// running only the test above.
TEST(DialogPlacement_WindowManager, DialogsReopenedTenTimesEndWhereTheyStarted)
{
    if (qEnvironmentVariableIsSet(kInnerRun))
        GTEST_SKIP() << "this is the inner run";
    for (const char* tool : {"xvfb-run", "openbox"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed; no window manager to frame the dialogs";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kInnerRun), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("PROGRAM"), QCoreApplication::applicationFilePath());
    // The window manager starts beside the tests, which wait until it frames
    // their window; it ends with them.
    const QString script = QStringLiteral(
        "openbox >/dev/null 2>&1 & wm=$!; "
        "\"$PROGRAM\" --gtest_filter=DialogPlacementUnderWm.* 2>&1; rc=$?; "
        "kill $wm; wait $wm 2>/dev/null; exit $rc");
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral("-s"),
                                           QStringLiteral("-screen 0 1280x800x24"), QStringLiteral("/bin/sh"),
                                           QStringLiteral("-c"), script});
    ASSERT_TRUE(run.waitForStarted(10000));
    const bool finished = run.waitForFinished(300000);
    if (!finished)
        run.kill();
    const QString output = QString::fromLocal8Bit(run.readAll());
    ASSERT_TRUE(finished) << "the run under the window manager did not end";
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace dialog_placement_wm_test
