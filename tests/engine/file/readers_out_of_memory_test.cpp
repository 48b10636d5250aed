// Opening or peeking into each kind of file with memory running out at each
// point of the read on the calling thread: nothing is thrown to the command
// that asked, and what is reported as read is read whole.
#include "engine/brush/brush_info.h"
#include "engine/brush/brush_types.h"
#include "engine/document/manga_document.h"
#include "engine/file/brush_file.h"
#include "engine/file/document_peek.h"
#include "engine/file/kvx_container.h"
#include "engine/file/psd_probes.h"
#include "engine/file/psd_reader.h"
#include "engine/file/psd_writer.h"
#include "kvx_fixture.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/multithreading_switch.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorn {
namespace readers_out_of_memory_test {

constexpr int kPoints = 300;

// What a read fills: each reader fills its own part.
struct TReadTarget {
    CMangaDocument doc{nullptr, nullptr};
    TKvxPeekInfo peek;
    CImage32 image;
};

// What a test compares of two reads.
std::vector<std::uint32_t> Summary(TReadTarget& target)
{
    CMangaDocument& doc = target.doc;
    std::vector<std::uint32_t> out{static_cast<std::uint32_t>(doc.width), static_cast<std::uint32_t>(doc.height),
                                   static_cast<std::uint32_t>(doc.LayerCount())};
    // Every store of every depth at a spacing that meets every tile many
    // times: a tile missing from a read is never missed here.
    const auto add = [&out](const auto& pixels) {
        out.insert(out.end(), {static_cast<std::uint32_t>(pixels.width), static_cast<std::uint32_t>(pixels.height)});
        for (int y = 0; y < pixels.height; y += 7)
            for (int x = 0; x < pixels.width; x += 5)
                out.push_back(static_cast<std::uint32_t>(pixels.GetPixel(x, y)));
    };
    for (int i = 0; i < doc.LayerCount(); ++i) {
        const CMangaLayer& layer = *doc.GetLayer(i);
        add(layer.store32);
        add(layer.store8);
        add(layer.store1);
        for (int k = 0; k < layer.objects.Count(); ++k) {
            const CMangaVectorObject& object = *layer.objects.Get(k);
            add(object.image32);
            add(object.image8);
            add(object.image1);
        }
    }
    const TKvxPeekInfo& peek = target.peek;
    out.insert(out.end(), {static_cast<std::uint32_t>(peek.width), static_cast<std::uint32_t>(peek.height),
                           static_cast<std::uint32_t>(peek.dpi), static_cast<std::uint32_t>(peek.layerCount)});
    const CImage32& image = target.image;
    out.insert(out.end(), {static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height)});
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            out.push_back(image.GetPixel(x, y));
    return out;
}

TEST(ReadersOutOfMemory, AnOpenReportsFailureOrGivesTheWholeDocument)
{
    const test::TMultithreading serial(false);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::wstring kvx = dir.filePath(QStringLiteral("page.kvx")).toStdWString();
    const std::wstring psd = dir.filePath(QStringLiteral("page.psd")).toStdWString();
    {
        CMangaDocument doc(nullptr, nullptr);
        test::BuildFixture(doc);
        ASSERT_TRUE(SaveKvxDocument(doc, kvx, TKvxSaveOptions()));
        ASSERT_TRUE(WritePsd(psd, doc, TPsdSaveOptions(), nullptr, nullptr, nullptr, nullptr));
    }
    const struct {
        const char* name;
        std::function<bool(TReadTarget&)> read;
    } readers[] = {
        {"kvx",
         [&](TReadTarget& into) {
             TKvxReadInfo info;
             return LoadKvxDocument(into.doc, kvx, nullptr, info, nullptr);
         }},
        {"kvx peek", [&](TReadTarget& into) { return PeekKvxFile(kvx, into.peek); }},
        {"kvx thumbnail",
         [&](TReadTarget& into) {
             int width = 0;
             int height = 0;
             return PeekKvxThumbnail(into.image, kvx, width, height);
         }},
        {"psd",
         [&](TReadTarget& into) {
             TPsdOpenOptions options;
             return ReadPsd(psd, into.doc, options, nullptr);
         }},
        {"psd merged picture", [&](TReadTarget& into) { return ReadPsdMergedImage32(psd, into.image); }},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.name);
        std::vector<std::uint32_t> whole;
        int used = 0;
        {
            TReadTarget into;
            ASSERT_TRUE(reader.read(into));
            whole = Summary(into);
        }
        {
            TReadTarget into;
            used = test::CountAllocations([&] { ASSERT_TRUE(reader.read(into)); });
        }
        ASSERT_GT(used, 0);
        int failed = 0;
        for (const int allowed : test::RefusalPoints(used, kPoints)) {
            auto into = std::make_unique<TReadTarget>();
            bool opened = false;
            const test::TRefusedRun run = test::RunRefusingFrom(allowed, [&] { opened = reader.read(*into); });
            ASSERT_FALSE(run.threw) << "allocations allowed " << allowed << " of " << used;
            if (opened) {
                ASSERT_EQ(Summary(*into), whole) << "allocations allowed " << allowed << " of " << used;
            }
            failed += opened ? 0 : 1;
        }
        EXPECT_GT(failed, 0) << "no refusal made the open fail: the sweep checked nothing";

        // One checked allocation refused and the rest granted, as when one
        // tile finds no memory: a reader that goes on past it must not give
        // a document with a hole where that tile was.
        int checked = 0;
        {
            TReadTarget into;
            checked = test::CountAllocations([&] { ASSERT_TRUE(reader.read(into)); }, test::EAllocations::kChecked);
        }
        for (const int at : test::RefusalPoints(checked, kPoints)) {
            auto into = std::make_unique<TReadTarget>();
            bool opened = false;
            const test::TRefusedRun run =
                test::RunRefusingOnly(at, [&] { opened = reader.read(*into); }, test::EAllocations::kChecked);
            ASSERT_FALSE(run.threw) << "checked allocation " << at << " of " << checked << " refused";
            if (opened) {
                EXPECT_EQ(Summary(*into), whole) << "checked allocation " << at << " of " << checked << " refused";
            }
        }
    }
}

TEST(ReadersOutOfMemory, ABrushImportReportsFailureOrGivesTheWholeBrush)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::wstring path = dir.filePath(QStringLiteral("pen.kvz")).toStdWString();
    const std::wstring images = dir.path().toStdWString() + L"/";
    CBrushInfo brush;
    brush.SetType(kBrushPen);
    brush.name = L"Feder";
    brush.size = brush.R = 12.5;
    ASSERT_TRUE(ExportBrushFile(path, brush, images));
    const auto read = [&](CBrushInfo& into) { return ImportBrushFile(path, into, images, nullptr); };
    int used = 0;
    {
        CBrushInfo into;
        used = test::CountAllocations([&] { ASSERT_TRUE(read(into)); });
    }
    ASSERT_GT(used, 0);
    int failed = 0;
    for (const int allowed : test::RefusalPoints(used, kPoints)) {
        auto into = std::make_unique<CBrushInfo>();
        bool imported = false;
        const test::TRefusedRun run = test::RunRefusingFrom(allowed, [&] { imported = read(*into); });
        ASSERT_FALSE(run.threw) << "allocations allowed " << allowed << " of " << used;
        if (imported) {
            ASSERT_EQ(into->name, brush.name) << "allocations allowed " << allowed;
            ASSERT_EQ(into->type, brush.type) << "allocations allowed " << allowed;
            ASSERT_DOUBLE_EQ(into->size, 12.5) << "allocations allowed " << allowed;
        }
        failed += imported ? 0 : 1;
    }
    EXPECT_GT(failed, 0) << "no refusal made the import fail: the sweep checked nothing";
}

} // namespace readers_out_of_memory_test
} // namespace vorn
