// Where the program reaches the maker's web services: the advert window of
// the start-up step and the logo menu's share command. With the program's
// empty service address nothing is sent, start-up runs to its end at once
// and sharing only says the service is not available; with a local server
// in its place the advert holds start-up until it is closed and the share
// command posts the picture with the installation's id.
#include "canvas_window_fixture.h"

#include "support/local_http_server.h"

#include "app/desktop_opener.h"
#include "app/web_services.h"
#include "ui/dialogs/dialog_ad.h"
#include "ui/dialogs/dialog_post.h"

#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace web_services_wiring_test {

using canvas_window_fixture::CanvasWindowTest;
using test_support::formField;
using test_support::LocalHttpServer;

class WebServicesWiringTest : public CanvasWindowTest {
protected:
    void TearDown() override
    {
        setWebServiceAddressForTests(QString());
        setDesktopOpener({});
        CanvasWindowTest::TearDown();
    }

    WidgetChild* drawnDocument()
    {
        auto* child = new WidgetChild(window.get());
        EXPECT_TRUE(child->newDocument(30, 20, 300, 2));
        child->document()->ActiveLayer()->store32.SetPixel(1, 1, 0xff00ff00u);
        window->addDocumentWindow(child, L"shared");
        return child;
    }

    // The fixture's window runs its start-up step 500 ms after it is shown.
    // A test that puts a service address in place waits for that step first:
    // a step that ran later, inside one of the test's own waits, would find
    // the address and hold everything behind an advert nobody closes.
    void waitForStartUp()
    {
        const QString marker = window->paths.abortMarkerPath;
        ASSERT_FALSE(marker.isEmpty());
        ASSERT_TRUE(QTest::qWaitFor([&marker] { return !QFile::exists(marker); }, 20000)) << "start-up never ended";
    }

    // The notes that say the service is not available.
    static int unavailableNotes()
    {
        int notes = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top);
                box && box->isVisible() && box->text() == QStringLiteral("The web service is not available."))
                ++notes;
        return notes;
    }

    static void closeNotes()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top))
                box->close();
    }
};

TEST_F(WebServicesWiringTest, WithoutAnAddressStartUpShowsNoAdvertAndRunsToItsEnd)
{
    ASSERT_TRUE(webServiceAddress().isEmpty()) << "the program has no service address";
    // The fixture's window has already been shown: the step follows 500 ms later.
    const QString marker = window->paths.abortMarkerPath;
    ASSERT_FALSE(marker.isEmpty());
    bool advert = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&advert] {
        if (qobject_cast<DialogAd*>(QApplication::activeModalWidget()))
            advert = true;
    });
    probe.start(5);
    EXPECT_TRUE(QTest::qWaitFor([&marker] { return !QFile::exists(marker); }, 5000)) << "start-up was held up";
    EXPECT_FALSE(advert);
}

TEST_F(WebServicesWiringTest, TheAdvertHoldsStartUpUntilClosedAndSendsTheInstallationId)
{
    // A second window, started with a service address in place. The first
    // one's start marker is still there, so the new start offers the
    // settings folder: the desktop is not asked.
    window.reset();
    setDesktopOpener([](const QUrl&) { return true; });
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    setWebServiceAddressForTests(server.address());
    window = std::make_unique<MainWindow>();
    const QString marker = window->paths.abortMarkerPath;
    QByteArray body;
    bool markerWhileShown = false;
    test::answerNextModal<DialogAd>([&](DialogAd* dialog) {
        EXPECT_TRUE(server.waitForRequests(1));
        if (!server.requests.empty())
            body = server.requests[0].body;
        markerWhileShown = QFile::exists(marker);
        dialog->accept();
    });
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&marker] { return !QFile::exists(marker); }, 20000));
    EXPECT_TRUE(markerWhileShown) << "the later steps wait for the advert";
    EXPECT_TRUE(body.startsWith("language="));
    EXPECT_EQ(formField(body, "uuid"), window->installationUuid.toUtf8());
    EXPECT_FALSE(window->installationUuid.isEmpty());
}

TEST_F(WebServicesWiringTest, SharingWithoutAnAddressOnlySaysTheServiceIsNotAvailable)
{
    WidgetChild* child = drawnDocument();
    bool asked = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&asked] {
        if (qobject_cast<DialogPostParam*>(QApplication::activeModalWidget()))
            asked = true;
    });
    probe.start(5);
    child->actShareImage->trigger();
    EXPECT_TRUE(QTest::qWaitFor([] { return unavailableNotes() == 1; }, 2000));
    EXPECT_FALSE(asked);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the note does not block";
    closeNotes();
}

TEST_F(WebServicesWiringTest, SharingPostsThePictureWithTheChosenDurationAndTheInstallationId)
{
    waitForStartUp();
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    setWebServiceAddressForTests(server.address());
    WidgetChild* child = drawnDocument();

    // Cancel: no posting window, nothing sent.
    bool posted = false;
    test::answerNextModal<DialogPostParam>([](DialogPostParam* settings) { settings->reject(); });
    child->actShareImage->trigger();
    EXPECT_FALSE(server.waitForRequests(1, 300));

    test::answerNextModal<DialogPostParam>([&](DialogPostParam* settings) {
        EXPECT_EQ(settings->windowTitle(), QStringLiteral("Nivorcast Settings"));
        settings->durationCombo->setCurrentIndex(1);
        test::answerNextModal<DialogPost>([&](DialogPost* post) {
            posted = server.waitForRequests(1);
            post->accept();
        });
        settings->accept();
    });
    child->actShareImage->trigger();
    ASSERT_TRUE(posted);
    const QByteArray body = server.requests[0].body;
    EXPECT_EQ(formField(body, "s"), "10800");
    EXPECT_EQ(formField(body, "uuid"), window->installationUuid.toUtf8());
    const QImage picture = QImage::fromData(QByteArray::fromBase64(formField(body, "base64")), "PNG");
    ASSERT_EQ(picture.size(), QSize(30, 20));
    EXPECT_EQ(picture.pixel(1, 1), 0xff00ff00u);
}

TEST_F(WebServicesWiringTest, ThePressOnTheLogoOpensItsMenu)
{
    WidgetChild* child = drawnDocument();
    QCoreApplication::processEvents();
    const vorn::TViewButton& logo = child->editor().View()->buttons.back();
    ASSERT_TRUE(logo.HasAction());
    QStringList entries;
    bool clearEnabled = true;
    QTimer::singleShot(50, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    entries << action->text();
            clearEnabled = child->actClearLayer->isEnabled();
            menu->close();
        }
    });
    const QPointF centre(logo.rect.x + logo.rect.width / 2.0, logo.rect.y + logo.rect.height / 2.0);
    mouse(child, QEvent::MouseButtonPress, centre);
    mouse(child, QEvent::MouseButtonRelease, centre);
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Clear Layer"), QStringLiteral("Share Image on Nivorcast ..."),
                                    QStringLiteral("Open Nivorcast's Website ...")}));
    EXPECT_TRUE(clearEnabled) << "the layer holds a drawn tile";
    EXPECT_EQ(child->document()->ActiveLayer()->store32.GetPixel(1, 1), 0xff00ff00u) << "the press drew nothing";
}

} // namespace web_services_wiring_test
