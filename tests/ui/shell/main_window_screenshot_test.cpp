// Pictures of the main window for people to look at, kept in build/artifacts
// (never committed): the English window maximised with its menu bar and an
// opened menu, and the same in Japanese, German and Russian. Under a real X
// server (xvfb-run) they show the platform's decoration; under offscreen the
// widgets' own drawing.
#include "support/artifacts.h"
#include "support/picture_checks.h"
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

// The Layer menu's title as the menu bar shows it.
QString layerTitle(MainWindow& window)
{
    for (const QAction* action : window.menuBar()->actions())
        if (action->menu() == window.ui->menu_Layer)
            return action->text();
    return {};
}

// layerText: the Layer menu's title in the language shown.
void shoot(int languageChoice, const QString& name, const QString& layerText)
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
    EXPECT_EQ(layerTitle(window), layerText) << name.toStdString();
    EXPECT_EQ(picture.size(), window.size());
    // The opened menu lies over the window below its title, drawn with its
    // entries' texts.
    const QRect title = window.menuBar()->actionGeometry(window.ui->menu_Layer->menuAction());
    const QPoint below = window.menuBar()->mapTo(&window, title.bottomLeft());
    EXPECT_GT(test_support::coloursIn(picture, QRect(below, window.ui->menu_Layer->size())), 4) << name.toStdString();
    window.hide();
    setDesktopOpener({});
    AppContext::instance()->setLanguageWithoutTranslator(0);
    AppContext::instance()->setTranslationEnabled(true);
}

TEST(MainWindow_Screenshot, EnglishAndJapaneseMenus)
{
    shoot(1, QStringLiteral("main_window_en.png"), QStringLiteral("&Layer"));
    shoot(2, QStringLiteral("main_window_ja.png"), QStringLiteral("レイヤー(&L)"));
}

// The longest menu texts among the languages are German and Russian ones.
TEST(MainWindow_Screenshot, GermanAndRussianMenus)
{
    shoot(8, QStringLiteral("main_window_de.png"), QStringLiteral("Ebene(&L)"));
    shoot(10, QStringLiteral("main_window_ru.png"), QStringLiteral("Слой(&L)"));
}

}  // namespace main_window_screenshot_test
