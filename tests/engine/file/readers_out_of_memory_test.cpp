// Opening or peeking into each kind of file with memory running out at each
// point of the read on the calling thread: nothing is thrown to the command
// that asked, what is reported as read is read whole, and a read that fails
// says memory ran out rather than blame the file.
#include "engine/brush/brush_info.h"
#include "engine/brush/brush_types.h"
#include "engine/document/manga_document.h"
#include "engine/file/autosave_writer.h"
#include "engine/file/brush_file.h"
#include "engine/file/document_peek.h"
#include "engine/file/kvx_container.h"
#include "engine/file/psd_probes.h"
#include "engine/file/psd_reader.h"
#include "engine/file/psd_writer.h"
#include "engine/file/row_blocks.h"
#include "engine/file/xml_text.h"
#include "engine/support/bit_buffer.h"
#include "kvx_fixture.h"
#include "tests/support/failing_allocations.h"
#include "tests/support/multithreading_switch.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <memory>
#include <new>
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
    // What the readers that tell more than a bool tell: layers missing or
    // dropped, warnings, losses, and why a read failed.
    TKvxReadInfo kvxInfo;
    TPsdOpenOptions psdOptions;
    // The document path an auto-save's information file records.
    std::wstring recordedPath;
};

// A failed read, of a reader that says why, said memory ran out.
bool SaidOutOfMemory(const TReadTarget& target)
{
    return target.kvxInfo.error == EKvxReadError::kOutOfMemory ||
           target.psdOptions.error == EPsdError::kOutOfMemory;
}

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
        out.push_back(static_cast<std::uint32_t>(layer.materials.Count()));
        for (int k = 0; k < layer.materials.Count(); ++k) {
            const CMangaMaterial& material = *layer.materials.Get(k);
            out.push_back(static_cast<std::uint32_t>(material.type));
            add(material.image);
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
    // A layer the read gave up on and reported as the file's fault shows
    // here even where its pixels would not.
    const auto addNames = [&out](const std::vector<std::wstring>& names) {
        out.push_back(static_cast<std::uint32_t>(names.size()));
        for (const std::wstring& name : names)
            out.insert(out.end(), name.begin(), name.end());
    };
    addNames(target.kvxInfo.missingLayers);
    addNames(target.kvxInfo.droppedLayers);
    out.push_back(target.psdOptions.warnings);
    for (const std::vector<std::wstring>& names : target.psdOptions.losses.names)
        addNames(names);
    addNames({target.recordedPath});
    return out;
}

TEST(ReadersOutOfMemory, AnOpenReportsFailureOrGivesTheWholeDocument)
{
    const test::TMultithreading serial(false);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::wstring kvx = dir.filePath(QStringLiteral("page.kvx")).toStdWString();
    const std::wstring psd = dir.filePath(QStringLiteral("page.psd")).toStdWString();
    const std::wstring info = dir.filePath(QStringLiteral("info.xml")).toStdWString();
    {
        CMangaDocument doc(nullptr, nullptr);
        test::BuildFixture(doc);
        ASSERT_TRUE(SaveKvxDocument(doc, kvx, TKvxSaveOptions()));
        ASSERT_TRUE(WritePsd(psd, doc, TPsdSaveOptions(), nullptr, nullptr, nullptr, nullptr));
        ASSERT_TRUE(WriteKvwappPath(info, L"/home/someone/Seiten/Kapitel 3 – Seite 12.kvx"));
    }
    const struct {
        const char* name;
        std::function<bool(TReadTarget&)> read;
        bool saysWhy; // fills kvxInfo.error or psdOptions.error
    } readers[] = {
        {"kvx", [&](TReadTarget& into) { return LoadKvxDocument(into.doc, kvx, nullptr, into.kvxInfo, nullptr); },
         true},
        {"kvx peek", [&](TReadTarget& into) { return PeekKvxFile(kvx, into.peek); }, false},
        {"kvx thumbnail",
         [&](TReadTarget& into) {
             int width = 0;
             int height = 0;
             return PeekKvxThumbnail(into.image, kvx, width, height);
         },
         false},
        {"psd", [&](TReadTarget& into) { return ReadPsd(psd, into.doc, into.psdOptions, nullptr); }, true},
        {"psd merged picture", [&](TReadTarget& into) { return ReadPsdMergedImage32(psd, into.image); }, false},
        {"auto-save information", [&](TReadTarget& into) { return ReadKvwappPath(info, into.recordedPath); }, false},
    };
    // How each sweep refuses allocations at a point of the read.
    using TRun = std::function<test::TRefusedRun(int, const std::function<void()>&)>;
    const struct {
        const char* what;
        test::EAllocations counted;
        TRun run;
    } sweeps[] = {
        {"allocations allowed", test::EAllocations::kAny,
         [](int at, const std::function<void()>& call) { return test::RunRefusingFrom(at, call); }},
        // One refused and the rest granted, as when one large block finds no
        // memory: a reader that goes on past it must not give a document
        // with a hole where that block was, nor blame the file.
        {"only allocation refused", test::EAllocations::kAny,
         [](int at, const std::function<void()>& call) { return test::RunRefusingOnly(at, call); }},
        // The same for one checked allocation, as when one tile finds none.
        {"only checked allocation refused", test::EAllocations::kChecked,
         [](int at, const std::function<void()>& call) {
             return test::RunRefusingOnly(at, call, test::EAllocations::kChecked);
         }},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.name);
        std::vector<std::uint32_t> whole;
        {
            TReadTarget into;
            ASSERT_TRUE(reader.read(into));
            whole = Summary(into);
        }
        for (const auto& sweep : sweeps) {
            int used = 0;
            {
                TReadTarget into;
                used = test::CountAllocations([&] { ASSERT_TRUE(reader.read(into)); }, sweep.counted);
            }
            int failed = 0;
            for (const int at : test::RefusalPoints(used, kPoints)) {
                auto into = std::make_unique<TReadTarget>();
                bool opened = false;
                const test::TRefusedRun run = sweep.run(at, [&] { opened = reader.read(*into); });
                ASSERT_FALSE(run.threw) << sweep.what << " " << at << " of " << used;
                if (opened) {
                    EXPECT_TRUE(Summary(*into) == whole)
                        << "opened with something missing or changed: " << sweep.what << " " << at << " of " << used;
                } else if (reader.saysWhy) {
                    EXPECT_TRUE(SaidOutOfMemory(*into)) << sweep.what << " " << at << " of " << used;
                }
                failed += opened ? 0 : 1;
            }
            // With every allocation refused some read must fail, or the
            // sweep checked nothing; single refusals a reader may survive.
            if (&sweep == &sweeps[0]) {
                EXPECT_GT(failed, 0) << "no refusal made the open fail: the sweep checked nothing";
            }
        }
    }
}

// The pieces the readers build on, with each allocation refused in turn and
// the rest granted (few enough that every one is tried): a piece reads
// whole, or throws bad_alloc for the open to report as out of memory. A
// false would blame the file for what memory did, and the open would then
// say the file is damaged or leave a part of it out.
TEST(ReadersOutOfMemory, APieceOfAReadThrowsOrReadsWholeNeverBlamesTheFile)
{
    const test::TMultithreading serial(false);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::wstring kvx = dir.filePath(QStringLiteral("page.kvx")).toStdWString();
    {
        CMangaDocument doc(nullptr, nullptr);
        test::BuildFixture(doc);
        ASSERT_TRUE(SaveKvxDocument(doc, kvx, TKvxSaveOptions()));
    }
    // Two tiles across, with a row of pixels each different.
    TiledImage32 picture;
    ASSERT_TRUE(picture.Resize(200, 3));
    for (int x = 0; x < picture.width; ++x)
        picture.SetPixel(x, 1, 0xff000000u | static_cast<std::uint32_t>(x * 977));
    CBitBuffer rows(kRowBlockGrowStep);
    ASSERT_TRUE(WriteKvxRows32(picture, rows));
    const std::string text = "<Kvwapp width=\"3\"><Layers><Layer name=\"a\"/><Layer name=\"b\"/></Layers></Kvwapp>";

    using TPieceRead = std::function<bool(std::vector<std::uint32_t>&)>;
    const struct {
        const char* name;
        TPieceRead read;
    } pieces[] = {
        {"XML part of a native file",
         [&](std::vector<std::uint32_t>& out) {
             std::vector<char> part;
             std::int64_t start = 0;
             std::int64_t end = 0;
             if (!ReadKvxXmlToMemory(kvx, part, start, end))
                 return false;
             out.assign(part.begin(), part.end());
             out.insert(out.end(), {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)});
             return true;
         }},
        {"XML text",
         [&](std::vector<std::uint32_t>& out) {
             TiXmlDocument xml;
             if (!ParseXmlText(xml, text.data(), text.size(), TIXML_DEFAULT_ENCODING))
                 return false;
             const TiXmlElement* layers = xml.RootElement() ? xml.RootElement()->FirstChildElement("Layers") : nullptr;
             for (const TiXmlElement* e = layers ? layers->FirstChildElement() : nullptr; e; e = e->NextSiblingElement())
                 out.push_back(static_cast<std::uint32_t>(*e->Attribute("name")));
             return true;
         }},
        {"row blocks",
         [&](std::vector<std::uint32_t>& out) {
             TiledImage32 store;
             if (!store.Resize(picture.width, picture.height))
                 throw std::bad_alloc();
             if (!ReadKvxRows32(store, rows.data, rows.bytePos))
                 return false;
             // A tile the store could not make is the caller's to count.
             if (store.MissedTiles() != 0)
                 throw std::bad_alloc();
             for (int x = 0; x < store.width; ++x)
                 out.push_back(store.GetPixel(x, 1));
             return true;
         }},
    };
    for (const auto& piece : pieces) {
        SCOPED_TRACE(piece.name);
        std::vector<std::uint32_t> whole;
        ASSERT_TRUE(piece.read(whole));
        const int used = test::CountAllocations([&] {
            std::vector<std::uint32_t> out;
            out.reserve(whole.size());
            ASSERT_TRUE(piece.read(out));
        });
        ASSERT_LT(used, kPoints) << "every allocation must be tried";
        for (const int at : test::RefusalPoints(used, kPoints)) {
            std::vector<std::uint32_t> out;
            out.reserve(whole.size());
            bool read = false;
            const test::TRefusedRun run = test::RunRefusingOnly(at, [&] { read = piece.read(out); });
            if (run.threw)
                continue;
            EXPECT_TRUE(read) << "read as damaged: allocation " << at << " of " << used << " refused";
            if (read) {
                EXPECT_EQ(out, whole) << "allocation " << at << " of " << used << " refused";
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
