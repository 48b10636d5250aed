// The two preference dialogs on their own: the rotation choices, what they
// show and give back for every control, the text-rendering box that cannot
// be switched off, and the pressure curve's range whatever the curve holds.
#include "app/app_context.h"
#include "support/artifacts.h"
#include "ui/dialogs/dialog_env.h"
#include "ui/dialogs/dialog_env_brush.h"
#include "ui/dialogs/widget_brush_gamma.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace preference_dialogs_test {

// Every test starts from language 0, because the captions are compared with English literals.
// AppContext::instance() outlives the fixture, so without this the language an earlier test had
// set would still be in force.
class PreferenceDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppContext::instance()->setLanguageWithoutTranslator(0);
        AppContext::instance()->setTranslationEnabled(true);
    }
};

// A stored step the combo does not offer is replaced, not kept: 60 selects index 0, shows "90" and
// is read back as 90, so showing and saving such preferences rewrites the value.
TEST_F(PreferenceDialogsTest, RotationStepsOfferedAndAnyOtherStepShowsAsNinety)
{
    // The first four rows are the offered steps in combo order; the other four must fall back to
    // index 0, including zero and the negative of an offered step.
    const struct {
        int stored;
        int index;
        int saved;
    } kCases[] = {{90, 0, 90}, {45, 1, 45}, {30, 2, 30}, {15, 3, 15},
                  {60, 0, 90}, {1, 0, 90},  {0, 0, 90},  {-15, 0, 90}};
    // One dialog serves all rows, so the fallback has to select index 0 actively: 60 comes right
    // after 15, which left the combo at index 3.
    DialogEnv dialog;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.stored);
        EnvPreferences values;
        values.rotateStep = c.stored;
        dialog.showPreferences(values);
        EXPECT_EQ(dialog.rotationCombo->currentIndex(), c.index);
        EXPECT_EQ(dialog.rotationCombo->currentText(), QString::number(c.saved));
        EXPECT_EQ(dialog.preferences().rotateStep, c.saved);
    }
    // The two indexes just outside the four entries 0 to 3; -1 is also what a QComboBox reports
    // when nothing is selected.
    EXPECT_EQ(DialogEnv::rotationDegreesAt(-1), 90);
    EXPECT_EQ(DialogEnv::rotationDegreesAt(4), 90);
}

TEST_F(PreferenceDialogsTest, EnvironmentDialogGivesBackWhatItShowsWithNativeTextForced)
{
    DialogEnv dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Environment Settings"));
    EXPECT_EQ(dialog.invertCheck->text(), QStringLiteral("Invert"));
    EXPECT_EQ(dialog.zoomTypeCombo->itemText(1), QStringLiteral("Smooth Zoom"));
    EXPECT_EQ(dialog.editModeCombo->itemText(1), QStringLiteral("Professional"));
    EXPECT_EQ(dialog.antiAliasLabel->text(), QStringLiteral("AntiAliasing"));
    EXPECT_EQ(dialog.autoSaveCheck->text(), QStringLiteral("Enable Auto Save Function"));

    // Two opposite sets: every control must carry its own value both ways.
    EnvPreferences defaults;
    EnvPreferences flipped;
    flipped.invertWheel = true;
    // Has to be one of the offered steps to survive the round trip; 60 would come back as 90 and
    // fail the comparison below.
    flipped.rotateStep = 15;
    flipped.zoomType = 0;
    flipped.zoomDir = 1;
    flipped.proMode = true;
    flipped.initAA = false;
    flipped.showNaviRot = true;
    // The one field that must not come back as it was given: the loop expects true for both sets.
    flipped.nativeText = false;
    flipped.fullPath = true;
    flipped.autoSave = false;
    // Both sets go through the same dialog, so the second pass also proves that showPreferences
    // overwrites what the first one left in the controls.
    for (const EnvPreferences& shown : {defaults, flipped}) {
        dialog.showPreferences(shown);
        const EnvPreferences back = dialog.preferences();
        EXPECT_EQ(back.invertWheel, shown.invertWheel);
        EXPECT_EQ(back.rotateStep, shown.rotateStep);
        EXPECT_EQ(back.zoomType, shown.zoomType);
        EXPECT_EQ(back.zoomDir, shown.zoomDir);
        EXPECT_EQ(back.proMode, shown.proMode);
        EXPECT_EQ(back.initAA, shown.initAA);
        EXPECT_EQ(back.showNaviRot, shown.showNaviRot);
        EXPECT_EQ(back.fullPath, shown.fullPath);
        EXPECT_EQ(back.autoSave, shown.autoSave);
        // Text layouts depend on the native engine: it cannot be left.
        EXPECT_TRUE(back.nativeText);
        // Checked and disabled together: the user sees the setting but has no way to clear it,
        // even after preferences that hold false were shown.
        EXPECT_TRUE(dialog.nativeTextCheck->isChecked());
        EXPECT_FALSE(dialog.nativeTextCheck->isEnabled());
    }
    // Indexes the combo boxes do not offer show as what the view does
    // with them: preset zoom steps, dragging up and down.
    EnvPreferences odd;
    // One index past the end and one below zero. A QComboBox given such an index ends up with no
    // selection, so the 0 expected here needs a mapping of its own.
    odd.zoomType = 7;
    odd.zoomDir = -2;
    dialog.showPreferences(odd);
    EXPECT_EQ(dialog.preferences().zoomType, 0);
    EXPECT_EQ(dialog.preferences().zoomDir, 0);
    EXPECT_GE(dialog.sizeHint().width(), 420);
}

TEST_F(PreferenceDialogsTest, BrushDialogGivesBackWhatItShowsAndKeepsTheCurveInRange)
{
    DialogEnvBrush dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Brush Environment Settings"));
    EXPECT_EQ(dialog.rightButtonCombo->itemText(1), QStringLiteral("Eyedropper"));
    // The table's text without its backspace, which a font draws as a mark.
    EXPECT_EQ(dialog.mouseOnTabletCheck->text(),
              QStringLiteral("Use tablet and mouse at the same time. \n (Unrecommended: For avoiding bugs.)"));
    EXPECT_EQ(dialog.ignoreTabletCheck->text(),
              QStringLiteral("Ignore tablet event \n (Unrecommended: Used to avoid performance issues)"));

    BrushEnvPreferences defaults;
    BrushEnvPreferences flipped;
    flipped.brushCoord = 1;
    flipped.enableNativePressure = false;
    flipped.triggerMouseOnTablet = true;
    flipped.ignoreTabletEvent = true;
    flipped.rightSpoit = false;
    flipped.huion = true;
    // Lies between the limits 0.2 and 4.0 checked below, so it must return exactly and not be
    // clamped.
    flipped.pressureGamma = 2.5;
    for (const BrushEnvPreferences& shown : {defaults, flipped}) {
        dialog.showPreferences(shown);
        const BrushEnvPreferences back = dialog.preferences();
        EXPECT_EQ(back.brushCoord, shown.brushCoord);
        EXPECT_EQ(back.enableNativePressure, shown.enableNativePressure);
        EXPECT_EQ(back.triggerMouseOnTablet, shown.triggerMouseOnTablet);
        EXPECT_EQ(back.ignoreTabletEvent, shown.ignoreTabletEvent);
        EXPECT_EQ(back.rightSpoit, shown.rightSpoit);
        EXPECT_EQ(back.huion, shown.huion);
        EXPECT_DOUBLE_EQ(back.pressureGamma, shown.pressureGamma);
    }

    // Too small is raised to 0.2, too large is lowered to 4.0, and the limit 0.2 itself stays. NaN
    // needs a case of its own, giving 1.0: it compares false with both limits, so an ordinary
    // clamp would let it through.
    const struct {
        double curve;
        double saved;
    } kCurves[] = {{0.05, 0.2}, {9.0, 4.0}, {-1.0, 0.2}, {std::numeric_limits<double>::quiet_NaN(), 1.0}, {0.2, 0.2}};
    for (const auto& c : kCurves) {
        SCOPED_TRACE(c.curve);
        // Written straight into the widget, past showPreferences, so the range has to be enforced
        // when preferences() reads the curve.
        dialog.gamma->gamma = c.curve;
        EXPECT_DOUBLE_EQ(dialog.preferences().pressureGamma, c.saved);
    }
}

// Follows the exponent from the mouse through the curve widget to preferences(): the horizontal
// position sets it, from 0.2 at the left edge to about 4.0 at the right.
TEST_F(PreferenceDialogsTest, ClickingTheCurveSetsTheExponentTheDialogGivesBack)
{
    DialogEnvBrush dialog;
    dialog.showPreferences(BrushEnvPreferences{});
    // The click positions are computed from the widget's size, which is settled only once the
    // window has been laid out and shown.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    WidgetBrushGamma* curve = dialog.gamma;
    ASSERT_GT(curve->width(), 10);
    // width() - 1 is the last column inside the widget. This end is compared with a tolerance of
    // 0.05, the left end exactly.
    QTest::mouseClick(curve, Qt::LeftButton, Qt::NoModifier, QPoint(curve->width() - 1, curve->height() / 2));
    EXPECT_NEAR(dialog.preferences().pressureGamma, 4.0, 0.05);
    QTest::mouseClick(curve, Qt::LeftButton, Qt::NoModifier, QPoint(0, curve->height() / 2));
    EXPECT_DOUBLE_EQ(dialog.preferences().pressureGamma, 0.2);
    dialog.hide();
}

// In every language the controls beside their labels start at one x, the
// labels' column as wide as its widest label: a long two-line check box
// ("Ignore tablet events" with its note in Russian) once pushed its own row's
// control column to the left of the others'.
TEST_F(PreferenceDialogsTest, ControlsOfEveryLanguageStandInOneColumn)
{
    // The loop covers languages 0 to 16; a language added after them is checked only when this
    // count is raised.
    constexpr int kLanguageCount = 17;
    for (int language = 0; language < kLanguageCount; ++language) {
        // Set before the dialogs are built, and they are built anew in each pass, so captions and
        // size hints belong to this language from the start.
        AppContext::instance()->setLanguage(language);
        DialogEnv env;
        env.showPreferences(EnvPreferences{});
        DialogEnvBrush brush;
        brush.showPreferences(BrushEnvPreferences{});
        const struct {
            const char* name;
            QDialog* dialog;
            QList<QWidget*> controls;
        } cases[] = {
            {"environment", &env,
             {env.invertCheck, env.zoomTypeCombo, env.zoomDirCombo, env.editModeCombo, env.antiAliasCheck,
              env.naviCheck, env.nativeTextCheck, env.fullPathCheck, env.autoSaveCheck}},
            {"brush environment", &brush,
             {brush.coordCombo, brush.nativePressureCheck, brush.mouseOnTabletCheck, brush.ignoreTabletCheck,
              brush.rightButtonCombo, brush.huionCheck}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in language " + std::to_string(language));
            // The layout assigns the final positions when the dialog is shown; x() read earlier
            // would not be the column the user sees.
            c.dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(c.dialog));
            // The first control sets the reference for the rest. x() counts from the parent
            // widget, so a control added to these lists must share that parent to be comparable.
            const int column = c.controls.front()->x();
            for (const QWidget* control : c.controls)
                EXPECT_EQ(control->x(), column) << qPrintable(control->property("text").toString());
            // Only visible labels with text that begin left of the column count as row labels;
            // others, such as one to the right of a control, are passed over.
            for (const QLabel* label : c.dialog->findChildren<QLabel*>())
                if (!label->text().isEmpty() && label->isVisible() && label->x() < column) {
                    // Uses the size hint, not the width: a squeezed label has a small width
                    // although its text is cut. A label at x 10 that asks for 120 needs the column
                    // at 130 or further right.
                    EXPECT_LE(label->x() + label->sizeHint().width(), column) << qPrintable(label->text());
                }
            c.dialog->hide();
        }
    }
    // The context is shared by the whole process, so the last language of the loop would otherwise
    // carry over into later tests.
    AppContext::instance()->setLanguageWithoutTranslator(0);
}

// Both dialogs as they open, one above the other, kept in
// build/artifacts/preference_dialogs.png for people to look at; each opens
// at least as wide as it asks and shows every control.
TEST_F(PreferenceDialogsTest, Screenshot_BothDialogsShowEveryControl)
{
    DialogEnv env;
    env.showPreferences(EnvPreferences{});
    DialogEnvBrush brush;
    brush.showPreferences(BrushEnvPreferences{});
    QList<QImage> pictures;
    // The casts give both pointers one type, which a braced list in a range-based for requires.
    for (QDialog* dialog : {static_cast<QDialog*>(&env), static_cast<QDialog*>(&brush)}) {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_GE(dialog->width(), dialog->sizeHint().width());
        for (QWidget* control : dialog->findChildren<QWidget*>())
            if (qobject_cast<QCheckBox*>(control) || qobject_cast<QComboBox*>(control)) {
                EXPECT_TRUE(control->isVisible() && control->width() > 0) << control->metaObject()->className();
            }
        pictures << dialog->grab().toImage();
        dialog->hide();
    }
    // As wide as the wider dialog and as high as both together: 420 x 300 above 500 x 200 would
    // give 500 x 500, with the second picture starting at y 300.
    QImage sheet(std::max(pictures[0].width(), pictures[1].width()), pictures[0].height() + pictures[1].height(),
                 QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the narrower picture leaves a strip beside it that
    // nothing else paints.
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.drawImage(0, 0, pictures[0]);
    painter.drawImage(0, pictures[0].height(), pictures[1]);
    painter.end();
    EXPECT_TRUE(sheet.save(test_support::artifactsFolder() + QStringLiteral("/preference_dialogs.png")));
}

} // namespace preference_dialogs_test
