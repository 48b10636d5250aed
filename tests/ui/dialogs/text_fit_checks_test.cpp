// The checks the language sweeps of the dialogs and docks rely on: each kind
// of cut text is found in a small window made to show it, and a window laid
// out by its layouts shows none.
#include "support/text_fit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace text_fit_checks_test {

// The same caption has to fit when a layout sizes the window and be cut in the narrow cases, so it
// must stay wider than the widths of 60 to 150 pixels set below.
const QString kLong = QStringLiteral("A caption far too long for the room it is given");

// Shows the window, then the problems the checks find in it.
std::vector<text_fit::Problem> problemsOf(QWidget& window)
{
    // Layouts settle their geometry when the window is shown, so the search has to come after the
    // exposure. A failed wait is recorded but does not stop the search.
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    return text_fit::findProblems(window);
}

TEST(TextFit_Checks, EachKindOfCutTextIsFoundAndALaidOutWindowHasNone)
{
    struct Case {
        const char* name;
        std::function<void(QWidget&)> build; // fills the window
        const char* found;                   // a word of the problem's text, null: none
    };
    const Case cases[] = {
        {"laid out", [](QWidget& w) {
             // The layout belongs to the window and hands it the widgets added without a parent,
             // so they are freed with it. No size is set: the window takes what the layout asks
             // for.
             auto* rows = new QVBoxLayout(&w);
             rows->addWidget(new QLabel(kLong));
             rows->addWidget(new QCheckBox(kLong));
             auto* combo = new QComboBox;
             combo->addItems({QStringLiteral("short"), kLong});
             rows->addWidget(combo);
             rows->addWidget(new QPushButton(QStringLiteral("OK")));
         }, nullptr},
        {"label of a fixed width", [](QWidget& w) {
             auto* rows = new QVBoxLayout(&w);
             auto* label = new QLabel(kLong);
             label->setFixedWidth(60);
             rows->addWidget(label);
         }, "needs"},
        {"check box in a window too narrow", [](QWidget& w) {
             // There is no layout here, so the geometry given by hand stays as set. The window
             // gets the box's size, which leaves the cut caption as the fault rather than a box
             // reaching out.
             auto* box = new QCheckBox(kLong, &w);
             box->setGeometry(0, 0, 80, 30);
             w.setFixedSize(80, 30);
         }, "needs"},
        {"push button squeezed", [](QWidget& w) {
             auto* button = new QPushButton(kLong, &w);
             button->setGeometry(0, 0, 60, 30);
             w.setFixedSize(60, 30);
         }, "needs"},
        {"combo item wider than the box", [](QWidget& w) {
             auto* rows = new QVBoxLayout(&w);
             auto* combo = new QComboBox;
             // The first item added becomes the current one, so the visible text is the short one
             // and the problem has to come from an item in the closed list.
             combo->addItems({QStringLiteral("short"), kLong});
             combo->setFixedWidth(90);
             rows->addWidget(combo);
         }, "item"},
        {"list cell behind a scroll bar", [](QWidget& w) {
             auto* rows = new QVBoxLayout(&w);
             auto* list = new QListWidget;
             list->addItem(kLong);
             list->setFixedWidth(90);
             rows->addWidget(list);
         }, "past"},
        {"tabs behind scroll arrows", [](QWidget& w) {
             auto* tabs = new QTabBar(&w);
             for (int i = 0; i < 4; ++i)
                 tabs->addTab(kLong);
             tabs->setGeometry(0, 0, 150, 30);
             w.setFixedSize(150, 30);
         }, "tab"},
        {"overlapping siblings", [](QWidget& w) {
             (new QLabel(QStringLiteral("one"), &w))->setGeometry(0, 0, 60, 30);
             (new QLabel(QStringLiteral("two"), &w))->setGeometry(20, 5, 60, 30);
             // The labels span x 0 to 60 and 20 to 80, y 0 to 30 and 5 to 35. Both lie inside 100
             // by 40, so they overlap without reaching out.
             w.setFixedSize(100, 40);
         }, "overlaps"},
        {"control reaching out of its parent", [](QWidget& w) {
             (new QLabel(QStringLiteral("out"), &w))->setGeometry(70, 0, 60, 30);
             // The label spans x 70 to 130, which is 30 pixels past the right edge.
             w.setFixedSize(100, 40);
         }, "reaches out"},
        {"control character", [](QWidget& w) {
             auto* rows = new QVBoxLayout(&w);
             // In a C++ literal \b is the backspace character, not two visible characters. The
             // layout gives the caption its room, so width is not the matter here.
             rows->addWidget(new QCheckBox(QStringLiteral("Unrecommended\b: bugs")));
         }, "control character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_unique<QWidget>();
        c.build(*window);
        const std::vector<text_fit::Problem> problems = problemsOf(*window);
        if (!c.found) {
            for (const text_fit::Problem& p : problems)
                ADD_FAILURE() << qPrintable(text_fit::pathOf(p.widget)) << ": " << qPrintable(p.what);
            continue;
        }
        // One match is enough: a case may raise further problems without failing.
        const bool seen = std::any_of(problems.begin(), problems.end(), [&](const text_fit::Problem& p) {
            return p.what.contains(QLatin1String(c.found));
        });
        EXPECT_TRUE(seen) << "no problem with \"" << c.found << "\" among " << problems.size();
    }
}

} // namespace text_fit_checks_test
