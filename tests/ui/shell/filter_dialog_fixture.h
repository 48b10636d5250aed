#pragma once
// A filter dialog without a main window: a transparent 32-bit document in a fake canvas
// window that the fake main window reports as active, a twin document with
// the same pixels for the engine's own run, and the road the Filter menu
// takes (preview started, dialog shown and answered, preview ended).
#include "fake_document_window.h"
#include "support/fake_window_services.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/edit/filter_command.h"
#include "engine/history/manga_history.h"
#include "engine/view/filter_preview.h"
#include "engine/view/tool_controller.h"
#include "ui/dialogs/filter_dialog_support.h"
#include "ui/shell/filter_dialog_runner.h"

#include <gtest/gtest.h>

#include <QDialog>

#include <functional>
#include <utility>
#include <vector>

namespace filter_dialog_fixture {

// Opaque colours whose channels differ and vary smoothly with a little
// jitter, every 16th column dark: smoothing, channel swaps, fringes at
// edges, tone changes, patterns, lines and noise all move some bytes.
inline void paintTexture(vorn::CMangaLayer& layer)
{
    for (int y = 0; y < layer.store32.height; ++y)
        for (int x = 0; x < layer.store32.width; ++x) {
            const unsigned jitter = ((x * 7 + y * 13) % 5) * 3;
            unsigned r = (x * 3 + jitter) & 0xff;
            unsigned g = (y * 2 + 40) & 0xff;
            unsigned b = (200 - x + jitter) & 0xff;
            if (x % 16 == 0)
                r = g = b = 20;
            layer.store32.SetPixel(x, y, 0xff000000u | r << 16 | g << 8 | b);
        }
    layer.RebuildLevels();
}

class FilterDialogFixture : public ::testing::Test {
public:
    FilterDialogFixture() { services.current = &window; }

    static void paintTexture(FakeDocumentWindow& target)
    {
        filter_dialog_fixture::paintTexture(*target.engine.Document()->ActiveLayer());
    }

    static std::vector<vorn::TBpp32> pixels(FakeDocumentWindow& target)
    {
        const vorn::CMangaDocument& document = *target.engine.Document();
        const vorn::CMangaLayer& layer = *document.ActiveLayer();
        std::vector<vorn::TBpp32> out;
        for (int y = 0; y < document.height; ++y)
            for (int x = 0; x < document.width; ++x)
                out.push_back(layer.store32.GetPixel(x, y));
        return out;
    }

    // The steps undo can take back (a new step drops the undone ones).
    int historyCount()
    {
        const vorn::CMangaHistory& history = *window.engine.History();
        return history.count + history.undoOffset;
    }

    // The menu's road for Dialog: `answer` sets the controls and closes it
    // (accept or reject) while it is shown over the live preview.
    template <class Dialog, class... Args>
    void run(const std::function<void(Dialog&)>& answer, Args&&... args)
    {
        filter_dialog_runner::startPreview(window);
        {
            Dialog dialog(std::forward<Args>(args)...);
            dialog.show();
            answer(dialog);
            EXPECT_FALSE(dialog.isVisible()) << "the answer left the dialog open";
        }
        window.engine.View()->filterPreview->Clear();
    }

    // The same value on the twin document, straight through the engine.
    void applyToReference(const vorn::TFilterValue& value)
    {
        ASSERT_TRUE(vorn::ApplyLayerFilter(reference.engine.Tools()->EditContext(), value));
    }

    testsupport::FakeWindowServices services;
    FakeDocumentWindow window{160, 120, 2, 72};
    FakeDocumentWindow reference{160, 120, 2, 72};
};

} // namespace filter_dialog_fixture
