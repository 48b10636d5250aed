/*
 * Clicks OK and Cancel on real dialogs and checks the result each leaves and how often the
 * dialog's accept() ran. Both ways of getting the buttons are tried: the bare button box and the
 * one placed in a row of the dialog's layout.
 */
#include "ui/dialogs/ok_cancel_buttons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ok_cancel_buttons_test {

// accept() is virtual: a dialog's own override must run on OK.
class CountingDialog : public QDialog {
public:
    int accepts = 0;
    void accept() override
    {
        // Counts first, then lets the base class set the result and close the dialog.
        ++accepts;
        QDialog::accept();
    }
};

TEST(OkCancelButtons, OkAcceptsThroughOverridesAndCancelRejects)
{
    struct Case {
        QDialogButtonBox::StandardButton button;
        int result;
        int accepts;
    };
    const Case cases[] = {{QDialogButtonBox::Ok, QDialog::Accepted, 1}, {QDialogButtonBox::Cancel, QDialog::Rejected, 0}};
    for (const Case& c : cases) {
        for (bool inRow : {false, true}) {
            CountingDialog dialog;
            auto* layout = new QVBoxLayout(&dialog);
            QDialogButtonBox* buttons = inRow ? addOkCancelRow(&dialog, layout) : newOkCancelButtons(&dialog);
            EXPECT_EQ(buttons->parentWidget(), &dialog);
            if (inRow) {
                ASSERT_EQ(layout->count(), 1);
                auto* row = qobject_cast<QHBoxLayout*>(layout->itemAt(0)->layout());
                ASSERT_NE(row, nullptr);
                EXPECT_EQ(row->itemAt(0)->widget(), buttons);
            }
            // Rejected is 0, also a new dialog's result, so without this -1 a Cancel button that
            // did nothing would pass.
            dialog.setResult(-1);
            buttons->button(c.button)->click();
            EXPECT_EQ(dialog.result(), c.result) << "in row " << inRow;
            EXPECT_EQ(dialog.accepts, c.accepts) << "in row " << inRow;
        }
    }
}

} // namespace ok_cancel_buttons_test
