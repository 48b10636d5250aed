// The Edit menu's commands that change the whole document (Crop, Rotate,
// Mirror, Image Size, Canvas Size), through the real main window, under
// every selection kind, with a pattern on a layer of each depth. None of
// them keeps to the selection, by their meaning: Crop cuts the canvas to
// the selected pixels (and is refused with nothing selected); the others
// take the selection along with the layers, turned, mirrored, scaled or
// moved as the pixels are. Edit > Undo gives back the whole document byte
// for byte and Edit > Redo the command's result.
#include "outside_selection_fixture.h"

#include "ui/dialogs/dialog_reso.h"
#include "ui/dialogs/dialog_resize.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <string>

namespace outside_selection_document_test {

using namespace outside_selection_fixture;
using vorn::test::ESelectionKind;
using vorn::test::TDocumentPrint;

// Where a pixel of the new document comes from in the old one, given the
// old document and the bounds of its selected pixels: false for a pixel
// that is new (it must be empty, and unselected).
using SourceOf = std::function<bool(const TDocumentPrint& before, const vorn::TRect& selected, int x, int y,
                                    int& fromX, int& fromY)>;

struct DocumentRow {
    const char* name;
    QAction* Ui_MainWindow::*action;
    // Answers what the command asks, set up before it runs.
    std::function<void()> answer;
    SourceOf source;
    // What else the command must have done.
    std::function<void(const TDocumentPrint& before, const TDocumentPrint& after, const std::string& label)> expect =
        nullptr;
};

void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The bounds of the selected pixels before the command.
vorn::TRect selectedBounds(const TDocumentPrint& print)
{
    vorn::TRect bounds;
    for (int y = 0; y < print.height; ++y)
        for (int x = 0; x < print.width; ++x)
            if (print.SelectedAt(x, y))
                bounds.Unite(vorn::TRect(x, y, 1, 1));
    return bounds;
}

std::vector<DocumentRow> rows()
{
    return {
        {"Crop", &Ui_MainWindow::action_EditTrimming,
         [] {
             test::answerNextModal<QMessageBox>(
                 [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
         },
         [](const TDocumentPrint&, const vorn::TRect& selected, int x, int y, int& fromX, int& fromY) {
             fromX = x + selected.x;
             fromY = y + selected.y;
             return true;
         },
         [](const TDocumentPrint& before, const TDocumentPrint& after, const std::string& label) {
             const vorn::TRect bounds = selectedBounds(before);
             EXPECT_EQ(after.width, bounds.width) << label;
             EXPECT_EQ(after.height, bounds.height) << label;
         }},
        {"Rotate Left", &Ui_MainWindow::action_EditRotateLeft, nullptr,
         [](const TDocumentPrint& before, const vorn::TRect&, int x, int y, int& fromX, int& fromY) {
             fromX = before.width - 1 - y;
             fromY = x;
             return true;
         }},
        {"Rotate Right", &Ui_MainWindow::action_EditRotateRight, nullptr,
         [](const TDocumentPrint& before, const vorn::TRect&, int x, int y, int& fromX, int& fromY) {
             fromX = y;
             fromY = before.height - 1 - x;
             return true;
         }},
        {"Mirror", &Ui_MainWindow::action_EditMirror, nullptr,
         [](const TDocumentPrint& before, const vorn::TRect&, int x, int y, int& fromX, int& fromY) {
             fromX = before.width - 1 - x;
             fromY = y;
             return true;
         }},
        // 80 x 40 more, the old canvas anchored in the bottom right corner.
        {"Canvas Size", &Ui_MainWindow::action_EditResize,
         [] {
             test::answerNextModal<DialogResize>([](DialogResize* d) {
                 typeInto(d->widthEdit(), QStringLiteral("380"));
                 typeInto(d->heightEdit(), QStringLiteral("340"));
                 d->anchorButton(8)->click();
                 d->okButton()->click();
             });
         },
         [](const TDocumentPrint&, const vorn::TRect&, int x, int y, int& fromX, int& fromY) {
             fromX = x - 80;
             fromY = y - 40;
             return fromX >= 0 && fromY >= 0;
         }},
        // Half the size: the layers resampled, the selection by box
        // averages, so a selection value uniform over a 2 x 2 block stays.
        {"Image Size", &Ui_MainWindow::action_EditResolution,
         [] {
             test::answerNextModal<DialogReso>([](DialogReso* d) {
                 d->constrainBox()->setChecked(true);
                 typeInto(d->widthEdit(), QStringLiteral("150"));
                 d->okButton()->click();
             });
         },
         nullptr,
         [](const TDocumentPrint& before, const TDocumentPrint& after, const std::string& label) {
             ASSERT_EQ(after.width, 150) << label;
             ASSERT_EQ(after.height, 150) << label;
             for (const vorn::test::TLayerPrint& layer : after.layers) {
                 EXPECT_EQ(layer.width, 150) << label;
                 EXPECT_EQ(layer.height, 150) << label;
             }
             int wrong = 0;
             for (int y = 0; y < 150; ++y)
                 for (int x = 0; x < 150; ++x) {
                     const int v = before.SelectedAt(2 * x, 2 * y);
                     if (before.SelectedAt(2 * x + 1, 2 * y) == v && before.SelectedAt(2 * x, 2 * y + 1) == v
                         && before.SelectedAt(2 * x + 1, 2 * y + 1) == v)
                         wrong += after.SelectedAt(x, y) != v;
                 }
             EXPECT_EQ(wrong, 0) << label << ": the selection was not scaled with the page";
         }},
    };
}

class OutsideSelectionDocumentTest : public OutsideSelectionWindowTest {
protected:
    // Every layer and the selection of the new document hold what the row's
    // mapping says: the old pixel, or nothing where the page grew. Crop
    // may clear a rectangle selection instead of cutting it.
    static void expectMapped(const DocumentRow& row, const TDocumentPrint& before, const TDocumentPrint& after,
                             const std::string& label)
    {
        ASSERT_EQ(after.layers.size(), before.layers.size()) << label;
        bool selectionCleared = true;
        for (vorn::TBpp8 v : after.selection)
            selectionCleared = selectionCleared && v == 0;
        const bool mayClear = row.action == &Ui_MainWindow::action_EditTrimming;
        const vorn::TRect selected = selectedBounds(before);
        int wrongPixels = 0;
        int wrongSelection = 0;
        for (int y = 0; y < after.height; ++y)
            for (int x = 0; x < after.width; ++x) {
                int fromX = 0;
                int fromY = 0;
                const bool old = row.source(before, selected, x, y, fromX, fromY);
                for (std::size_t i = 0; i < before.layers.size(); ++i)
                    if (after.layers[i].At(x, y) != (old ? before.layers[i].At(fromX, fromY) : 0) && wrongPixels++ == 0)
                        ADD_FAILURE() << label << ": layer " << i << " at (" << x << ", " << y << ")";
                if (!(mayClear && selectionCleared)
                    && after.SelectedAt(x, y) != (old ? before.SelectedAt(fromX, fromY) : 0) && wrongSelection++ == 0)
                    ADD_FAILURE() << label << ": the selection at (" << x << ", " << y << ")";
            }
        EXPECT_EQ(wrongPixels, 0) << label;
        EXPECT_EQ(wrongSelection, 0) << label;
    }

    void check(const DocumentRow& row, ESelectionKind kind)
    {
        const std::string label = std::string(row.name) + ", " + vorn::test::SelectionKindName(kind);
        for (int depth : {k1, k8, k32})
            prepare(depth, kind);
        const TDocumentPrint before = vorn::test::DocumentPrint(document());
        const bool selectionInUse = vorn::SelectionInUse(document().CurrentSelectionMask());
        const bool refused = menuRefuses(row.action);
        if (!refused && row.answer)
            row.answer();
        EXPECT_EQ(refused, !trigger(row.action));
        const TDocumentPrint after = vorn::test::DocumentPrint(document());
        // Crop needs something selected; the others always run.
        const bool needsSelection = row.action == &Ui_MainWindow::action_EditTrimming;
        EXPECT_EQ(refused, needsSelection && !selectionInUse) << label;
        if (refused) {
            EXPECT_TRUE(after == before) << label << ": a refused command changed the document";
            EXPECT_EQ(history().count, 0) << label;
            return;
        }
        EXPECT_EQ(history().count, 1) << label << ": one undo step";
        if (row.source)
            expectMapped(row, before, after, label);
        if (row.expect)
            row.expect(before, after, label);
        expectUndoAndRedo(before, after, label);
        // The next case starts from the 300 x 300 page again.
        undoOrRedo(false, label);
    }
};

TEST_F(OutsideSelectionDocumentTest, WholeDocumentCommandsTakeTheSelectionAlongAndUndoExactly)
{
    for (const DocumentRow& row : rows())
        for (ESelectionKind kind : vorn::test::kAllSelectionKinds)
            check(row, kind);
}

} // namespace outside_selection_document_test
