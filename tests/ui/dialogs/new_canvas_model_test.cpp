/*
 * Checks the calculations behind the new-canvas pages without opening any widget: paper presets,
 * unit conversion, the size history with its file, and the comic page's measures. Presets go
 * through their JSON record before they are applied. History lists are compared in memory and
 * after a round trip through an INI file in a temporary folder. Comic measures are typed texts
 * that become a canvas size, and the same choice is then applied to a document to set its guide,
 * background and panel layer.
 */
#include "ui/dialogs/comic_page.h"
#include "ui/dialogs/new_canvas_history.h"
#include "ui/dialogs/paper_presets.h"

#include "engine/document/manga_document.h"
#include "engine/support/comic_guide.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace new_canvas_model_test {

// ---- Paper presets ---------------------------------------------------------

const PaperPreset& presetNamed(const std::vector<PaperPreset>& presets, const QString& prefix)
{
    // The first name starting with the prefix wins. The result refers into `presets`, so it must
    // not be kept longer than that list; the callers use it within the same expression.
    for (const PaperPreset& p : presets)
        if (p.name.startsWith(prefix))
            return p;
    // A function returning a reference needs something to return after a miss. The static object
    // outlives the call, and the recorded failure still marks the test as failed.
    static PaperPreset none;
    ADD_FAILURE() << "no preset " << prefix.toStdString();
    return none;
}

PaperPresetApplication applyNamed(const QString& prefix, int dpi)
{
    // The preset is turned into its record and applied from there, so each size check also covers
    // the conversion to JSON.
    return applyPaperPresetRecord(paperPresetRecord(presetNamed(builtInPaperPresets(), prefix)), dpi);
}

TEST(PaperPresets_Sizes, A4BecomesTheKnownPixelSizesAtBothResolutions)
{
    const PaperPresetApplication at350 = applyNamed("A4", 350);
    ASSERT_TRUE(at350.valid);
    EXPECT_EQ(at350.widthText, "21.0");
    EXPECT_EQ(at350.heightText, "29.7");
    EXPECT_EQ(at350.widthUnit, kUnitCm);
    EXPECT_EQ(at350.heightUnit, kUnitCm);
    // 21.0 * 350 / 2.54 = 2893.7 and 29.7 * 350 / 2.54 = 4092.5; both are cut, not rounded.
    EXPECT_EQ(at350.widthPixels, 2893);
    EXPECT_EQ(at350.heightPixels, 4092);
    const PaperPresetApplication at600 = applyNamed("A4", 600);
    EXPECT_EQ(at600.widthPixels, 4960);
    EXPECT_EQ(at600.heightPixels, 7015);
    EXPECT_FALSE(at600.hasBackground);
}

// The A series of ISO 216 and the B series of JIS P 0138 (not ISO B: B5 is
// 182 x 257 mm, ISO's would be 176 x 250), checked against the millimetre
// sizes at 600 dpi.
TEST(PaperPresets_Sizes, PaperSeriesFollowIsoAAndJisB)
{
    struct Paper {
        const char* name;
        int mmW;
        int mmH;
    };
    const Paper papers[] = {{"A2", 420, 594}, {"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210},
                            {"A6", 105, 148}, {"B2", 515, 728}, {"B3", 364, 515}, {"B4", 257, 364},
                            {"B5", 182, 257}, {"B6", 128, 182}, {"Postcard (Japan)", 100, 148}};
    for (const Paper& p : papers) {
        SCOPED_TRACE(p.name);
        const PaperPresetApplication a = applyNamed(QString::fromLatin1(p.name), 600);
        // The expectation starts from millimetres and cuts the fraction like the code under test:
        // B5 is 182 * 600 / 25.4 = 4299.2, so 4299.
        EXPECT_EQ(a.widthPixels, static_cast<int>(p.mmW * 600 / 25.4));
        EXPECT_EQ(a.heightPixels, static_cast<int>(p.mmH * 600 / 25.4));
        // The name shown to the user must state the same millimetres as the tested size. The
        // postcard is exempt because its name is written in another form, which is checked in full
        // below.
        EXPECT_TRUE(presetNamed(builtInPaperPresets(), QString::fromLatin1(p.name))
                        .name.contains(QString("%1 * %2 mm").arg(p.mmW).arg(p.mmH)) ||
                    QString(p.name).startsWith("Postcard"));
    }
    EXPECT_EQ(builtInPaperPresets().size(), 14u);
    EXPECT_EQ(presetNamed(builtInPaperPresets(), "Postcard").name, "Postcard (Japan) (100mm * 148mm)");
}

TEST(PaperPresets_Sizes, PixelPresetsIgnoreTheResolution)
{
    for (int dpi : {72, 350, 600, 2400}) {
        const PaperPresetApplication a = applyNamed("LINE Stickers (x4)", dpi);
        EXPECT_EQ(a.widthText, "1480");
        EXPECT_EQ(a.heightText, "1280");
        EXPECT_EQ(a.widthPixels, 1480);
        EXPECT_EQ(a.heightPixels, 1280);
        EXPECT_EQ(a.widthUnit, kUnitPixel);
    }
    // An empty record is reported as not valid instead of giving a canvas of size zero.
    EXPECT_FALSE(applyPaperPresetRecord(QJsonObject(), 350).valid);
}

TEST(PaperPresets_Records, AColourPresetCarriesItsBackground)
{
    PaperPreset p{"Coloured", 100, 50, 0, kUnitPixel, kUnitPixel, QColor(0x12, 0x34, 0x56), 0};
    const QJsonObject record = paperPresetRecord(p);
    // The colour name has no alpha part, so the alpha is kept under a key of its own.
    EXPECT_EQ(record.value("bgName").toString(), "#123456");
    EXPECT_EQ(record.value("bgAlpha").toInt(), 255);
    const PaperPresetApplication a = applyPaperPresetRecord(record, 350);
    EXPECT_TRUE(a.hasBackground);
    EXPECT_TRUE(a.backgroundIsColor);
    EXPECT_EQ(a.background.rgba(), 0xFF123456u);

    // A fully transparent colour still counts as a background set by the preset, but as the
    // transparent choice. This differs from a preset without any colour, whose record has no
    // bgName at all.
    p.background.setAlpha(0);
    const PaperPresetApplication clear = applyPaperPresetRecord(paperPresetRecord(p), 350);
    EXPECT_TRUE(clear.hasBackground);
    EXPECT_FALSE(clear.backgroundIsColor);
    EXPECT_FALSE(paperPresetRecord(builtInPaperPresets()[0]).contains("bgName"));
}

TEST(PaperPresets_Units, ResolutionTextAndTypedLengthsStayInRange)
{
    const struct {
        const char* text;
        // Values are limited to 1..2400, and text that is not a whole number gives 1. "72.5"
        // therefore becomes 1 and not 72.
        int dpi;
    } resolutions[] = {{"350", 350}, {"600", 600}, {"5000", 2400}, {"0", 1}, {"-20", 1}, {"abc", 1}, {"", 1},
                       {"72.5", 1}};
    for (const auto& r : resolutions)
        EXPECT_EQ(resolutionFromText(r.text), r.dpi) << r.text;

    EXPECT_EQ(lengthToPixels(21.0, kUnitCm, 350), 2893);
    EXPECT_EQ(lengthToPixels(8.5, kUnitInch, 300), 2550);
    // Pixel lengths lose their fraction toward zero, so 1600.9 gives 1600 and -3.7 gives -3. The
    // resolution plays no part.
    EXPECT_EQ(lengthToPixels(1600.9, kUnitPixel, 350), 1600);
    EXPECT_EQ(lengthToPixels(-3.7, kUnitPixel, 350), -3);
    // Any typed number converts without overflow.
    EXPECT_EQ(lengthToPixels(1e300, kUnitCm, 2400), 1 << 30);
    // Huge lengths stop at plus or minus 2^30, which fits an int. Converting such a double
    // directly would be undefined behaviour in C++.
    EXPECT_EQ(lengthToPixels(-1e300, kUnitInch, 2400), -(1 << 30));
    EXPECT_EQ(integerPart(std::numeric_limits<double>::quiet_NaN()), 0);
    double v = 0.0;
    // The whole text has to be one finite number: "12cm" fails on its tail and "1e999" because it
    // exceeds the range of a double.
    for (const char* bad : {"", "abc", "inf", "nan", "1e999", "12cm"})
        EXPECT_FALSE(parseLength(bad, v)) << bad;
    EXPECT_TRUE(parseLength("29.7", v));
    EXPECT_DOUBLE_EQ(v, 29.7);
}

// ---- Size history ------------------------------------------------------------

NewCanvasHistoryEntry entry(double w, double h, int wu, int hu, int dpi)
{
    return NewCanvasHistoryEntry{w, h, wu, hu, dpi};
}

TEST(NewCanvasHistory_List, NewestFirstWithoutDuplicatesAndAtMostTwenty)
{
    NewCanvasHistory history;
    addNewCanvasHistoryEntry(history, entry(1600, 1200, 0, 0, 350));
    addNewCanvasHistoryEntry(history, entry(21, 29.7, 1, 1, 600));
    // Adding a size that is already in the list moves it to the front instead of storing it twice,
    // so the length stays at 2 and the order turns round.
    addNewCanvasHistoryEntry(history, entry(1600, 1200, 0, 0, 350));
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0], entry(1600, 1200, 0, 0, 350));
    EXPECT_EQ(history[1], entry(21, 29.7, 1, 1, 600));
    // One field apart is another record.
    addNewCanvasHistoryEntry(history, entry(1600, 1200, 0, 0, 600));
    EXPECT_EQ(history.size(), 3u);

    history.clear();
    for (int i = 0; i < 21; ++i)
        addNewCanvasHistoryEntry(history, entry(100 + i, 100, 0, 0, 350));
    ASSERT_EQ(history.size(), 20u);
    // Widths 100 to 120 were added, so 120 is the newest in front and 100 is the one that fell
    // out.
    EXPECT_EQ(history.front().width, 120);
    EXPECT_EQ(history.back().width, 101); // the oldest was pushed out
}

TEST(NewCanvasHistory_List, TextsNameValuesUnitsAndResolution)
{
    EXPECT_EQ(newCanvasHistoryText(entry(1600, 1200, 0, 0, 350)), "1600 px * 1200 px (350 dpi)");
    EXPECT_EQ(newCanvasHistoryText(entry(21, 29.7, 1, 1, 600)), "21 cm * 29.7 cm (600 dpi)");
    // Pixels are shown without their fraction, 1024.9 as 1024, while inches and cm keep theirs.
    EXPECT_EQ(newCanvasHistoryText(entry(8.5, 1024.9, 2, 0, 300)), "8.5 inch * 1024 px (300 dpi)");
    // 7 is not a known unit, so the width and the separator after it are left out and only the
    // height remains.
    EXPECT_EQ(newCanvasHistoryText(entry(1, 2, 7, 1, 72)), "2 cm (72 dpi)");
}

class NewCanvasHistory_File : public ::testing::Test {
protected:
    // If the folder cannot be created, the fatal assertion keeps the test body from running. Each
    // test has its own folder, so no history file carries over.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path() const { return dir.filePath("NewHistory.ini"); }
    QTemporaryDir dir;
};

TEST_F(NewCanvasHistory_File, WrittenRecordsReadBackAndUseUnitWords)
{
    const NewCanvasHistory written = {entry(21, 29.7, 1, 1, 600), entry(1600, 1200, 0, 0, 350),
                                      entry(8.25, 11.5, 2, 2, 1200)};
    ASSERT_TRUE(writeNewCanvasHistory(path(), written));
    EXPECT_EQ(readNewCanvasHistory(path()), written);
    QSettings raw(path(), QSettings::IniFormat);
    // The file holds unit words, not the numeric constants, so it does not depend on how the units
    // are numbered.
    EXPECT_EQ(raw.value("0/widthUnit").toString(), "cm");
    EXPECT_EQ(raw.value("1/heightUnit").toString(), "px");
    EXPECT_EQ(raw.value("2/widthUnit").toString(), "inch");
    EXPECT_EQ(raw.value("0/dpi").toInt(), 600);

    // A shorter history leaves no stale groups behind.
    ASSERT_TRUE(writeNewCanvasHistory(path(), {entry(5, 6, 0, 0, 72)}));
    // The reader walks the groups upward from 0, so leftover groups 1 and 2 would come back as
    // records.
    EXPECT_EQ(readNewCanvasHistory(path()).size(), 1u);
}

TEST_F(NewCanvasHistory_File, ReaderStopsAtAGapAndFillsMissingKeys)
{
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Group 0 is complete and group 1 has only a width. Group 2 lacks the width, which ends the
    // reading, so group 3 is not reached although it has one.
    file.write("[0]\nwidth=100\nheight=200\nwidthUnit=CM\nheightUnit=inch\ndpi=72\n"
               "[1]\nwidth=5\n"
               "[2]\nheight=9\n"
               "[3]\nwidth=7\n");
    file.close();
    const NewCanvasHistory h = readNewCanvasHistory(path());
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0], entry(100, 200, kUnitPixel, kUnitInch, 72)); // capital "CM" reads as pixels
    // Missing keys are filled in one by one: height 10, both units pixels, 600 dpi.
    EXPECT_EQ(h[1], entry(5, 10.0, kUnitPixel, kUnitPixel, 600));

    EXPECT_TRUE(readNewCanvasHistory(dir.filePath("missing.ini")).empty());
    QFile junk(dir.filePath("junk.ini"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    static const char bytes[] = "\x00\xff[[[=\n\n=width";
    // The length is passed explicitly because the data starts with a zero byte, where a plain C
    // string would end. The minus 1 leaves out the terminator.
    junk.write(bytes, sizeof bytes - 1);
    junk.close();
    EXPECT_TRUE(readNewCanvasHistory(junk.fileName()).empty());
}

TEST_F(NewCanvasHistory_File, AnEmptyHistoryLeavesTheFileAndAFailedWriteSaysSo)
{
    ASSERT_TRUE(writeNewCanvasHistory(path(), {entry(1, 2, 0, 0, 3)}));
    // Writing an empty list counts as success but does not clear the file, so the record from
    // before is still read back.
    EXPECT_TRUE(writeNewCanvasHistory(path(), {}));
    EXPECT_EQ(readNewCanvasHistory(path()).size(), 1u);

    // A folder that cannot exist: its parent is a plain file.
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString lockedPath = dir.filePath("plain/NewHistory.ini");
    EXPECT_FALSE(writeNewCanvasHistory(lockedPath, {entry(1, 2, 0, 0, 3)}));
}

// ---- Comic page ----------------------------------------------------------------

ComicPageMeasures doujinshi()
{
    // Only the four sizes are set here; resolution, bleed and spine keep the defaults of the
    // struct.
    ComicPageMeasures m;
    m.finishWidth = "18.2";
    m.finishHeight = "25.7";
    m.safeWidth = "15.0";
    m.safeHeight = "22.0";
    return m;
}

TEST(ComicPage_Size, TemplatesAndSpreadsGiveTheKnownCanvasSizes)
{
    struct Case {
        const char* name;
        ComicPageMeasures m;
        int w;
        int h;
    };
    ComicPageMeasures spread0 = doujinshi();
    spread0.spread = true;
    ComicPageMeasures spread5 = spread0;
    spread5.spine = "5";
    ComicPageMeasures professional;
    professional.resolution = "350";
    professional.finishWidth = "22.0";
    professional.finishHeight = "31.0";
    ComicPageMeasures noFinishWidth;
    noFinishWidth.finishWidth = "";
    ComicPageMeasures noFinishHeight;
    noFinishHeight.finishHeight = "";
    ComicPageMeasures badDpi;
    badDpi.resolution = "abc";
    ComicPageMeasures badSpine = spread0;
    badSpine.spine = "";
    ComicPageMeasures noBleed;
    noBleed.bleed = "x";
    // Unreadable text acts differently on the two sides. A bad finish width, bleed or needed spine
    // makes the width 1000, but the height treats a bad value as 0: without a finish height only
    // the bleed is left, 0.6 * 600 / 2.54 = 142, and without the bleed 30 cm give 7087. A bad
    // resolution makes both sides 1000.
    const Case cases[] = {
        {"defaults", ComicPageMeasures(), 4866, 7228},
        {"Doujinshi", doujinshi(), 4441, 6213},
        {"spread, no spine", spread0, 8740, 6213},
        {"spread, 5 mm spine", spread5, 8858, 6213},
        {"Professional at 350", professional, 3114, 4354},
        {"empty finish width", noFinishWidth, 1000, 7228},
        {"empty finish height", noFinishHeight, 4866, 142},
        {"resolution no number", badDpi, 1000, 1000},
        {"spread with empty spine", badSpine, 1000, 6213},
        {"bleed no number", noBleed, 1000, 7087},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(comicPageWidthPixels(c.m), c.w);
        EXPECT_EQ(comicPageHeightPixels(c.m), c.h);
    }
}

// The document's resolution is limited to 1..2400, so the canvas is sized at
// the limited resolution too and the guide fits the page.
TEST(ComicPage_Size, ATypedResolutionAboveTheLimitSizesThePageForTheResolutionItGets)
{
    ComicPageMeasures m;
    m.resolution = "5000";
    EXPECT_EQ(comicPageResolution(m), 2400);
    // 20.6 cm at 2400 dpi is 19465 px; the typed 5000 dpi would have given more than twice that.
    EXPECT_EQ(comicPageWidthPixels(m), std::lround((20.0 + 0.6) * 2400 / 2.54));
    EXPECT_EQ(comicPageHeightPixels(m), std::lround((30.0 + 0.6) * 2400 / 2.54));
    m.resolution = "0";
    EXPECT_EQ(comicPageResolution(m), 1);
    EXPECT_EQ(comicPageWidthPixels(m), 8); // 20.6 cm at 1 dpi
    m.resolution = "600";
    m.finishWidth = "1e300";
    EXPECT_GT(comicPageWidthPixels(m), 20000); // saturated, for the caller's limit
}

TEST(ComicPage_Caption, FrameWidthInMillimetresAtTheTypedResolution)
{
    EXPECT_EQ(comicFrameCaption(16, "600"), "0.68 mm");
    EXPECT_EQ(comicFrameCaption(16, "350"), "1.16 mm");
    EXPECT_EQ(comicFrameCaption(16, "abc"), "0.00 mm");
    // Unlike the page resolution, the caption takes a text with a fraction. 2540 / 600.9 = 4.227
    // and 2540 / 600 = 4.233 both print as 4.23.
    EXPECT_EQ(comicFrameCaption(100, "600.9"), "4.23 mm");
}

TEST(ComicPage_Document, GuideBackgroundAndPanelsGoIntoTheNewDocument)
{
    struct Case {
        int templ;
        int layers;
        int frames;
    };
    // Only the last two templates draw panels, and those add a second layer. The blank and the
    // professional template leave the document with its single layer.
    for (const Case c : {Case{kComicTemplateBlank, 1, 0}, Case{kComicTemplateProfessional, 1, 0},
                         Case{kComicTemplateYonkoma, 2, 8}, Case{kComicTemplateYonkomaTitle, 2, 10}}) {
        SCOPED_TRACE(c.templ);
        ComicPageChoice choice;
        choice.templateIndex = c.templ;
        if (c.templ != kComicTemplateBlank) {
            choice.measures.finishWidth = "22.0";
            choice.measures.finishHeight = "31.0";
            choice.measures.safeWidth = "18.0";
            choice.measures.safeHeight = "27.0";
        }
        choice.measures.resolution = "350";
        choice.frameWidth = 9;
        vorn::CMangaDocument doc(nullptr, nullptr);
        ASSERT_TRUE(doc.Create(comicPageWidthPixels(choice.measures), comicPageHeightPixels(choice.measures),
                               vorn::kLayer32bpp));
        doc.SetResolution(350);
        // The name is taken before the page is applied, to show later that a template without
        // panels leaves the original layer alone.
        const std::wstring firstName = doc.ActiveLayer()->name;
        ASSERT_TRUE(applyComicPage(choice, doc));

        const vorn::TComicGuide& g = doc.comicGuide;
        EXPECT_TRUE(g.visible);
        EXPECT_TRUE(g.enabled);
        EXPECT_FALSE(g.spread);
        // This is half of the 0.6 cm that the page size adds to the finished width, so guide and
        // canvas agree on the margin of each side.
        EXPECT_DOUBLE_EQ(g.nuritashi, 0.3);
        EXPECT_EQ(doc.checkerBG, 1);
        ASSERT_EQ(doc.LayerCount(), c.layers);
        EXPECT_EQ(doc.GetLayer(0)->materials.Count(), c.frames);
        if (c.layers == 2) {
            EXPECT_EQ(doc.GetLayer(0)->name, L"Panels");
            // The panel layer is put below, at index 0, so the original layer moves to index 1 and
            // has to stay the active one, still free of panels.
            EXPECT_EQ(doc.ActiveIndex(), 1);
            EXPECT_EQ(doc.ActiveLayer()->kind, vorn::kLayer32bpp);
            EXPECT_EQ(doc.ActiveLayer()->materials.Count(), 0);
            EXPECT_EQ(doc.GetLayer(0)->materials.Get(0)->state.fw, 9);
        } else {
            EXPECT_EQ(doc.ActiveLayer()->name, firstName);
        }
    }
}

TEST(ComicPage_Document, WhiteBackgroundAndSpreadMeasuresReachTheGuide)
{
    ComicPageChoice choice;
    choice.backgroundIndex = 1;
    choice.measures = doujinshi();
    choice.measures.spread = true;
    choice.measures.spine = "5";
    choice.measures.safeWidth = "";
    vorn::CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(100, 100, vorn::kLayer32bpp));
    ASSERT_TRUE(applyComicPage(choice, doc));
    EXPECT_EQ(doc.checkerBG, 0);
    EXPECT_TRUE(doc.comicGuide.spread);
    // The guide gets the width of a single page, 18.2, even for a spread; the doubling belongs to
    // the canvas size only.
    EXPECT_DOUBLE_EQ(doc.comicGuide.outerWidth, 18.2);
    EXPECT_DOUBLE_EQ(doc.comicGuide.outerHeight, 25.7);
    // An empty safe width reaches the guide as 0, and the other measures are still taken over.
    EXPECT_DOUBLE_EQ(doc.comicGuide.innerWidth, 0.0);
    EXPECT_DOUBLE_EQ(doc.comicGuide.innerHeight, 22.0);
    // The spine is typed in millimetres and the guide holds centimetres, so "5" becomes 0.5.
    EXPECT_DOUBLE_EQ(doc.comicGuide.spineWidth, 0.5);

    // Without an active layer the panels cannot go anywhere: reported.
    vorn::CMangaDocument empty(nullptr, nullptr);
    ASSERT_TRUE(empty.Reset(100, 100));
    choice.templateIndex = kComicTemplateYonkoma;
    EXPECT_FALSE(applyComicPage(choice, empty));
    // The guide is set even though the call returns false, so a failure does not mean that the
    // document was left unchanged.
    EXPECT_TRUE(empty.comicGuide.visible);
}

}  // namespace new_canvas_model_test
