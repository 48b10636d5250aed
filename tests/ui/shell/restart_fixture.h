#pragma once
// The real main window closed and started again on the same settings
// folder, for the commands whose values must be written at once and found
// again by the next run.
#include "canvas_window_fixture.h"

#include "app/desktop_opener.h"

#include <QSettings>
#include <QVariant>

namespace restart_fixture {

class RestartTest : public canvas_window_fixture::CanvasWindowTest {
protected:
    void SetUp() override
    {
        // A restart before the start-up step has removed the start marker
        // would open the settings folder in a file browser.
        setDesktopOpener([](const QUrl&) { return true; });
        CanvasWindowTest::SetUp();
    }

    void TearDown() override
    {
        setDesktopOpener({});
        CanvasWindowTest::TearDown();
    }

    // Runs between the close and the start, while no window holds values.
    virtual void whileClosed() {}

    void restart()
    {
        EXPECT_TRUE(window->close());
        window.reset();
        whileClosed();
        startWindow();
    }

    // A value as Config.ini holds it now.
    QVariant stored(const char* key) const
    {
        return QSettings(window->paths.configIniPath, QSettings::IniFormat).value(QLatin1String(key));
    }
};

} // namespace restart_fixture
