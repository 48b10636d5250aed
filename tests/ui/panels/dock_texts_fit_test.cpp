// Every dock of the main window, built once in each of the 17 interface
// languages at the default font, over an open document, and laid out at
// its smallest and at its preferred size: no label, button, check box,
// combo item or list cell is narrower than its text, no control overlaps
// another or leaves its parent, and no text holds a control character.
// Pictures of the docks with a fault (framed in red) and of each dock at its
// smallest size in its widest language go to build/artifacts/dock_texts/.
#include "panel_window_fixture.h"
#include "support/artifacts.h"
#include "support/text_fit.h"

#include "ui/panels/brush_docks.h"
#include "ui/panels/widget_color.h"
#include "ui/panels/widget_layer.h"
#include "ui/panels/widget_material.h"
#include "ui/panels/widget_navi.h"
#include "ui/panels/widget_palette.h"
#include "ui/panels/widget_reference.h"

#include <QDir>
#include <QTest>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dock_texts_fit_test {

constexpr int kLanguages = 17;
const char* const kLanguageCodes[kLanguages] = {"en", "ja", "zh_Hans", "zh_Hant", "ko", "pt", "es", "de", "fr",
                                                "ru", "it", "th", "vi", "pl", "in", "ms", "tr"};

class DockTextsFitTest : public paneltest::PanelWindowTest {
protected:
    void TearDown() override
    {
        AppContext::instance()->setLanguageWithoutTranslator(0);
        PanelWindowTest::TearDown();
    }

    using Factory = std::function<QWidget*()>;

    // Every dock's content, built as the main window builds it.
    std::vector<std::pair<const char*, Factory>> docks()
    {
        testsupport::FakeWindowServices& main = *services;
        const QString settings = main.paths.settingsFolder;
        return {
            {"Brush", [&main] { return createBrushDockPanel(main); }},
            {"BrushControl", [&main] { return createBrushControlDockPanel(main); }},
            {"BrushPreview", [&main] { return createBrushPreviewDockPanel(main); }},
            {"BrushSize", [&main] { return createBrushSizeDockPanel(main); }},
            {"Color", [&main] { return createColorDockPanel(main); }},
            {"Layer", [&main] { return createLayerDockPanel(main); }},
            {"Navigator",
             [&main] {
                 // With its angle bar, shown while the pointer is over the dock.
                 auto* navi = static_cast<WidgetNavi*>(createNavigatorDockPanel(main));
                 navi->rotation->show();
                 return navi;
             }},
            {"Palette", [&main] { return createPaletteDockPanel(main); }},
            {"Reference", [&main] { return createReferenceDockPanel(main); }},
            {"Material", [settings] { return new WidgetMaterial(settings); }},
        };
    }
};

TEST_F(DockTextsFitTest, EveryDockShowsItsTextsWholeInEveryLanguage)
{
    openDocument();
    const QString folder = test_support::artifactsFolder() + QStringLiteral("/dock_texts");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const auto factories = docks();
    std::map<std::string, std::pair<QImage, int>> widest;
    int faults = 0;
    for (int language = 0; language < kLanguages; ++language) {
        AppContext::instance()->setLanguage(language);
        for (const auto& [name, build] : factories) {
            std::unique_ptr<QWidget> dock(build());
            dock->show();
            if (!QTest::qWaitForWindowExposed(dock.get())) {
                ADD_FAILURE() << name << " in " << kLanguageCodes[language] << " not shown";
                continue;
            }
            // The narrowest the dock area lets the dock become, and the size
            // it asks for.
            const QSize smallest = dock->minimumSizeHint().expandedTo(dock->minimumSize()).expandedTo(QSize(1, 1));
            const QSize preferred = dock->sizeHint().expandedTo(smallest);
            for (const QSize size : {smallest, preferred}) {
                SCOPED_TRACE(std::string(name) + " in " + kLanguageCodes[language] + " at " +
                             std::to_string(size.width()) + "x" + std::to_string(size.height()));
                dock->resize(size);
                QCoreApplication::processEvents();
                const std::vector<text_fit::Problem> problems = text_fit::findProblems(*dock);
                for (const text_fit::Problem& p : problems)
                    ADD_FAILURE() << qPrintable(text_fit::pathOf(p.widget)) << ": " << qPrintable(p.what);
                if (!problems.empty()) {
                    ++faults;
                    text_fit::pictureWithProblems(*dock, problems)
                        .save(folder + QStringLiteral("/fault_%1_%2_%3x%4.png")
                                           .arg(QLatin1String(name))
                                           .arg(QLatin1String(kLanguageCodes[language]))
                                           .arg(size.width())
                                           .arg(size.height()));
                }
                auto& best = widest[name];
                if (size == smallest && (best.first.isNull() || dock->width() > best.first.width()))
                    best = {dock->grab().toImage(), language};
            }
            dock->hide();
            dock.reset();
            // The docks register themselves; the next ones must not reach these.
            panelRegistry() = PanelRegistry();
        }
    }
    for (const auto& [name, shot] : widest)
        shot.first.save(folder + QStringLiteral("/%1_%2.png")
                                     .arg(QString::fromStdString(name))
                                     .arg(QLatin1String(kLanguageCodes[shot.second])));
    EXPECT_EQ(faults, 0);
}

} // namespace dock_texts_fit_test
