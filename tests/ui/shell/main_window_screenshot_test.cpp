// Pictures of the main window for people to look at, kept in build/artifacts
// (never committed): the English window maximised with its menu bar and an
// opened menu, and the same in Japanese, German and Russian. Under a real X
// server (xvfb-run) they show the platform's decoration; under offscreen the
// widgets' own drawing.
#include "support/artifacts.h"
#include "menu_picture.h"
#include "app/app_context.h"
#include "app/desktop_opener.h"
#include "ui/shell/main_window.h"
#include "ui_main_window.h"

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QPainter>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace main_window_screenshot_test {

using test_support::artifactsFolder;
using menu_picture::windowWithMenu;

void shoot(int languageChoice, const QString& name)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tobrelunix"));
    QCoreApplication::setApplicationName(QStringLiteral("Tobrelunix"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QSettings(folder + QStringLiteral("/Language.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("language/index"), languageChoice);
    AppContext::instance()->setLanguageWithoutTranslator(0);
    AppContext::instance()->setTranslationEnabled(true);
    setDesktopOpener([](const QUrl&) { return true; });

    MainWindow window;
    window.setWindowTitle(QStringLiteral("Tobrelunix (32bit)"));
    const QImage picture = windowWithMenu(window, window.ui->menu_Layer);
    EXPECT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(artifactsFolder() + QLatin1Char('/') + name)) << name.toStdString();
    window.hide();
    setDesktopOpener({});
    AppContext::instance()->setLanguageWithoutTranslator(0);
    AppContext::instance()->setTranslationEnabled(true);
}

TEST(MainWindow_Screenshot, EnglishAndJapaneseMenus)
{
    shoot(1, QStringLiteral("main_window_en.png"));
    shoot(2, QStringLiteral("main_window_ja.png"));
}

// The longest menu texts among the languages are German and Russian ones.
TEST(MainWindow_Screenshot, GermanAndRussianMenus)
{
    shoot(8, QStringLiteral("main_window_de.png"));
    shoot(10, QStringLiteral("main_window_ru.png"));
}

}  // namespace main_window_screenshot_test
