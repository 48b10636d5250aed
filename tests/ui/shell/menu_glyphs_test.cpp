// The main window's menus in the Asian interface languages: every menu text
// must come out in real glyphs with the fonts the set-up script installs (a
// missing font shows empty boxes, which no string comparison notices), and a
// picture of the window with its Layer menu open is kept in build/artifacts
// for people to look at (never committed).
#include "support/artifacts.h"
#include "support/picture_checks.h"
#include "menu_picture.h"
#include "app/app_context.h"
#include "app/desktop_opener.h"
#include "ui/shell/main_window.h"
#include "ui_main_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGlyphRun>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace menu_glyphs_test {

using test_support::artifactsFolder;
using menu_picture::windowWithMenu;

struct LanguageCase {
    const char* code;
    int storedChoice; // "language/index" of Language.ini: language index + 1
    const char* layerTitle; // the Layer menu's title in the menu bar (UTF-8)
};

const LanguageCase kLanguages[] = {
    {"ja", 2, "レイヤー(&L)"}, {"zh_Hans", 3, "图层(&L)"}, {"zh_Hant", 4, "圖層(&L)"}, {"ko", 5, "레이어(&L)"},
    {"th", 12, "เลเยอร์(&L)"},  {"vi", 13, "Lớp(&L)"},     {"in", 15, "Layer (&L)"},  {"ms", 16, "Lapisan(&L)"},
};

// The menu text if the font and its fallbacks draw any of its characters as
// the missing-glyph box (glyph 0), else empty. The mnemonic marker and the shortcut after the
// tab are not drawn as typed, so they are left out.
QString missingGlyphs(const QString& menuText, const QFont& font)
{
    QString text = menuText.section(QLatin1Char('\t'), 0, 0);
    text.remove(QLatin1Char('&'));
    if (text.trimmed().isEmpty())
        return {};
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (quint32 glyph : run.glyphIndexes()) {
            if (glyph == 0)
                return text;
        }
    }
    return {};
}

void collectMissing(const QMenu* menu, QStringList& missing)
{
    const QString title = missingGlyphs(menu->title(), menu->font());
    if (!title.isEmpty())
        missing << title;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (action->menu()) {
            collectMissing(action->menu(), missing);
            continue;
        }
        const QString text = missingGlyphs(action->text(), menu->font());
        if (!text.isEmpty())
            missing << text;
    }
}

class MenuGlyphs : public ::testing::TestWithParam<LanguageCase> {
protected:
    void SetUp() override
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Tobrelunix"));
        QCoreApplication::setApplicationName(QStringLiteral("Tobrelunix"));
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QSettings(folder + QStringLiteral("/Language.ini"), QSettings::IniFormat)
            .setValue(QStringLiteral("language/index"), GetParam().storedChoice);
        AppContext::instance()->setLanguageWithoutTranslator(0);
        AppContext::instance()->setTranslationEnabled(true);
        setDesktopOpener([](const QUrl&) { return true; });
    }

    void TearDown() override
    {
        setDesktopOpener({});
        AppContext::instance()->setLanguageWithoutTranslator(0);
        AppContext::instance()->setTranslationEnabled(true);
    }
};

TEST_P(MenuGlyphs, EveryMenuTextHasGlyphsAndThePictureIsKept)
{
    MainWindow window;
    window.setWindowTitle(QStringLiteral("Tobrelunix (32bit)"));
    ASSERT_NE(window.ui->menu_Layer->title(), QStringLiteral("Layer(&L)"))
        << "the window did not switch to " << GetParam().code;
    EXPECT_EQ(window.ui->menu_Layer->menuAction()->text(), QString::fromUtf8(GetParam().layerTitle));

    QStringList missing;
    for (const QAction* action : window.menuBar()->actions()) {
        if (action->menu())
            collectMissing(action->menu(), missing);
    }
    EXPECT_TRUE(missing.isEmpty()) << "drawn as boxes: " << missing.join(QStringLiteral(" | ")).toStdString();

    const QImage picture = windowWithMenu(window, window.ui->menu_Layer);
    const QString name = QStringLiteral("main_window_menu_%1.png").arg(QLatin1String(GetParam().code));
    EXPECT_TRUE(picture.save(artifactsFolder() + QLatin1Char('/') + name)) << name.toStdString();
    // The menu bar's title is drawn where the bar puts it.
    const QRect title = window.menuBar()->actionGeometry(window.ui->menu_Layer->menuAction());
    EXPECT_GT(test_support::coloursIn(picture, QRect(window.menuBar()->mapTo(&window, title.topLeft()), title.size())), 2);
    window.hide();
}

INSTANTIATE_TEST_SUITE_P(AsianLanguages, MenuGlyphs, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.code); });

} // namespace menu_glyphs_test
