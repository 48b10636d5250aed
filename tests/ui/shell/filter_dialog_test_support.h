#pragma once
// What the filter-dialog tests share: a fingerprint of the live preview, a
// striped layer every filter changes, a menu command answered by its dialog,
// and the engine's own result on a copy of the layer to compare OK with.
#include "canvas_window_fixture.h"

#include "engine/document/selection.h"
#include "engine/edit/filter_bracket.h"
#include "engine/history/manga_history.h"
#include "engine/filter/filter_context.h"
#include "engine/view/filter_preview.h"
#include "support/timer_steps.h"
#include "ui/dialogs/filter_dialog_support.h"
#include "ui/dialogs/modal_driver.h"

#include <QDialog>
#include <QTest>

#include <cstdint>
#include <functional>
#include <vector>

namespace filter_dialog_test_support {

// The preview's pixels as one number: changes of any pixel show.
inline std::uint64_t previewSum(WidgetChild& child)
{
    const vorn::TiledImage32& image = child.editor().View()->filterPreview->preview32;
    std::uint64_t sum = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            sum = sum * 1099511628211ull + image.GetPixel(x, y) + 1;
    return sum;
}

// Stripes 6 pixels wide, an opaque colour and a half-transparent one: every
// blur, colour or opacity filter moves some bytes.
inline void paintStripes(WidgetChild& child)
{
    vorn::CMangaLayer& layer = *child.document()->ActiveLayer();
    for (int y = 0; y < layer.store32.height; ++y)
        for (int x = 0; x < layer.store32.width; ++x)
            layer.store32.SetPixel(x, y, (x / 6) % 2 ? 0x6B2060C0u : 0xFFE0A040u);
    child.invalidateView();
}

// The filter dialogs' rest clock while the object lives: it moves only when
// the test moves `nowMs`, however late a loaded machine runs the timers.
class RestClock {
public:
    RestClock() { filter_dialog::StillnessTimer::clock = [this] { return nowMs; }; }
    ~RestClock() { filter_dialog::StillnessTimer::clock = nullptr; }
    RestClock(const RestClock&) = delete;
    RestClock& operator=(const RestClock&) = delete;

    std::int64_t nowMs = 1000000;
};

using test_support::waitForTimerSteps;

// How long a preview may take to follow on a loaded machine.
constexpr int kPreviewWaitMs = 20000;

// Runs the command of `action` and answers its dialog, which must be of
// `dialogClass`. Entries retired from the menu are still commands of the
// window, named after their action.
inline void runDialog(MainWindow& window, QAction* Ui_MainWindow::*action, const char* dialogClass,
                      const std::function<void(QDialog&)>& answer)
{
    bool answered = false;
    test::answerNextModal<QDialog>([&](QDialog* d) {
        EXPECT_STREQ(d->metaObject()->className(), dialogClass);
        answered = true;
        answer(*d);
    });
    QAction* command = window.ui->*action;
    if (command->isVisible())
        command->trigger();
    else
        QMetaObject::invokeMethod(&window,
                                  (QStringLiteral("on") + command->objectName().mid(7)).toLatin1().constData());
    EXPECT_TRUE(answered) << dialogClass;
}

// Selects the columns left of `edge`, fully.
inline void selectColumnsLeftOf(vorn::CMangaDocument& document, int edge)
{
    vorn::CMangaSelection& selection = *document.CurrentSelectionMask();
    for (int y = 0; y < document.height; ++y)
        for (int x = 0; x < edge; ++x)
            selection.mask.SetPixel(x, y, 255);
    selection.MarkModified();
}

// How many pixels changed left of `edge` (inside) and from it on (outside).
struct ChangedSides {
    int inside = 0;
    int outside = 0;
};
inline ChangedSides changedSides(const vorn::CMangaDocument& document, const std::vector<vorn::TBpp32>& before,
                                 const std::vector<vorn::TBpp32>& after, int edge)
{
    ChangedSides sides;
    for (int y = 0; y < document.height; ++y)
        for (int x = 0; x < document.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * document.width + x;
            (x >= edge ? sides.outside : sides.inside) += after[i] != before[i];
        }
    return sides;
}

using DirectRun = std::function<void(QDialog&, vorn::TFilterContext&, vorn::TiledImage32&)>;

// The engine's result on a copy of the active layer, the whole layer.
inline std::vector<vorn::TBpp32> directResult(WidgetChild& child, QDialog& d, const DirectRun& run)
{
    vorn::CMangaDocument& document = *child.document();
    const vorn::CMangaLayer& layer = *document.ActiveLayer();
    vorn::TiledImage32 copy;
    EXPECT_TRUE(copy.Assign(layer.store32));
    vorn::TFilterContext context;
    context.Setup32(copy, layer.ofsx, layer.ofsy, nullptr, nullptr);
    context.work = vorn::FilterArea(document, layer);
    run(d, context, copy);
    std::vector<vorn::TBpp32> pixels;
    for (int y = 0; y < document.height; ++y)
        for (int x = 0; x < document.width; ++x)
            pixels.push_back(copy.GetPixel(x, y));
    return pixels;
}

// A filter dialog the Filter menu opens, as the menu walks below take it.
struct MenuDialogCase {
    const char* dialogClass;
    QAction* Ui_MainWindow::*action;
    // The preview waits for the controls to rest this long (0: it follows
    // the change at once).
    int stillMs = 0;
    // Sets a control to a value the filter visibly acts on.
    std::function<void(QDialog&)> change;
    // Reads back what change set, to see it remembered; none for a dialog
    // that starts afresh each time.
    std::function<int(QDialog&)> value;
    // The engine filter OK must equal; none where OK is not compared.
    DirectRun direct;
};

// The steps every menu walk of a filter dialog shares, on a canvas window
// with a painted layer.
class FilterMenuDialogTest : public canvas_window_fixture::CanvasWindowTest {
protected:
    void runDialog(const MenuDialogCase& c, const std::function<void(QDialog&)>& answer)
    {
        filter_dialog_test_support::runDialog(*window, c.action, c.dialogClass, answer);
    }

    struct Cancelled {
        // Where the dialog was when cancelled, and the value change set.
        QPoint placed;
        int value = 0;
    };

    // Opens the case's dialog; `opened` settles what it previews at its
    // opening; the case's change then shows in the preview only once the
    // controls rested (when the dialog waits), never in the layer; `shown`
    // sees the dialog with its preview; the dialog is moved by `shift` and
    // cancelled. Cancel leaves the layer, the history and no preview behind.
    Cancelled previewAndCancel(WidgetChild& child, const MenuDialogCase& c, RestClock& clock, QPoint shift,
                               const std::function<void(QDialog&)>& opened = {},
                               const std::function<void(QDialog&)>& shown = {})
    {
        const std::vector<vorn::TBpp32> before = layerPixels(child);
        const int steps = child.editor().History()->count;
        Cancelled cancelled;
        runDialog(c, [&](QDialog& d) {
            if (opened)
                opened(d);
            const std::uint64_t previewed = previewSum(child);
            c.change(d);
            if (c.value)
                cancelled.value = c.value(d);
            if (c.stillMs > 0) {
                clock.nowMs += c.stillMs / 2;
                EXPECT_TRUE(waitForTimerSteps(d, 3));
                EXPECT_EQ(previewSum(child), previewed) << "previewed before the controls rested";
                clock.nowMs += c.stillMs;
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return previewSum(child) != previewed; }, kPreviewWaitMs))
                << "the preview did not follow the change";
            EXPECT_EQ(layerPixels(child), before) << "the preview wrote into the layer";
            if (shown)
                shown(d);
            cancelled.placed = d.pos() + shift;
            d.move(cancelled.placed);
            d.reject();
        });
        EXPECT_EQ(layerPixels(child), before) << "Cancel changed the layer";
        EXPECT_EQ(child.editor().History()->count, steps) << "Cancel recorded an undo step";
        EXPECT_FALSE(child.editor().View()->filterPreview->IsActive()) << "the preview outlived the command";
        return cancelled;
    }

    // With the columns left of `edge` selected, OK (after `answer` set the
    // dialog) changes only selected pixels, and undo brings back `before`.
    void expectOnlySelectedChange(WidgetChild& child, const MenuDialogCase& c, int edge,
                                  const std::vector<vorn::TBpp32>& before,
                                  const std::function<void(QDialog&)>& answer = {})
    {
        vorn::CMangaDocument& document = *child.document();
        selectColumnsLeftOf(document, edge);
        runDialog(c, [&](QDialog& d) {
            if (answer)
                answer(d);
            d.accept();
        });
        const ChangedSides sides = changedSides(document, before, layerPixels(child), edge);
        EXPECT_EQ(sides.outside, 0) << "unselected pixels changed";
        EXPECT_GT(sides.inside, 0);
        window->ui->action_EditUndo->trigger();
        EXPECT_EQ(layerPixels(child), before);
    }
};

} // namespace filter_dialog_test_support
