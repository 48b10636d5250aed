// The real program on a virtual X server with a window manager, as a user
// first sees it: a fresh settings folder, the main window maximised over the
// screen with the window manager's title bar. The picture of the whole screen
// is kept in build/artifacts/main_window_titled.png for people to look at;
// the test checks that the window filled the screen and that the title bar
// is there (the top rows differ from the menu bar below them).
#include "support/artifacts.h"
#include "support/program_screenshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace main_window_titled_screenshot_test {

using test_support::freshStartEnvironment;
using test_support::programPath;

// Distinct colours in a row band of the picture.
int coloursInRows(const QImage& image, int top, int bottom)
{
    std::set<QRgb> colours;
    for (int y = top; y < bottom && y < image.height(); ++y)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

TEST(MainWindow_TitledScreenshot, FirstStartFillsTheScreenUnderItsTitle)
{
    const QString unavailable = test_support::programScreenshotUnavailable();
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();

    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Maximised: the window covers the black root window (the server runs
    // with -br) up to the screen's corners.
    const auto bareInBottomRow = [](const QImage& picture) {
        int bare = 0;
        for (int x = 0; x < picture.width(); x += 8)
            bare += (picture.pixel(x, picture.height() - 2) & 0xffffffu) == 0 ? 1 : 0;
        return bare;
    };
    QString error;
    const QImage picture = test_support::programScreenshot(
        root, freshStartEnvironment(root), {},
        [&](const QImage& shot) { return bareInBottomRow(shot) < 4 && coloursInRows(shot, 0, 20) > 3; }, 30, &error);
    ASSERT_FALSE(picture.isNull()) << error.toStdString();
    const QString kept = test_support::artifactsFolder() + QStringLiteral("/main_window_titled.png");
    QFile::remove(kept);
    EXPECT_TRUE(picture.save(kept));

    ASSERT_EQ(picture.size(), QSize(1280, 800));
    EXPECT_LT(bareInBottomRow(picture), 4) << "the bottom row shows the bare root window: the window is not maximised";
    EXPECT_NE(picture.pixel(picture.width() - 2, 1) & 0xffffffu, 0u) << "the top right corner is bare";
    // A title bar with text on top, then the menu bar with its texts.
    EXPECT_GT(coloursInRows(picture, 0, 20), 3) << "no title bar text";
    EXPECT_GT(coloursInRows(picture, 20, 60), 3) << "no menu bar text";
}

// The display's colour profile published on the X root window becomes the
// monitor profile: the program keeps its bytes in the settings folder. A
// display without one leaves no such file.
TEST(MainWindow_DisplayProfile, TheRootWindowsProfileIsKeptAsTheMonitorProfile)
{
    for (const char* tool : {"xvfb-run", "xprop"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed; no X display to publish a profile";
    if (!QFileInfo::exists(programPath()))
        GTEST_SKIP() << "the program is not built: " << programPath().toStdString();
    const QByteArray profile = QByteArray::fromHex("000001e0617070670210000000ff80417e");
    for (const bool published : {true, false}) {
        SCOPED_TRACE(published);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        QProcessEnvironment env = freshStartEnvironment(root);
        env.insert(QStringLiteral("PROGRAM"), programPath());
        QStringList numbers;
        for (const char byte : profile)
            numbers << QString::number(static_cast<unsigned char>(byte));
        env.insert(QStringLiteral("PROFILE"), published ? numbers.join(QLatin1Char(',')) : QString());
        env.insert(QStringLiteral("SETTINGS"), root.filePath(QStringLiteral("XDG_DATA_HOME/Tobrelunix/Tobrelunix")));
        // The server keeps the property only while it is not reset between
        // clients. The program is ended once its start-up has finished (the
        // brush settings are written and the abort marker is gone as the
        // start-up's last act), however long a loaded machine takes.
        const QString script = QStringLiteral(
            "[ -n \"$PROFILE\" ] && xprop -root -f _ICC_PROFILE 8c -set _ICC_PROFILE \"$PROFILE\"; "
            "\"$PROGRAM\" >/dev/null 2>&1 & app=$!; tries=0; "
            "until [ -f \"$SETTINGS/Brush.ini\" ] && [ ! -f \"$SETTINGS/_Abort.dat\" ]; do "
            "kill -0 $app 2>/dev/null && [ $tries -lt 900 ] || break; tries=$((tries + 1)); sleep 0.1; done; "
            "kill $app; wait $app 2>/dev/null; true");
        QProcess run;
        run.setProcessEnvironment(env);
        run.start(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral("-s"),
                                               QStringLiteral("-screen 0 1024x768x24 -noreset"),
                                               QStringLiteral("/bin/sh"), QStringLiteral("-c"), script});
        ASSERT_TRUE(run.waitForStarted(10000));
        ASSERT_TRUE(run.waitForFinished(180000));
        QFile kept(root.filePath(QStringLiteral("XDG_DATA_HOME/Tobrelunix/Tobrelunix/display_profile.icc")));
        if (!published) {
            EXPECT_FALSE(kept.exists());
            continue;
        }
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "the profile was not kept";
        EXPECT_EQ(kept.readAll(), profile);
    }
}

// The program started with a drawing on its command line, as a painter sees
// it at work: the tool bar, the undo and brush bars, the docks and the
// drawing in its canvas window, under the window manager's title. The
// picture is kept in build/artifacts/main_window_document.png; the test
// checks that the drawing's white page and black stroke are on the screen,
// framed by the bars and docks.
TEST(MainWindow_TitledScreenshot, ADrawingFromTheCommandLineOpensAmongTheBarsAndDocks)
{
    const QString unavailable = test_support::programScreenshotUnavailable();
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();

    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // A white page of 1600 x 1200 pixels at 600 dpi with one black curve.
    QImage drawing(1600, 1200, QImage::Format_RGB32);
    drawing.fill(Qt::white);
    drawing.setDotsPerMeterX(23622);
    drawing.setDotsPerMeterY(23622);
    {
        QPainter painter(&drawing);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 14, Qt::SolidLine, Qt::RoundCap));
        QPainterPath curve(QPointF(250, 850));
        curve.cubicTo(QPointF(550, 250), QPointF(1000, 250), QPointF(1350, 750));
        painter.drawPath(curve);
    }
    const QString document = root.filePath(QStringLiteral("curve.png"));
    ASSERT_TRUE(drawing.save(document));

    // The middle of the screen shows the page: mostly white, with the
    // curve's black pixels in it. The bars, docks and menus around it are
    // not white. The start-up step opens the command line's files half a
    // second after the window first shows.
    const QRect middle(440, 250, 400, 300);
    const auto whiteAndBlack = [&middle](const QImage& shot) {
        std::pair<int, int> counts{0, 0};
        for (int y = middle.top(); y <= middle.bottom(); ++y)
            for (int x = middle.left(); x <= middle.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                counts.first += c.lightness() > 245 ? 1 : 0;
                counts.second += c.lightness() < 40 ? 1 : 0;
            }
        return counts;
    };
    const int area = middle.width() * middle.height();
    QString error;
    const QImage picture = test_support::programScreenshot(
        root, freshStartEnvironment(root), {document},
        [&](const QImage& shot) {
            // The status line is written after the page opens; a loaded
            // machine may show the page a frame before it.
            const auto [white, black] = whiteAndBlack(shot);
            return white > area / 2 && black > 200 && coloursInRows(shot, 20, 80) > 8
                && coloursInRows(shot, shot.height() - 18, shot.height()) > 3;
        },
        30, &error);
    ASSERT_FALSE(picture.isNull()) << error.toStdString();
    const QString kept = test_support::artifactsFolder() + QStringLiteral("/main_window_document.png");
    QFile::remove(kept);
    EXPECT_TRUE(picture.save(kept));
    ASSERT_EQ(picture.size(), QSize(1280, 800));
    const auto [white, black] = whiteAndBlack(picture);
    EXPECT_GT(white, area / 2) << "no white page in the middle of the screen";
    EXPECT_GT(black, 200) << "the drawing's curve is not on the screen";
    EXPECT_GT(coloursInRows(picture, 20, 80), 8) << "no menu bar and tool bars";
    EXPECT_GT(coloursInRows(picture, picture.height() - 18, picture.height()), 3) << "no status line";
}

} // namespace main_window_titled_screenshot_test
