// Onion-skin playback: the frames come in list order from position 1, the
// base frame lies under the others, every later pass comes from the cache
// until the view's size or quality changes, an empty document plays nothing,
// and View > Onion Play keeps the chosen rate for the next time.
#include "edit_dialogs_fixture.h"

#include "ui/dialogs/dialog_onion_play.h"

#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/document/onion_skin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

#include <memory>

namespace dialog_onion_play_test {

// A 40 x 30 document of `frames` top-level layers, layer k filled opaque
// with colour k + 1 of the table, so each frame's picture tells which it is.
std::unique_ptr<vorn::CMangaDocument> framedDocument(int frames)
{
    auto document = std::make_unique<vorn::CMangaDocument>(nullptr, nullptr);
    if (!document->Create(40, 30, 2))
        return nullptr;
    for (int k = 1; k < frames; ++k) {
        int index = -1;
        if (!document->AddLayer32(&index, false))
            return nullptr;
    }
    for (int k = 0; k < frames; ++k) {
        vorn::CMangaLayer& layer = *document->GetLayer(k);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                layer.store32.SetPixel(x, y, k == 0 ? 0xff0000ffu : 0xff000000u | vorn::TBpp32(k * 60) << 16);
    }
    return document;
}

struct Player {
    explicit Player(vorn::CMangaDocument* document)
    {
        view.documentSource = [document] { return document; };
        view.resize(80, 60);
        view.show();
    }
    // The colour in the middle of the shown frame.
    vorn::TBpp32 centre() const { return view.frame.GetPixel(view.frame.width / 2, view.frame.height / 2); }
    WidgetOnionFrame view;
};

TEST(OnionPlay, FramesComeInOrderFromTheCacheAfterTheFirstPass)
{
    auto document = framedDocument(3);
    ASSERT_NE(document, nullptr);
    Player player(document.get());
    std::vector<vorn::TBpp32> shown;
    for (int tick = 0; tick < 6; ++tick) {
        player.view.advanceFrame(true);
        shown.push_back(player.centre());
        EXPECT_EQ(player.view.fromCache, tick >= 3) << "tick " << tick;
    }
    // Position 1 first, then 2, 0, and round again.
    EXPECT_EQ(shown[0], document->GetLayer(1)->store32.GetPixel(20, 15));
    EXPECT_EQ(shown[1], document->GetLayer(2)->store32.GetPixel(20, 15));
    EXPECT_EQ(shown[2], document->GetLayer(0)->store32.GetPixel(20, 15));
    EXPECT_EQ(std::vector<vorn::TBpp32>(shown.begin() + 3, shown.end()),
              std::vector<vorn::TBpp32>(shown.begin(), shown.begin() + 3));
    // The fitted frame keeps the page's 4:3 shape inside the 80 x 60 view.
    EXPECT_EQ(player.view.frame.width, 80);
    EXPECT_EQ(player.view.frame.height, 60);
    EXPECT_EQ(player.view.frame.GetPixel(0, 0) >> 24, 0xffu);

    player.view.resize(64, 64);
    player.view.advanceFrame(true);
    EXPECT_FALSE(player.view.fromCache) << "a resized view still showed a cached frame";
}

TEST(OnionPlay, TheBaseFrameLiesUnderEveryPlayedFrame)
{
    auto document = framedDocument(3);
    ASSERT_NE(document, nullptr);
    document->onionSkin->baseFrame = true;
    // Frame 1 leaves its left half transparent, so the base shows through.
    vorn::CMangaLayer& half = *document->GetLayer(1);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 20; ++x)
            half.store32.SetPixel(x, y, 0);
    Player player(document.get());
    std::vector<vorn::TBpp32> left;
    for (int tick = 0; tick < 4; ++tick) {
        player.view.advanceFrame(false);
        left.push_back(player.view.frame.GetPixel(10, player.view.frame.height / 2));
    }
    // Two frames play; the bottom one is only the background.
    EXPECT_EQ(left[0], left[2]);
    EXPECT_EQ(left[1], left[3]);
    const vorn::TBpp32 base = document->GetLayer(0)->store32.GetPixel(5, 5);
    EXPECT_TRUE(left[0] == base || left[1] == base) << "the base frame does not show through";
    EXPECT_NE(left[0], left[1]);
}

TEST(OnionPlay, OneFrameAndNoFrameAndTheRateTable)
{
    auto single = framedDocument(1);
    ASSERT_NE(single, nullptr);
    Player one(single.get());
    one.view.advanceFrame(true);
    EXPECT_FALSE(one.view.fromCache);
    const vorn::TBpp32 first = one.centre();
    one.view.advanceFrame(true);
    EXPECT_TRUE(one.view.fromCache);
    EXPECT_EQ(one.centre(), first);

    vorn::CMangaDocument empty(nullptr, nullptr);
    ASSERT_TRUE(empty.Reset(20, 20));
    Player none(&empty);
    for (int tick = 0; tick < 3; ++tick)
        none.view.advanceFrame(true);
    EXPECT_FALSE(none.view.hasFrame);
    none.view.repaint();

    struct Case {
        int index;
        int period;
    };
    for (const Case& c : {Case{0, 33}, Case{4, 125}, Case{8, 333}, Case{9, 500}, Case{-1, 500}, Case{12, 500}})
        EXPECT_EQ(DialogOnionPlay::periodOf(c.index), c.period) << c.index;
    DialogOnionPlay dialog;
    EXPECT_EQ(dialog.rateIndex(), 4);
    EXPECT_EQ(dialog.timerPeriod(), 125);
    EXPECT_EQ(dialog.rateCombo->itemText(9), QStringLiteral(" 2 fps (500ms)"));
    dialog.setRateIndex(9);
    EXPECT_EQ(dialog.timerPeriod(), 500);
}

using edit_dialogs_fixture::EditDialogTest;

TEST_F(EditDialogTest, OnionPlayFromTheViewMenuShowsTheRateAndKeepsItsChoice)
{
    int added = -1;
    ASSERT_NE(document().AddLayer32(&added, false), nullptr);
    window->options.onionFpsIndex = 7;
    runCommand<DialogOnionPlay>(window->ui->action_ViewOnionPlay, [&](DialogOnionPlay& d) {
        EXPECT_EQ(d.rateIndex(), 7) << "the remembered rate was not set";
        d.setRateIndex(0);
        // The title follows the frames shown from the cache.
        (void)QTest::qWaitFor([&] { return d.windowTitle().endsWith(QStringLiteral(" (cached)")); });
        EXPECT_TRUE(d.windowTitle().contains(QStringLiteral(" fps"))) << d.windowTitle().toStdString();
        EXPECT_TRUE(d.windowTitle().endsWith(QStringLiteral(" (cached)"))) << d.windowTitle().toStdString();
        saveShot(d, QStringLiteral("dialog_onion_play"));
        QTest::mouseClick(d.highQualityCheck, Qt::LeftButton);
        EXPECT_FALSE(d.view->fromCache);
        d.tick();
        EXPECT_FALSE(d.view->fromCache) << "clicking the quality box kept the cache";
        d.reject();
    });
    EXPECT_EQ(window->options.onionFpsIndex, 0);
}

} // namespace dialog_onion_play_test
