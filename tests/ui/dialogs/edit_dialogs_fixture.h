#pragma once
// The real main window with one small canvas window, for the editing
// dialogs that the Select, Layer and View menus open: runs a menu command
// while answering its dialog, and reads what changed in the document and its
// undo history.
#include "ui/shell/canvas_window_fixture.h"

#include "support/artifacts.h"

#include "engine/document/selection.h"
#include "engine/edit/edit_context.h"
#include "engine/history/manga_history.h"
#include "engine/view/editor.h"
#include "engine/view/tool_controller.h"

#include <QAction>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace edit_dialogs_fixture {

class EditDialogTest : public canvas_window_fixture::CanvasWindowTest {
protected:
    void SetUp() override
    {
        CanvasWindowTest::SetUp();
        child = newCanvas(5, QStringLiteral("72")); // A6 at 72 dpi
        ASSERT_NE(child, nullptr);
    }

    vorn::CMangaDocument& document() { return *child->document(); }
    vorn::CMangaHistory& history() { return *child->editor().History(); }
    vorn::TEditContext context() { return child->editor().Tools()->EditContext(); }

    // Steps that undo can take back (undone ones are not counted).
    int appliedSteps() { return history().count + history().undoOffset; }

    std::string newestUndoName()
    {
        const vorn::CMangaHistory& h = history();
        return h.undo[vorn::CMangaHistory::Slot(h.writeIndex - 1)].name;
    }

    // Triggers the action as the menu does (its state handler decides)
    // while `answer` handles the dialog of type T.
    template <class T>
    void runCommand(QAction* action, std::function<void(T&)> answer)
    {
        bool answered = false;
        test::answerNextModal<T>([&](T* dialog) {
            answered = true;
            answer(*dialog);
        });
        // Entries retired from the menus are hidden, which disables them;
        // their commands still run.
        const bool hidden = !action->isVisible();
        action->setVisible(true);
        action->setEnabled(true);
        action->trigger();
        if (hidden)
            action->setVisible(false);
        EXPECT_TRUE(answered) << "the command opened no " << T::staticMetaObject.className();
    }

    std::vector<std::uint8_t> selectionBytes()
    {
        const vorn::CMangaDocument& doc = document();
        const vorn::CMangaSelection& selection = *doc.CurrentSelectionMask();
        std::vector<std::uint8_t> bytes;
        bytes.reserve(static_cast<std::size_t>(doc.width) * doc.height);
        for (int y = 0; y < doc.height; ++y)
            for (int x = 0; x < doc.width; ++x)
                bytes.push_back(selection.mask.GetPixel(x, y));
        return bytes;
    }

    // A rectangle with a soft left edge selected.
    void selectBox(int left, int top, int right, int bottom)
    {
        vorn::CMangaSelection& selection = *document().CurrentSelectionMask();
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                selection.mask.SetPixel(x, y, x == left ? 128 : 255);
        selection.shape = vorn::kSelectionOther;
        selection.outline.Build(selection.mask);
        selection.MarkModified();
    }

    // A screenshot of the dialog for a person to look at.
    static void saveShot(QWidget& dialog, const QString& name)
    {
        dialog.grab().save(test_support::artifactsFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    WidgetChild* child = nullptr;
};

} // namespace edit_dialogs_fixture
