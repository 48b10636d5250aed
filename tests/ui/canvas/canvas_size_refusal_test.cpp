// Canvas Size, Image Size and Layer > Rotate refused because a layer's
// content lies too far out for its store to take the shift, the scale or the
// turn: the painter is told in a message box once the dialog has closed, and
// the document stays exactly as it was. A change that goes ahead, one the
// painter lets cut the layers to the canvas, or a dialog cancelled shows no
// box.
#include "ui/canvas/widget_child.h"

#include "app/app_context.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/layer_move_commands.h"
#include "engine/history/manga_history.h"
#include "engine/view/tool_controller.h"
#include "l10n/uitext.h"
#include "tests/support/layer_content.h"
#include "tests/support/fake_window_services.h"
#include "ui/dialogs/dialog_reso.h"
#include "ui/dialogs/dialog_resize.h"
#include "ui/dialogs/layer_rotate_merge_dialogs.h"
#include "ui/dialogs/modal_driver.h"
#include "ui/shell/layer_dialog_commands.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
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
constexpr int kScaleTooFarTextId = 150;
constexpr int kTurnTooFarTextId = 151;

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

// Image Size and Layer > Rotate, each through its dialog, on a page whose
// layer holds a block near the canvas or moved as far right as a store takes
// it.
TEST(CanvasSizeRefusal, ImageSizeAndLayerRotateTooFarOutAreToldAndTheDocumentStays)
{
    enum class Command { ImageSize, Rotate };
    struct Case {
        const char* what;
        Command command;
        // Image Size: the new width (the height follows); Rotate: degrees.
        int value;
        bool far;
        bool cancelled;
        int refusedTextId; // 0: not refused
    };
    // Halving brings far content nearer, so its store still scales; doubling
    // or turning it needs a store past the largest side, and a free turn a
    // store of more tiles than any store may hold.
    const Case cases[] = {
        {"image doubled, content far", Command::ImageSize, 2 * kDocW, true, false, kScaleTooFarTextId},
        {"image doubled, content near", Command::ImageSize, 2 * kDocW, false, false, 0},
        {"image halved, content far", Command::ImageSize, kDocW / 2, true, false, 0},
        {"image size cancelled, content far", Command::ImageSize, 2 * kDocW, true, true, 0},
        {"layer turned a quarter, content far", Command::Rotate, 90, true, false, kTurnTooFarTextId},
        {"layer turned half, content far", Command::Rotate, 180, true, false, kTurnTooFarTextId},
        {"layer turned freely, content far", Command::Rotate, 30, true, false, kTurnTooFarTextId},
        {"layer turned a quarter, content near", Command::Rotate, 90, false, false, 0},
        {"layer rotate cancelled, content far", Command::Rotate, 90, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::FakeWindowServices services;
        WidgetChild window(nullptr);
        ASSERT_TRUE(window.newDocument(kDocW, kDocH, 600, 2));
        window.setReady(true);
        services.current = &window;
        vorn::CMangaDocument& doc = *window.document();
        vorn::CMangaLayer& layer = *doc.GetLayer(0);
        ASSERT_TRUE(layer.store32.FillRect(30, 20, 12, 8, 0xff102030u));
        layer.RebuildLevels();
        if (c.far)
            (void)vorn::MoveLayersBy(window.editor().Tools()->EditContext(), kFar, 0);
        const vorn::CMangaHistory& history = *window.editor().History();
        const int stepsBefore = history.count;
        const Content before = ContentOf(layer);
        ASSERT_EQ(before.at.x() > kFar / 2, c.far);

        Messages shown;
        if (c.command == Command::ImageSize) {
            test::answerNextModal<DialogReso>([&c](DialogReso* d) {
                typeInto(d->widthEdit(), QString::number(c.value));
                if (c.cancelled)
                    d->reject();
                else
                    d->okButton()->click();
            });
            shown = messagesDuring([&] { window.changeResolution(); });
        } else {
            test::answerNextModal<DialogLayerRotate>([&c](DialogLayerRotate* d) {
                typeInto(d->angleEdit, QString::number(c.value));
                if (c.cancelled)
                    d->reject();
                else
                    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            });
            shown = messagesDuring([&] { rotateActiveLayerByDialog(window, services); });
        }

        const Content after = ContentOf(*doc.GetLayer(0));
        if (c.refusedTextId != 0 || c.cancelled) {
            if (c.cancelled) {
                EXPECT_EQ(shown.count, 0) << shown.text.toStdString();
            } else {
                EXPECT_EQ(shown.count, 1);
                const QString expected = UiText::documentWindow(AppContext::instance(), c.refusedTextId);
                EXPECT_EQ(shown.text.toStdString(), expected.toStdString());
            }
            EXPECT_EQ(doc.width, kDocW);
            EXPECT_EQ(doc.height, kDocH);
            EXPECT_EQ(history.count, stepsBefore);
            EXPECT_EQ(after.at, before.at);
            EXPECT_EQ(after.pixels, before.pixels);
        } else {
            EXPECT_EQ(shown.count, 0) << shown.text.toStdString();
            EXPECT_EQ(history.count, stepsBefore + 1);
            if (c.command == Command::ImageSize) {
                EXPECT_EQ(doc.width, c.value);
                EXPECT_EQ(doc.height, kDocH * c.value / kDocW);
            } else {
                // A quarter turn makes the 12 x 8 block 8 x 12.
                EXPECT_EQ(after.at.size(), before.at.size().transposed());
            }
        }
    }
}

} // namespace canvas_size_refusal_test
