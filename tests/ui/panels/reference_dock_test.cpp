// The reference dock: the view's geometry (fit, zoom, rotation, mirroring),
// the eyedropper, the tool bar's enabled buttons, Reference.ini across a
// restart, and pictures downloaded from a local HTTP server.
#include "support/artifacts.h"
#include "support/picture_checks.h"
#include "panel_window_fixture.h"
#include "support/picture_fixtures.h"
#include "support/zero_png.h"
#include "ui/kit/file_dialogs.h"
#include "ui/dialogs/modal_driver.h"

#include "ui/panels/widget_reference.h"
#include "ui/panels/panel_registry.h"

#include "engine/brush/tool_settings.h"
#include "engine/edit/engine_context.h"
#include "engine/support/numeric.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <memory>

namespace reference_dock_test {

using vorn::CReferenceViewModel;

// One flat colour all over, so a pixel keeps its expected value at any level of reduction and the
// tests need not care where they read.
vorn::CImage32 filledPicture(int w, int h, vorn::TBpp32 colour)
{
    vorn::CImage32 picture(w, h);
    picture.Fill(colour);
    return picture;
}

// Checks that fitting takes the smaller of the two ratios, here 200 / 400 = 0.5 rather than 200 /
// 200, and that drawing then starts from a reduced copy of the picture that is at most twice as
// large as needed.
TEST(ReferenceView_Model, FitPicksTheLevelAndTheScale)
{
    CReferenceViewModel model;
    ASSERT_TRUE(model.SetPicture(filledPicture(400, 200, 0xff336699u)));
    model.FitToView(200, 200);
    EXPECT_DOUBLE_EQ(model.scale, 0.5);
    EXPECT_DOUBLE_EQ(model.centerX, 100.0);
    EXPECT_DOUBLE_EQ(model.centerY, 100.0);
    // Filled by LevelForScale with the scale still to be applied to the level it returns: 0.5 on
    // the full picture is 1.0 on the half-size level 1.
    double relative = 0.0;
    EXPECT_EQ(model.LevelForScale(relative), 1);
    EXPECT_DOUBLE_EQ(relative, 1.0);
    EXPECT_EQ(model.Level(1).width, 200);
    EXPECT_EQ(model.Level(1).GetPixel(10, 10), 0xff336699u);
    EXPECT_EQ(model.Level(7).width, 4); // 400 / 128 = 3, rounded up to even

    // A level is used as long as it need not be enlarged. At 0.51 level 1 would have to grow by
    // 1.02, so level 0 stays; 0.26 gives level 1 at 0.52. At 1/200 level 7 is drawn at 128 / 200 =
    // 0.64, while 1/300 would leave 0.43, below one half, and there is no smaller level, hence -1.
    const struct {
        double scale;
        int level;
    } levels[] = {{1.0, 0}, {0.51, 0}, {0.5, 1}, {0.26, 1}, {0.25, 2}, {1.0 / 200, 7}, {1.0 / 300, -1}};
    for (const auto& c : levels) {
        // Written straight into the field, so the table can hold any scale without passing through
        // a fit or a zoom.
        model.scale = c.scale;
        EXPECT_EQ(model.LevelForScale(relative), c.level) << c.scale;
        if (c.level >= 0) {
            // The rest lies above one half and up to one; the small margins allow for rounding in
            // the multiplication.
            EXPECT_GT(relative, 0.5 - 1e-12);
            EXPECT_LE(relative, 1.0 + 1e-12);
        }
    }
    // Draws with the scale left by the loop's last case, so the 1/300 row has to stay last in the
    // table.
    vorn::CImage32 target(50, 50);
    model.Draw(target, true, true); // 1/300: only the checkerboard
    EXPECT_EQ(target.GetPixel(0, 0), 0xfff0f0f0u);

    // A view of no size yet keeps a usable scale for later zooms.
    model.FitToView(0, 0);
    // Fitting 400 pixels into none would give a scale of 0, and a later zoom that divides by it
    // would lose the centre; the lower limit is used instead.
    EXPECT_DOUBLE_EQ(model.scale, CReferenceViewModel::kMinScale);
    model.ZoomBy(1.2, 10, 10);
    EXPECT_TRUE(std::isfinite(model.centerX));
}

// Runs one model through zoom, rotation and mirroring in turn, so each step starts from the state
// the one before it left.
TEST(ReferenceView_Model, ZoomRotateAndFlipKeepTheirRules)
{
    CReferenceViewModel model;
    ASSERT_TRUE(model.SetPicture(filledPicture(100, 80, 0xff000000u)));
    model.FitToView(300, 200);
    // Turns the picture first, so the zoom check below also covers a view with an angle.
    model.RotateBy(0.3, 300, 200);
    // A zoom about a point keeps the picture point under it.
    double ix = 0, iy = 0, vx = 0, vy = 0;
    // Remembers which picture point lies under (120, 70), zooms about that spot, then maps the
    // point back: it must land where it was.
    model.ViewToImage(120, 70, true, ix, iy);
    model.ZoomBy(1.2, 120, 70);
    model.ImageToView(ix, iy, vx, vy);
    EXPECT_NEAR(vx, 120.0, 1e-9);
    EXPECT_NEAR(vy, 70.0, 1e-9);
    // A hundred steps of 1.2 would multiply the scale by some 80 million, so this surely runs into
    // the upper limit; the two hundred steps down then run into the lower one.
    for (int i = 0; i < 100; ++i)
        model.ZoomBy(1.2, 0, 0);
    EXPECT_DOUBLE_EQ(model.scale, CReferenceViewModel::kMaxScale);
    for (int i = 0; i < 200; ++i)
        model.ZoomBy(1 / 1.2, 0, 0);
    EXPECT_DOUBLE_EQ(model.scale, CReferenceViewModel::kMinScale);

    // Starts just inside the lower end of the range. Turning a further 15 degrees back passes -pi,
    // so the angle comes out a full turn higher, just below pi.
    model.angle = -vorn::kPi + 0.1;
    model.RotateBy(-vorn::kPi / 12, 300, 200);
    EXPECT_NEAR(model.angle, vorn::kPi + 0.1 - vorn::kPi / 12, 1e-12);
    model.RotateBy(-model.angle, 300, 200);
    // Compared exactly, since turning back by the angle itself has to leave a true zero.
    EXPECT_EQ(model.angle, 0.0);
    model.FlipHorizontally(300);
    EXPECT_EQ(model.angle, 0.0);
    // With a turn of 15 degrees in place, mirroring changes the sign of the angle: the mirror
    // image of a picture leaning one way leans the other.
    model.RotateBy(vorn::kPi / 12, 300, 200);
    model.FlipHorizontally(300);
    EXPECT_DOUBLE_EQ(model.angle, -vorn::kPi / 12);
    // This was the second flip, and two of them cancel out.
    EXPECT_FALSE(model.mirrored);
}

TEST(ReferenceView_Model, EyedropperCompositesOverWhite)
{
    // At alpha 0x80 = 128 a pixel lets 127 / 255 of the white through, so pure red gains a green
    // of 127 = 0x7f. A fully transparent pixel gives white whatever its colour bits say, and an
    // opaque one comes back unchanged.
    const struct {
        vorn::TBpp32 pixel;
        vorn::TBpp32 picked;
    } cases[] = {{0x80ff0000u, 0xffff7f7fu}, {0x00123456u, 0xffffffffu}, {0xff102030u, 0xff102030u}};
    for (const auto& c : cases) {
        CReferenceViewModel model;
        ASSERT_TRUE(model.SetPicture(filledPicture(10, 10, c.pixel)));
        model.FitToView(100, 100);
        // Mirrors the view about its middle, which leaves the point (50, 50) over the picture.
        model.FlipHorizontally(100);
        vorn::TBpp32 got = 0;
        ASSERT_TRUE(model.PickColour(50, 50, got));
        // Green may differ by one through rounding in the mix; alpha and red, kept by the mask
        // below, must match exactly.
        EXPECT_NEAR(static_cast<int>((got >> 8) & 0xff), static_cast<int>((c.picked >> 8) & 0xff), 1)
            << std::hex << c.pixel;
        EXPECT_EQ(got & 0xffff0000u, c.picked & 0xffff0000u) << std::hex << c.pixel;
        // A point outside the picture is answered with false, which callers must check before
        // using the colour.
        EXPECT_FALSE(model.PickColour(-5, 50, got));
    }
}

class ReferenceDockTest : public paneltest::PanelWindowTest {
protected:
    void SetUp() override
    {
        // The base comes first: it creates the services whose settings folder is used on the next
        // line.
        PanelWindowTest::SetUp();
        QDir().mkpath(services->paths.settingsFolder);
        // A fatal failure here keeps the test body from running.
        ASSERT_TRUE(pictures.isValid());
        // Starts from a known black, so a colour picked by the eyedropper shows as a change.
        vorn::GetEngineContext()->tools->SetForeColor(0xff000000u);
    }
    void TearDown() override
    {
        // The dock is built over the services, which the base's TearDown destroys, so it has to go
        // first.
        dock.reset();
        panelRegistry().referencePanel = nullptr;
        PanelWindowTest::TearDown();
    }

    // Builds and shows a dock owned by the fixture. The first show reads Reference.ini, so a test
    // that wants a remembered picture has to write the file before calling this. To play a
    // restart, reset dock first: otherwise the new dock is built while the old one still exists.
    WidgetReference& makeDock()
    {
        dock.reset(static_cast<WidgetReference*>(createReferenceDockPanel(*services)));
        dock->resize(300, 260);
        dock->show();
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which this function can't
        // do.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dock.get()));
        return *dock;
    }

    // Writes a picture of one colour into the temporary folder and returns its full path; the
    // format follows from the suffix of the name. A second call with the same name overwrites the
    // file.
    QString writePng(const QString& name, int w, int h, QRgb colour)
    {
        QImage picture(w, h, QImage::Format_ARGB32);
        picture.fill(colour);
        const QString path = pictures.filePath(name);
        EXPECT_TRUE(picture.save(path));
        return path;
    }

    // The name is appended directly, so settingsFolder has to end with a separator.
    QString iniPath() const { return services->paths.settingsFolder + QStringLiteral("Reference.ini"); }

    QTemporaryDir pictures;
    std::unique_ptr<WidgetReference> dock;
};

TEST_F(ReferenceDockTest, ButtonsFollowThePictureAndTheAngle)
{
    WidgetReference& d = makeDock();
    WidgetReferencePanel* p = d.panel;
    // The buttons that need a picture. actionOpen works without one, and actionNorot goes by the
    // angle, so both are checked apart.
    const std::vector<QAction*> pictureButtons = {p->actionClose, p->actionZoomIn,     p->actionZoomOut,
                                                  p->actionZoomInit, p->actionEyedropper, p->actionLeft,
                                                  p->actionRight, p->actionFlip};
    EXPECT_FALSE(p->actionAddRandom->isVisible());
    EXPECT_TRUE(p->actionOpen->isEnabled());
    for (QAction* a : pictureButtons)
        EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(p->actionNorot->isEnabled());

    d.view->openFile(writePng(QStringLiteral("a.png"), 40, 30, 0xff3366ccu));
    ASSERT_TRUE(d.view->hasImage);
    for (QAction* a : pictureButtons)
        EXPECT_TRUE(a->isEnabled());
    // A newly opened picture is not turned, so there is no rotation to clear yet.
    EXPECT_FALSE(p->actionNorot->isEnabled());
    p->actionLeft->trigger();
    EXPECT_TRUE(p->actionNorot->isEnabled());
    // Closing a rotated picture keeps Clear Rotation.
    p->actionClose->trigger();
    EXPECT_FALSE(d.view->hasImage);
    EXPECT_TRUE(p->actionNorot->isEnabled());
    EXPECT_FALSE(p->actionZoomIn->isEnabled());
    // Works with no picture open: the angle goes back to exactly zero and the button switches
    // itself off.
    p->actionNorot->trigger();
    EXPECT_EQ(d.view->model.angle, 0.0);
    EXPECT_FALSE(p->actionNorot->isEnabled());
}

// The same press, move and release is sent with the eyedropper on and then off, to show that it
// either picks or pans but never does both.
TEST_F(ReferenceDockTest, EyedropperPicksInsteadOfPanning)
{
    WidgetReference& d = makeDock();
    // Red at half opacity, so the picked colour also shows that the dock mixes over white as the
    // model does.
    d.view->openFile(writePng(QStringLiteral("red.png"), 40, 40, qRgba(255, 0, 0, 128)));
    d.panel->actionEyedropper->setChecked(true);
    const double centreX = d.view->model.centerX;
    const QPoint middle(d.view->width() / 2, d.view->height() / 2);
    press(d.view, Qt::LeftButton, middle);
    move(d.view, middle + QPoint(3, 2));
    release(d.view, Qt::LeftButton, middle + QPoint(3, 2));
    EXPECT_EQ(d.view->model.centerX, centreX); // no pan
    const vorn::TBpp32 fore = vorn::GetEngineContext()->tools->ForeColor();
    EXPECT_EQ((fore >> 16) & 0xff, 0xffu);
    EXPECT_NEAR(static_cast<int>((fore >> 8) & 0xff), 127, 1); // pink
    // Outside the picture nothing is picked.
    vorn::GetEngineContext()->tools->SetForeColor(0xff000000u);
    // The 40 x 40 picture sits in the middle of a much larger view, so the corner is outside it
    // and the black set just above has to remain.
    press(d.view, Qt::LeftButton, QPoint(1, 1));
    release(d.view, Qt::LeftButton, QPoint(1, 1));
    EXPECT_EQ(vorn::GetEngineContext()->tools->ForeColor(), 0xff000000u);

    d.panel->actionEyedropper->setChecked(false);
    press(d.view, Qt::LeftButton, middle);
    move(d.view, middle + QPoint(7, 0));
    release(d.view, Qt::LeftButton, middle + QPoint(7, 0));
    // The centre moves by the 7 pixels the pointer moved, counted in view pixels whatever the
    // zoom.
    EXPECT_EQ(d.view->model.centerX, centreX + 7);
}

TEST_F(ReferenceDockTest, TheCursorSaysWhatAPressWouldDo)
{
    WidgetReference& d = makeDock();
    WidgetReferenceMain* view = d.view;
    const QPoint middle(view->width() / 2, view->height() / 2);
    // The picture the cursor is compared with, loaded from the same resources the program uses.
    const QImage dropper = QPixmap(QStringLiteral(":/images/cursor_spoit.png")).toImage();
    ASSERT_FALSE(dropper.isNull());

    // Without a picture a press does nothing, eyedropper or not. With one, the hand closes while
    // the button is down, but the eyedropper looks the same pressed or not.
    const struct {
        bool picture;
        bool eyedropper;
        bool pressed;
        Qt::CursorShape shape; // Qt::BitmapCursor: the eyedropper's own picture
    } cases[] = {
        {false, false, false, Qt::ForbiddenCursor}, {false, true, false, Qt::ForbiddenCursor},
        {true, false, false, Qt::OpenHandCursor},   {true, false, true, Qt::ClosedHandCursor},
        {true, true, false, Qt::BitmapCursor},      {true, true, true, Qt::BitmapCursor},
    };
    for (const auto& c : cases) {
        // The view keeps its state from one case to the next, so a picture is opened or cleared
        // only where the case differs from the one before.
        if (c.picture && !view->hasImage)
            view->openFile(writePng(QStringLiteral("a.png"), 40, 30, 0xff3366ccu));
        else if (!c.picture && view->hasImage)
            view->clearImage();
        d.panel->actionEyedropper->setChecked(c.eyedropper);
        if (c.pressed)
            press(view, Qt::LeftButton, middle);
        else
            move(view, middle, Qt::NoButton);
        // Read while the button is still down; the release at the end of the loop lets the next
        // case start unpressed.
        const QCursor cursor = view->cursor();
        EXPECT_EQ(cursor.shape(), c.shape) << c.picture << c.eyedropper << c.pressed;
        if (c.shape == Qt::BitmapCursor) {
            // Two images compare equal only in the same format, and the trip through a pixmap may
            // have changed it.
            EXPECT_EQ(cursor.pixmap().toImage().convertToFormat(dropper.format()), dropper);
            EXPECT_EQ(cursor.hotSpot(), QPoint(4, 26));
        }
        if (c.pressed)
            release(view, Qt::LeftButton, middle);
    }
}

// Each block is one run of the program: it builds a dock, and where a further run follows, it
// deletes the dock at its end.
TEST_F(ReferenceDockTest, ReferenceIniSurvivesARestartAndForgetsGoneFiles)
{
    const QString path = writePng(QStringLiteral("kept.png"), 400, 200, 0xff00ff00u);
    {
        WidgetReference& d = makeDock();
        d.view->openFile(path);
        ASSERT_TRUE(d.view->hasImage);
        // The path is already in the file while the dock is open; it isn't left for the dock's end
        // to write.
        EXPECT_EQ(QSettings(iniPath(), QSettings::IniFormat).value(QStringLiteral("path")).toString(), path);
        dock.reset();
    }
    {
        WidgetReference& d = makeDock(); // the first show restores it
        EXPECT_TRUE(d.view->hasImage);
        EXPECT_EQ(d.view->imagePath, path);
        EXPECT_EQ(d.view->model.image.width, 400);
        EXPECT_TRUE(QFileInfo::exists(iniPath()));
        dock.reset();
    }
    // With the file gone, the next start shows an empty view and removes Reference.ini, so the
    // path isn't tried again at each start.
    ASSERT_TRUE(QFile::remove(path));
    {
        WidgetReference& d = makeDock();
        EXPECT_FALSE(d.view->hasImage);
        EXPECT_FALSE(QFileInfo::exists(iniPath()));
        // Gives the dock something to remember again, so that closing it has an entry to forget.
        d.view->openFile(writePng(QStringLiteral("b.png"), 8, 8, 0xff000000u));
        d.panel->actionClose->trigger();
        EXPECT_FALSE(QFileInfo::exists(iniPath())); // Close forgets
    }
}

TEST_F(ReferenceDockTest, UnreadableFilesSayOpenFailedAndDropRulesHold)
{
    WidgetReference& d = makeDock();
    const QString junk = pictures.filePath(QStringLiteral("junk.psd"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    QString said;
    // The box runs its own event loop inside openFile, so the answer has to be arranged before the
    // call. When openFile returns the box is closed and its text is in said.
    test::answerNextModal<QMessageBox>([&said](QMessageBox* box) {
        said = box->text();
        box->accept();
    });
    d.view->openFile(junk);
    EXPECT_EQ(said, QStringLiteral("Open failed"));
    EXPECT_FALSE(d.view->hasImage);
    EXPECT_FALSE(QFileInfo::exists(iniPath()));

    // None of these files exists, so the name alone decides. GIF is taken here though the central
    // widget refuses it, while BMP and PSD are refused.
    const struct {
        const char* name;
        bool accepted;
    } drops[] = {{"a.PNG", true}, {"a.kvx", true}, {"a.jpeg", true}, {"a.gif", true}, {"a.bmp", false}, {"a.psd", false}};
    for (const auto& c : drops) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(pictures.filePath(QLatin1String(c.name)))});
        EXPECT_EQ(d.view->acceptsDropData(&data), c.accepted) << c.name;
    }
    QMimeData web;
    // A web address is refused by this check even though its name ends in .png: only local files
    // count.
    web.setUrls({QUrl(QStringLiteral("http://127.0.0.1/a.png"))});
    EXPECT_FALSE(d.view->acceptsDropData(&web));
    EXPECT_FALSE(d.view->acceptsDropData(nullptr));
}

// A PNG of a few hundred kilobytes declaring 50000 x 50000 pixels reaches
// the view from a drop, the Open button and Reference.ini at start: each is
// refused from its header with a message naming its size, the view stays
// empty and forgets the file.
TEST_F(ReferenceDockTest, APictureDeclaringPastTheLimitIsRefusedByItsSize)
{
    // At four bytes a pixel the declared size would need 10 GB in memory, which is why the refusal
    // has to come before any decoding.
    const QString bomb = pictures.filePath(QStringLiteral("bomb.png"));
    {
        // The block closes the file at its end, so all the bytes are on disk before a dock tries
        // to read them.
        QFile file(bomb);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::zeroPng(50000, 50000));
    }
    QString said;
    // Arranges the answer to one message box, so it has to be called again before each attempt.
    // Clearing said keeps the text of an earlier box from passing for a new one.
    const auto catchMessage = [&said] {
        said.clear();
        test::answerNextModal<QMessageBox>([&said](QMessageBox* box) {
            said = box->text();
            box->accept();
        });
    };
    // What each of the three ways in has to leave behind: the message, no picture, and no
    // Reference.ini.
    const auto expectRefused = [&](WidgetReference& d) {
        EXPECT_EQ(said, QStringLiteral("Open failed\n\nThe image is 50000 x 50000 pixels; images up to "
                                       "32760 x 32760 pixels can be opened."));
        EXPECT_FALSE(d.view->hasImage);
        // With no picture open the model still holds one 4 pixels wide, so its size alone doesn't
        // tell whether a picture is shown; hasImage does.
        EXPECT_EQ(d.view->model.image.width, 4);
        EXPECT_FALSE(QFileInfo::exists(iniPath()));
    };

    // Remembered by an earlier run: refused at the first show.
    {
        // The settings are written out when this object is destroyed at the end of the block,
        // before the dock looks for them.
        QSettings ini(iniPath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("path"), bomb);
    }
    // Called before makeDock, because the message appears during the dock's first show.
    catchMessage();
    WidgetReference& d = makeDock();
    expectRefused(d);

    // Dropped on the view.
    catchMessage();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(bomb)});
    // Qt hands a drop only to the widget that took the drag when it entered.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(d.view, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(d.view, &drop);
    expectRefused(d);

    // Chosen in the Open dialog.
    class OneFile : public FileDialogProvider {
    public:
        QString path;
        // Answers at once with the path set by the test, so no real dialog opens.
        QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return path; }
        QStringList openFiles(QWidget*, const QString&, const QString&, const QString&) override { return {path}; }
        QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
        QString directory(QWidget*, const QString&, const QString&) override { return {}; }
    } provider;
    provider.path = bomb;
    // In force until the end of the test; the provider is declared earlier and so outlives it.
    const ScopedFileDialogProvider scoped(&provider);
    catchMessage();
    d.view->showOpenDialog();
    expectRefused(d);
}

// A picture cut short is shown with a word that it is damaged (and kept in
// Reference.ini); a TIFF under a PNG name is refused as a format the view
// does not read, and the view stays empty.
TEST_F(ReferenceDockTest, ADamagedPictureIsShownWithAWordAndARenamedOneIsRefused)
{
    // Noise hardly compresses, so the pixel data far outweighs the header and a cut at half the
    // length falls inside it. The size is still readable, which is why the damaged picture below
    // has its full 160 x 120.
    const QByteArray jpeg = test::encodedPicture(test::noisePicture(160, 120, QImage::Format_RGB32), "jpeg", 90);
    const QString cut = pictures.filePath(QStringLiteral("cut.jpg"));
    ASSERT_TRUE(test::writeBytes(cut, jpeg.left(jpeg.size() / 2)));
    const QString tiff = pictures.filePath(QStringLiteral("tiff.png"));
    // 20000 x 20000 is within the limit of 32760, so the refusal below can only be about the
    // format, not the size.
    ASSERT_TRUE(test::writeBytes(tiff, test::tiffDeclaring(20000, 20000)));
    WidgetReference& d = makeDock();
    QString said;
    const auto catchMessage = [&said] {
        said.clear();
        test::answerNextModal<QMessageBox>([&said](QMessageBox* box) {
            said = box->text();
            box->accept();
        });
    };

    catchMessage();
    d.view->openFile(cut);
    EXPECT_EQ(said, QStringLiteral("The image data is damaged.\n\n") + cut);
    // Unlike a refusal, damage leaves the picture open after the message.
    EXPECT_TRUE(d.view->hasImage);
    EXPECT_EQ(d.view->model.image.width, 160);
    EXPECT_EQ(d.view->model.image.height, 120);
    EXPECT_EQ(QSettings(iniPath(), QSettings::IniFormat).value(QStringLiteral("path")).toString(), cut);

    catchMessage();
    d.view->openFile(tiff);
    EXPECT_EQ(said, QStringLiteral("Open failed\n\nThe file format is not supported or not recognized."));
    // The failed open also takes away the picture shown before it, and its entry in Reference.ini
    // with it.
    EXPECT_FALSE(d.view->hasImage);
    EXPECT_EQ(d.view->model.image.width, 4);
    EXPECT_FALSE(QFileInfo::exists(iniPath()));
}

// A python3 http.server on 127.0.0.1 serving a folder; skipped without python.
class LocalHttpServer {
public:
    // Asks the system for a free port by listening on port 0, frees it and starts python on that
    // number. Each early return leaves running false, which the test has to check before it uses
    // the server.
    explicit LocalHttpServer(const QString& folder)
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return;
        port = probe.serverPort();
        probe.close();
        process.setWorkingDirectory(folder);
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(port),
                       QStringLiteral("--bind"), QStringLiteral("127.0.0.1")});
        if (!process.waitForStarted(3000))
            return;
        // A started process is not yet a listening one, so connections are tried for up to five
        // seconds until one succeeds.
        running = QTest::qWaitFor(
            [this] {
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, port);
                return socket.waitForConnected(200);
            },
            5000);
    }
    // Asks the process to end, kills it after two seconds, then waits once more, so that the
    // QProcess isn't destroyed with its child still running.
    ~LocalHttpServer()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(2000))
                process.kill();
            process.waitForFinished(1000);
        }
    }
    // Uses the numeric address the server is bound to, so no name has to be looked up.
    QUrl url(const QString& name) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(name));
    }
    bool running = false;

private:
    QProcess process;
    quint16 port = 0;
};

// Requests a picture and waits until the view has dealt with the reply. Returns the signal's first
// argument, whether the picture was taken; no reply within ten seconds gives false as well.
bool download(WidgetReferenceMain* view, const QUrl& url)
{
    // Set up before the request so that the signal can't be missed.
    QSignalSpy handled(view, &WidgetReferenceMain::replyHandled);
    view->requestUrl(url);
    if (!handled.wait(10000))
        return false;
    return handled.at(0).at(0).toBool();
}

TEST_F(ReferenceDockTest, WebPicturesAreDownloadedSavedAndRemembered)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_SKIP() << "python3 is not installed";
    // Kept apart from the folder the downloads are saved in, so a served file can't be mistaken
    // for a saved one.
    QTemporaryDir served;
    ASSERT_TRUE(served.isValid());
    QImage big(300, 300, QImage::Format_ARGB32);
    big.fill(0xff808080u);
    ASSERT_TRUE(big.save(served.filePath(QStringLiteral("big.png"))));
    QImage small(20, 10, QImage::Format_RGB32);
    small.fill(0xff204060u);
    ASSERT_TRUE(small.save(served.filePath(QStringLiteral("small.jpg")), "JPG"));
    QFile tiny(served.filePath(QStringLiteral("tiny.png")));
    ASSERT_TRUE(tiny.open(QIODevice::WriteOnly));
    // Begins like a PNG but is only 10 bytes long, below the smallest body the view considers.
    tiny.write("\x89PNG short");
    tiny.close();
    LocalHttpServer server(served.path());
    // A machine where python can't serve skips the test instead of failing it.
    if (!server.running)
        GTEST_SKIP() << "the local HTTP server did not start";

    WidgetReference& d = makeDock();
    WidgetReferenceMain* view = d.view;
    const QString pngPath = view->downloadPath(1);
    EXPECT_TRUE(pngPath.endsWith(QStringLiteral("reference_img.png")));

    EXPECT_TRUE(download(view, server.url(QStringLiteral("big.png"))));
    EXPECT_TRUE(view->hasImage);
    // The view goes by the saved copy, not the web address, and that local path is what
    // Reference.ini remembers for the next start.
    EXPECT_EQ(view->imagePath, pngPath);
    EXPECT_EQ(view->model.image.width, 300);
    EXPECT_EQ(QSettings(iniPath(), QSettings::IniFormat).value(QStringLiteral("path")).toString(), pngPath);

    EXPECT_TRUE(download(view, server.url(QStringLiteral("small.jpg"))));
    // The JPEG is saved under the other of the two download names, so the PNG from before stays on
    // disk until it is removed below.
    EXPECT_EQ(view->imagePath, view->downloadPath(0));
    EXPECT_EQ(view->model.image.width, 20);

    // Ignored: a missing file, a body of 31 bytes or less, one too large,
    // and one whose file cannot be written; the picture shown stays.
    EXPECT_FALSE(download(view, server.url(QStringLiteral("missing.png"))));
    EXPECT_FALSE(download(view, server.url(QStringLiteral("tiny.png"))));
    // Lowered for one request only. The usual limit is put back before the next, so that refusal
    // can come only from the file that can't be written.
    view->maxDownloadBytes = 1000;
    EXPECT_FALSE(download(view, server.url(QStringLiteral("big.png"))));
    view->maxDownloadBytes = 64 * 1024 * 1024;
    ASSERT_TRUE(QFile::remove(pngPath));
    ASSERT_TRUE(QDir().mkpath(pngPath)); // a folder where the file would go
    EXPECT_FALSE(download(view, server.url(QStringLiteral("big.png"))));
    // After the four refusals the JPEG is still the picture shown, under its own path.
    EXPECT_EQ(view->imagePath, view->downloadPath(0));
    EXPECT_EQ(view->model.image.width, 20);
    // Removes the folder so that a later download can write its file there again.
    QDir(pngPath).removeRecursively();
}

TEST_F(ReferenceDockTest, RandomPictureWithoutAServiceSaysSoAndBlocksNothing)
{
    WidgetReference& d = makeDock();
    QSignalSpy handled(d.view, &WidgetReferenceMain::replyHandled);
    // The refusal comes back at once, with no request sent, so there is nothing to wait for and no
    // signal is expected below.
    EXPECT_FALSE(d.view->requestRandomImage());
    auto* note = d.view->findChild<QMessageBox*>();
    ASSERT_NE(note, nullptr);
    // The note is a child of the view and not modal, so the call returns with it still open; no
    // answer has to be arranged beforehand.
    EXPECT_FALSE(note->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    note->close();
    EXPECT_EQ(handled.count(), 0);
}

TEST_F(ReferenceDockTest, PictureOfTheDock)
{
    WidgetReference& d = makeDock();
    QImage picture(160, 120, QImage::Format_ARGB32);
    picture.fill(0x00000000u);
    // A rectangle of 100 x 80 on a transparent ground. Red grows to the right from 60 to 255,
    // green grows downwards from 40 to 198 and blue stays at 160, so a pixel's colour tells where
    // in the picture it came from.
    for (int y = 20; y < 100; ++y)
        for (int x = 30; x < 130; ++x)
            picture.setPixel(x, y, qRgba(qMin(x * 2, 255), y * 2, 160, 255));
    const QString path = pictures.filePath(QStringLiteral("shot.png"));
    ASSERT_TRUE(picture.save(path));
    d.view->openFile(path);
    d.view->rotateRight();
    const QString folder = test_support::artifactsFolder();
    const QImage shot = d.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/reference_dock.png")));
    // The view shows the picture (its pixels: blue 160, not grey) turned
    // clockwise: its top left corner, least red and green, lies right of
    // its bottom left corner, the greenest.
    const auto ofPicture = [](QRgb c) {
        // Leaves out greys, which could belong to the checkerboard or the dock's own drawing. Of
        // the rectangle this loses only the few pixels near (80, 80), where red and green are also
        // about 160.
        const bool grey = qAbs(qRed(c) - qBlue(c)) <= 3 && qAbs(qGreen(c) - qBlue(c)) <= 3;
        return qAbs(qBlue(c) - 160) <= 3 && !grey;
    };
    int shown = 0;
    // Both points start at (0, 0), which is not a picture pixel; the test for shown == 0 makes the
    // first match replace them before they are compared.
    QPoint topLeft;
    QPoint bottomLeft;
    const QRect view = test_support::areaIn(*d.view, d);
    for (int y = view.top(); y <= view.bottom(); ++y)
        for (int x = view.left(); x <= view.right(); ++x) {
            const QRgb c = shot.pixel(x, y);
            if (!ofPicture(c))
                continue;
            const QRgb first = shot.pixel(topLeft);
            const QRgb second = shot.pixel(bottomLeft);
            // The least sum of red and green, 60 + 40 = 100, belongs to the rectangle's top left
            // corner.
            if (shown == 0 || qRed(c) + qGreen(c) < qRed(first) + qGreen(first))
                topLeft = QPoint(x, y);
            // Green less red is greatest at the bottom left, 198 - 60 = 138, against -20 at the
            // top left.
            if (shown == 0 || qGreen(c) - qRed(c) > qGreen(second) - qRed(second))
                bottomLeft = QPoint(x, y);
            ++shown;
        }
    // The rectangle has 8000 pixels in the file; a good part of them has to be found before the
    // two corners mean anything.
    ASSERT_GT(shown, 2000);
    // Unturned, the two corners would share a column and the difference would be near zero; turned
    // the other way it would be negative.
    EXPECT_GT(topLeft.x(), bottomLeft.x() + 10);
    EXPECT_LT(topLeft.y(), bottomLeft.y() - 40);
}

} // namespace reference_dock_test
