// The value pairs and the colour button: code sets values silently, a drag
// of the slider previews and its release commits, the spin box and the text
// field commit, and the colour button reports browsing and the final choice.
#include "ui/dialogs/modal_driver.h"

#include "ui/kit/spin_sliders.h"

#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace spin_sliders_test {

// A drag of the handle: press, moves, release, as QSlider reports them.
void dragSlider(QSlider* slider, int to)
{
    // The handle must be down before it moves: QSlider emits sliderMoved only while it is held,
    // and sliderReleased when the down state is cleared. The target must differ from the current
    // position, or the move reports nothing.
    slider->setSliderDown(true);
    slider->setSliderPosition(to);
    slider->setSliderDown(false);
}

TEST(SpinSliders, ConstructionAndCodeEmitNothing)
{
    WidgetSpinSlider spin(5, 0, 10);
    WidgetDoubleSpinSlider dbl(1.5, 0.5, 3.0, 2);
    WidgetComboSlider combo(40, 0, 100, QStringLiteral("%"));
    WidgetColorButton button(0x00123456u);
    QSignalSpy a(&spin, &WidgetSpinSlider::valueChanged), b(&spin, &WidgetSpinSlider::valueChanging);
    QSignalSpy c(&dbl, &WidgetDoubleSpinSlider::valueChanged), d(&dbl, &WidgetDoubleSpinSlider::valueChanging);
    QSignalSpy e(&combo, &WidgetComboSlider::valueChanged), f(&combo, &WidgetComboSlider::valueChanging);
    // These calls go through the widgets' own setters, the route code takes. Each one changes a
    // value or a range, so a leaked signal from the inner slider, spin box or text field would
    // reach a spy.
    spin.setValue(7);
    spin.setRange(0, 5); // clamps the value inside Qt, still silent
    dbl.setValue(2.25);
    combo.setValue(12);
    // The first argument is the new value, the other two the range, so 12 gives way to 30.
    combo.setRange(30, 0, 50);
    for (QSignalSpy* spy : {&a, &b, &c, &d, &e, &f})
        EXPECT_EQ(spy->count(), 0);
    // The 7 set above exceeds the new maximum and ends as 5. Both inner controls have to agree on
    // it.
    EXPECT_EQ(spin.value(), 5);
    EXPECT_EQ(spin.mSlider->value(), 5);
    EXPECT_EQ(combo.value(), 30);
    // The text field holds the bare number, without the percent sign given to the constructor.
    EXPECT_EQ(combo.mText->text(), QStringLiteral("30"));
    // The colour went in with alpha 0 and comes back opaque, its red, green and blue unchanged.
    EXPECT_EQ(button.color(), 0xff123456u);
}

TEST(SpinSliders, DoubleSliderCountsTruncatedDecimalSteps)
{
    WidgetDoubleSpinSlider dbl(1.0, 0.5, 3.0, 2);
    // The slider holds whole steps of 10^-decimals: with 2 decimals 0.5 becomes 50 and 3.0 becomes
    // 300.
    EXPECT_EQ(dbl.mSlider->minimum(), 50);
    EXPECT_EQ(dbl.mSlider->maximum(), 300);
    // The slider cuts toward zero while the spin box rounds, so the two can differ by a step. With
    // 1 decimal, -0.75 is -7.5 steps: the slider takes -7 and the spin box shows -0.8.
    const struct {
        int decimals;
        double value;
        int slider;
        double spin;
    } cases[] = {{2, 1.239, 123, 1.24}, {1, -0.75, -7, -0.8}, {0, 2.9, 2, 3.0}};
    for (const auto& c : cases) {
        WidgetDoubleSpinSlider w(0.0, -5.0, 5.0, c.decimals);
        w.setValue(c.value);
        EXPECT_EQ(w.mSlider->value(), c.slider) << c.value;
        EXPECT_DOUBLE_EQ(w.value(), c.spin) << c.value;
    }
    // New decimals without setRange leave the slider in the old scale.
    dbl.setDecimals(1);
    EXPECT_EQ(dbl.mSlider->maximum(), 300);
    dbl.setRange(0.5, 3.0);
    // Setting the range again recomputes the limits with the new decimals: 3.0 x 10 = 30.
    EXPECT_EQ(dbl.mSlider->maximum(), 30);
}

TEST(SpinSliders, DragPreviewsAndReleaseCommits)
{
    WidgetSpinSlider spin(5, 0, 100);
    WidgetDoubleSpinSlider dbl(1.0, 0.0, 10.0, 1);
    WidgetComboSlider combo(40, 0, 100, QString());
    QSignalSpy spinChanging(&spin, &WidgetSpinSlider::valueChanging), spinChanged(&spin, &WidgetSpinSlider::valueChanged);
    QSignalSpy dblChanging(&dbl, &WidgetDoubleSpinSlider::valueChanging),
        dblChanged(&dbl, &WidgetDoubleSpinSlider::valueChanged);
    QSignalSpy comboChanging(&combo, &WidgetComboSlider::valueChanging),
        comboChanged(&combo, &WidgetComboSlider::valueChanged);

    dragSlider(spin.mSlider, 30);
    // Slider position 25 at 1 decimal stands for 2.5, the value both signals must carry.
    dragSlider(dbl.mSlider, 25);
    dragSlider(combo.mSlider, 70);
    // One move gives one preview and the release one commit. Updating the spin box to 30 must not
    // add a second commit.
    EXPECT_EQ(spinChanging.count(), 1);
    EXPECT_EQ(spinChanged.count(), 1);
    EXPECT_EQ(spinChanged.at(0).at(0).toInt(), 30);
    EXPECT_EQ(spin.mSpinBox->value(), 30);
    EXPECT_DOUBLE_EQ(dblChanging.at(0).at(0).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(dblChanged.at(0).at(0).toDouble(), 2.5);
    EXPECT_EQ(comboChanged.at(0).at(0).toInt(), 70);
    EXPECT_EQ(combo.mText->text(), QStringLiteral("70"));

    // Keys move the slider without a release: preview only.
    spin.mSlider->setFocus();
    QTest::keyClick(spin.mSlider, Qt::Key_Right);
    QTest::keyClick(combo.mSlider, Qt::Key_Right);
    EXPECT_EQ(spinChanging.count(), 2);
    EXPECT_EQ(spinChanged.count(), 1);
    EXPECT_EQ(comboChanging.count(), 2);
    EXPECT_EQ(comboChanged.count(), 1);
}

TEST(SpinSliders, SpinBoxAndTextCommitAndResetAlwaysAnnounces)
{
    WidgetSpinSlider spin(5, 0, 100);
    QSignalSpy spinChanged(&spin, &WidgetSpinSlider::valueChanged);
    // Writing to the inner spin box acts as a user's edit, unlike the silent setValue of the pair.
    // The slider follows, and the count of 1 shows that its move is not announced as well.
    spin.mSpinBox->setValue(42);
    EXPECT_EQ(spinChanged.count(), 1);
    EXPECT_EQ(spin.mSlider->value(), 42);

    WidgetDoubleSpinSlider dbl(1.0, 0.0, 10.0, 2);
    QSignalSpy dblChanged(&dbl, &WidgetDoubleSpinSlider::valueChanged);
    // The start value 1.0 matters: the clamp to 0 is then a real change and counts as the first of
    // the two commits.
    dbl.mSpinBox->setValue(-1.0); // clamped by Qt to 0
    dbl.mSpinBox->setValue(3.25);
    ASSERT_EQ(dblChanged.count(), 2);
    EXPECT_EQ(dbl.mSlider->value(), 325);

    WidgetComboSlider combo(40, 0, 100, QString());
    QSignalSpy comboChanged(&combo, &WidgetComboSlider::valueChanged);
    combo.mText->setFocus();
    // Selecting everything makes the typed digits replace the old text instead of joining it.
    combo.mText->selectAll();
    QTest::keyClicks(combo.mText, QStringLiteral("250"));
    QTest::keyClick(combo.mText, Qt::Key_Return); // above the range: editing goes on
    EXPECT_EQ(comboChanged.count(), 0);
    EXPECT_EQ(combo.value(), 40);
    // The refused 250 is still in the field, so removing its last digit leaves 25, which is in
    // range and commits on Return.
    QTest::keyClick(combo.mText, Qt::Key_Backspace);
    QTest::keyClick(combo.mText, Qt::Key_Return);
    ASSERT_EQ(comboChanged.count(), 1);
    EXPECT_EQ(comboChanged.at(0).at(0).toInt(), 25);
    EXPECT_EQ(combo.value(), 25);

    // The reset value is the 40 given to the constructor, not the last committed 25.
    combo.mButtonReset->click();
    combo.mButtonReset->click(); // already at the reset value: announced again
    // One commit from the text field plus two from the resets.
    EXPECT_EQ(comboChanged.count(), 3);
    EXPECT_EQ(comboChanged.at(2).at(0).toInt(), 40);
    EXPECT_EQ(combo.value(), 40);
}

TEST(SpinSliders, ColourButtonReportsBrowsingCancelAndAccept)
{
    WidgetColorButton button(0xff102030u);
    EXPECT_EQ(button.sizeHint(), QSize(18, 18));
    // QRgb is no registered meta type: record the arguments directly.
    std::vector<QRgb> changing, changed;
    QObject::connect(&button, &WidgetColorButton::colorChanging, [&](QRgb c) { changing.push_back(c); });
    QObject::connect(&button, &WidgetColorButton::colorChanged, [&](QRgb c) { changed.push_back(c); });

    // The answer is set up before the click, since the checks straight after the click expect the
    // dialog to have been opened and closed already.
    test::answerNextModal<QColorDialog>([](QColorDialog* dialog) {
        dialog->setCurrentColor(QColor(0xaa, 0xbb, 0xcc));
        dialog->reject();
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    // At least two previews: the browsed colour first and the restored one last. The number in
    // between is left open.
    ASSERT_GE(changing.size(), 2u);
    EXPECT_EQ(changing.front(), 0xffaabbccu);
    EXPECT_EQ(changing.back(), 0xff102030u); // back to the colour it had
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(button.color(), 0xff102030u);

    test::answerNextModal<QColorDialog>([](QColorDialog* dialog) {
        dialog->setCurrentColor(QColor(0x11, 0x22, 0x33));
        dialog->accept();
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    // The cancelled round added nothing to this list, so its single entry comes from accepting.
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], 0xff112233u);
    EXPECT_EQ(button.color(), 0xff112233u);
}

} // namespace spin_sliders_test
