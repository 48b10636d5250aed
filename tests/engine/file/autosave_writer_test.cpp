// The step-wise auto-save writer on an injected clock: when a document is
// due, how a run restarts on any change of the history's stamp, what a
// completed run leaves on disk, and how failures turn it off.
#include "engine/file/autosave_writer.h"
#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "engine/history/manga_history.h"
#include "engine/history/undo_redo_step.h"
#include "kvx_fixture.h"
#include "pack_test_files.h"

#include <QDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace vorn {
namespace autosave_writer_test {

using test::BuildFixture;
using test::ExpectSameDocument;

// The tests share one writer that reads time and free memory through callbacks into this fixture.
// A test therefore moves time by assigning now and nothing has to sleep. A run is driven one Step
// at a time, so a test can change the document between two steps.
class AutoSaveWriterTest : public PackFileTest {
public:
    std::int64_t now = 1000;
    bool memoryOk = true;
    // Both callbacks read the members at each call, so a later assignment to now or memoryOk takes
    // effect at once. The two members are declared above the writer so that they are initialised
    // before it.
    CAutoSaveWriter writer{[this] { return now; }, [this] { return memoryOk; }};

    // Paints a seeded pixel into layer 0 as one committed history step.
    static void Paint(CMangaDocument& doc, CMangaHistory& history, int x)
    {
        // The pixel is recorded before it is written, so the history holds the old colour and an
        // undo can bring it back. The colour depends on x: x = 2 gives 2 * 7919 = 15838, stored as
        // 0xff003dde.
        CMangaLayer* layer = doc.GetLayer(0);
        history.RecordPixels32(layer->store32, TRect{x, 0, x + 1, 1}, 0, "Pen");
        layer->store32.SetPixel(x, 0, 0xff000000u | static_cast<TBpp32>(x * 7919));
        doc.modified = 1;
    }

    // Lets the first-change clock and the quiet run out.
    void WaitUntilDue(CMangaDocument& doc, CMangaHistory& history)
    {
        (void)writer.IsDue(doc, history);
        // The IsDue call above starts the first-change clock; without it the jump in time would
        // count for nothing. Adding both delays together satisfies each of them, whichever began
        // later.
        now += CAutoSaveWriter::kFirstChangeDelayMs + CAutoSaveWriter::kQuietMs;
    }

    // Steps until the run completes; the results in order.
    std::vector<int> RunToEnd(CMangaDocument& doc, CMangaHistory& history)
    {
        // The whole sequence is kept, not just the last result, so that a test can also check how
        // many steps a run took and in what order.
        std::vector<int> results;
        // The bound turns a writer that never finishes into a failed expectation instead of a
        // hanging test. A failed or not-due result ends the loop as well, so callers must check
        // back() before they rely on the files.
        for (int guard = 0; guard < 2000; ++guard) {
            results.push_back(writer.Step(doc, history, Path("a.kvw"), Path("a.kvwbin"), false));
            if (results.back() == kAutoSaveRunComplete || results.back() == kAutoSaveFailed ||
                results.back() == kAutoSaveNotDue)
                break;
        }
        return results;
    }

    // Joins the two parts into a container and loads that, so a comparison with the result covers
    // writing, joining and reading together. A failed join returns false before any load is tried.
    bool JoinAndLoad(CMangaDocument& out)
    {
        if (!CAutoSaveWriter::JoinFiles(Path("a.kvw"), Path("a.kvwbin"), Path("a.kvx")))
            return false;
        TKvxReadInfo info;
        return LoadKvxDocument(out, Path("a.kvx"), nullptr, info, nullptr);
    }
};

TEST_F(AutoSaveWriterTest, DueOnlyAfterAMinuteOfChangeAndFiveSecondsOfQuiet)
{
    struct Case {
        std::int64_t sinceFirstSeen;
        std::int64_t sinceActivity;
        bool modified;
        bool due;
    };
    // The first two rows each miss one limit by a single millisecond, the third meets both
    // exactly, and the last repeats the third with an unmodified document.
    const Case cases[] = {
        {59999, 5000, true, false}, {60000, 4999, true, false}, {60000, 5000, true, true},
        {600000, 60000, true, true}, {60000, 5000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sinceFirstSeen << " / " << c.sinceActivity);
        CMangaDocument doc(nullptr, nullptr);
        ASSERT_TRUE(doc.Create(64, 64, kLayer32bpp));
        CMangaHistory history;
        now = 1000;
        // A writer of its own for each case, so that no clock started by the previous row carries
        // over when now goes back to 1000.
        CAutoSaveWriter w([this] { return now; }, [] { return true; });
        Paint(doc, history, 1);
        // This has to follow Paint, which sets the flag to 1 itself.
        doc.modified = c.modified ? 1 : 0;
        EXPECT_FALSE(w.IsDue(doc, history)); // the first check only starts the clock
        // Time is first set to the moment of the last activity, then to the moment of the check.
        // For the row 60000 / 4999 the touch falls at 56001 and the check at 61000: a full minute
        // since the change was seen, but one millisecond too little quiet.
        now = 1000 + c.sinceFirstSeen - c.sinceActivity;
        w.TouchActivity();
        now = 1000 + c.sinceFirstSeen;
        EXPECT_EQ(w.IsDue(doc, history), c.due);
    }
}

TEST_F(AutoSaveWriterTest, UndoRedoAndUndoThenNewStepAreAllChanges)
{
    using Action = void (*)(CMangaDocument&, CMangaHistory&);
    // Each action runs after a completed save of a single painted step. Undo then redo ends with
    // the saved picture, and undo then a new step ends with the same number of steps as at the
    // save. Both must still count as changes, so comparing pixels or step counts would not be
    // enough.
    const std::pair<const char*, Action> actions[] = {
        {"undo", [](CMangaDocument& d, CMangaHistory& h) {
             int kind = 0;
             ASSERT_NE(UndoRedoStep(0, nullptr, &d, nullptr, &h, &kind), 0);
         }},
        {"undo then redo", [](CMangaDocument& d, CMangaHistory& h) {
             int kind = 0;
             ASSERT_NE(UndoRedoStep(0, nullptr, &d, nullptr, &h, &kind), 0);
             ASSERT_NE(UndoRedoStep(1, nullptr, &d, nullptr, &h, &kind), 0);
         }},
        {"undo then new step", [](CMangaDocument& d, CMangaHistory& h) {
             int kind = 0;
             ASSERT_NE(UndoRedoStep(0, nullptr, &d, nullptr, &h, &kind), 0);
             Paint(d, h, 5);
         }},
    };
    for (const auto& [what, action] : actions) {
        SCOPED_TRACE(what);
        CMangaDocument doc(nullptr, nullptr);
        ASSERT_TRUE(doc.Create(64, 64, kLayer32bpp));
        CMangaHistory history;
        now = 1000;
        // The fixture's writer lives through all the rows, so its saved stamp and its armed clock
        // are cleared by hand. TouchActivity then moves the last activity back to the reset time,
        // which would otherwise lie in the future.
        writer.savedStamp = -1;
        writer.armed = false;
        writer.TouchActivity();
        Paint(doc, history, 3);
        WaitUntilDue(doc, history);
        ASSERT_EQ(RunToEnd(doc, history).back(), kAutoSaveRunComplete);
        // Longer than both limits together, so only the lack of a change can keep the document
        // from being due.
        now += 100000;
        EXPECT_FALSE(writer.IsDue(doc, history)) << "nothing changed since the save";
        action(doc, history);
        doc.modified = 1;
        WaitUntilDue(doc, history);
        EXPECT_TRUE(writer.IsDue(doc, history));
    }
}

TEST_F(AutoSaveWriterTest, CompletedRunJoinsIntoTheSameDocument)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildFixture(doc);
    CMangaHistory history;
    // BuildFixture fills the document without touching this history, so a resolution step is
    // recorded to give the writer a change to see.
    history.RecordResolution(doc.dpi, doc.dpi, "");
    doc.modified = 1;
    WaitUntilDue(doc, history);
    const std::vector<int> results = RunToEnd(doc, history);
    // One step starts the run, one writes each layer and one completes it: a document of three
    // layers would give five results.
    ASSERT_EQ(results.size(), static_cast<std::size_t>(doc.LayerCount() + 2));
    EXPECT_EQ(results.front(), kAutoSaveRunStarted);
    EXPECT_EQ(results.back(), kAutoSaveRunComplete);
    for (std::size_t i = 1; i + 1 < results.size(); ++i)
        EXPECT_EQ(results[i], kAutoSaveLayerWritten);
    EXPECT_FALSE(writer.RunInProgress());

    CMangaDocument back(nullptr, nullptr);
    ASSERT_TRUE(JoinAndLoad(back));
    ExpectSameDocument(doc, back);
    // Nothing changed since: not due however long the wait.
    now += 10 * CAutoSaveWriter::kFirstChangeDelayMs;
    EXPECT_EQ(writer.Step(doc, history, Path("a.kvw"), Path("a.kvwbin"), false), kAutoSaveNotDue);
}

TEST_F(AutoSaveWriterTest, ChangeDuringARunRestartsItAndLayersNeverMixStates)
{
    // The run is interrupted after layers 0 and 1 are written, by an undo that changes layer 0.
    // Carrying on would publish layer 0 from before the undo beside later layers from after it.
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(300, 200, kLayer32bpp));
    for (int i = 0; i < 3; ++i) {
        CMangaLayer* extra = test::Append(doc, kLayer32bpp, 10 + i, L"Extra", 300, 200);
        extra->store32.SetPixel(i, i, 0xff0000ffu);
    }
    CMangaHistory history;
    Paint(doc, history, 1);
    WaitUntilDue(doc, history);
    // A first complete save: the parts a restarted run must not spoil.
    ASSERT_EQ(RunToEnd(doc, history).back(), kAutoSaveRunComplete);
    // Kept to show later that the run in progress writes somewhere other than the published binary
    // part.
    const std::vector<std::uint8_t> previousBinary = Bytes("a.kvwbin");

    Paint(doc, history, 2);
    WaitUntilDue(doc, history);
    EXPECT_EQ(writer.Step(doc, history, Path("a.kvw"), Path("a.kvwbin"), false), kAutoSaveRunStarted);
    EXPECT_EQ(writer.Step(doc, history, Path("a.kvw"), Path("a.kvwbin"), false), kAutoSaveLayerWritten);
    EXPECT_EQ(writer.Step(doc, history, Path("a.kvw"), Path("a.kvwbin"), false), kAutoSaveLayerWritten);
    // An undo between two ticks: layer 0 goes back while 0 and 1 are written.
    int kind = 0;
    ASSERT_NE(UndoRedoStep(0, nullptr, &doc, nullptr, &history, &kind), 0);
    EXPECT_EQ(Bytes("a.kvwbin"), previousBinary) << "an unfinished run left the last complete part alone";
    // The clock has not moved since the undo, so a run that is already under way starts over at
    // once instead of waiting out the delays again.
    EXPECT_EQ(writer.Step(doc, history, Path("a.kvw"), Path("a.kvwbin"), false), kAutoSaveRunStarted);
    EXPECT_EQ(writer.nextLayer, 0);
    ASSERT_EQ(RunToEnd(doc, history).back(), kAutoSaveRunComplete);

    CMangaDocument back(nullptr, nullptr);
    ASSERT_TRUE(JoinAndLoad(back));
    ASSERT_EQ(back.LayerCount(), doc.LayerCount());
    for (int i = 0; i < doc.LayerCount(); ++i)
        test::ExpectSameStore(doc.GetLayer(i)->store32, back.GetLayer(i)->store32, "layer");
    // Only the second stroke, at x = 2, was undone. Finding its pixel here would mean that layer 0
    // came from the abandoned run.
    EXPECT_EQ(back.GetLayer(0)->store32.GetPixel(2, 0), 0u) << "the undone pixel is gone";
}

TEST_F(AutoSaveWriterTest, DocumentWithoutLayersCompletesRightAfterTheStart)
{
    CMangaDocument doc(nullptr, nullptr);
    // Reset with a size alone leaves the document without layers, so the result count of layers
    // plus two shrinks to the start and the completion.
    ASSERT_TRUE(doc.Reset(50, 40));
    CMangaHistory history;
    history.RecordResolution(600, 600, "");
    doc.modified = 1;
    WaitUntilDue(doc, history);
    EXPECT_EQ(RunToEnd(doc, history), (std::vector<int>{kAutoSaveRunStarted, kAutoSaveRunComplete}));
    CMangaDocument back(nullptr, nullptr);
    ASSERT_TRUE(JoinAndLoad(back));
    EXPECT_EQ(back.width, 50);
    EXPECT_EQ(back.height, 40);
}

TEST_F(AutoSaveWriterTest, SavingByTheUserDropsTheRunAndTheNextChangeStartsAnother)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(64, 64, kLayer32bpp));
    CMangaHistory history;
    Paint(doc, history, 1);
    WaitUntilDue(doc, history);
    ASSERT_EQ(writer.Step(doc, history, Path("a.kvw"), Path("a.kvwbin"), false), kAutoSaveRunStarted);
    ASSERT_TRUE(writer.RunInProgress());
    // Stands for a save by the user while a run is open: the document becomes unmodified and the
    // writer is told to forget its run.
    doc.modified = 0;
    writer.ResetAfterSave();
    // The full wait rules out the clock as the reason for the not-due result that follows.
    WaitUntilDue(doc, history);
    EXPECT_EQ(writer.Step(doc, history, Path("a.kvw"), Path("a.kvwbin"), false), kAutoSaveNotDue);
    EXPECT_FALSE(writer.RunInProgress());
    EXPECT_FALSE(QFile::exists(QString::fromStdWString(Path("a.kvwbin")))) << "a dropped run publishes nothing";
    // Paint both records a new step and sets the modified flag again, so the writer must be usable
    // after the reset and not turned off.
    Paint(doc, history, 2);
    WaitUntilDue(doc, history);
    EXPECT_EQ(writer.Step(doc, history, Path("a.kvw"), Path("a.kvwbin"), false), kAutoSaveRunStarted);
}

TEST_F(AutoSaveWriterTest, FailuresTurnTheWriterOffAndSayWhatFailed)
{
    struct Case {
        const char* what;
        bool memory;
        bool unwritableFolder;
        EAutoSaveFailure kind;
    };
    // The two failures show at different steps. Memory is refused only after the run has started,
    // at the first layer, while a folder that does not exist already stops the start, because the
    // binary part cannot be opened.
    const Case cases[] = {
        {"memory", false, false, EAutoSaveFailure::Memory},
        {"folder", true, true, EAutoSaveFailure::BinaryPart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMangaDocument doc(nullptr, nullptr);
        ASSERT_TRUE(doc.Create(64, 64, kLayer32bpp));
        CMangaHistory history;
        now = 1000;
        CAutoSaveWriter w([this] { return now; }, [&] { return c.memory; });
        Paint(doc, history, 1);
        (void)w.IsDue(doc, history);
        now += 70000;
        const std::wstring folder = c.unwritableFolder ? Path("missing/sub/") : Path("");
        std::vector<int> results;
        // A fixed number of steps instead of RunToEnd, which would stop at the failure and hide
        // the not-due results after it.
        for (int i = 0; i < 4; ++i)
            results.push_back(w.Step(doc, history, folder + L"b.kvw", folder + L"b.kvwbin", false));
        if (!c.memory)
            EXPECT_EQ(results, (std::vector<int>{kAutoSaveRunStarted, kAutoSaveFailed, kAutoSaveNotDue, kAutoSaveNotDue}));
        else
            EXPECT_EQ(results, (std::vector<int>{kAutoSaveFailed, kAutoSaveNotDue, kAutoSaveNotDue, kAutoSaveNotDue}));
        EXPECT_TRUE(w.IsOff());
        EXPECT_EQ(w.Failure().kind, c.kind);
        if (c.unwritableFolder) {
            EXPECT_EQ(w.Failure().path, folder + L"b.kvwbin");
            EXPECT_FALSE(w.Failure().reason.empty());
        }
        // A new change and 70000 ms, more than both limits together, would make a working writer
        // due again.
        Paint(doc, history, 2);
        now += 70000;
        EXPECT_EQ(w.Step(doc, history, folder + L"b.kvw", folder + L"b.kvwbin", false), kAutoSaveNotDue)
            << "off until the window closes";
    }
}

TEST_F(AutoSaveWriterTest, FullDiskDuringALayerIsAWriteFailureNotMemory)
{
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "/dev/full is not available";
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(256, 256, kLayer32bpp));
    test::Scribble(doc.GetLayer(0)->store32, 0, 0, 256, 256, 5u, [](std::uint32_t v) { return v; });
    CMangaHistory history;
    Paint(doc, history, 1);
    WaitUntilDue(doc, history);
    // Appending to /dev/full: opening works, every write fails with ENOSPC.
    ASSERT_EQ(writer.Step(doc, history, Path("a.kvw"), Path("a.kvwbin"), false), kAutoSaveRunStarted);
    // The file opened by the start step is swapped for one that cannot take data, so the start
    // succeeds and the failure falls on the first layer write.
    writer.binaryPart = std::make_unique<CFile>();
    ASSERT_TRUE(writer.binaryPart->OpenAppend(L"/dev/full"));
    EXPECT_EQ(writer.Step(doc, history, Path("a.kvw"), Path("a.kvwbin"), false), kAutoSaveFailed);
    // The failure names the layer being written, which lets a full disk be told apart from a
    // failed memory check at the same step.
    EXPECT_EQ(writer.Failure().kind, EAutoSaveFailure::LayerImage);
    EXPECT_EQ(writer.Failure().layer, 0);
}

TEST_F(AutoSaveWriterTest, InformationFileRecordsThePathAndReadsDefensively)
{
    // Holds characters outside ASCII and the five that XML reserves, so the path survives only if
    // it is escaped on writing and decoded on reading.
    const std::wstring path = L"/home/artist/\u6f2b\u753b <&\"'> page.kvx";
    ASSERT_TRUE(WriteKvwappPath(Path("info.xml"), path));
    EXPECT_EQ(ReadKvwappPath(Path("info.xml")), path);
    const std::vector<std::uint8_t> bytes = Bytes("info.xml");
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", 0), 0u) << text;

    // A file nested 100,000 deep, as a crash at every start would come
    // from, and one longer than an information file can be.
    std::string nested = "<?xml version=\"1.0\"?><Kvwapp path=\"/a.kvx\">";
    for (int i = 0; i < 100000; ++i)
        nested += "<a>";
    // The attribute value alone is as long as the largest accepted file, so the markup around it
    // pushes the whole over the limit.
    const std::string huge = "<Kvwapp path=\"" + std::string(kMaxKvwappFileBytes, 'x') + "\"/>";
    struct Case {
        std::string content;
        const wchar_t* expected;
        bool readable;
    };
    // Well-formed XML counts as readable even when it holds no path: a Kvwapp element without the
    // attribute gives an empty path, another root element gives Untitled. Input that cannot be
    // parsed, or is too deep or too long, gives Untitled and reports false.
    const Case cases[] = {
        {"<?xml version=\"1.0\"?><Kvwapp/>", L"", true},
        {"<?xml version=\"1.0\"?><Other path=\"x\"/>", L"Untitled", true},
        {"<Kvwapp path=\"unterminated", L"Untitled", false},
        {"", L"Untitled", false},
        {"\xff\xfe\x00garbage", L"Untitled", false},
        {nested, L"Untitled", false},
        {huge, L"Untitled", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.substr(0, 40));
        Put("info.xml", std::vector<std::uint8_t>(c.content.begin(), c.content.end()));
        EXPECT_EQ(ReadKvwappPath(Path("info.xml")), c.expected);
        // Preset to a value no case expects, which proves that the output is assigned on failure
        // too.
        std::wstring read = L"unset";
        EXPECT_EQ(ReadKvwappPath(Path("info.xml"), read), c.readable);
        EXPECT_EQ(read, c.expected);
    }
    EXPECT_EQ(ReadKvwappPath(Path("absent.xml")), L"Untitled");
    std::wstring absent;
    EXPECT_FALSE(ReadKvwappPath(Path("absent.xml"), absent));
    EXPECT_FALSE(WriteKvwappPath(Path("missing/info.xml"), path));
}

TEST(AutoSaveMemory, AvailableMemoryIsReadInBytes)
{
    // The probe size the writer itself uses must be available on the test machine, or this test
    // fails.
    EXPECT_TRUE(AutoSaveMemoryAvailable(CAutoSaveWriter::kMemoryProbeBytes));
    // More than any machine has, whether read from the system or tried.
    EXPECT_FALSE(AutoSaveMemoryAvailable(std::int64_t{1} << 50));
    // The shifts need a 64-bit one, as these sizes, 1 PiB and 1 EiB, do not fit into an int.
    EXPECT_FALSE(AutoSaveMemoryAvailable(std::int64_t{1} << 60));
}

TEST_F(AutoSaveWriterTest, FailedJoinLeavesThePreviousContainer)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(64, 64, kLayer32bpp));
    CMangaHistory history;
    Paint(doc, history, 1);
    WaitUntilDue(doc, history);
    ASSERT_EQ(RunToEnd(doc, history).back(), kAutoSaveRunComplete);
    ASSERT_TRUE(CAutoSaveWriter::JoinFiles(Path("a.kvw"), Path("a.kvwbin"), Path("a.kvx")));
    const std::vector<std::uint8_t> before = Bytes("a.kvx");
    // With the binary part gone the second join has to fail, while a good container from the first
    // join is already in place.
    ASSERT_TRUE(QFile::remove(QString::fromStdWString(Path("a.kvwbin"))));
    EXPECT_FALSE(CAutoSaveWriter::JoinFiles(Path("a.kvw"), Path("a.kvwbin"), Path("a.kvx")));
    EXPECT_EQ(Bytes("a.kvx"), before);
    // The two files are a.kvw and a.kvx; a leftover temporary would make three.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 2) << "no temporary stays beside it";
}

} // namespace autosave_writer_test
} // namespace vorn
