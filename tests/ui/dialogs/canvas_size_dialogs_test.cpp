// The Canvas Size and Image Size dialogs on their own: the typing limit, the
// proportion link, refusing sizes below 1, and the canvas-size preview.
#include "ui/dialogs/dialog_reso.h"
#include "ui/dialogs/dialog_resize.h"

#include "engine/document/manga_document.h"
#include "engine/edit/engine_context.h"
#include "engine/image/image_view.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace canvas_size_dialogs_test {

// Sends key events instead of calling setText, so the field reacts as it does to a user, once per
// character. Deleting first means an empty text leaves the field empty, which several rows below
// rely on.
void retype(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

TEST(DialogResize, TypedSidesAboveTheLimitAreCutAndProgramTextIsNot)
{
    DialogResize d;
    d.setSize(30000, 100); // set by the program: kept as given
    EXPECT_EQ(d.widthEdit()->text(), "30000");
    // The text passes through 2, 25, 250 and 2500 before the last digit takes it over the limit
    // and it becomes 20000.
    retype(d.widthEdit(), "25000");
    EXPECT_EQ(d.widthEdit()->text(), "20000");
    retype(d.heightEdit(), "20001");
    EXPECT_EQ(d.heightEdit()->text(), "20000");
    EXPECT_EQ(d.newWidth(), 20000);
    retype(d.heightEdit(), "640");
    EXPECT_EQ(d.heightEdit()->text(), "640");
}

TEST(DialogResize, OkIsRefusedWhileASideIsBelowOne)
{
    // readWidth is what newWidth() returns even when OK is refused. Text that is not wholly a
    // number reads as 0, so "12x" gives 0 and not 12, while a bad height leaves the width readable
    // at 100.
    const struct {
        const char* width;
        const char* height;
        bool ok;
        int readWidth;
    } kCases[] = {
        {"100", "50", true, 100}, {"0", "50", false, 0},  {"", "50", false, 0},  {"abc", "50", false, 0},
        {"100", "-3", false, 100}, {"1", "1", true, 1},     {"12x", "5", false, 0},
    };
    for (const auto& c : kCases) {
        // A new dialog per row keeps one row's text and button state out of the next.
        DialogResize d;
        d.setSize(10, 10);
        retype(d.widthEdit(), c.width);
        retype(d.heightEdit(), c.height);
        EXPECT_EQ(d.okButton()->isEnabled(), c.ok) << c.width << " x " << c.height;
        EXPECT_EQ(d.newWidth(), c.readWidth) << c.width;
    }
}

TEST(DialogResize, ARefusedSizeLeavesNoAnchorCheckedAndReadsCentre)
{
    DialogResize d;
    d.setSize(0, 100);
    EXPECT_TRUE(d.widthEdit()->text().isEmpty());
    for (int id = 0; id < 9; ++id)
        EXPECT_FALSE(d.anchorButton(id)->isChecked()) << id;
    // With no button checked, anchor() falls back to 4, the middle of the ids 0 to 8.
    EXPECT_EQ(d.anchor(), 4);
    EXPECT_FALSE(d.okButton()->isEnabled());
    EXPECT_TRUE(d.deleteOutside());
}

// The 4000 x 1000 page is scaled by 1/20 to 200 x 50. The new canvas has the page's full height,
// so the three anchors differ only sideways: 6 puts the frame at the left, 7 in the middle at (200
// - 100) / 2 = 50, and 8 at the right.
TEST(DialogResize, ThePreviewFramesTheNewCanvasByTheAnchor)
{
    vorn::CEngineContext* context = vorn::GetEngineContext();
    vorn::CMangaDocument doc(context->snap.get(), context->settings.get());
    ASSERT_TRUE(doc.Create(4000, 1000, 2));
    WidgetResizeImage preview;
    preview.setDocument(doc);
    EXPECT_EQ(preview.thumbnailWidth(), 200);
    EXPECT_EQ(preview.thumbnailHeight(), 50);
    // A 2000 x 1000 canvas is a 100 x 50 frame inside the thumbnail at (0, 75).
    const struct {
        int anchor;
        int frameX;
    } kCases[] = {{8, 100}, {6, 0}, {7, 50}};
    for (const auto& c : kCases) {
        preview.setFrame(c.anchor, 2000, 1000);
        // Starts at one pixel on purpose: renderPreview has to give the view its real size, since
        // pixels as far as (199, 124) are read next.
        vorn::CImageView view(1, 1);
        preview.renderPreview(view);
        auto isRedFrame = [&](int x, int y) {
            const vorn::TBpp32 p = view.GetPixel(x, y);
            // Red sits in bits 16 to 23 and green in bits 8 to 15. The thresholds accept a range
            // of reds, not one exact shade.
            return ((p >> 16) & 0xff) > 200 && ((p >> 8) & 0xff) < 160;
        };
        EXPECT_TRUE(isRedFrame(c.frameX, 75)) << c.anchor;
        // The far corner is inclusive: 100 pixels wide ends at frameX + 99, and 50 high from 75
        // ends at 124.
        EXPECT_TRUE(isRedFrame(c.frameX + 99, 124)) << c.anchor;
        EXPECT_FALSE(isRedFrame(c.frameX + 50, 100)) << c.anchor; // inside
        // At frameX 0 the pixel to the left would have x = -1, outside the view.
        if (c.frameX > 0) {
            EXPECT_FALSE(isRedFrame(c.frameX - 1, 75)) << c.anchor;
        }
    }
}

TEST(DialogReso, TheLinkFollowsTheOpeningProportions)
{
    // The ratio stays 3000:2000 while typing. Were it taken from the current sides, "1" would give
    // 1 x 1 and "1500" would then end as 1500 x 1500. Results are rounded, so 1501 gives 1000.67
    // and shows 1001. For 30000 the height is two thirds of the typed number, 20000, not 13333
    // from the cut width. An emptied width leaves the height alone.
    const struct {
        bool widthTyped;
        const char* typed;
        const char* width;
        const char* height;
    } kCases[] = {
        {true, "1500", "1500", "1000"},   {true, "1501", "1501", "1001"},  {true, "1", "1", "1"},
        {true, "30000", "20000", "20000"}, {false, "500", "750", "500"},   {true, "", "", "2000"},
    };
    for (const auto& c : kCases) {
        DialogReso d;
        d.setValues(3000, 2000, 600);
        retype(c.widthTyped ? d.widthEdit() : d.heightEdit(), c.typed);
        EXPECT_EQ(d.widthEdit()->text(), c.width) << c.typed;
        EXPECT_EQ(d.heightEdit()->text(), c.height) << c.typed;
        EXPECT_EQ(d.newResolution(), 600);
    }
}

TEST(DialogReso, WithoutTheLinkNeitherSideFollowsOrIsCut)
{
    DialogReso d;
    d.setValues(3000, 2000, 600);
    // The 20000 limit goes with the link in this dialog: once it is off, 30000 stays as typed.
    d.constrainBox()->setChecked(false);
    retype(d.widthEdit(), "30000");
    EXPECT_EQ(d.widthEdit()->text(), "30000");
    EXPECT_EQ(d.heightEdit()->text(), "2000");
}

TEST(DialogReso, OkIsRefusedWhileASideIsBelowOne)
{
    const struct {
        const char* height;
        bool ok;
    } kCases[] = {{"10", true}, {"0", false}, {"", false}, {"x", false}, {"-1", false}};
    for (const auto& c : kCases) {
        DialogReso d;
        d.setValues(30, 20, 72);
        // Unlinked, so the typed height cannot change the width of 30 and the height alone decides
        // whether OK is enabled.
        d.constrainBox()->setChecked(false);
        retype(d.heightEdit(), c.height);
        EXPECT_EQ(d.okButton()->isEnabled(), c.ok) << c.height;
    }
    DialogReso refused;
    // A refused value set by the program empties its field, which then blocks OK just as a typed
    // bad value does.
    refused.setValues(0, 20, 72);
    EXPECT_TRUE(refused.widthEdit()->text().isEmpty());
    EXPECT_FALSE(refused.okButton()->isEnabled());
}

} // namespace canvas_size_dialogs_test
