// The windows that reach the maker's web services, against a local HTTP
// server: the request bodies byte for byte (MD5 and base64 checked with Qt's
// own functions), links handed to the browser instead of followed, the
// posted picture's pixels and background, and failures that post nothing.
#include "support/local_http_server.h"
#include "ui/dialogs/modal_driver.h"

#include "app/app_context.h"
#include "app/desktop_opener.h"
#include "app/web_services.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "ui/canvas/widget_child.h"
#include "ui/dialogs/dialog_ad.h"
#include "ui/dialogs/dialog_post.h"
#include "ui/dialogs/web_service_requests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <gtest/gtest.h>

namespace web_service_dialogs_test {

using test_support::formField;
using test_support::LocalHttpServer;

// The braces are part of the value: the expected bodies carry this text exactly as written, with
// no encoding.
const QString kInstallation = QStringLiteral("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}");

// Gives lower-case hex, the form the h field is compared in. Signatures are worked out here apart
// from the code under test.
QByteArray md5Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// The service address and the browser are the test's own while it runs.
class WebServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so no dialog is
        // started without a server.
        ASSERT_TRUE(server.isListening());
        AppContext::instance()->setLanguageWithoutTranslator(0);
        setWebServiceAddressForTests(server.address());
        // Records each address in order instead of starting a browser, and reports success to the
        // caller. The lambda holds this fixture, so it must not outlive it.
        setDesktopOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        // Both settings outlive the fixture. Left in place, the opener would point to a destroyed
        // object and the address to a server that is gone.
        setWebServiceAddressForTests(QString());
        setDesktopOpener({});
    }

    // Runs the loop until the view has finished loading; the spy was made
    // before the load began.
    static bool waitForLoad(QSignalSpy& finished) { return finished.count() > 0 || finished.wait(15000); }

    // A real click on the page's one link.
    static void clickLink(QWebView* view)
    {
        const QWebElement link = view->page()->mainFrame()->findFirstElement(QStringLiteral("#link"));
        // A fatal assertion in a helper returns from the helper alone. The calling test goes on,
        // and its own check on the opened list fails next.
        ASSERT_FALSE(link.isNull());
        // The element's geometry is in page coordinates, which match the view's as long as the
        // page is not scrolled.
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, link.geometry().center());
    }

    LocalHttpServer server;
    QList<QUrl> opened;
};

TEST(WebServiceRequests, BodiesKeepTheirFieldOrderAndEveryValueUnencoded)
{
    const QString random = QStringLiteral("{00000000-0000-0000-0000-000000000000}");
    // The signature of that id over the salt, as Python's hashlib gives it.
    EXPECT_EQ(advertSignature(random), QByteArray("9ad9f9bb6b3a835a6233e5efc721bcfd"));
    // The country of two words shows that a space is sent as a space, not as a plus sign or a
    // percent code.
    const struct {
        QLocale locale;
        QByteArray language;
        QByteArray country;
    } kLocales[] = {{QLocale(QLocale::English, QLocale::UnitedStates), "English", "United States"},
                    {QLocale(QLocale::Japanese, QLocale::Japan), "Japanese", "Japan"},
                    {QLocale(QLocale::Portuguese, QLocale::Brazil), "Portuguese", "Brazil"}};
    for (const auto& c : kLocales) {
        EXPECT_EQ(advertRequestBody(c.locale, kInstallation, random),
                  "language=" + c.language + "&country=" + c.country +
                      "&revision=1121&version=2.1.21&os=win&osver=0&uuid=" + kInstallation.toUtf8() +
                      "&random=" + random.toUtf8() + "&h=9ad9f9bb6b3a835a6233e5efc721bcfd");
        // The sample holds a plus, a slash and an equals sign, the three base64 characters that
        // form encoding would change, so any encoding would show here.
        EXPECT_EQ(postingRequestBody("ab+/c=", 2851200, c.locale, kInstallation),
                  "base64=ab+/c=&s=2851200&language=" + c.language + "&country=" + c.country +
                      "&uuid=" + kInstallation.toUtf8() + "&service=Nivorcast&app=Tobrelunix");
    }
}

TEST_F(WebServiceTest, TheAdvertPostsItsSignedBodyAndEachStartSignsAFreshId)
{
    std::vector<QByteArray> randoms;
    for (int start = 0; start < 2; ++start) {
        DialogAd dialog(kInstallation);
        dialog.show();
        // The server keeps its requests over both rounds, so the first round waits for one request
        // and the second for two.
        ASSERT_TRUE(server.waitForRequests(randoms.size() + 1));
        const test_support::HttpRequest& request = server.requests.back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/a2/?");
        const QByteArray random = formField(request.body, "random");
        // Malformed text parses to a null id, so this checks the form as well as the value.
        EXPECT_FALSE(QUuid::fromString(QLatin1String(random)).isNull()) << random.constData();
        EXPECT_TRUE(random.startsWith('{') && random.endsWith('}'));
        // The id differs on each run, so it is read from the request and the signature worked out
        // again from it: the MD5 of the id, braces included, followed by the salt.
        EXPECT_EQ(request.body, "language=English&country=United States&revision=1121&version=2.1.21&os=win"
                                "&osver=0&uuid=" + kInstallation.toUtf8() + "&random=" + random +
                                    "&h=" + md5Hex(random + "QuarkMelonJo"));
        // The salt goes into the hash and must not travel in the body itself.
        EXPECT_FALSE(request.body.contains("QuarkMelonJo"));
        randoms.push_back(random);
    }
    EXPECT_NE(randoms[0], randoms[1]);
}

TEST_F(WebServiceTest, AdvertLinksAndCaptionOpenTheBrowserAndLeaveTheWindowAsItWas)
{
    DialogAd dialog(kInstallation);
    // The spy must exist before the window is shown, or a quick answer from the local server could
    // finish the load unnoticed.
    QSignalSpy finished(dialog.view, &QWebView::loadFinished);
    dialog.show();
    ASSERT_TRUE(waitForLoad(finished));
    const QUrl page = dialog.view->url();
    clickLink(dialog.view);
    (void)QTest::qWaitFor([&] { return !opened.isEmpty(); });
    // The result of the wait above is dropped because this check reports a timeout, and it also
    // guards the index below.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].path(), QStringLiteral("/followed"));
    EXPECT_EQ(dialog.view->url(), page) << "the view never navigates";
    // The one request is the advert's own post; a link followed by the view would add a second.
    EXPECT_EQ(server.requests.size(), 1u) << "the link is not fetched";

    EXPECT_EQ(dialog.caption->text(), QStringLiteral("Ads by ") + server.address());
    QTest::mouseClick(dialog.caption, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1], QUrl(server.address()));
    EXPECT_TRUE(dialog.isVisible());
}

TEST(DialogPostParam, DurationsByItemAndAnOpaqueBackgroundAtFirst)
{
    DialogPostParam dialog;
    EXPECT_EQ(dialog.durationCombo->currentIndex(), 0);
    EXPECT_FALSE(dialog.transparentBackground());
    // In seconds these are 3 minutes, 3 hours, 3 days and 33 days (33 * 86400 = 2851200). Index -1
    // means no item is selected and falls back to the first duration.
    const struct {
        int index;
        int seconds;
    } kCases[] = {{0, 180}, {1, 10800}, {2, 259200}, {3, 2851200}, {-1, 180}};
    for (const auto& c : kCases) {
        dialog.durationCombo->setCurrentIndex(c.index);
        EXPECT_EQ(dialog.durationSeconds(), c.seconds) << c.index;
    }
    dialog.transparentCheck->setChecked(true);
    EXPECT_TRUE(dialog.transparentBackground());
}

// Adds a small half-painted document and a folder of its own to the server fixture, so a test can
// post a known picture and count the files left behind.
class PostTest : public WebServiceTest {
protected:
    void SetUp() override
    {
        WebServiceTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(child.newDocument(20, 10, 300, 2));
        // Opaque red on the left half; the right half never drawn.
        vorn::CMangaLayer& layer = *child.document()->ActiveLayer();
        // Columns 0 to 9 are painted and 10 to 19 are not. The background test reads one pixel
        // from each half, (2, 2) and (15, 5), so both must stay on their sides.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                layer.store32.SetPixel(x, y, 0xffff0000u);
    }

    // Shows the posting window as the share command does and waits for its
    // request; the decoded picture of the body.
    QImage post(int duration, bool transparent, test_support::HttpRequest* sent = nullptr)
    {
        DialogPost dialog(child.document(), kInstallation);
        dialog.temporaryFolder = folder.path();
        dialog.duration = duration;
        dialog.transparent = transparent;
        QSignalSpy finished(dialog.view, &QWebView::loadFinished);
        dialog.show();
        EXPECT_TRUE(server.waitForRequests(server.requests.size() + 1));
        EXPECT_TRUE(waitForLoad(finished));
        // The title changes to this after a successful load, so it is read once the load has
        // finished.
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Done"));
        EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty()) << "the temporary PNG is removed";
        const test_support::HttpRequest& request = server.requests.back();
        // The request is copied, since the reference points into the server's own list, which
        // later posts extend.
        if (sent)
            *sent = request;
        const QByteArray base64 = formField(request.body, "base64");
        // Standard alphabet, padded, no line breaks: decoding and encoding
        // again gives the same text.
        EXPECT_EQ(QByteArray::fromBase64(base64).toBase64(), base64);
        // Bytes that are not a PNG give a null image, so callers check the size or isNull before
        // they read pixels.
        return QImage::fromData(QByteArray::fromBase64(base64), "PNG");
    }

    QTemporaryDir folder;
    WidgetChild child{nullptr};
};

TEST_F(PostTest, TheBodyCarriesThePictureDurationAndIdentityInOrder)
{
    test_support::HttpRequest request;
    const QImage picture = post(2851200, false, &request);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/p/?");
    const QByteArray base64 = formField(request.body, "base64");
    // The picture text is taken from the body itself, so this comparison pins the order and the
    // other fields; the picture is checked through its decoded form.
    EXPECT_EQ(request.body, "base64=" + base64 + "&s=2851200&language=English&country=United States&uuid=" +
                                kInstallation.toUtf8() + "&service=Nivorcast&app=Tobrelunix");
    ASSERT_EQ(picture.size(), QSize(20, 10));
    // PNG stores dots per metre: 300 / 0.0254 = 11811.02, kept as 11811.
    EXPECT_EQ(picture.dotsPerMeterX(), 11811) << "300 dpi";
}

TEST_F(PostTest, TheBackgroundFollowsTheDocumentUnlessTransparencyIsAsked)
{
    vorn::CMangaDocument& doc = *child.document();
    // With the checker on, the green background is ignored and undrawn pixels come out white. With
    // it off, the blue background fills them. The last row keeps that blue but asks for
    // transparency, which wins.
    const struct {
        int checker;
        std::uint32_t background;
        bool transparent;
        bool alpha;
        QRgb undrawn;
    } kCases[] = {{1, 0xff00ff00u, false, false, 0xffffffffu},
                  {0, 0xff0000ffu, false, false, 0xff0000ffu},
                  {0, 0xff0000ffu, true, true, 0x00000000u}};
    for (const auto& c : kCases) {
        doc.checkerBG = c.checker;
        doc.bgColor = c.background;
        const QImage picture = post(180, c.transparent);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.hasAlphaChannel(), c.alpha) << c.checker << c.transparent;
        EXPECT_EQ(picture.pixel(2, 2), 0xffff0000u);
        const QRgb undrawn = picture.pixel(15, 5);
        // With an alpha channel just the alpha is compared, because the colour of a fully
        // transparent pixel has no meaning; otherwise the whole pixel must match.
        EXPECT_EQ(c.alpha ? qAlpha(undrawn) : undrawn, c.alpha ? 0 : c.undrawn) << c.checker << c.transparent;
    }
}

TEST_F(PostTest, AFailedTemporaryFileIsReportedAndNothingIsPosted)
{
    DialogPost dialog(child.document(), kInstallation);
    // The missing folder makes writing the temporary picture fail before there is anything to
    // send.
    dialog.temporaryFolder = folder.path() + QStringLiteral("/no/such/folder");
    QString warning;
    // The answer has to be arranged before the dialog is shown, because a modal box holds up the
    // code that opened it until someone closes it.
    test::answerNextModal<QMessageBox>([&warning](QMessageBox* box) {
        warning = box->text();
        box->accept();
    });
    dialog.show();
    (void)QTest::qWaitFor([&warning] { return !warning.isEmpty(); }, 5000);
    EXPECT_TRUE(warning.startsWith(QStringLiteral("Failed to save"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(dialog.temporaryFolder));
    // Absence can be shown only by waiting: half a second passes and the server must still have no
    // request.
    EXPECT_FALSE(server.waitForRequests(1, 500));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Posting image to Nivorcast..."));
}

TEST_F(PostTest, NoDocumentOrNoServiceSendsNothingAndASilentServiceIsNotDone)
{
    DialogPost empty(nullptr, kInstallation);
    EXPECT_FALSE(empty.checkMemory());
    EXPECT_FALSE(empty.postImage(180));
    setWebServiceAddressForTests(QString());
    // Unlike the dialog before it, this one has a document and a writable folder, so its refusal
    // comes from the service address.
    DialogPost unserved(child.document(), kInstallation);
    unserved.temporaryFolder = folder.path();
    EXPECT_FALSE(unserved.postImage(180));
    EXPECT_FALSE(server.waitForRequests(1, 300));

    // A port where nobody listens: the load fails and the title says so.
    quint16 closedPort = 0;
    {
        // Port 0 lets the system pick a free port. The probe closes at the end of the block, so
        // the number is known while nothing listens on it.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    setWebServiceAddressForTests(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
    DialogPost failing(child.document(), kInstallation);
    failing.temporaryFolder = folder.path();
    QSignalSpy finished(failing.view, &QWebView::loadFinished);
    failing.show();
    ASSERT_TRUE(waitForLoad(finished));
    // The first argument of loadFinished tells whether the load succeeded. Waiting for the signal
    // alone would accept a failed load too.
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_NE(failing.windowTitle(), QStringLiteral("Done"));
    // A failed load must also leave the ordinary arrow as the dialog's cursor.
    EXPECT_EQ(failing.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(PostTest, PostingPageLinksOpenTheBrowser)
{
    DialogPost dialog(child.document(), kInstallation);
    dialog.temporaryFolder = folder.path();
    QSignalSpy finished(dialog.view, &QWebView::loadFinished);
    dialog.show();
    ASSERT_TRUE(waitForLoad(finished));
    clickLink(dialog.view);
    (void)QTest::qWaitFor([&] { return !opened.isEmpty(); });
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].path(), QStringLiteral("/followed"));
    // The picture's post is the one request; the clicked link went to the opener and not to the
    // server.
    EXPECT_EQ(server.requests.size(), 1u);
}

} // namespace web_service_dialogs_test
