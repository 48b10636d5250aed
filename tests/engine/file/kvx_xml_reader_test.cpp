// The reading rules of the XML part on hand-written parts: defaults,
// malformed numbers, skipped elements, limits and the layer tree.
#include "engine/document/manga_document.h"
#include "engine/file/document_peek.h"
#include "engine/file/document_xml_thumbnail.h"
#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "pack_test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace vorn {
namespace kvx_xml_reader_test {

class KvxXmlReaderTest : public PackFileTest {
public:
    // A container of the given XML part and an empty binary part.
    static std::vector<std::uint8_t> Container(const std::string& xml)
    {
        std::vector<std::uint8_t> f(20, 0);
        std::memcpy(f.data(), "kvwpack", 8);
        SetU32At(f, 12, static_cast<std::uint32_t>(xml.size()));
        f.insert(f.end(), xml.begin(), xml.end());
        return f;
    }
    // Opens a container of the given XML part and an empty binary part.
    bool Open(CMangaDocument& doc, const std::string& xml, TKvxReadInfo& info)
    {
        Put("x.kvx", Container(xml));
        return LoadKvxDocument(doc, Path("x.kvx"), nullptr, info, nullptr);
    }
};

std::string Wrap(const std::string& layers, const std::string& extra = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Kvwapp width=\"200\" height=\"100\">" + extra + "<Layers>" +
           layers + "</Layers></Kvwapp>";
}

TEST_F(KvxXmlReaderTest, LayerElementsWithoutSizeOrKnownTypeAreSkipped)
{
    CMangaDocument doc(nullptr, nullptr);
    TKvxReadInfo info;
    ASSERT_TRUE(Open(doc,
                     Wrap("<Layer width=\"10\" height=\"10\" name=\"a\" id=\"1\" type=\"folder\" />"
                          "<Layer width=\"0\" height=\"10\" name=\"zero\" type=\"folder\" />"
                          "<Layer width=\"x\" height=\"10\" name=\"bad\" type=\"folder\" />"
                          "<Layer height=\"10\" name=\"absent\" type=\"folder\" />"
                          "<Layer width=\"16777217\" height=\"10\" name=\"huge\" type=\"folder\" />"
                          "<Layer width=\"10\" height=\"10\" name=\"odd\" type=\"64bpp\" />"
                          "<Layer width=\"10\" height=\"10\" name=\"b\" id=\"2\" type=\"vector\" />"),
                     info));
    ASSERT_EQ(doc.LayerCount(), 2);
    EXPECT_EQ(doc.GetLayer(0)->name, L"a");
    EXPECT_EQ(doc.GetLayer(1)->name, L"b");
    // What was skipped is named, so that the user hears of it.
    EXPECT_EQ(info.droppedLayers, (std::vector<std::wstring>{L"zero", L"bad", L"absent", L"huge", L"odd"}));
    EXPECT_TRUE(info.missingLayers.empty());
}

// A store larger than any canvas holds a layer moved far off it, and is
// read; its grid costs memory however little it holds, so a file whose
// layers claim many such stores is read without those past what one read
// grants them, and names them.
TEST_F(KvxXmlReaderTest, FarStoresPastWhatOneReadGrantsAreSkipped)
{
    std::string layers = "<Layer width=\"200000\" height=\"100\" name=\"moved\" id=\"1\" type=\"32bpp\" />";
    std::vector<std::wstring> claims;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "claim" + std::to_string(i);
        layers += "<Layer width=\"16777216\" height=\"8192\" name=\"" + name + "\" id=\"" + std::to_string(i + 2) +
                  "\" type=\"32bpp\" />";
        claims.emplace_back(name.begin(), name.end());
    }
    CMangaDocument doc(nullptr, nullptr);
    TKvxReadInfo info;
    ASSERT_TRUE(Open(doc, Wrap(layers), info));
    ASSERT_EQ(doc.LayerCount(), 1);
    EXPECT_EQ(doc.GetLayer(0)->name, L"moved");
    EXPECT_EQ(doc.GetLayer(0)->GetWidth(), 200000);
    EXPECT_EQ(info.droppedLayers, claims);
}

TEST_F(KvxXmlReaderTest, DefaultsAndMalformedValuesFollowTheirRules)
{
    CMangaDocument doc(nullptr, nullptr);
    TKvxReadInfo info;
    ASSERT_TRUE(Open(doc,
                     Wrap("<Layer width=\"200\" height=\"100\" name=\"h1\" id=\"1\" halftoneDensityType=\"step\" "
                          "halftoneLine=\"abc\" type=\"8bpp\" />"
                          "<Layer width=\"200\" height=\"100\" name=\"h2\" id=\"2\" halftoneDensityValue=\"x\" "
                          "type=\"8bpp\" />"
                          "<Layer width=\"200\" height=\"100\" name=\"alpha\" id=\"3\" mode=\"Normal\" alpha=\"12x\" "
                          "locked=\"true\" type=\"32bpp\" />"
                          "<Layer width=\"200\" height=\"100\" name=\"off\" id=\"4\" ofsx=\"100\" ofsy=\"-256\" "
                          "type=\"32bpp\" />"
                          "<Layer width=\"200\" height=\"100\" name=\"plain\" id=\"5\" mode=\"mul\" visible=\"no\" "
                          "type=\"32bpp\" />",
                          "<ComicGuide /><Snaps><Snap type=\"radial\" /></Snaps>"
                          "<ICCProfiles renderingIntent=\"absolute\" blackPoint=\"maybe\" />"),
                     info));
    ASSERT_EQ(doc.LayerCount(), 5);
    const CMangaLayer& h1 = *doc.GetLayer(0);
    EXPECT_EQ(h1.halftoneDensityType, 1);
    EXPECT_EQ(h1.halftoneLine, 60);
    EXPECT_EQ(h1.halftoneDensityValue, 1);
    const CMangaLayer& h2 = *doc.GetLayer(1);
    EXPECT_EQ(h2.halftoneLine, 5);
    EXPECT_EQ(h2.halftoneDensityValue, 10);
    // A malformed alpha stops the common values there: the name and mode
    // before it are read, locked after it is not, and the id stays the one
    // the layer got when it was added.
    const CMangaLayer& a = *doc.GetLayer(2);
    EXPECT_EQ(a.name, L"alpha");
    EXPECT_EQ(a.mode, 1);
    EXPECT_EQ(a.alpha, 255);
    EXPECT_EQ(a.locked, 0);
    EXPECT_NE(a.id, 3);
    // An offset that is not whole tiles is baked into the store; an empty
    // store comes back at the canvas origin.
    const CMangaLayer& o = *doc.GetLayer(3);
    EXPECT_EQ(o.ofsx, 0);
    EXPECT_EQ(o.ofsy, 0);
    const CMangaLayer& p = *doc.GetLayer(4);
    EXPECT_EQ(p.mode, 2);
    EXPECT_EQ(p.visible, 1);
    EXPECT_EQ(p.id, 5);
    EXPECT_EQ(info.missingLayers.size(), 5u);

    EXPECT_TRUE(doc.comicGuide.enabled);
    EXPECT_FALSE(doc.comicGuide.visible);
    EXPECT_EQ(doc.comicGuide.outerWidth, 2.0);
    EXPECT_EQ(doc.comicGuide.innerHeight, 1.0);
    EXPECT_EQ(doc.comicGuide.nuritashi, 0.3);
    ASSERT_EQ(doc.snapRulers.size(), 1u);
    EXPECT_EQ(doc.snapRulers[0].kind, 1);
    EXPECT_EQ(doc.snapRulers[0].cx, 0);
    EXPECT_EQ(doc.dpi, 600);
    EXPECT_EQ(info.noCreateTime, 1);
}

TEST_F(KvxXmlReaderTest, RepeatedIdsAreMadeUniqueAndTheTableIsCapped)
{
    CMangaDocument doc(nullptr, nullptr);
    TKvxReadInfo info;
    std::string layers = "<Layer width=\"8\" height=\"8\" id=\"7\" parentId=\"3\" type=\"vector\" />"
                         "<Layer width=\"8\" height=\"8\" id=\"3\" type=\"folder\" />"
                         "<Layer width=\"8\" height=\"8\" id=\"9\" parentId=\"3\" type=\"vector\" />"
                         "<Layer width=\"8\" height=\"8\" id=\"3\" type=\"folder\" />";
    for (int i = 0; i < 1030; ++i)
        layers += "<Layer width=\"8\" height=\"8\" id=\"" + std::to_string(100 + i) + "\" name=\"F" +
                  std::to_string(i) + "\" type=\"folder\" />";
    ASSERT_TRUE(Open(doc, Wrap(layers), info));
    EXPECT_EQ(doc.LayerCount(), kMaxLayerCount);
    // The elements past the cap are named, in file order.
    ASSERT_EQ(info.droppedLayers.size(), 1034u - kMaxLayerCount);
    EXPECT_EQ(info.droppedLayers.front(), L"F" + std::to_wstring(kMaxLayerCount - 4));
    EXPECT_EQ(info.droppedLayers.back(), L"F1029");
    EXPECT_EQ(doc.GetLayer(1)->id, 3);
    EXPECT_NE(doc.GetLayer(3)->id, 3);
    // The members of the folders of the repeated id stand at the top level.
    EXPECT_EQ(doc.GetLayer(0)->parentId, -1);
    EXPECT_EQ(doc.GetLayer(2)->parentId, -1);
}

TEST_F(KvxXmlReaderTest, OtherRootKeepsTheCanvasAndGivesOneLayer)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Reset(64, 32));
    TKvxReadInfo info;
    ASSERT_TRUE(Open(doc, "<Other width=\"5\" height=\"5\" />", info));
    EXPECT_EQ(doc.width, 64);
    EXPECT_EQ(doc.LayerCount(), 1);
    EXPECT_EQ(doc.GetLayer(0)->kind, kLayer32bpp);
    // A malformed canvas size refuses the file before the document changes.
    TKvxReadInfo info2;
    EXPECT_FALSE(Open(doc, "<Kvwapp width=\"1e3\" height=\"5\" />", info2));
    EXPECT_EQ(doc.width, 64);
    EXPECT_EQ(doc.LayerCount(), 1);
}

TEST_F(KvxXmlReaderTest, AppendModeShiftsIdsAboveTheExistingLayers)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(200, 100, 2));
    doc.GetLayer(0)->id = 4;
    TKvxReadInfo info;
    info.appendLayers = true;
    ASSERT_TRUE(Open(doc,
                     Wrap("<Layer width=\"8\" height=\"8\" id=\"0\" parentId=\"1\" type=\"vector\" />"
                          "<Layer width=\"8\" height=\"8\" id=\"1\" type=\"folder\" />"),
                     info));
    ASSERT_EQ(doc.LayerCount(), 3);
    EXPECT_EQ(doc.GetLayer(1)->id, 5);
    EXPECT_EQ(doc.GetLayer(1)->parentId, 6);
    EXPECT_EQ(doc.GetLayer(2)->id, 6);
    EXPECT_EQ(doc.ActiveIndex(), 2);
    EXPECT_EQ(info.noCreateTime, 1);
}

// Elements nested past any depth the writer makes, wherever they hide (in
// the root, a raster layer, a vector object, a 3D scene, a text layer's
// lines, a material item), make the whole document damaged on every road
// that reads the part: TinyXML is never handed them. The same places
// nested within the limit read as before.
TEST_F(KvxXmlReaderTest, ElementsNestedTooDeepMakeTheDocumentDamaged)
{
    const auto nested = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += "<n>";
        for (int i = 0; i < levels; ++i)
            text += "</n>";
        return text;
    };
    const auto places = [](const std::string& inner) -> std::vector<std::pair<const char*, std::string>> {
        const std::string layer = "<Layer width=\"200\" height=\"100\" name=\"L\" id=\"1\" ";
        return {
            {"root", Wrap("", inner)},
            {"raster layer", Wrap(layer + "type=\"32bpp\">" + inner + "</Layer>")},
            {"vector object",
             Wrap(layer + "type=\"vector\"><S type=\"rect\" p=\"0,0,10,10\">" + inner + "</S></Layer>")},
            {"3d scene", Wrap(layer + "type=\"vector\"><S type=\"3d\"><Objects>" + inner + "</Objects></S></Layer>")},
            {"text lines", Wrap(layer + "type=\"text\"><Line text=\"a\">" + inner + "</Line></Layer>")},
            {"material item", Wrap(layer + "type=\"32bpp\"><Material type=\"bitmap\">" + inner + "</Material></Layer>")},
        };
    };
    for (const auto& [place, xml] : places(nested(100000))) {
        SCOPED_TRACE(place);
        const std::vector<std::uint8_t> bytes = Container(xml);
        Put("deep.kvx", bytes);
        const std::wstring path = Path("deep.kvx");
        CMangaDocument doc(nullptr, nullptr);
        TKvxReadInfo info;
        EXPECT_FALSE(LoadKvxDocument(doc, path, nullptr, info, nullptr));
        EXPECT_EQ(info.error, EKvxReadError::kDamaged);
        EXPECT_EQ(doc.LayerCount(), 0);
        CMangaDocument fromMemory(nullptr, nullptr);
        TKvxReadInfo memoryInfo;
        EXPECT_FALSE(LoadKvxDocumentFromMemory(fromMemory, bytes.data(), bytes.size(), nullptr, memoryInfo, nullptr));
        EXPECT_EQ(memoryInfo.error, EKvxReadError::kDamaged);
        EXPECT_FALSE(VerifyKvxFile(path));
        TKvxPeekInfo peek;
        EXPECT_FALSE(PeekKvxFile(path, peek));
        CImage32 thumb;
        int w = 0;
        int h = 0;
        EXPECT_FALSE(PeekKvxThumbnail(thumb, path, w, h));
    }
    for (const auto& [place, xml] : places(nested(200))) {
        SCOPED_TRACE(place);
        CMangaDocument doc(nullptr, nullptr);
        TKvxReadInfo info;
        EXPECT_TRUE(Open(doc, xml, info));
        EXPECT_EQ(doc.width, 200);
        EXPECT_GE(doc.LayerCount(), 1);
    }
}

TEST(KvxThumbnailSize, KeepsTheProportionsInside256)
{
    struct TCase {
        int w, h, tw, th;
    };
    const TCase cases[] = {{1000, 3000, 85, 256}, {300, 200, 256, 170}, {300, 1, 256, 0}, {256, 256, 256, 256}};
    for (const TCase& c : cases) {
        int w = -1;
        int h = -1;
        KvxThumbnailSize(c.w, c.h, w, h);
        EXPECT_EQ(w, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.th) << c.w << "x" << c.h;
    }
}

TEST_F(KvxXmlReaderTest, ExtremeCanvasSavesAnEmptyThumbnail)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(600, 2, 2));
    ASSERT_TRUE(SaveKvxDocument(doc, Path("wide.kvx"), TKvxSaveOptions()));
    const std::vector<std::uint8_t> f = Bytes("wide.kvx");
    const std::string xml(reinterpret_cast<const char*>(f.data() + 20), U32At(f, 12));
    EXPECT_NE(xml.find("<Thumb width=\"256\" height=\"0\" bin=\"thumb\" />"), std::string::npos);
}

}  // namespace kvx_xml_reader_test
} // namespace vorn
