// Opening a native file that takes a while shows a progress window whose
// Cancel stops the read: no canvas window, no message, no recent entry and
// no temporary part file; without Cancel the same file opens whole.
#include "canvas_window_fixture.h"

#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "engine/support/file_system.h"
#include "engine/support/progress.h"
#include "support/fake_progress_clock.h"
#include "ui/canvas/open_progress.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace open_cancel_test {

using canvas_window_fixture::CanvasWindowTest;

class OpenCancelTest : public CanvasWindowTest {
protected:
    void TearDown() override
    {
        OpenProgressScope::setShowDelayMs(500);
        CanvasWindowTest::TearDown();
    }

    // A saved document of several painted layers; its pixels stay in saved.
    QString savedDocument()
    {
        saved = std::make_unique<vorn::CMangaDocument>(nullptr, nullptr);
        EXPECT_TRUE(saved->Create(600, 400, 2));
        for (int i = 1; i < 6; ++i) {
            int index = 0;
            EXPECT_NE(saved->AddLayer32(&index, false), nullptr);
        }
        for (int i = 0; i < saved->LayerCount(); ++i) {
            vorn::TiledImage32& store = saved->GetLayer(i)->store32;
            for (int y = 20 * i; y < 20 * i + 150; ++y)
                for (int x = 0; x < 600; x += 3)
                    store.SetPixel(x, y, 0xff000000u | static_cast<vorn::TBpp32>(x * 7 + y * 13 + i));
        }
        const QString path = folder.filePath(QStringLiteral("layers.kvx"));
        EXPECT_TRUE(vorn::SaveKvxDocument(*saved, path.toStdWString(), vorn::TKvxSaveOptions()));
        return path;
    }

    QTemporaryDir folder;
    std::unique_ptr<vorn::CMangaDocument> saved;
};

TEST_F(OpenCancelTest, CancelInTheProgressWindowOpensNothingAndLeavesNoPartFile)
{
    const QString path = savedDocument();
    const int windowsBefore = static_cast<int>(window->documentWindows().size());
    OpenProgressScope::setShowDelayMs(0);
    // The read's first report reaches the progress window; each turn of the
    // clicker lets the throttle window pass, as a user's time would.
    const vorn::test::TFakeProgressClock clock;
    // Clicks Cancel as soon as the progress window is up, as a user would.
    QString shownLabel;
    bool clicked = false;
    QTimer clicker;
    clicker.setInterval(0);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        clock.PassWindow();
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (!progress || clicked)
            return;
        shownLabel = progress->labelText();
        QPushButton* cancel = progress->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
        clicked = true;
    });
    clicker.start();
    EXPECT_EQ(window->openDocument(path, true), nullptr);
    clicker.stop();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(shownLabel, QStringLiteral("layers.kvx"));
    EXPECT_EQ(static_cast<int>(window->documentWindows().size()), windowsBefore);
    // No failure message stands in the way, nor the progress window.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(window->recentFiles.contains(path));
    EXPECT_FALSE(vorn::FileExists(vorn::KvxXmlPartPath(vorn::KvxTempFolder())));
    EXPECT_FALSE(vorn::FileExists(vorn::KvxBinaryPartPath(vorn::KvxTempFolder())));

    // Left alone, the same read goes to its end.
    clock.PassWindow();
    WidgetChild* child = window->openDocument(path, true);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(static_cast<int>(window->documentWindows().size()), windowsBefore + 1);
    const vorn::CMangaDocument& doc = *child->document();
    ASSERT_EQ(doc.LayerCount(), saved->LayerCount());
    for (int i = 0; i < doc.LayerCount(); ++i)
        for (int y = 0; y < 400; y += 7)
            for (int x = 0; x < 600; x += 5)
                ASSERT_EQ(doc.GetLayer(i)->store32.GetPixel(x, y), saved->GetLayer(i)->store32.GetPixel(x, y))
                    << i << " " << x << " " << y;
    EXPECT_EQ(window->recentFiles.value(0), path);
}

} // namespace open_cancel_test
