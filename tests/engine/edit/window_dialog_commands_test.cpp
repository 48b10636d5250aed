// The commands behind the main window's dialogs: background colour and
// transparency, comic guide, layer rotation, Merge All and Open as Layer.
// Each is one undo step that undo gives back and redo makes again; what
// they refuse leaves the document and the history as they were.
#include "edit_fixture.h"

#include "engine/edit/document_look_commands.h"
#include "engine/edit/layer_rotate_command.h"
#include "engine/edit/merge_all_layers.h"
#include "engine/edit/open_as_layer.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace vorn::test {
namespace window_dialog_commands_test {

// Runs editing commands against the fixture's document and checks what each does to the pixels,
// the document's fields and the undo history. OneStep carries most of the cases: it compares whole
// document states around undo and redo, and runs the caller's check once after the command and
// again after the redo. It expects exactly one history entry, so a test needing a second run on an
// edited document calls SetUp first to start over.
class WindowDialogCommandsTest : public EditFixture {
public:
    // Runs the command, which must succeed as one named step, then checks
    // that undo restores the state before it and redo the state after it.
    template <typename Check>
    void OneStep(const char* name, const std::function<bool()>& command, Check check)
    {
        // Cleared up front so that a test reading the flag after OneStep sees what the command,
        // undo and redo made of it.
        doc->modified = 0;
        const TDocState before = StateOf(*doc);
        // A failed ASSERT returns from OneStep only; the calling test carries on with its next
        // statement.
        ASSERT_TRUE(command());
        EXPECT_EQ(history.count, 1);
        EXPECT_EQ(Newest().name, name);
        check();
        const TDocState after = StateOf(*doc);
        Undo();
        EXPECT_EQ(StateOf(*doc), before);
        Redo();
        EXPECT_EQ(StateOf(*doc), after);
        check();
    }
};

TEST_F(WindowDialogCommandsTest, BackgroundColourAndTransparency)
{
    // The start must differ from 0xff204060, since setting the colour already in place returns
    // false and records nothing.
    doc->bgColor = 0xffffffffu;
    doc->checkerBG = 0;
    OneStep("Change Background Color", [&] { return SetBackgroundColor(context, 0xff204060u); },
            [&] { EXPECT_EQ(doc->bgColor, 0xff204060u); });
    EXPECT_EQ(doc->modified, 1);

    SetUp();
    doc->modified = 0;
    EXPECT_FALSE(SetBackgroundColor(context, doc->bgColor)) << "the colour it has";
    EXPECT_EQ(history.count, 0);
    EXPECT_EQ(doc->modified, 0);

    // The refused call left the history empty, so OneStep can count from zero here without another
    // SetUp.
    doc->checkerBG = 0;
    OneStep("Change Background Color", [&] { return ToggleTransparentBackground(context); },
            [&] { EXPECT_EQ(doc->checkerBG, 1); });
    EXPECT_EQ(doc->modified, 0) << "showing the checkerboard is no change to the picture";
}

TEST_F(WindowDialogCommandsTest, ComicGuideIsReplacedAndUndoneWhole)
{
    doc->comicGuide = TComicGuide();
    const TComicGuide old = doc->comicGuide;
    TComicGuide guide;
    guide.enabled = guide.visible = guide.spread = true;
    guide.outerWidth = 18.2;
    guide.innerWidth = 15.0;
    guide.spineWidth = 0.5;
    doc->modified = 0;
    ASSERT_TRUE(SetComicGuide(context, guide));
    EXPECT_EQ(history.count, 1);
    EXPECT_EQ(Newest().name, "Change ComicGuide");
    EXPECT_EQ(doc->modified, 1);
    EXPECT_TRUE(doc->comicGuide.enabled && doc->comicGuide.spread);
    // Exact equality is meant: 18.2 has no exact binary form, so a trip through float would change
    // it, while 0.5 would survive one.
    EXPECT_EQ(doc->comicGuide.outerWidth, 18.2);
    Undo();
    EXPECT_EQ(doc->comicGuide.enabled, old.enabled);
    EXPECT_EQ(doc->comicGuide.outerWidth, old.outerWidth);
    EXPECT_EQ(doc->comicGuide.spineWidth, old.spineWidth);
    Redo();
    EXPECT_EQ(doc->comicGuide.outerWidth, 18.2);
    EXPECT_EQ(doc->comicGuide.spineWidth, 0.5);
}

TEST_F(WindowDialogCommandsTest, RotateTurnsTheActiveLayerOnly)
{
    doc->SetActiveLayer(0);
    // A quarter turn is exact: the filled rectangle (10, 10, 200 x 150)
    // stands on its side about the store's centre.
    OneStep("", [&] { return RotateActiveLayer(context, 90.0); }, [&] {
        // Fetched inside the check, because the check runs again after undo and redo.
        const CMangaLayer& layer = *doc->GetLayer(0);
        int filled = 0;
        // The bounds start inside out, so the first matching pixel sets all four.
        int left = layer.GetWidth(), top = layer.GetHeight(), right = 0, bottom = 0;
        for (int y = 0; y < layer.GetHeight(); ++y)
            for (int x = 0; x < layer.GetWidth(); ++x)
                if (layer.store32.GetPixel(x, y) == 0xff336699u) {
                    ++filled;
                    left = std::min(left, x);
                    top = std::min(top, y);
                    // Right and bottom are exclusive, so right - left is the width itself: 150
                    // columns give 150, not 149.
                    right = std::max(right, x + 1);
                    bottom = std::max(bottom, y + 1);
                }
        // 200 * 150 = 30000 matching pixels in a 150 x 200 box leave no room for holes or blended
        // edges.
        EXPECT_EQ(filled, 200 * 150);
        EXPECT_EQ(right - left, 150);
        EXPECT_EQ(bottom - top, 200);
        EXPECT_EQ(doc->GetLayer(1)->GetWidth(), kDocW) << "the other layers stay";
    });
    EXPECT_EQ(doc->modified, 1);

    SetUp();
    const TDocState before = StateOf(*doc);
    EXPECT_FALSE(RotateActiveLayer(context, 0.0));
    EXPECT_EQ(history.count, 0);
    EXPECT_EQ(StateOf(*doc), before);
}

TEST_F(WindowDialogCommandsTest, MergeAllFlattensOntoASolidBackgroundOnly)
{
    // In the second row the merged layer takes the background colour into its empty pixels, and
    // the document then goes to a white background with the checkerboard on. The third row asks
    // for the same with the checkerboard already on, and gets a transparent merge with the colour
    // kept.
    struct {
        const char* what;
        int checker;
        bool onBackground;
        TBpp32 corner; // the merged layer's pixel where no layer paints
        int checkerAfter;
        TBpp32 backgroundAfter;
    } const cases[] = {
        {"transparent merge", 0, false, 0x00000000u, 0, 0xff102030u},
        {"onto the solid background", 0, true, 0xff102030u, 1, 0xffffffffu},
        {"a checkerboard is not flattened", 1, true, 0x00000000u, 1, 0xff102030u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        doc->checkerBG = c.checker;
        doc->bgColor = 0xff102030u;
        TMergeAllChoice choice;
        choice.onBackground = c.onBackground;
        OneStep("", [&] { return MergeAllLayersCommand(context, choice); }, [&] {
            ASSERT_EQ(doc->LayerCount(), 1);
            EXPECT_EQ(doc->GetLayer(0)->store32.GetPixel(kDocW - 1, kDocH - 1), c.corner);
            // The filled rectangle spans x 10 to 209 and y 10 to 159, so (205, 155) lies just
            // inside its far corner.
            EXPECT_EQ(doc->GetLayer(0)->store32.GetPixel(205, 155), 0xff336699u);
            EXPECT_EQ(doc->checkerBG, c.checkerAfter);
            EXPECT_EQ(doc->bgColor, c.backgroundAfter);
        });
        EXPECT_EQ(doc->modified, 1);
    }

    // Keeping the unmerged layers needs a free slot: refused before a record.
    SetUp();
    doc->checkerBG = 0;
    doc->bgColor = 0xff102030u;
    // The assertion also ends the loop: if an append failed, the count would stop growing and the
    // loop would never finish.
    while (doc->LayerCount() < kMaxLayerCount)
        ASSERT_NE(doc->layers.AppendNew(), nullptr);
    doc->modified = 0;
    TMergeAllChoice keep;
    keep.preserveUnmerged = true;
    // With a solid background this choice would also change bgColor and checkerBG, so their
    // staying put shows that the refusal comes before any of that.
    keep.onBackground = true;
    EXPECT_FALSE(MergeAllLayersCommand(context, keep));
    EXPECT_EQ(history.count, 0);
    EXPECT_EQ(doc->checkerBG, 0);
    EXPECT_EQ(doc->bgColor, 0xff102030u);
    EXPECT_EQ(doc->modified, 0);
}

TEST_F(WindowDialogCommandsTest, OpenAsLayerAddsEveryPictureAsOneStep)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // QImage::save picks the format from the suffix, so the two names give a PNG and a BMP.
    const auto picture = [&](const char* name, QRgb colour) {
        QImage image(12, 8, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(image.save(path));
        return path;
    };
    const QString red = picture("red.png", 0xffff0000u);
    const QString blue = picture("blue.bmp", 0xff0000ffu);
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    {
        // The block closes the file, so its bytes are on disk before the command reads it.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    // The copy holds valid PNG data, so only its suffix can keep it out.
    QFile::copy(red, text);

    std::vector<std::pair<QString, EPictureRead>> heard;
    const int layers = doc->LayerCount();
    const TDocState before = StateOf(*doc);
    // Four paths give two layers: the text file is skipped unreported, and the broken one is
    // reported but adds nothing.
    EXPECT_EQ(OpenPicturesAsLayers(context, {red, text, broken, blue},
                                   [&](const QString& path, const TPicture& read) {
                                       heard.emplace_back(path, read.result);
                                       EXPECT_TRUE(read.image.isNull()) << "the pixels are not handed on";
                                   }),
              2);
    ASSERT_EQ(doc->LayerCount(), layers + 2);
    // The picture files are told of in order; a file of another suffix is
    // not taken at all.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0], std::make_pair(red, EPictureRead::Ok));
    EXPECT_EQ(heard[1], std::make_pair(broken, EPictureRead::Unreadable));
    EXPECT_EQ(heard[2], std::make_pair(blue, EPictureRead::Ok));
    // Each new layer holds its picture's pixels, the last one on top.
    const auto count = [](const CMangaLayer& layer, TBpp32 colour) {
        int n = 0;
        for (int y = 0; y < layer.GetHeight(); ++y)
            for (int x = 0; x < layer.GetWidth(); ++x)
                n += layer.store32.GetPixel(x, y) == colour;
        return n;
    };
    const CMangaLayer& top = *doc->ActiveLayer();
    EXPECT_EQ(top.kind, kLayer32bpp);
    EXPECT_EQ(count(top, 0xff0000ffu), 12 * 8);
    // Red sits directly below blue: the files that failed in between leave no empty layer.
    EXPECT_EQ(count(*doc->GetLayer(doc->ActiveIndex() - 1), 0xffff0000u), 12 * 8);

    const TDocState after = StateOf(*doc);
    Undo();
    EXPECT_EQ(StateOf(*doc), before) << "one undo takes every added layer away";
    Redo();
    EXPECT_EQ(StateOf(*doc), after);

    const int steps = history.count;
    // An empty list adds no history entry, and a null callback is accepted with it.
    EXPECT_EQ(OpenPicturesAsLayers(context, {}, nullptr), 0);
    EXPECT_EQ(history.count, steps);
    EXPECT_FALSE(IsLayerPictureSuffix(text));
    // No such file exists, so the answer comes from the name alone, whatever its letter case.
    EXPECT_TRUE(IsLayerPictureSuffix(QStringLiteral("a/B.JPEG")));
}

} // namespace window_dialog_commands_test
} // namespace vorn::test
