// File > Open as Layer through the real main window: several images become
// layers of the active document in one undo step named "File open as
// layer" (one Undo removes them all, Redo brings them back), the folder of
// the last one is remembered, and a cancelled dialog adds nothing.
#include "canvas_window_fixture.h"

#include "support/document_state.h"

#include "app/config_file.h"
#include "engine/history/manga_history.h"

#include <QImage>
#include <QTemporaryDir>

#include <set>

namespace open_as_layer_test {

using canvas_window_fixture::CanvasWindowTest;

// Answers the multi-file open dialog with a fixed list; records the folder
// and filter it was asked with.
class ListProvider : public FileDialogProvider {
public:
    // Returned as it stands by openFiles; an empty list plays the cancelled dialog.
    QStringList paths;
    QString askedFolder;
    QString askedFilter;
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(QWidget*, const QString&, const QString& folder, const QString& filter) override
    {
        // Overwritten by each call, so a test sees the folder and filter of the latest dialog
        // only.
        askedFolder = folder;
        askedFilter = filter;
        return paths;
    }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString directory(QWidget*, const QString&, const QString&) override { return {}; }
};

// The opaque colours a layer holds.
std::set<std::uint32_t> coloursOf(const vorn::CMangaLayer& layer)
{
    // A set, so a picture of one colour gives one entry however many pixels it covers.
    std::set<std::uint32_t> colours;
    for (int y = 0; y < layer.store32.height; ++y)
        for (int x = 0; x < layer.store32.width; ++x) {
            const std::uint32_t c = layer.store32.GetPixel(x, y);
            // Only pixels with full alpha count, which leaves out the transparent area around a
            // picture smaller than the canvas.
            if ((c >> 24) == 0xff)
                colours.insert(c);
        }
    return colours;
}

class OpenAsLayerTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        CanvasWindowTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        // The target is 64 x 48, larger than the 12 x 10 pictures, and is added to the window so
        // that the menu command has a document to put layers in.
        child = new WidgetChild(window.get());
        ASSERT_TRUE(child->newDocument(64, 48, 300, 2));
        window->addDocumentWindow(child, L"target");
    }

    // The format is passed explicitly, so the spelling of the extension does not decide how the
    // file is written. PNG and BMP are lossless, so the colours can be compared exactly.
    QString writeImage(const QString& name, QRgb colour, const char* format)
    {
        QImage image(12, 10, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    QTemporaryDir folder;
    WidgetChild* child = nullptr;
};

TEST_F(OpenAsLayerTest, ThreeImagesBecomeThreeLayersThatOneUndoRemoves)
{
    vorn::CMangaDocument& doc = *child->document();
    const vorn::test::TDocState before = vorn::test::DocumentStateOf(doc);
    const int layersBefore = doc.LayerCount();
    ListProvider provider;
    // The mix covers two formats and an extension in capitals, which must be accepted as well.
    provider.paths = QStringList{writeImage(QStringLiteral("red.png"), 0xffff0000u, "PNG"),
                      writeImage(QStringLiteral("green.bmp"), 0xff00ff00u, "BMP"),
                      writeImage(QStringLiteral("blue.PNG"), 0xff0000ffu, "PNG")};
    // Declared after provider and so destroyed before it; the provider outlives its registration.
    const ScopedFileDialogProvider scoped(&provider);

    window->ui->action_FileOpenAsLayer->trigger();
    EXPECT_EQ(provider.askedFilter, QStringLiteral("PNG/JPEG/BMP/GIF (*.png *.jpeg *.jpg *.bmp *.gif)"));
    ASSERT_EQ(doc.LayerCount(), layersBefore + 3);
    std::set<std::uint32_t> added;
    // Goes through all layers, the document's first ones included, so the comparison also fails if
    // those hold an opaque colour of their own.
    for (int i = 0; i < doc.LayerCount(); ++i)
        for (std::uint32_t c : coloursOf(*doc.GetLayer(i)))
            added.insert(c);
    EXPECT_EQ(added, (std::set<std::uint32_t>{0xffff0000u, 0xff00ff00u, 0xff0000ffu}));
    const vorn::CMangaHistory& history = *child->editor().History();
    // The entry before writeIndex is the newest; Slot turns that number into a position in the
    // undo array.
    EXPECT_EQ(history.undo[vorn::CMangaHistory::Slot(history.writeIndex - 1)].name, "File open as layer");
    const vorn::test::TDocState opened = vorn::test::DocumentStateOf(doc);

    window->ui->action_EditUndo->trigger();
    EXPECT_EQ(doc.LayerCount(), layersBefore);
    EXPECT_EQ(vorn::test::DocumentStateOf(doc), before) << "one Undo takes all three back";
    window->ui->action_EditRedo->trigger();
    EXPECT_EQ(vorn::test::DocumentStateOf(doc), opened);

    // All three pictures lie in the same folder, so this shows that the folder is stored, not
    // which picture it was taken from.
    EXPECT_EQ(window->configSettings()->value(QStringLiteral("main/openAsLayer_DefaultDir")).toString(),
              folder.path());
    // The next dialog starts in the remembered folder.
    provider.paths.clear();
    // With no paths to return, this second dialog counts as cancelled, yet it still records the
    // folder it was asked to start in.
    window->ui->action_FileOpenAsLayer->trigger();
    EXPECT_EQ(provider.askedFolder, folder.path());
}

TEST_F(OpenAsLayerTest, ACancelledDialogAddsNothingAndRecordsNothing)
{
    vorn::CMangaDocument& doc = *child->document();
    const int layersBefore = doc.LayerCount();
    const vorn::CMangaHistory& history = *child->editor().History();
    // Compared after the command: even an empty step would raise it, which the layer count alone
    // would not show.
    const int stepsBefore = history.count;
    ListProvider provider;
    const ScopedFileDialogProvider scoped(&provider);
    window->ui->action_FileOpenAsLayer->trigger();
    EXPECT_EQ(doc.LayerCount(), layersBefore);
    EXPECT_EQ(history.count, stepsBefore);
    // The key must be absent, not merely empty: a cancelled dialog has no folder to remember.
    EXPECT_FALSE(window->configSettings()->contains(QStringLiteral("main/openAsLayer_DefaultDir")));
}

TEST_F(OpenAsLayerTest, AFileThatIsNoImageIsSkippedAndTheOthersStayOneStep)
{
    vorn::CMangaDocument& doc = *child->document();
    const int layersBefore = doc.LayerCount();
    // Has a picture's extension but plain text inside, so it can only be turned down by reading
    // it. notes.txt in the list below is never created. The good picture stands between the two,
    // so a failure before it must not stop the loading.
    QFile broken(folder.filePath(QStringLiteral("broken.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    ListProvider provider;
    provider.paths = QStringList{broken.fileName(), writeImage(QStringLiteral("red.png"), 0xffff0000u, "PNG"),
                      folder.filePath(QStringLiteral("notes.txt"))};
    const ScopedFileDialogProvider scoped(&provider);
    window->ui->action_FileOpenAsLayer->trigger();
    ASSERT_EQ(doc.LayerCount(), layersBefore + 1);
    // One undo must be enough here too: the skipped files leave no steps of their own.
    window->ui->action_EditUndo->trigger();
    EXPECT_EQ(doc.LayerCount(), layersBefore);
}

} // namespace open_as_layer_test
