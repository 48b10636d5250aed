/*
 * Shows, moves and hides dialogs and compares where they appear. With a position memory, hiding
 * stores the place and the next dialog using that memory opens there; with a fresh memory or none,
 * the dialog opens centred on the primary screen.
 */
#include "ui/dialogs/placed_dialog.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace placed_dialog_test {

QPoint centredOnScreen(const QWidget& dialog)
{
    return centredDialogPosition(QGuiApplication::primaryScreen()->geometry(), dialog.size());
}

TEST(PlacedDialog, ComesBackWhereItWasLeftAndRemembersPerMemory)
{
    RememberedDialogPosition memory;
    {
        PlacedDialog first(&memory, nullptr);
        first.show();
        EXPECT_EQ(first.geometry().topLeft(), centredOnScreen(first));
        EXPECT_FALSE(memory.stored) << "nothing is remembered before the first hiding";
        // pos() includes the window frame and geometry() does not, but moving by an offset shifts
        // both equally, so the same offset can be expected from geometry() below.
        first.move(first.pos() + QPoint(29, 13));
        first.hide();
    }
    ASSERT_TRUE(memory.stored);
    PlacedDialog second(&memory, nullptr);
    second.show();
    EXPECT_EQ(second.geometry().topLeft(), centredOnScreen(second) + QPoint(29, 13));
    second.hide();

    RememberedDialogPosition otherMemory;
    PlacedDialog other(&otherMemory, nullptr);
    other.show();
    EXPECT_EQ(other.geometry().topLeft(), centredOnScreen(other));
    other.hide();
}

TEST(PlacedDialog, WithoutMemoryIsCentredAtEveryShowing)
{
    PlacedDialog dialog(nullptr, nullptr);
    for (int showing = 0; showing < 2; ++showing) {
        dialog.show();
        EXPECT_EQ(dialog.geometry().topLeft(), centredOnScreen(dialog)) << "showing " << showing;
        // Without a memory this shift must be lost, so the second showing is centred again.
        dialog.move(dialog.pos() + QPoint(41, 7));
        dialog.hide();
    }
}

} // namespace placed_dialog_test
