#include "ui/dialogs/save_option_dialogs.h"

#include "tests/ui/dialogs/modal_driver.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

QString valueLabelText(const WidgetJpegOptions& w)
{
    // The value label is the row's last label; the others hold fixed texts.
    for (QLabel* label : w.findChildren<QLabel*>())
        if (label->text().toInt() > 0 || label->text() == "0")
            return label->text();
    return {};
}

TEST(SaveOptions_JpegQuality, SetQualityClampsShowsTheValueAndReportsEachChange)
{
    struct Case {
        int set;
        int shown;
    };
    for (const Case c : {Case{0, 5}, Case{150, 100}, Case{95, 95}, Case{5, 5}}) {
        WidgetJpegOptions w;
        w.setQuality(c.set);
        EXPECT_EQ(w.quality(), c.shown) << c.set;
        EXPECT_EQ(valueLabelText(w), QString::number(c.shown)) << c.set;
    }

    WidgetJpegOptions w;
    w.setQuality(90);
    QSignalSpy changed(&w, &WidgetJpegOptions::changed);
    w.setQuality(70); // through the slider and once more directly
    EXPECT_EQ(changed.count(), 2);
    w.setQuality(70);
    EXPECT_EQ(changed.count(), 3);
    w.findChild<QSlider*>()->setValue(40); // the user's move
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(valueLabelText(w), "40");
}

TEST(SaveOptions_Dialogs, StartStatesTitlesAndChoices)
{
    DialogPng png;
    EXPECT_EQ(png.windowTitle(), "Save Settings");
    EXPECT_EQ(png.transparentButton()->text(), "Transparent PNG");
    EXPECT_EQ(png.opaqueButton()->text(), "24-bit PNG");
    EXPECT_FALSE(png.transparentButton()->isChecked());
    EXPECT_FALSE(png.opaqueButton()->isChecked());
    png.transparentButton()->setChecked(true);
    EXPECT_TRUE(png.isTransparent());
    png.opaqueButton()->setChecked(true); // the two are exclusive
    EXPECT_FALSE(png.isTransparent());
    EXPECT_FALSE(png.windowFlags() & Qt::WindowContextHelpButtonHint);

    DialogPsd psd;
    EXPECT_EQ(psd.windowTitle(), "Save PSD Settings");
    EXPECT_EQ(psd.noAlphaBox()->text(), "Do not save alpha channel (24bpp)");
    EXPECT_TRUE(psd.noAlphaChannel());
    psd.setFlatDocument(false);
    EXPECT_FALSE(psd.noAlphaBox()->isEnabled());
    psd.setFlatDocument(true);
    EXPECT_TRUE(psd.noAlphaBox()->isEnabled());

    DialogJpeg jpeg;
    EXPECT_EQ(jpeg.windowTitle(), "Save Settings");
    EXPECT_EQ(jpeg.sizeHint(), QSize(100, 1));
}

TEST(SaveOptions_Dialogs, ExecAcceptsTheUsersChoiceAndCancelReportsRejected)
{
    DialogJpeg jpeg;
    jpeg.setQuality(95);
    test::answerNextModal<DialogJpeg>([](DialogJpeg* d) {
        d->options()->findChild<QSlider*>()->setValue(70);
        d->accept();
    });
    ASSERT_EQ(jpeg.exec(), QDialog::Accepted);
    EXPECT_EQ(jpeg.quality(), 70);

    DialogPng png;
    png.transparentButton()->setChecked(true);
    test::answerNextModal<DialogPng>([](DialogPng* d) { d->reject(); });
    EXPECT_EQ(png.exec(), QDialog::Rejected);

    DialogPsd psd;
    test::answerNextModal<DialogPsd>([](DialogPsd* d) {
        d->noAlphaBox()->setChecked(false);
        d->accept();
    });
    ASSERT_EQ(psd.exec(), QDialog::Accepted);
    EXPECT_FALSE(psd.noAlphaChannel());
}

TEST(SaveOptions_Placement, FirstShowIsCentredAndLaterShowsComeBackWhereTheDialogWasLeft)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(centredDialogPosition(QRect(0, 0, 1920, 1080), QSize(301, 200)), QPoint(960 - 150, 540 - 99));
    {
        DialogPng first;
        first.show();
        EXPECT_EQ(first.pos(), centredDialogPosition(screen, first.size()));
        first.move(first.pos() + QPoint(37, 21));
        first.hide();
    }
    DialogPng second;
    second.show();
    EXPECT_EQ(second.pos(), centredDialogPosition(screen, second.size()) + QPoint(37, 21));
    second.hide();
    // Each class remembers its own place.
    DialogPsd other;
    other.show();
    EXPECT_EQ(other.pos(), centredDialogPosition(screen, other.size()));
    other.hide();
}

} // namespace
