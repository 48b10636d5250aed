// Canvas Size refused because a layer's content lies too far out for its
// store to take the canvas's shift: the painter is told in a message box
// once the dialog has closed, and the document stays exactly as it was. A
// change that goes ahead, or one the painter lets cut the layers to the
// canvas, shows no box.
#include "ui/canvas/widget_child.h"

#include "app/app_context.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/layer_move_commands.h"
#include "engine/history/manga_history.h"
#include "engine/view/tool_controller.h"
#include "l10n/uitext.h"
#include "tests/support/layer_content.h"
#include "ui/dialogs/dialog_resize.h"
#include "ui/dialogs/modal_driver.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace canvas_size_refusal_test {

constexpr int kFar = 1 << 24;
constexpr int kDocW = 120;
constexpr int kDocH = 80;
constexpr int kTooFarTextId = 149;

using vorn::test::ContentOf;
using Content = vorn::test::LayerContent;

struct Messages {
    int count = 0;
    QString text;
};

// Runs `run`, recording and closing every message box it shows.
Messages messagesDuring(const std::function<void()>& run)
{
    Messages shown;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
            shown.text = box->text();
            ++shown.count;
            box->done(QMessageBox::Ok);
        }
    });
    timer.start();
    run();
    return shown;
}

void typeInto(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

TEST(CanvasSizeRefusal, ContentTooFarOutIsToldAndTheDocumentStays)
{
    struct Case {
        const char* what;
        int width;
        int anchor;
        bool deleteOutside;
        bool refused;
    };
    // With the content far right, a canvas anchored right that grows moves
    // everything right, past what a store takes; one that shrinks moves it
    // back left.
    const Case cases[] = {
        {"grown leftwards, keeping what lies outside", kDocW + 100, 2, false, true},
        {"grown leftwards, deleting what lies outside", kDocW + 100, 2, true, false},
        {"shrunk from the left, keeping what lies outside", kDocW - 20, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WidgetChild window(nullptr);
        ASSERT_TRUE(window.newDocument(kDocW, kDocH, 600, 2));
        window.setReady(true);
        vorn::CMangaDocument& doc = *window.document();
        vorn::CMangaLayer& layer = *doc.GetLayer(0);
        ASSERT_TRUE(layer.store32.FillRect(30, 20, 12, 8, 0xff102030u));
        layer.RebuildLevels();
        (void)vorn::MoveLayersBy(window.editor().Tools()->EditContext(), kFar, 0);
        const vorn::CMangaHistory& history = *window.editor().History();
        const int stepsBefore = history.count;
        const Content before = ContentOf(layer);
        ASSERT_GT(before.at.x(), kFar / 2) << "the content lies far right";

        test::answerNextModal<DialogResize>([&c](DialogResize* d) {
            typeInto(d->widthEdit(), QString::number(c.width));
            d->anchorButton(c.anchor)->click();
            d->deleteOutsideBox()->setChecked(c.deleteOutside);
            d->okButton()->click();
        });
        const Messages shown = messagesDuring([&] { window.resizeCanvas(); });

        if (c.refused) {
            EXPECT_EQ(shown.count, 1);
            const QString expected = UiText::documentWindow(AppContext::instance(), kTooFarTextId);
            EXPECT_EQ(shown.text.toStdString(), expected.toStdString());
            EXPECT_EQ(doc.width, kDocW);
            EXPECT_EQ(history.count, stepsBefore);
            const Content after = ContentOf(*doc.GetLayer(0));
            EXPECT_EQ(after.at, before.at);
            EXPECT_EQ(after.pixels, before.pixels);
        } else {
            EXPECT_EQ(shown.count, 0) << shown.text.toStdString();
            EXPECT_EQ(doc.width, c.width);
            EXPECT_EQ(history.count, stepsBefore + 1);
        }
    }
}

} // namespace canvas_size_refusal_test
