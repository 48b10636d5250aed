// Qt's own texts (the standard buttons of message boxes, the file dialog)
// follow the Japanese interface: the main window started in Japanese
// installs Qt's Japanese catalogue, and the boxes the program shows carry
// it. Pictures of both go to build/artifacts.
#include "canvas_window_fixture.h"
#include "support/artifacts.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTranslator>

namespace qt_texts_japanese_test {

using canvas_window_fixture::CanvasWindowTest;

class QtTextsJapanese : public CanvasWindowTest {
protected:
    void TearDown() override
    {
        CanvasWindowTest::TearDown();
        // Qt's catalogue goes with the language, so later tests see English.
        AppContext::instance()->setLanguageWithoutTranslator(0);
    }

    // The main window again, started with the Japanese setting.
    void restartInJapanese()
    {
        window.reset();
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(folder);
        QSettings(folder + QStringLiteral("/Language.ini"), QSettings::IniFormat)
            .setValue(QStringLiteral("language/index"), 2);
        startWindow();
    }

    static void keep(QWidget* dialog, const QString& name)
    {
        const QImage picture = dialog->grab().toImage();
        EXPECT_FALSE(picture.isNull());
        EXPECT_TRUE(picture.save(test_support::artifactsFolder() + QLatin1Char('/') + name)) << name.toStdString();
    }
};

TEST_F(QtTextsJapanese, MessageBoxAndFileDialogButtonsAreJapanese)
{
    const QString catalogue = QLibraryInfo::location(QLibraryInfo::TranslationsPath) + QStringLiteral("/qt_ja.qm");
    if (!QFileInfo::exists(catalogue))
        GTEST_SKIP() << "Qt's Japanese catalogue is not installed (qttranslations5-l10n): " << catalogue.toStdString();
    restartInJapanese();
    ASSERT_TRUE(AppContext::instance()->isJapanese());
    const QTranslator* translator = AppContext::instance()->qtTranslator();
    ASSERT_NE(translator, nullptr);
    EXPECT_FALSE(translator->isEmpty());
    EXPECT_EQ(translator->language(), QStringLiteral("ja"));

    // A changed document asks before it closes: Yes, No, Cancel.
    WidgetChild* child = addCanvas(300, 200, 72, L"changed");
    ASSERT_NE(child, nullptr);
    drag(child, QPointF(40, 40), QPointF(200, 120));
    ASSERT_TRUE(child->hasUnsavedChanges());
    std::map<QMessageBox::StandardButton, QString> boxTexts;
    test::answerNextModal<QMessageBox>([&](QMessageBox* box) {
        for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
            if (QAbstractButton* button = box->button(b))
                boxTexts[b] = button->text();
        keep(box, QStringLiteral("qt_texts_ja_message_box.png"));
        box->button(QMessageBox::Cancel)->click();
    });
    window->ui->action_FileClose->trigger();
    ASSERT_EQ(boxTexts.size(), 3u);
    EXPECT_TRUE(boxTexts[QMessageBox::Yes].startsWith(QStringLiteral("はい"))) << boxTexts[QMessageBox::Yes].toStdString();
    EXPECT_TRUE(boxTexts[QMessageBox::No].startsWith(QStringLiteral("いいえ"))) << boxTexts[QMessageBox::No].toStdString();
    EXPECT_EQ(boxTexts[QMessageBox::Cancel], QStringLiteral("キャンセル"));
    EXPECT_EQ(window->currentChild(), child) << "Cancel kept the document open";

    // File > Open shows Qt's own file dialog here (no platform dialog).
    QStringList dialogTexts;
    test::answerNextModal<QFileDialog>([&](QFileDialog* dialog) {
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
            for (QAbstractButton* button : buttons->buttons())
                dialogTexts << button->text();
        for (QLabel* label : dialog->findChildren<QLabel*>())
            dialogTexts << label->text();
        keep(dialog, QStringLiteral("qt_texts_ja_file_dialog.png"));
        dialog->reject();
    });
    window->ui->action_FileOpen->trigger();
    EXPECT_TRUE(dialogTexts.contains(QStringLiteral("キャンセル"))) << dialogTexts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogTexts.contains(QStringLiteral("開く(&O)")) || dialogTexts.contains(QStringLiteral("開く")))
        << dialogTexts.join(QLatin1Char('|')).toStdString();
    for (const QString& english : {QStringLiteral("Cancel"), QStringLiteral("&Open"), QStringLiteral("Open")})
        EXPECT_FALSE(dialogTexts.contains(english)) << english.toStdString();
}

} // namespace qt_texts_japanese_test
