// Saving and opening whole native documents: round trips, the byte layout
// read back with plain byte reads, saving over an existing file, and peeks.
#include "engine/file/document_peek.h"
#include "engine/file/document_xml.h"
#include "engine/file/kvx_container.h"
#include "engine/file/layer_image_entry.h"
#include "engine/file/layer_xml.h"
#include "engine/file/pack_writer.h"
#include "engine/support/file.h"
#include "engine/file/native_save_options.h"
#include "kvx_fixture.h"
#include "pack_test_files.h"
#include "support/ended_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <zlib.h>

#include <csignal>
#include <cstring>
#include <map>
#include <string>

#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorn {
namespace kvx_document_test {

using test::BuildFixture;
using test::ExpectSameDocument;

// Counts occurrences of a string. The search resumes one character after each hit, so overlapping
// matches would count too.
int XmlCount(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Fixture for tests that save a document and then look at the file, either through the loader or
// as raw bytes. The static helpers cut text out of a file, wrap XML in a container and unpack zlib
// data without going through the engine's reader, so a mistake shared by writer and reader still
// shows.
class KvxDocumentTest : public PackFileTest {
public:
    // Saves the fixture and opens it into `out`.
    void SaveFixture(CMangaDocument& doc, const char* name)
    {
        // The caller's document is filled here and keeps what the save changes in it, such as the
        // creation time and revision. A failed ASSERT returns from this helper but not from the
        // test that called it.
        BuildFixture(doc);
        ASSERT_TRUE(SaveKvxDocument(doc, Path(name), TKvxSaveOptions()));
    }

    static std::string Text(const std::vector<std::uint8_t>& b, std::size_t from, std::size_t n)
    {
        return std::string(reinterpret_cast<const char*>(b.data() + from), n);
    }

    // A container around an XML part and an empty binary part.
    static std::vector<std::uint8_t> ContainerOf(const std::string& xml)
    {
        // The header is 20 bytes: magic at 0, a reserved word at 8, the XML length at 12 and the
        // binary length at 16. Words left at zero therefore declare an empty binary part.
        std::vector<std::uint8_t> f(20, 0);
        // Eight bytes are copied from a seven-letter literal, so its terminating zero becomes the
        // last byte of the magic.
        std::memcpy(f.data(), "kvwpack", 8);
        SetU32At(f, 12, static_cast<std::uint32_t>(xml.size()));
        f.insert(f.end(), xml.begin(), xml.end());
        return f;
    }

    // Unpacks one zlib stream that must give exactly the expected number of bytes. Any error, and
    // any shorter or longer result, returns an empty vector, so callers notice a failure by
    // comparing the size or the contents.
    static std::vector<std::uint8_t> Inflate(const std::uint8_t* data, std::size_t n, std::size_t expected)
    {
        std::vector<std::uint8_t> out(expected);
        uLongf outLen = static_cast<uLongf>(expected);
        if (uncompress(out.data(), &outLen, data, static_cast<uLong>(n)) != Z_OK || outLen != expected)
            return {};
        return out;
    }
};

TEST_F(KvxDocumentTest, EveryLayerKindAndDocumentValueSurvivesSaveAndOpen)
{
    CMangaDocument doc(nullptr, nullptr);
    SaveFixture(doc, "a.kvx");
    // Saving writes back into the document: it now has a creation time, and its revision counter
    // stands at 1 after the first save.
    EXPECT_NE(doc.createTime, 0);
    EXPECT_EQ(doc.revision, 1);
    CMangaDocument back(nullptr, nullptr);
    TKvxReadInfo info;
    ASSERT_TRUE(LoadKvxDocument(back, Path("a.kvx"), nullptr, info, nullptr));
    EXPECT_TRUE(info.missingLayers.empty());
    EXPECT_EQ(info.createTime, doc.createTime);
    EXPECT_EQ(info.noCreateTime, 0);
    ExpectSameDocument(doc, back);
    // Selections are not kept by the file: one empty mask of the canvas.
    ASSERT_EQ(back.masks.count, 1);
    EXPECT_EQ(back.CurrentSelectionMask()->mask.width, 300);
    EXPECT_FALSE(back.CurrentSelectionMask()->mask.HasTiles());
    // Uniform tiles come back as fills, as the writer left them.
    EXPECT_EQ(back.GetLayer(0)->store32.FindTile(1, 0), nullptr);
    // The tile in column 1, row 0 has no pixel buffer, and its one colour is held as the tile's
    // fill value.
    EXPECT_EQ(back.GetLayer(0)->store32.TileFill(1, 0), 0xff00ff00u);

    // A second round trip of what was read gives the same document again.
    ASSERT_TRUE(SaveKvxDocument(back, Path("b.kvx"), TKvxSaveOptions()));
    CMangaDocument again(nullptr, nullptr);
    TKvxReadInfo info2;
    ASSERT_TRUE(LoadKvxDocument(again, Path("b.kvx"), nullptr, info2, nullptr));
    ExpectSameDocument(back, again);

    // The same bytes read from memory give the same document.
    const std::vector<std::uint8_t> bytes = Bytes("a.kvx");
    CMangaDocument fromMemory(nullptr, nullptr);
    TKvxReadInfo info3;
    ASSERT_TRUE(LoadKvxDocumentFromMemory(fromMemory, bytes.data(), bytes.size(), nullptr, info3, nullptr));
    EXPECT_TRUE(info3.missingLayers.empty());
    ExpectSameDocument(doc, fromMemory);
    // One byte fewer than the header declares is enough for the memory reader to refuse the file.
    EXPECT_FALSE(LoadKvxDocumentFromMemory(fromMemory, bytes.data(), bytes.size() - 1, nullptr, info3, nullptr));
}

TEST_F(KvxDocumentTest, ReadOptionsChooseWhichPixelsAreRead)
{
    CMangaDocument doc(nullptr, nullptr);
    SaveFixture(doc, "r.kvx");
    {
        CMangaDocument back(nullptr, nullptr);
        TKvxReadInfo info;
        // Without pixels the layer table is still built with names and count. Nothing is listed as
        // missing, because a layer whose pixels were not asked for is not a damaged one.
        info.readPixels = false;
        ASSERT_TRUE(LoadKvxDocument(back, Path("r.kvx"), nullptr, info, nullptr));
        EXPECT_TRUE(info.missingLayers.empty());
        ASSERT_EQ(back.LayerCount(), doc.LayerCount());
        EXPECT_FALSE(back.GetLayer(0)->HasPixelContent());
        EXPECT_EQ(back.GetLayer(0)->name, doc.GetLayer(0)->name);
    }
    {
        // Only hidden layers lose their pixels.
        CMangaDocument back(nullptr, nullptr);
        TKvxReadInfo info;
        info.skipHiddenBelow = 1;
        ASSERT_TRUE(LoadKvxDocument(back, Path("r.kvx"), nullptr, info, nullptr));
        EXPECT_TRUE(back.GetLayer(0)->HasPixelContent());
        // Layer 4 is the hidden layer of the fixture and layer 0 a visible one, so the pair shows
        // both outcomes of the option.
        EXPECT_EQ(back.GetLayer(4)->visible, 0);
        EXPECT_FALSE(back.GetLayer(4)->HasPixelContent());
    }
    {
        // Matching by id puts the file's pixels back into the layers of a
        // document that has them, leaving its canvas values alone.
        CMangaDocument back(nullptr, nullptr);
        TKvxReadInfo first;
        ASSERT_TRUE(LoadKvxDocument(back, Path("r.kvx"), nullptr, first, nullptr));
        // Pixels are emptied and the resolution changed before the second load, so the checks can
        // tell what that load restores from what it leaves alone.
        back.GetLayer(0)->store32.Clear();
        back.GetLayer(0)->name = L"renamed";
        back.dpi = 72;
        TKvxReadInfo info;
        info.matchById = true;
        ASSERT_TRUE(LoadKvxDocument(back, Path("r.kvx"), nullptr, info, nullptr));
        EXPECT_EQ(back.LayerCount(), doc.LayerCount());
        EXPECT_EQ(back.dpi, 72);
        // The file does hold a creation time, as a plain load shows, but a load that matches by id
        // still reports none.
        EXPECT_EQ(info.noCreateTime, 1);
        // The resolution was changed on purpose and survived the load, so it is put back before
        // the two documents are compared.
        back.dpi = doc.dpi;
        ExpectSameDocument(doc, back);
    }
}

TEST_F(KvxDocumentTest, SavingTwiceDiffersOnlyInTheUpdateElement)
{
    CMangaDocument doc(nullptr, nullptr);
    SaveFixture(doc, "one.kvx");
    // The same document object is saved again, which raises its revision from 1 to 2.
    ASSERT_TRUE(SaveKvxDocument(doc, Path("two.kvx"), TKvxSaveOptions()));
    const std::vector<std::uint8_t> a = Bytes("one.kvx");
    const std::vector<std::uint8_t> b = Bytes("two.kvx");
    ASSERT_GE(a.size(), 20u);
    ASSERT_GE(b.size(), 20u);
    // The XML lengths are taken from each file separately, because the two XML parts need not be
    // equally long. The binary part starts at 20 plus that length.
    const std::size_t xmlA = U32At(a, 12);
    const std::size_t xmlB = U32At(b, 12);
    // The binary parts are byte-identical.
    EXPECT_EQ(std::vector<std::uint8_t>(a.begin() + 20 + xmlA, a.end()),
              std::vector<std::uint8_t>(b.begin() + 20 + xmlB, b.end()));
    // The XML parts differ only in UpdateTime: the moment of writing, its
    // text and the revision counter.
    const QRegularExpression update(QStringLiteral("<UpdateTime [^>]*/>"));
    QString textA = QString::fromUtf8(Text(a, 20, xmlA).c_str());
    QString textB = QString::fromUtf8(Text(b, 20, xmlB).c_str());
    // The revision has to be checked before the UpdateTime element is cut out, since the counter
    // is stored in it.
    EXPECT_TRUE(textA.contains(QStringLiteral("rev=\"1\"")));
    EXPECT_TRUE(textB.contains(QStringLiteral("rev=\"2\"")));
    // Cutting the element from both texts leaves everything that must not change between two saves
    // of an unchanged document.
    textA.replace(update, QString());
    textB.replace(update, QString());
    EXPECT_EQ(textA, textB);
}

// Reads the saved bytes from front to back without the engine's loader: the header, then the XML
// text, then each pack entry, then the tile records of one layer. Offsets found in one step are
// used in the next, so the layout checks that guard them are ASSERTs. A change of the format has
// to be reflected here even when save and load still agree with each other.
TEST_F(KvxDocumentTest, FileFollowsTheContainerXmlAndPackLayouts)
{
    CMangaDocument doc(nullptr, nullptr);
    SaveFixture(doc, "l.kvx");
    const std::vector<std::uint8_t> f = Bytes("l.kvx");
    ASSERT_GE(f.size(), 20u);
    // The length is passed explicitly because the string would otherwise end at the zero that
    // belongs to the magic.
    EXPECT_EQ(Text(f, 0, 8), std::string("kvwpack\0", 8));
    EXPECT_EQ(U32At(f, 8), 0u);
    const std::size_t xmlLength = U32At(f, 12);
    const std::size_t binaryLength = U32At(f, 16);
    ASSERT_EQ(f.size(), 20 + xmlLength + binaryLength);

    const std::string xml = Text(f, 20, xmlLength);
    // rfind with position 0 can match just at the start, so this is a test of how the text begins.
    // The colour parts are decimal values.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Kvwapp width=\"300\" height=\"200\" dpi=\"350\" "
                        "checkerBG=\"false\" bgColorR=\"32\" bgColorG=\"64\" bgColorB=\"96\">\n",
                        0),
              0u);
    EXPECT_NE(xml.find("\n    <Guides>\n        <Guide dir=\"0\" pos=\"12.5\" />\n"
                       "        <Guide dir=\"1\" pos=\"1234.57\" />\n    </Guides>\n"),
              std::string::npos);
    EXPECT_NE(xml.find("<ICCProfiles enabled=\"true\" cmykView=\"false\" blackPoint=\"false\" "
                       "renderingIntent=\"relative\">"),
              std::string::npos);
    EXPECT_NE(xml.find("<ICCProfile type=\"rgb\" bin=\"icc_rgb\" />"), std::string::npos);
    // The three escaped bytes are one character in UTF-8, so the name is written as raw UTF-8 and
    // not as a numeric entity.
    EXPECT_NE(xml.find("<Snap name=\"Parallel \xe6\xbc\xab\" type=\"para\" rad=\"0.785398\" />"), std::string::npos);
    EXPECT_NE(xml.find("<Layers active=\"4\">"), std::string::npos);
    // Child order of the root.
    std::vector<std::size_t> at;
    for (const char* tag : {"<CreateTime ", "<UpdateTime ", "<Thumb ", "<Snaps>", "<Guides>", "<ICCProfiles ",
                            "<ComicGuide ", "<Layers "})
        at.push_back(xml.find(tag));
    // A missing tag yields npos, the largest value, and then fails the comparison with the tag
    // after it. The last tag has no successor, but its presence is checked above.
    for (std::size_t i = 1; i < at.size(); ++i)
        EXPECT_LT(at[i - 1], at[i]) << i;
    // The 300 x 200 canvas is scaled to a width of 256, and its height becomes 200 * 256 / 300 =
    // 170.67, cut to 170.
    EXPECT_NE(xml.find("<Thumb width=\"256\" height=\"170\" bin=\"thumb\" />"), std::string::npos);
    // Attribute order of a raster layer (type last) and of a text layer
    // (type right after bin).
    EXPECT_NE(xml.find("<Layer ofsx=\"-128\" ofsy=\"128\" width=\"512\" height=\"384\" mode=\"div\" alpha=\"128\" "
                       "visible=\"false\" protectAlpha=\"true\" locked=\"true\" clipping=\"false\" "
                       "masking=\"false\" maskingType=\"0\" group=\"3\" id=\"4\" draft=\"true\" parentId=\"-1\" "
                       "name=\"Hidden\" effect=\"wcEdge2\" wcEdgePx=\"5\" wcEdgeAlpha=\"200\" binType=\"2\" "
                       "bin=\"layer4img\" type=\"32bpp\" />"),
              std::string::npos);
    EXPECT_NE(xml.find("bin=\"layer1img\" color=\"FF112233\" halftoneType=\"circle\" halftoneLine=\"85\" "
                       "halftoneDensityType=\"fixed\" halftoneDensityValue=\"40\" type=\"8bpp\" />"),
              std::string::npos);
    EXPECT_NE(xml.find("bin=\"layer6img\" type=\"text\" font=\"\" unit=\"pixel\" cs=\"24\" lm=\"0\" cm=\"0\" "
                       "column=\"false\" bold=\"false\" italic=\"false\" strike=\"false\" under=\"false\" "
                       "align=\"top\" rotRad=\"0\" tofsx=\"5\" tofsy=\"-3\" taa=\"true\" color=\"FF0000FF\">"),
              std::string::npos);
    EXPECT_NE(xml.find("<Line text=\"Caption\" />"), std::string::npos);
    // A vector layer holds its objects as "S" children, then its material
    // items; raster layers hold their items too.
    const std::size_t lines = xml.find("name=\"Lines\" vectorCount=\"17\" aa=\"off\" binType=\"2\" "
                                       "bin=\"layer5img\" type=\"vector\">");
    // The offset must be valid before it is used, because substr throws when it starts at npos.
    ASSERT_NE(lines, std::string::npos);
    // The text is cut at the layer's closing tag so that the elements searched for below cannot be
    // found in some other layer. It starts inside the opening tag, at the name attribute.
    const std::string layerXml = xml.substr(lines, xml.find("</Layer>", lines) - lines);
    // Each string is matched literally, including attribute order, number format and escaping such
    // as &lt;. Some begin in the middle of an element and so leave its first attributes unchecked.
    for (const char* element : {
             "<S c=\"123456\" aa=\"false\" name=\"Stroke \xe6\xbc\xab &lt;&amp;&gt;\" visible=\"true\" "
             "alpha=\"128\" r=\"7\" m=\"0.5\" a=\"128\" p=\"1.5,2.25,0.5,40,60.125,1,80.75,10,0.25\" />",
             "<S aa=\"true\" name=\"\" visible=\"true\" alpha=\"255\" type=\"rect\" x=\"10\" y=\"20\" w=\"30\" "
             "h=\"40\" round=\"true\" roundRate=\"0.25\" />",
             "type=\"poly\" round=\"true\" roundRate=\"0.75\" oddEven=\"true\" p=\"0,0,12.5,40,100,0.125\" />",
             "type=\"img\" x=\"30\" y=\"-12\" width=\"150\" height=\"20\" bpp=\"32\" dpi=\"350\" zoomx=\"0.5\" "
             "zoomy=\"2\" repeatx=\"3\" repeaty=\"2\" bin=\"layer5vector7\" />",
             "type=\"img\" x=\"0\" y=\"0\" width=\"300\" height=\"200\" bpp=\"8\" dpi=\"600\" zoomx=\"1\" "
             "zoomy=\"1\" repeatx=\"1\" repeaty=\"1\" bin=\"layer5vector8\" />",
             "<S c=\"0000FF\" aa=\"false\" name=\"Text\" visible=\"true\" alpha=\"255\" type=\"text\" "
             "font=\"\" unit=\"pt\" cs=\"10\" lm=\"0\" cm=\"0\" column=\"false\" bold=\"false\" "
             "italic=\"false\" strike=\"false\" under=\"false\" align=\"top\" rotRad=\"0\" ofsx=\"60\" "
             "ofsy=\"70\" width=\"40\" height=\"16\" bpp=\"32\" bin=\"layer5vector10\">",
             "name=\"Page\" visible=\"true\" alpha=\"255\" type=\"comic\" innerWidth=\"15\" innerHeight=\"22\" "
             "outerWidth=\"18.2\" outerHeight=\"25.7\" cutSize=\"0.3\" open=\"true\" openOffset=\"1.5\" />",
             "<Material type=\"bitmap\" width=\"24\" height=\"10\" bpp=\"32\" x=\"40\" y=\"-3\" mulx=\"1.5\" "
             "muly=\"0.75\" rot=\"0.25\" bin=\"layer5overlay0\" />",
             "<Material type=\"frameRect\" x0=\"5.5\" y0=\"6\" x1=\"120.25\" y1=\"90\" fw=\"3\" red=\"16\" "
             "green=\"32\" blue=\"48\" />",
             "<Material type=\"framePoly\" num=\"3\" x0=\"0\" y0=\"0\" x1=\"50.5\" y1=\"10\" x2=\"20\" "
             "y2=\"80.125\" fw=\"6\" red=\"160\" green=\"176\" blue=\"192\" />"})
        EXPECT_NE(layerXml.find(element), std::string::npos) << element;
    // Twelve S elements are expected beside a vectorCount of 17, so that attribute is not the
    // number of elements and must not be used as one.
    EXPECT_EQ(XmlCount(layerXml, "<S "), 12);
    // Comparing the last S with the first Material proves that the two groups do not mix.
    EXPECT_LT(layerXml.rfind("<S "), layerXml.find("<Material "));
    const std::size_t base = xml.find("bin=\"layer0img\" type=\"32bpp\">");
    ASSERT_NE(base, std::string::npos);
    // The text matched at base ends the opening tag, so the next "<" begins the layer's first
    // child, which has to be the material.
    EXPECT_EQ(xml.find("<", base), xml.find("<Material type=\"bitmap\"", base));
    // The folder names layer3img as its image although the pack holds no such entry, as is checked
    // further down. A reader must not take that for damage.
    EXPECT_NE(xml.find("name=\"Folder\" folderOpen=\"false\" binType=\"2\" bin=\"layer3img\" type=\"folder\" />"),
              std::string::npos);

    // The pack: headers back to back from the end of the XML part.
    std::map<std::string, std::pair<std::size_t, std::size_t>> entries;  // data offset, stored size
    // Kept beside the offsets because the compression word decides how an entry's bytes are to be
    // read: 1 means the whole entry is one zlib stream, and 0 means it is stored as it is.
    std::map<std::string, std::uint32_t> compression;
    std::size_t at2 = 20 + xmlLength;
    // Each entry has a 132-byte header: the tag at 0, the entry size at 4, the compression at 8,
    // the stored size at 12, the original size at 16, zeros from 20 to 67 and the name from 68 on.
    // The data follows directly, so an entry is found by walking over those before it.
    while (at2 < f.size()) {
        // A whole header must be left before its fields are read, which also ends the test on a
        // stored size that leads past the file.
        ASSERT_LE(at2 + 132, f.size());
        EXPECT_EQ(Text(f, at2, 4), "PAC ");
        const std::uint32_t stored = U32At(f, at2 + 12);
        // The entry size counts the header too, so it is 132 more than the stored size.
        EXPECT_EQ(U32At(f, at2 + 4), stored + 132);
        for (std::size_t r = 20; r < 68; ++r)
            EXPECT_EQ(f[at2 + r], 0) << r;
        const std::string name(reinterpret_cast<const char*>(f.data() + at2 + 68));
        // The name field has 64 bytes. A name of at most 63 leaves room for the zero that ends it,
        // and the rest of the field must be zero as well.
        ASSERT_LT(name.size(), 64u);
        for (std::size_t k = 68 + name.size(); k < 132; ++k)
            EXPECT_EQ(f[at2 + k], 0);
        entries[name] = {at2 + 132, stored};
        compression[name] = U32At(f, at2 + 8);
        // For an entry that is not compressed as a whole, the original size equals the stored one.
        if (compression[name] == 0) {
            EXPECT_EQ(U32At(f, at2 + 16), stored);
        }
        at2 += 132 + stored;
    }
    // The walk has to land exactly on the end of the file: a wrong stored size or stray bytes
    // between entries would throw it off.
    EXPECT_EQ(at2, f.size());
    for (const char* name : {"thumb", "icc_rgb", "layer0img", "layer1img", "layer2img", "layer4img", "layer6img"})
        EXPECT_EQ(entries.count(name), 1u) << name;
    // Layer 3 is the folder and layer 5 the vector layer. Neither has an image of its own; the
    // vector layer's pixels are stored per object and per material instead.
    EXPECT_EQ(entries.count("layer3img"), 0u);
    EXPECT_EQ(entries.count("layer5img"), 0u);
    // Looking up an absent name in the map inserts 0, so expecting 1 proves both that the entry
    // exists and that it is compressed.
    for (const char* name : {"layer5vector7", "layer5vector8", "layer5vector9", "layer5vector10", "layer5overlay0",
                             "layer0overlay0"})
        EXPECT_EQ(compression[name], 1u) << name;
    EXPECT_EQ(entries.count("layer5vector6"), 0u) << "only image and text objects have pixels";
    EXPECT_EQ(entries.count("layer5overlay1"), 0u) << "frames have none";
    // The 8-bit object of 300 x 200: rows of 320 bytes after each row index,
    // only the rows that have tiles.
    const std::vector<std::uint8_t> rows8 =
        Inflate(f.data() + entries["layer5vector8"].first, entries["layer5vector8"].second, 72u * 324u);
    // A row record is a 4-byte row index followed by 320 bytes, 324 in total, and the data must be
    // a whole number of them.
    ASSERT_EQ(rows8.size() % 324, 0u);
    // The top 128 rows have no tiles and are left out, so 72 of the 200 rows remain.
    EXPECT_EQ(rows8.size() / 324, 200u - 128u);
    EXPECT_EQ(U32At(rows8, 0), 128u);
    // The first record is row 128, and its pixels start after the index, so column 110 is byte
    // 114. The value is compared with the object's own image.
    EXPECT_EQ(rows8[4 + 110], doc.GetLayer(5)->objects.Get(8)->image8.GetPixel(110, 128));
    EXPECT_EQ(compression["thumb"], 1u);
    EXPECT_EQ(compression["icc_rgb"], 1u);
    const std::vector<std::uint8_t> icc = Inflate(f.data() + entries["icc_rgb"].first, entries["icc_rgb"].second,
                                                  doc.colorManager->GetRgbProfileData().size());
    // The profile must come back byte for byte. An unpacking failure would give an empty vector
    // and fail here too.
    EXPECT_EQ(icc, doc.colorManager->GetRgbProfileData());
    // A canvas without content over an opaque background: every thumbnail
    // pixel is that background or the layers' colours, and opaque.
    const std::vector<std::uint8_t> thumb =
        Inflate(f.data() + entries["thumb"].first, entries["thumb"].second, 256u * 170 * 4);
    ASSERT_EQ(thumb.size(), 256u * 170 * 4);
    // This is the fourth byte, the alpha, of the pixel in column 10 of the last row: (169 * 256 +
    // 10) * 4 + 3.
    EXPECT_EQ(thumb[(169 * 256 + 10) * 4 + 3], 255);

    // Tile records of the bottom layer: every record decodes with plain
    // zlib to the tile's own pixels; the uniform tile is kept as a full
    // record of its fill.
    const auto [data, stored] = entries["layer0img"];
    // The entry as a whole is stored uncompressed because each tile inside it is compressed by
    // itself.
    ASSERT_EQ(compression["layer0img"], 0u);
    // The image starts with two words, the number of tile records and the tile side of 128. The
    // records follow from byte 8.
    const std::uint32_t tileCount = U32At(f, data);
    EXPECT_EQ(U32At(f, data + 4), 128u);
    const TiledImage32& store = doc.GetLayer(0)->store32;
    std::size_t p = data + 8;
    int seenFill = 0;
    // A record is four words followed by its data: column, row, a word that is 0 in this layer,
    // and the compressed length.
    for (std::uint32_t t = 0; t < tileCount; ++t) {
        const std::uint32_t col = U32At(f, p);
        const std::uint32_t row = U32At(f, p + 4);
        EXPECT_EQ(U32At(f, p + 8), 0u);
        const std::uint32_t length = U32At(f, p + 12);
        // A tile unpacks to 128 * 128 pixels of 4 bytes, which is 65536, whether or not the canvas
        // covers it completely.
        const std::vector<std::uint8_t> tile = Inflate(f.data() + p + 16, length, 65536);
        ASSERT_EQ(tile.size(), 65536u);
        // Samples every ninth row and seventh column, 15 * 19 = 285 pixels of each tile, which
        // keeps the loop short but still reaches far into the tile.
        for (int y = 0; y < 128; y += 9)
            for (int x = 0; x < 128; x += 7) {
                const int px = static_cast<int>(col) * 128 + x;
                const int py = static_cast<int>(row) * 128 + y;
                // Tiles at the right and lower edge reach past the 300 x 200 canvas. The tile in
                // column 2 covers x from 256 to 383, but only x up to 299 is compared.
                if (px < 300 && py < 200) {
                    ASSERT_EQ(U32At(tile, static_cast<std::size_t>(y * 128 + x) * 4), store.GetPixel(px, py));
                }
            }
        // Counts the tile that the document holds as a plain fill. It must have exactly one
        // record, so the writer neither leaves it out nor writes it twice.
        seenFill += col == 1 && row == 0 ? 1 : 0;
        // The data is padded to a multiple of four, while the length word holds the unpadded size:
        // 13 bytes take up 16, and the next record starts 32 bytes after this one.
        p += 16 + ((length + 3) & ~3u);
    }
    EXPECT_EQ(seenFill, 1);
    // The stored size covers the padding of the last record as well.
    EXPECT_EQ(p, data + stored);
}

TEST_F(KvxDocumentTest, NoTemporaryFileRemainsAfterSaveAndLoad)
{
    CMangaDocument doc(nullptr, nullptr);
    SaveFixture(doc, "t.kvx");
    CMangaDocument back(nullptr, nullptr);
    TKvxReadInfo info;
    ASSERT_TRUE(LoadKvxDocument(back, Path("t.kvx"), nullptr, info, nullptr));
    // The two part files are built in this folder and not beside the document, so both places have
    // to be looked at.
    const std::wstring temp = KvxTempFolder();
    EXPECT_FALSE(QFile::exists(QString::fromStdWString(KvxXmlPartPath(temp))));
    EXPECT_FALSE(QFile::exists(QString::fromStdWString(KvxBinaryPartPath(temp))));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("t.kvx")});
}

// Each case makes the save fail at another stage; the previous file must
// stay byte for byte and nothing may be left beside it.
TEST_F(KvxDocumentTest, FailedSaveLeavesThePreviousFileUntouched)
{
    CMangaDocument doc(nullptr, nullptr);
    SaveFixture(doc, "keep.kvx");
    const std::vector<std::uint8_t> before = Bytes("keep.kvx");
    // The document must differ from the saved file; otherwise a save that wrongly replaced it
    // could go unnoticed in the byte comparison.
    doc.GetLayer(0)->store32.SetPixel(1, 1, 0xff123456u);
    // A copy of the new version elsewhere gives its size.
    ASSERT_TRUE(SaveKvxDocument(doc, Path("probe.kvx"), TKvxSaveOptions()));
    const std::int64_t newSize = static_cast<std::int64_t>(Bytes("probe.kvx").size());
    // The probe has to go, because the cases below expect keep.kvx to be the one file in the
    // folder.
    QFile::remove(dir_.filePath(QStringLiteral("probe.kvx")));

    struct TCase {
        const char* what;
        rlim_t fileSizeLimit;  // 0: no limit
    };
    // Writes stop past the limit: while writing the part files, or only
    // while joining them into the container (parts are smaller than it).
    const TCase cases[] = {{"part files", 4096}, {"container", static_cast<rlim_t>(newSize - 8)}};
    // By default this signal ends the process when a write passes the size limit. Ignored, it lets
    // the write fail with an error, which is what the save has to handle. The second limit is 8
    // bytes below the container's size, while both parts together are 20 bytes smaller than the
    // container and so still fit.
    std::signal(SIGXFSZ, SIG_IGN);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        rlimit old {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit limited = old;
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again without privileges.
        limited.rlim_cur = c.fileSizeLimit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool saved = SaveKvxDocument(doc, Path("keep.kvx"), TKvxSaveOptions());
        // The limit is lifted before any result is checked, so that the test's own output is not
        // cut off by it.
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
        EXPECT_FALSE(saved);
        EXPECT_EQ(Bytes("keep.kvx"), before);
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.kvx")});
    }
    // The default action is restored for the tests that run after this one in the same process.
    std::signal(SIGXFSZ, SIG_DFL);
}

TEST_F(KvxDocumentTest, SavingThroughALinkReplacesTheFileItPointsTo)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const QString real = other.filePath(QStringLiteral("real.kvx"));
    CMangaDocument doc(nullptr, nullptr);
    BuildFixture(doc);
    ASSERT_TRUE(SaveKvxDocument(doc, real.toStdWString(), TKvxSaveOptions()));
    // An uncommon mode is set on purpose: the second save replaces the file, and the new one must
    // take over these permission bits.
    ASSERT_EQ(::chmod(real.toLocal8Bit().constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(real, dir_.filePath(QStringLiteral("link.kvx"))));
    doc.name = L"second";
    // The extra guide marks the second version, so the load below proves that the new contents
    // reached the real file.
    doc.guides.push_back(TGuide{1, 3.0});
    ASSERT_TRUE(SaveKvxDocument(doc, Path("link.kvx"), TKvxSaveOptions()));
    EXPECT_TRUE(QFileInfo(dir_.filePath(QStringLiteral("link.kvx"))).isSymLink());
    struct stat info {};
    ASSERT_EQ(::stat(real.toLocal8Bit().constData(), &info), 0);
    // The mask removes the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    CMangaDocument back(nullptr, nullptr);
    TKvxReadInfo readInfo;
    ASSERT_TRUE(LoadKvxDocument(back, real.toStdWString(), nullptr, readInfo, nullptr));
    EXPECT_EQ(back.guides.size(), doc.guides.size());
    // No temporary may remain in the folder of the link's target either.
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files), QStringList{QStringLiteral("real.kvx")});
}

TEST_F(KvxDocumentTest, SavingThroughADanglingLinkCreatesTheFileItNames)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const QString real = other.filePath(QStringLiteral("real.kvx"));
    // The link is made while its target does not exist. The save must create that target and leave
    // the link a link.
    ASSERT_TRUE(QFile::link(real, dir_.filePath(QStringLiteral("link.kvx"))));
    CMangaDocument doc(nullptr, nullptr);
    BuildFixture(doc);
    ASSERT_TRUE(SaveKvxDocument(doc, Path("link.kvx"), TKvxSaveOptions()));
    EXPECT_TRUE(QFileInfo(dir_.filePath(QStringLiteral("link.kvx"))).isSymLink());
    // Hidden files are listed too, so a temporary whose name begins with a dot would also be
    // found.
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("real.kvx")});
    CMangaDocument back(nullptr, nullptr);
    TKvxReadInfo readInfo;
    ASSERT_TRUE(LoadKvxDocument(back, real.toStdWString(), nullptr, readInfo, nullptr));
    ExpectSameDocument(doc, back);
}

TEST_F(KvxDocumentTest, SaveRemovesWhatKilledSavesOfTheSameDocumentLeft)
{
    CMangaDocument doc(nullptr, nullptr);
    SaveFixture(doc, "doc.kvx");
    // The id of a process that is known to have ended makes a temporary's name look abandoned.
    const pid_t ended = ::test::endedProcessId();
    const std::string dead = std::to_string(ended);
    // The parent process is running and is not this one, so its id stands for another writer still
    // at work.
    const std::string live = std::to_string(::getppid());
    // A kill while joining left a partial temporary, a kill during the check
    // of an earlier build its staging file; other documents' temporaries and
    // those of a writer still at work are not this save's business.
    const std::vector<std::pair<std::string, bool>> leftovers = {
        {"doc.kvx.tmp" + dead + "-0-0", true},
        {"doc.kvx.saving", true},
        {"doc.kvx.saving.tmp" + dead + "-4-0", true},
        {"doc.kvx.tmp" + live + "-0-0", false},
        {"other.kvx.tmp" + dead + "-0-0", false},
        {"other.kvx.saving", false},
    };
    // The flag in each pair says whether the next save has to delete that file.
    for (const auto& [name, gone] : leftovers)
        Put(name.c_str(), std::vector<std::uint8_t>(1000, 7));
    doc.name = L"again";
    ASSERT_TRUE(SaveKvxDocument(doc, Path("doc.kvx"), TKvxSaveOptions()));
    const QStringList entries = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
    for (const auto& [name, gone] : leftovers)
        EXPECT_EQ(entries.contains(QString::fromStdString(name)), !gone) << name;
    // Four files remain: the document and the three leftovers marked false.
    EXPECT_EQ(entries.size(), 4) << entries.join(QLatin1Char(' ')).toStdString();
}

TEST_F(KvxDocumentTest, PartFoldersOfEndedProcessesAreSwept)
{
    const pid_t ended = ::test::endedProcessId();
    QDir root(dir_.path());
    // The names cover an ended process, the running parent, this process, a name without an id and
    // a name whose id is no number. Only the first may go, so a folder whose owner cannot be
    // determined is kept.
    const QStringList folders = {QStringLiteral("kvx-%1-AbC123").arg(ended),
                                 QStringLiteral("kvx-%1-xYz789").arg(::getppid()),
                                 QStringLiteral("kvx-%1-mine00").arg(::getpid()), QStringLiteral("kvx-Qw12Er"),
                                 QStringLiteral("kvx-abc-def")};
    // Each folder gets a subfolder, and the first one also a file, so removing it has to work
    // recursively.
    for (const QString& f : folders)
        ASSERT_TRUE(root.mkpath(f + QStringLiteral("/inner")));
    QFile part(root.filePath(folders[0] + QStringLiteral("/_kvwapp_kvw_tmp_.kvwbin")));
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write("bytes");
    part.close();
    // The return value is the number of folders removed, not of the files in them.
    EXPECT_EQ(RemoveStaleKvxTempFolders(dir_.path()), 1);
    const QStringList left = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_FALSE(left.contains(folders[0]));
    for (int i = 1; i < folders.size(); ++i)
        EXPECT_TRUE(left.contains(folders[i])) << folders[i].toStdString();
    // The folder this process saves through carries its id, so a later
    // process can tell it is gone.
    const QString mine = QString::fromStdWString(KvxTempFolder());
    // An empty file name means that the path ends in a separator, so part names can be appended to
    // it directly.
    EXPECT_TRUE(QFileInfo(mine).fileName().isEmpty());
    EXPECT_TRUE(QDir(mine).dirName().startsWith(QStringLiteral("kvx-%1-").arg(::getpid())))
        << mine.toStdString();
}

TEST_F(KvxDocumentTest, SaveIntoReadOnlyFolderFailsAndKeepsTheFile)
{
    CMangaDocument doc(nullptr, nullptr);
    SaveFixture(doc, "ro.kvx");
    const std::vector<std::uint8_t> before = Bytes("ro.kvx");
    // The target's folder is read-only; as root the check is made under an
    // ordinary user's file-system identity.
    const QString parts = QString::fromStdWString(KvxTempFolder());
    // The part folder may already hold files, so its listing is compared with this earlier one and
    // not with an empty list.
    const QStringList partsBefore = QDir(parts).entryList(QDir::Files);
    ASSERT_EQ(::chmod(dir_.path().toLocal8Bit().constData(), 0555), 0);
    // Root ignores the folder's mode, so the save would succeed. setfsuid changes the identity
    // used for file access alone and returns the previous one, which is needed to switch back.
    const uid_t previous = ::getuid() == 0 ? static_cast<uid_t>(setfsuid(65534)) : 0;
    const bool saved = SaveKvxDocument(doc, Path("ro.kvx"), TKvxSaveOptions());
    if (::getuid() == 0)
        (void)setfsuid(previous);
    // The folder is made writable again before any check, so the temporary directory can be
    // removed even if one fails.
    ASSERT_EQ(::chmod(dir_.path().toLocal8Bit().constData(), 0755), 0);
    EXPECT_FALSE(saved);
    EXPECT_EQ(Bytes("ro.kvx"), before);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("ro.kvx")});
    EXPECT_EQ(QDir(parts).entryList(QDir::Files), partsBefore);
}

TEST_F(KvxDocumentTest, ContainerProbesJudgeSizeAndMagic)
{
    CMangaDocument doc(nullptr, nullptr);
    SaveFixture(doc, "p.kvx");
    const std::vector<std::uint8_t> good = Bytes("p.kvx");
    EXPECT_TRUE(VerifyKvxFile(Path("p.kvx")));
    struct TCase {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool complete;
    };
    // Each variant changes one property of a good file, so a wrong answer points to the check that
    // gave it.
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    std::vector<std::uint8_t> shorter(good.begin(), good.end() - 1);
    std::vector<std::uint8_t> reserved = good;
    reserved[8] = 1;
    std::vector<std::uint8_t> magic = good;
    // Byte 7 is the zero at the end of the magic, so comparing seven letters would not be enough
    // to refuse this file.
    magic[7] = '!';
    const TCase cases[] = {{"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 19), false},
                           {"one byte more", longer, false},
                           {"one byte less", shorter, false},
                           {"reserved word set", reserved, true},
                           {"magic without its zero", magic, false}};
    // The probe and the loader are judged separately. The probe looks at magic and size and
    // accepts a set reserved word, while the loader refuses all five files.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        Put("case.kvx", c.bytes);
        EXPECT_EQ(IsCompleteKvxFile(Path("case.kvx")), c.complete);
        CMangaDocument back(nullptr, nullptr);
        TKvxReadInfo info;
        EXPECT_FALSE(LoadKvxDocument(back, Path("case.kvx"), nullptr, info, nullptr));
            // A refused file leaves the new document without layers, not half filled.
            EXPECT_EQ(back.LayerCount(), 0);
    }
}

// The auto-save road: layer images first (Snappy tiles) into an open pack,
// then the parts without pixels into the same pack, then a join.
TEST_F(KvxDocumentTest, PartsWrittenIntoAnOpenPackJoinIntoADocument)
{
    CMangaDocument doc(nullptr, nullptr);
    BuildFixture(doc);
    CFile pack;
    ASSERT_TRUE(pack.OpenWrite(Path("auto.kvwbin")));
    TKvxSaveOptions imageOptions;
    imageOptions.zlibTiles = false;
    // Images go in under the names that the XML will use, derived from the layer's index, so the
    // layer order must not change before the parts are written.
    for (int i = 0; i < doc.LayerCount(); ++i)
        ASSERT_TRUE(WriteKvxLayerImage(pack, kKvxTileRecords, KvxLayerImageEntry(i), *doc.GetLayer(i), imageOptions));
    TKvxSaveOptions partOptions;
    // The images are already in the pack, so the second step adds just what belongs to the
    // document as a whole, and does not write the layers again.
    partOptions.writePixels = false;
    // With an open pack given, the binary part goes there and the path passed for it is not used.
    // That is why unused.kvwbin must not exist afterwards.
    partOptions.packWriter = &pack;
    ASSERT_TRUE(WriteKvxParts(doc, Path("auto.kvw"), Path("unused.kvwbin"), partOptions));
    // WriteKvxParts leaves a pack it did not open itself open; finishing it is up to the caller.
    EXPECT_NE(pack.file, nullptr);
    // The pack must be finished before the join, which reads it again by its path.
    ASSERT_TRUE(FinishPack(pack));
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("unused.kvwbin"))));
    ASSERT_TRUE(JoinKvxContainer(Path("auto.kvw"), Path("auto.kvwbin"), Path("auto.kvx")));
    EXPECT_TRUE(VerifyKvxFile(Path("auto.kvx")));
    CMangaDocument back(nullptr, nullptr);
    TKvxReadInfo info;
    ASSERT_TRUE(LoadKvxDocument(back, Path("auto.kvx"), nullptr, info, nullptr));
    EXPECT_TRUE(info.missingLayers.empty());
    ExpectSameDocument(doc, back);
}

TEST_F(KvxDocumentTest, JoiningEmptyPartsGivesAHeaderOnlyContainer)
{
    Put("e.kvw", {});
    Put("e.kvwbin", {});
    ASSERT_TRUE(JoinKvxContainer(Path("e.kvw"), Path("e.kvwbin"), Path("e.kvx")));
    // With two empty parts the declared size is the header alone, 20 bytes, and such a file counts
    // as complete.
    EXPECT_EQ(GetKvxDeclaredSize(Path("e.kvx")), 20);
    EXPECT_TRUE(IsCompleteKvxFile(Path("e.kvx")));
    // Seven letters and thirteen zeros: the end of the magic, the reserved word and two lengths of
    // zero.
    EXPECT_EQ(Bytes("e.kvx"), std::vector<std::uint8_t>({'k', 'v', 'w', 'p', 'a', 'c', 'k', 0, 0, 0, 0, 0, 0, 0, 0,
                                                          0, 0, 0, 0, 0}));
    EXPECT_TRUE(Bytes("e.kvw").empty());
}

TEST_F(KvxDocumentTest, MissingImageEntryFailsVerificationAndIsReportedOnOpen)
{
    CMangaDocument doc(nullptr, nullptr);
    SaveFixture(doc, "m.kvx");
    std::vector<std::uint8_t> f = Bytes("m.kvx");
    // Rename the bottom layer's entry in place so the XML names an absent one.
    const std::size_t xmlLength = U32At(f, 12);
    // Walks the pack from header to header until the name matches. Ten bytes are compared,
    // including the ending zero, so a longer name with the same beginning does not match.
    std::size_t at = 20 + xmlLength;
    while (at + 132 <= f.size() && Text(f, at + 68, 10) != std::string("layer0img\0", 10))
        at += 132 + U32At(f, at + 12);
    // If the name is not found, the walk ends past the last header, and this stops the test before
    // it writes there.
    ASSERT_LE(at + 132, f.size());
    // Replacing one letter keeps the name's length and every size in the file, so the container
    // itself still looks complete.
    f[at + 68] = 'X';
    Put("m.kvx", f);
    // Verification is stricter than opening: it fails on an absent image, while the loader returns
    // the document and lists the layer by name.
    EXPECT_FALSE(VerifyKvxFile(Path("m.kvx")));
    CMangaDocument back(nullptr, nullptr);
    TKvxReadInfo info;
    ASSERT_TRUE(LoadKvxDocument(back, Path("m.kvx"), nullptr, info, nullptr));
    EXPECT_EQ(info.missingLayers, std::vector<std::wstring>{doc.GetLayer(0)->name});
    EXPECT_EQ(back.GetLayer(0)->name, doc.GetLayer(0)->name);
    EXPECT_FALSE(back.GetLayer(0)->HasPixelContent());
}

TEST_F(KvxDocumentTest, IncrementalSaveCopiesUnchangedImagesFromThePreviousFile)
{
    CMangaDocument doc(nullptr, nullptr);
    SaveFixture(doc, "prev.kvx");
    // The flags decide which images an incremental save may copy, so they are cleared once the
    // file matches the document.
    doc.ClearLayerModifiedFlags();
    CMangaLayer* changed = doc.GetLayer(2);
    changed->store1.SetPixel(299, 199, 1);
    changed->MarkModified();
    // A layer moved in the table: its image must come from its old index.
    CMangaLayer* top = doc.GetLayer(doc.LayerCount() - 1);
    top->store32.SetPixel(0, 0, 0xff445566u);
    // The top layer was changed without being marked. This full save puts its new pixels into the
    // previous file, so copying that image afterwards is correct.
    ASSERT_TRUE(SaveKvxDocument(doc, Path("prev.kvx"), TKvxSaveOptions()));
    doc.ClearLayerModifiedFlags();
    // Moving the bottom layer to the top shifts the index of every other layer. Entry names are
    // built from the index, so a copy must look up the old name and write the new one.
    ASSERT_TRUE(doc.layers.Move(0, doc.LayerCount() - 1));
    changed->store1.SetPixel(0, 199, 1);
    changed->MarkModified();

    TKvxIncrementalStats stats;
    // The target may not be the previous file, since that file is still needed as the source of
    // the copies.
    EXPECT_FALSE(SaveKvxIncremental(doc, stats, Path("prev.kvx"), Path("x.kvw"), Path("x.kvwbin"), Path("prev.kvx")));
    ASSERT_TRUE(SaveKvxIncremental(doc, stats, Path("prev.kvx"), Path("x.kvw"), Path("x.kvwbin"), Path("next.kvx")));
    EXPECT_EQ(stats.phaseTimes.size(), 3u);
    // Every raster and text layer but the modified one was copied.
    EXPECT_EQ(stats.copyTimes.size(), 16u);
    // A successful incremental save clears the modified flag, so the next one can copy this layer
    // too.
    EXPECT_FALSE(changed->IsModified());
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("x.kvw"))));
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("x.kvwbin"))));
    CMangaDocument back(nullptr, nullptr);
    TKvxReadInfo info;
    ASSERT_TRUE(LoadKvxDocument(back, Path("next.kvx"), nullptr, info, nullptr));
    EXPECT_TRUE(info.missingLayers.empty());
    ExpectSameDocument(doc, back);
}

// --- Peeks ------------------------------------------------------------------

TEST_F(KvxDocumentTest, PeekReadsCanvasLayersAndThumbnail)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(640, 100, 2));
    doc.SetResolution(300);
    // With the checkerboard off, the background colour is used and the thumbnail can be compared
    // with one exact value.
    doc.checkerBG = 0;
    doc.bgColor = 0xff336699u;
    ASSERT_TRUE(SaveKvxDocument(doc, Path("peek.kvx"), TKvxSaveOptions()));
    TKvxPeekInfo info;
    ASSERT_TRUE(PeekKvxFile(Path("peek.kvx"), info));
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 100);
    EXPECT_EQ(info.dpi, 300);
    // A newly created document already has one layer.
    EXPECT_EQ(info.layerCount, 1);
    EXPECT_EQ(info.comicGuideCount, 0);
    CImage32 thumb;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(PeekKvxThumbnail(thumb, Path("peek.kvx"), w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 100);
    ASSERT_EQ(thumb.width, 256);
    // The width is scaled from 640 to 256, so the height becomes 100 * 256 / 640 = 40.
    ASSERT_EQ(thumb.height, 40);
    // An empty layer over an opaque background: the thumbnail is the
    // background everywhere.
    int other = 0;
    // Differing pixels are counted and checked once, so a wrong thumbnail gives one message and
    // not up to 10240.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 256; ++x)
            other += thumb.GetPixel(x, y) == 0xff336699u ? 0 : 1;
    EXPECT_EQ(other, 0);
}

TEST_F(KvxDocumentTest, PeekCountsComicObjectsAndFailsOnBadFiles)
{
    // This is a bare XML part without a container, which ReadKvxPeekXml takes directly. The first
    // comic object sets open and leaves out some sizes, while the second gives the sizes and
    // leaves out open.
    Put("comic.kvw", [] {
        const std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Kvwapp width=\"10\" height=\"20\" dpi=\"72\"><Layers>"
            "<Layer type=\"vector\"><S type=\"comic\" innerWidth=\"1\" outerWidth=\"2\" open=\"true\" />"
            "<S type=\"rect\" /></Layer><Layer type=\"32bpp\" />"
            "<Layer type=\"vector\"><S type=\"comic\" innerWidth=\"3.5\" innerHeight=\"4\" outerWidth=\"5\" "
            "outerHeight=\"6\" cutSize=\"0.25\" openOffset=\"1.5\" /></Layer></Layers></Kvwapp>";
        return std::vector<std::uint8_t>(xml.begin(), xml.end());
    }());
    TKvxPeekInfo info;
    ASSERT_TRUE(ReadKvxPeekXml(info, Path("comic.kvw")));
    EXPECT_EQ(info.width, 10);
    EXPECT_EQ(info.height, 20);
    EXPECT_EQ(info.dpi, 72);
    EXPECT_EQ(info.layerCount, 3);
    // Both comic objects are counted although they lie in different layers, and the rect object is
    // not.
    EXPECT_EQ(info.comicGuideCount, 2);
    // The values are those of the last comic object in the file, not of the first.
    EXPECT_EQ(info.comicGuide.innerWidth, 3.5);
    EXPECT_EQ(info.comicGuide.innerHeight, 4);
    EXPECT_EQ(info.comicGuide.outerWidth, 5);
    EXPECT_EQ(info.comicGuide.outerHeight, 6);
    EXPECT_EQ(info.comicGuide.cutSize, 0.25);
    // The first object had open set to true. False here means that an attribute missing from the
    // later object falls back to its default and is not carried over.
    EXPECT_FALSE(info.comicGuide.open);
    EXPECT_EQ(info.comicGuide.openOffset, 1.5);

    const std::string notContainer = "<?xml version=\"1.0\" ?><Kvwapp width=\"5\" />";
    struct TCase {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // The last three cases have a correct header around their XML, so it is the XML that makes the
    // peek fail and not the container check.
    const TCase bad[] = {
        {"not a container", std::vector<std::uint8_t>(notContainer.begin(), notContainer.end())},
        {"bad number", ContainerOf("<Kvwapp width=\"5x\" height=\"1\"><Thumb width=\"1\" height=\"1\" /></Kvwapp>")},
        {"other root", ContainerOf("<Other width=\"5\" />")},
        {"not XML", ContainerOf("<Kvwapp width=\"5\"")},
    };
    for (const TCase& c : bad) {
        SCOPED_TRACE(c.what);
        Put("bad.kvx", c.bytes);
        TKvxPeekInfo peek;
        // A value is planted here to show that a failed peek resets the result. It must come back
        // with width 1 and no layers, not with what the caller left in it.
        peek.layerCount = 9;
        EXPECT_FALSE(PeekKvxFile(Path("bad.kvx"), peek));
        EXPECT_EQ(peek.width, 1);
        EXPECT_EQ(peek.layerCount, 0);
        CImage32 thumb;
        int w = 0;
        int h = 0;
        EXPECT_FALSE(PeekKvxThumbnail(thumb, Path("bad.kvx"), w, h));
    }
}

// The writer keeps thumbnails inside 256 x 256. A Thumb element that declares
// more, or more than its entry holds, is refused before the image is sized to
// it: a few bytes of XML used to size the thumbnail to 32000 x 32000 (4 GB)
// on every peek of the file.
TEST_F(KvxDocumentTest, AThumbnailPeekRefusesASizeNoWriterMakesBeforeSizingTheImage)
{
    CMangaDocument doc(nullptr, nullptr);
    ASSERT_TRUE(doc.Create(640, 100, 2));
    ASSERT_TRUE(SaveKvxDocument(doc, Path("thumb.kvx"), TKvxSaveOptions()));
    const std::vector<std::uint8_t> saved = Bytes("thumb.kvx");
    const std::string xml = Text(saved, 20, U32At(saved, 12));
    const std::string written = "<Thumb width=\"256\" height=\"40\"";
    // The cases replace this exact text, so it has to be present before they run.
    ASSERT_NE(xml.find(written), std::string::npos);
    const std::vector<std::uint8_t> pack = BinaryPart(saved);

    struct TCase {
        const char* what;
        const char* element;
        bool read;
        int width;
    };
    // The stored entry holds 256 * 40 * 4 = 40960 bytes. A width of 128 needs half of that and is
    // read, while 41 rows need 41984 and are refused. The width of 257 breaks the limit of the box
    // by a single column.
    const TCase cases[] = {
        {"as written", "<Thumb width=\"256\" height=\"40\"", true, 256},
        {"a smaller part of its pixels", "<Thumb width=\"128\" height=\"40\"", true, 128},
        {"one column past the box", "<Thumb width=\"257\" height=\"40\"", false, 0},
        {"a row more than its entry holds", "<Thumb width=\"256\" height=\"41\"", false, 0},
        {"4 GB of pixels", "<Thumb width=\"32000\" height=\"32000\"", false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string changed = xml;
        changed.replace(changed.find(written), written.size(), c.element);
        // The header is copied from the saved file and just the XML length is corrected. The
        // binary part is unchanged, so its length word still fits and the container stays
        // complete.
        std::vector<std::uint8_t> file(saved.begin(), saved.begin() + 20);
        SetU32At(file, 12, static_cast<std::uint32_t>(changed.size()));
        file.insert(file.end(), changed.begin(), changed.end());
        file.insert(file.end(), pack.begin(), pack.end());
        Put("changed.kvx", file);
        // The image starts at a size and colour that no case produces, so a refusal can be shown
        // to have left it untouched.
        CImage32 thumb(3, 2);
        thumb.Fill(5);
        int w = 0;
        int h = 0;
        EXPECT_EQ(PeekKvxThumbnail(thumb, Path("changed.kvx"), w, h), c.read);
        // The canvas size is delivered even when the thumbnail is refused, because it is read from
        // the XML independently of the Thumb element.
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 100);
        if (c.read) {
            EXPECT_EQ(thumb.width, c.width);
            EXPECT_EQ(thumb.height, 40);
        } else {
            EXPECT_EQ(thumb.width, 3);
            EXPECT_TRUE(thumb.IsUniform(5));
        }
    }
}

TEST_F(KvxDocumentTest, ThumbnailPeekWithoutThumbElementFailsAfterTheCanvasSize)
{
    Put("nothumb.kvx", ContainerOf("<Kvwapp width=\"33\" height=\"44\"><Layers /></Kvwapp>"));
    CImage32 thumb;
    int w = 0;
    int h = 0;
    // The return value speaks for the thumbnail alone. Callers can still use the canvas size after
    // a false result, as the two checks below show.
    EXPECT_FALSE(PeekKvxThumbnail(thumb, Path("nothumb.kvx"), w, h));
    EXPECT_EQ(w, 33);
    EXPECT_EQ(h, 44);
    // The same file opens as a document with one empty layer.
    CMangaDocument doc(nullptr, nullptr);
    TKvxReadInfo info;
    ASSERT_TRUE(LoadKvxDocument(doc, Path("nothumb.kvx"), nullptr, info, nullptr));
    EXPECT_EQ(doc.width, 33);
    // The Layers element is empty, yet the loader supplies one layer, so an opened document has at
    // least one.
    EXPECT_EQ(doc.LayerCount(), 1);
    // The XML has no CreateTime element, and the loader reports that with this flag and still
    // opens the file.
    EXPECT_EQ(info.noCreateTime, 1);
}

}  // namespace kvx_document_test
} // namespace vorn
