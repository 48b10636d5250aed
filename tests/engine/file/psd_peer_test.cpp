// PSD files between us and other programs: ours read by psd-tools and
// ImageMagick (composite and layers), GIMP and Krita (the tree and each
// layer), theirs (ImageMagick's, and ag-psd's layered files) read by us,
// CMYK through profiles checked against Little CMS's own tools. Each test
// skips with a message when its tool is absent (tools/install-deps.sh
// installs psd-tools and ImageMagick; GIMP and Krita are not installed by
// it).
#include "engine/document/compositor.h"
#include "engine/compose/colour_manager.h"
#include "engine/file/psd_codec.h"
#include "engine/file/psd_writer.h"
#include "kvx_fixture.h"
#include "psd_test_profiles.h"
#include "psd_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vorn {
namespace psd_peer_test {

using test::Append;
using test::Bytes;
using test::LayerPixel;
using test::RunTool;

// Bottom to top: a ground, a clipped multiply layer with a Japanese name, a
// hidden screen layer, a folder holding an offset overlay layer, a coloured
// 8-bit layer and an empty closed folder, and a 1-bit dodge layer. The
// ground is opaque, or fades out to the right on a transparent page, so
// that the composite has every alpha.
void BuildPeerDocument(CMangaDocument& doc, bool opaqueGround)
{
    // A failed ASSERT returns from this function alone: the test is marked as failed, but the
    // caller goes on with whatever has been built.
    ASSERT_TRUE(doc.Reset(97, 61));
    // Both CheckPsdTools and CheckImageMagick look for 350 as a fixed number, so a document given
    // to them needs this resolution.
    doc.SetResolution(350);
    doc.checkerBG = 1;
    // The number after the kind is the layer id, which the parentId fields below refer to.
    CMangaLayer* ground = Append(doc, kLayer32bpp, 1, L"ground", 97, 61);
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 97; ++x) {
            // The fading alpha loses 3 per column: 255 at x = 0, 3 at x = 84 and 0 from x = 85 to
            // the right edge. Without the max, later columns would go negative and wrap when cast
            // to unsigned.
            const TBpp32 alpha = opaqueGround ? 255 : static_cast<TBpp32>(std::max(0, 255 - x * 3));
            // Red reaches 192 at x = 96 and green 240 at y = 60. Both fit a byte, so neither
            // spills into the channel above it.
            ground->store32.SetPixel(x, y, alpha << 24 | static_cast<TBpp32>(x * 2) << 16 | static_cast<TBpp32>(y * 4) << 8 | 0x40);
        }
    CMangaLayer* mul = Append(doc, kLayer32bpp, 2, L"\u4e57\u7b97 \u30ec\u30a4\u30e4\u30fc", 97, 61);
    // Setting the bit 0x40000000 keeps alpha at 64 or more, so every scribbled pixel has a colour
    // that can be compared.
    test::Scribble(mul->store32, 10, 5, 60, 45, 11u, [](std::uint32_t v) { return v | 0x40000000u; });
    // Modes are the document's own numbers, not PSD keys: 2 is multiply, as in the table of the
    // ag-psd test.
    mul->mode = 2;
    mul->alpha = 180;
    mul->clipping = 1;
    CMangaLayer* hidden = Append(doc, kLayer32bpp, 3, L"hidden", 97, 61);
    ASSERT_TRUE(hidden->store32.FillRect(30, 20, 20, 10, 0xff10e020u));
    hidden->mode = 7;
    hidden->visible = 0;
    CMangaLayer* inner = Append(doc, kLayer32bpp, 4, L"inner", 97, 61);
    test::Scribble(inner->store32, 0, 10, 30, 20, 12u, [](std::uint32_t v) { return v | 0xff000000u; });
    // The pixels are drawn from column 0 of the store and then moved by the offset, so store and
    // page coordinates differ on this layer. Mixing up the two shows in the pixel comparisons.
    inner->ofsx = -5;
    inner->ofsy = 3;
    inner->mode = 6;
    // Points at a folder that is appended further down. Children come before their folder in the
    // layer list, so id 7 does not exist yet at this line.
    inner->parentId = 7;
    CMangaLayer* ink = Append(doc, kLayer8bpp, 5, L"ink", 97, 61);
    test::Scribble(ink->store8, 50, 30, 40, 25, 13u, [](std::uint32_t v) { return static_cast<TBpp8>(v); });
    ink->color = 0xff3366ccu;
    ink->mode = 10;
    ink->parentId = 7;
    CMangaLayer* empty = Append(doc, kLayerFolder, 6, L"empty group", 97, 61);
    empty->SetFolderOpen(false);
    empty->parentId = 7;
    CMangaLayer* folder = Append(doc, kLayerFolder, 7, L"\u30d5\u30a9\u30eb\u30c0", 97, 61);
    // Mode 0 on a folder is pass through.
    folder->mode = 0;
    CMangaLayer* top = Append(doc, kLayer1bpp, 8, L"top", 97, 61);
    // Takes bit 3 of the scribble value, so the store gets 0 or 1: v = 9 gives 1, v = 7 gives 0.
    test::Scribble(top->store1, 70, 0, 27, 20, 14u, [](std::uint32_t v) { return static_cast<TBpp1>((v >> 3) & 1); });
    top->mode = 11;
    doc.SetActiveLayer(1);
    // A guide is a direction and a position in pixels. The file counts positions in 32nds of a
    // pixel, and both of these are whole numbers of them; a finer fraction would not read back
    // exactly.
    doc.guides = {TGuide{0, 40.25}, TGuide{1, 7.0}};
    // CheckPsdTools compares the embedded profile with these bytes one for one.
    const Bytes srgb = test::SrgbProfileBytes();
    ASSERT_TRUE(doc.colorManager->SetRgbProfileData(srgb.data(), static_cast<int>(srgb.size())));
}

void BuildPeerDocument(CMangaDocument& doc)
{
    BuildPeerDocument(doc, true);
}

// One layer that a flat file cannot hold: half opacity, multiply, hidden,
// with a transparent corner.
void BuildSingleLayerDocument(CMangaDocument& doc)
{
    ASSERT_TRUE(doc.Reset(40, 30));
    doc.SetResolution(350);
    doc.checkerBG = 1;
    CMangaLayer* only = Append(doc, kLayer32bpp, 1, L"\u5f71 shade", 40, 30);
    // Pixels with x + y below 6 have no alpha: (0, 5) is transparent, (3, 3) is opaque. Red goes
    // up to 234 and green to 232, so both stay within their byte.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            only->store32.SetPixel(x, y, (x + y < 6 ? 0u : 0xff000000u) | static_cast<TBpp32>(x * 6) << 16 |
                                             static_cast<TBpp32>(y * 8) << 8 | 0x80);
    only->alpha = 128;
    only->mode = 2;
    only->visible = 0;
}

// The documents every peer reads back.
struct TPeerDocument {
    const char* what;
    // A plain function pointer, which the lambdas in the table convert to because they capture
    // nothing. One with a capture would not compile.
    void (*build)(CMangaDocument&);
};
// kSlowPeerDocuments takes entries 1 and 2 by index, so inserting or reordering entries here
// changes what GIMP and Krita are given.
const TPeerDocument kPeerDocuments[] = {
    {"layers on an opaque ground", [](CMangaDocument& d) { BuildPeerDocument(d, true); }},
    {"layers on a transparent page", [](CMangaDocument& d) { BuildPeerDocument(d, false); }},
    {"one layer at half opacity, multiply, hidden", BuildSingleLayerDocument},
};

// A composite pixel read back: alpha within one level, and what it shows
// over white within one level (readers take the merged colour as blended
// over white, so where alpha is low the colour itself is not exact).
bool SameComposite(TBpp32 ours, TBpp32 theirs)
{
    // Signed, because the difference of two unsigned alphas would wrap when theirs is the larger.
    const int a = static_cast<int>(ours >> 24);
    const int b = static_cast<int>(theirs >> 24);
    if (std::abs(a - b) > 1)
        return false;
    // Shifts 0, 8 and 16 are blue, green and red; alpha at 24 has been dealt with above.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int c = static_cast<int>((ours >> shift) & 0xff);
        const int d = static_cast<int>((theirs >> shift) & 0xff);
        // Both sides are the colour over white times 255, which avoids a division, so a limit of
        // 255 is one level. At alpha 2, colours 0 and 100 differ by 200 and pass; at alpha 255,
        // colours 10 and 12 differ by 510 and fail.
        if (std::abs((c * a + 255 * (255 - a)) - (d * b + 255 * (255 - b))) > 255)
            return false;
    }
    return true;
}

// The document's composite over transparency, as the writer stores it.
CImage32 Composite(CMangaDocument& doc)
{
    CImage32 out;
    // EXPECT rather than ASSERT, because the ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(out.Resize(doc.width, doc.height));
    CImage32 band;
    // The compositor is asked for bands of 128 rows, so the buffer has that height even when the
    // page is lower.
    EXPECT_TRUE(band.Resize(doc.width, 128));
    TCompositeOptions options;
    options.background = 0;
    // Rounds the number of bands up: 61 rows take one band, 129 rows take two. The inner loop
    // stops at the page height, so the rows left over in the last band are not copied.
    for (int b = 0; b * 128 < doc.height; ++b) {
        doc.compositor->CompositeBand(band, options, b, 0);
        for (int y = 0; y < 128 && b * 128 + y < doc.height; ++y)
            std::memcpy(out.PixelPtr(0, b * 128 + y), band.PixelPtr(0, y), static_cast<std::size_t>(doc.width) * 4);
    }
    doc.ReleaseCompositeTiles();
    return out;
}

// Turns the tools' byte order R, G, B, A into a TBpp32 with alpha on top: 10 20 30 ff becomes
// 0xff102030. The shifts give the same value on any machine. Four bytes are read from p, so
// callers check the size of the buffer first.
TBpp32 FromRgba(const std::uint8_t* p)
{
    return TBpp32{p[3]} << 24 | TBpp32{p[0]} << 16 | TBpp32{p[1]} << 8 | p[2];
}

// Gives each test a temporary directory of its own, through which files pass to and from the tools
// and which goes away with the fixture. Fixed names such as ours.psd are used again for each
// document in a loop, so a check has to be done with its files before the next one starts.
class PsdPeerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests need not check the
    // directory again.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString File(const QString& name) const { return dir_.filePath(name); }
    // The document written by us and read by psd-tools: resources, the
    // tree with names, keys and flags, each layer's pixels, the composite.
    void CheckPsdTools(const QString& python, CMangaDocument& doc);
    // The same read by ImageMagick: size, mode, resolution, composite and
    // every record's geometry and pixels.
    void CheckImageMagick(const QString& convert, const QString& identify, CMangaDocument& doc);

    QTemporaryDir dir_;
};

// Takes the PSD path and an output directory. Pixels go out as RGBA files without a header, so
// their sizes travel in the JSON on standard output with the names, flags and resources. The seen
// set lists a layer once even if descendants() yields it twice. Resources 1005, 1032 and 1039 are
// the resolution, the guides and the ICC profile; the resolution is 16.16 fixed point, hence the
// division by 65536.
constexpr char kPsdToolsDump[] = R"PY(
import sys, json
import numpy as np
from psd_tools import PSDImage
psd = PSDImage.open(sys.argv[1])
out = sys.argv[2]
layers = []
seen = set()
for l in psd.descendants():
    if id(l) in seen:
        continue
    seen.add(id(l))
    e = {'name': l.name, 'group': l.is_group(), 'opacity': l.opacity, 'visible': l.visible,
         'clipping': bool(l.clipping_layer), 'bbox': list(l.bbox),
         'key': l.blend_mode.value.decode('latin-1') if l.blend_mode is not None else '',
         'parent': l.parent.name if l.parent is not psd else ''}
    if not l.is_group():
        a = np.asarray(l.topil().convert('RGBA'), dtype=np.uint8)
        f = '%s/layer%d.rgba' % (out, len(layers))
        a.tofile(f)
        e['file'] = f
        e['size'] = [int(a.shape[1]), int(a.shape[0])]
    layers.append(e)
np.asarray(psd.topil().convert('RGBA'), dtype=np.uint8).tofile(out + '/merged.rgba')
r = psd.image_resources.get_data(1005)
g = psd.image_resources.get_data(1032)
icc = psd.image_resources.get_data(1039)
print(json.dumps({'layers': layers, 'mode': int(psd.color_mode), 'size': list(psd.size),
                  'dpi': r.horizontal / 65536.0 if r is not None else 0,
                  'guides': [list(x) for x in g.data] if g is not None else [],
                  'icc': icc.hex() if icc is not None else ''}))
)PY";

// Writes the file, runs the dump once, then compares resources, tree, layer pixels and merged
// image in that order. Layers are paired by name, so the document must not use a name twice.
void PsdPeerTest::CheckPsdTools(const QString& python, CMangaDocument& doc)
{
    const QString path = File(QStringLiteral("ours.psd"));
    ASSERT_TRUE(WritePsd(path.toStdWString(), doc, TPsdSaveOptions(), nullptr, nullptr, nullptr));

    // After -c, sys.argv[0] is the option itself, which makes the path argv[1] and the directory
    // argv[2], as the script expects.
    const test::TToolRun run = RunTool(python, {QStringLiteral("-c"), QString::fromLatin1(kPsdToolsDump), path, dir_.path()});
    ASSERT_TRUE(run.ok) << run.err.toStdString();
    const QJsonObject info = QJsonDocument::fromJson(run.out).object();
    // Colour mode 3 in a PSD header is RGB.
    EXPECT_EQ(info[QStringLiteral("mode")].toInt(), 3);
    EXPECT_EQ(info[QStringLiteral("size")].toArray()[0].toInt(), doc.width);
    // An exact comparison of doubles works here: 350 is stored as 22937600, and dividing that by
    // 65536 leaves no remainder.
    EXPECT_EQ(info[QStringLiteral("dpi")].toDouble(), 350.0);
    const QJsonArray guides = info[QStringLiteral("guides")].toArray();
    ASSERT_EQ(guides.size(), static_cast<int>(doc.guides.size()));
    for (int g = 0; g < guides.size(); ++g) {
        // The script lists position before direction, the reverse of TGuide. A position of 40.25
        // is expected as 1288, one of 7.0 as 224.
        EXPECT_EQ(guides[g].toArray()[0].toInt(), static_cast<int>(doc.guides[static_cast<std::size_t>(g)].pos * 32));
        EXPECT_EQ(guides[g].toArray()[1].toInt(), doc.guides[static_cast<std::size_t>(g)].dir);
    }
    // The script sends the profile as lower-case hex, since JSON has no raw bytes, and toHex
    // writes the same form. With no profile in the file it prints an empty string, which matches
    // an empty vector here.
    const std::vector<std::uint8_t>& icc = doc.colorManager->GetRgbProfileData();
    EXPECT_EQ(info[QStringLiteral("icc")].toString(),
              QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(icc.data()), static_cast<int>(icc.size())).toHex()));

    // Keyed by name because the script's listing order need not be ours. Two layers of one name
    // would fall into a single entry, which the size check below then catches.
    std::map<std::wstring, QJsonObject> byName;
    for (const QJsonValue v : info[QStringLiteral("layers")].toArray())
        byName[v.toObject()[QStringLiteral("name")].toString().toStdWString()] = v.toObject();
    ASSERT_EQ(byName.size(), static_cast<std::size_t>(doc.LayerCount()));
    for (int i = 0; i < doc.LayerCount(); ++i) {
        const CMangaLayer& layer = *doc.GetLayer(i);
        SCOPED_TRACE(QString::fromStdWString(layer.name).toStdString());
        // Has to come before the lookup: operator[] would insert an empty object for a missing
        // name, and each later check would fail for a misleading reason.
        ASSERT_EQ(byName.count(layer.name), 1u);
        const QJsonObject& e = byName[layer.name];
        EXPECT_EQ(e[QStringLiteral("group")].toBool(), layer.IsFolder());
        EXPECT_EQ(e[QStringLiteral("key")].toString().toStdString(), PsdBlendModeKey(layer));
        EXPECT_EQ(e[QStringLiteral("opacity")].toInt(), layer.alpha);
        EXPECT_EQ(e[QStringLiteral("visible")].toBool(), layer.visible != 0);
        EXPECT_EQ(e[QStringLiteral("clipping")].toBool(), layer.clipping != 0);
        // No layer is found for a parent id at the top level. The script gives such layers an
        // empty parent name, so the expected value is an empty string too.
        const CMangaLayer* parent = doc.FindLayerById(layer.parentId);
        EXPECT_EQ(e[QStringLiteral("parent")].toString().toStdWString(), parent ? parent->name : std::wstring());
        if (layer.IsFolder())
            continue;
        // The box begins with left and top in page coordinates, so pixel (x, y) of the dump lies
        // at (x0 + x, y0 + y) on the page. Both can be negative for a layer that reaches past the
        // edge.
        const QJsonArray bbox = e[QStringLiteral("bbox")].toArray();
        const int x0 = bbox[0].toInt();
        const int y0 = bbox[1].toInt();
        const int w = e[QStringLiteral("size")].toArray()[0].toInt();
        const int h = e[QStringLiteral("size")].toArray()[1].toInt();
        const Bytes pixels = test::LoadFileBytes(e[QStringLiteral("file")].toString());
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(w) * h * 4);
        // Answers in page coordinates and in 32-bit colour for every layer kind, so the 8-bit and
        // 1-bit layers go through the same comparison as the 32-bit ones.
        const test::CWrittenLayer written(layer);
        // Mismatches are counted and checked once. A check on each pixel could print thousands of
        // lines for one fault.
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                differing += FromRgba(&pixels[(static_cast<std::size_t>(y) * w + x) * 4]) == written.Pixel(x0 + x, y0 + y) ? 0 : 1;
        EXPECT_EQ(differing, 0);
    }

    // Composited again from the document in memory, so the expected image does not come from the
    // file under test.
    const CImage32 composite = Composite(doc);
    const Bytes merged = test::LoadFileBytes(dir_.filePath(QStringLiteral("merged.rgba")));
    ASSERT_EQ(merged.size(), static_cast<std::size_t>(doc.width) * doc.height * 4);
    // Layer pixels had to match exactly; the merged image is compared through SameComposite, which
    // allows for the blend with white that readers undo.
    int differing = 0;
    for (int y = 0; y < doc.height; ++y)
        for (int x = 0; x < doc.width; ++x)
            differing += SameComposite(composite.GetPixel(x, y),
                                       FromRgba(&merged[(static_cast<std::size_t>(y) * doc.width + x) * 4])) ? 0 : 1;
    EXPECT_EQ(differing, 0) << "the merged image is our composite";
}

TEST_F(PsdPeerTest, PsdToolsReadsOurTreeNamesKeysFlagsAndPixels)
{
    const QString python = test::PythonWithPsdTools();
    if (python.isEmpty())
        GTEST_SKIP() << "python3-psd-tools is not installed";
    // A failed ASSERT in CheckPsdTools ends that call alone, so the remaining documents are still
    // checked and the trace tells which one failed.
    for (const TPeerDocument& d : kPeerDocuments) {
        SCOPED_TRACE(d.what);
        CMangaDocument doc(nullptr, nullptr);
        d.build(doc);
        CheckPsdTools(python, doc);
    }
}

// Goes by image number where CheckPsdTools goes by name. ParseOutline reads the list of records
// from the same file, which tells what each numbered image is and where it should lie.
void PsdPeerTest::CheckImageMagick(const QString& convert, const QString& identify, CMangaDocument& doc)
{
    const QString path = File(QStringLiteral("ours.psd"));
    ASSERT_TRUE(WritePsd(path.toStdWString(), doc, TPsdSaveOptions(), nullptr, nullptr, nullptr));

    // The suffix [0] limits the report to the merged image; otherwise every record would be
    // described as well, and the text checks could match the wrong one.
    const test::TToolRun verbose = RunTool(identify, {QStringLiteral("-verbose"), path + QStringLiteral("[0]")});
    ASSERT_TRUE(verbose.ok) << verbose.err.toStdString();
    const QString text = QString::fromUtf8(verbose.out);
    EXPECT_TRUE(text.contains(QStringLiteral("Geometry: %1x%2+0+0").arg(doc.width).arg(doc.height))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Colorspace: sRGB")));
    EXPECT_TRUE(text.contains(QStringLiteral("Resolution: 350x350")));

    // Image 0 is the merged image, image n the n-th record from the bottom
    // (folder ends included): the records' page geometry and pixels.
    const test::TToolRun pages = RunTool(identify, {QStringLiteral("-format"), QStringLiteral("%w %h %X %Y\n"), path});
    ASSERT_TRUE(pages.ok);
    // The format ends each entry with a newline, so the split leaves an empty last part. It has to
    // go for the count below to be right.
    const QStringList lines = QString::fromUtf8(pages.out).split('\n', Qt::SkipEmptyParts);
    test::TFileOutline outline;
    ASSERT_TRUE(test::ParseOutline(test::LoadFileBytes(path), outline));
    // One line more than there are records, because the merged image comes first.
    ASSERT_EQ(lines.size(), static_cast<int>(outline.records.size()) + 1);

    // Raw RGBA without a header on standard output, with eight bits a channel whatever depth
    // ImageMagick works in.
    const test::TToolRun mergedRun = RunTool(convert, {path + QStringLiteral("[0]"), QStringLiteral("-depth"),
                                                        QStringLiteral("8"), QStringLiteral("rgba:-")});
    ASSERT_TRUE(mergedRun.ok);
    const int pixels = doc.width * doc.height;
    ASSERT_EQ(mergedRun.out.size(), pixels * 4);
    const CImage32 composite = Composite(doc);
    int differing = 0;
    // One index walks the page row by row: on a page 97 wide, i = 100 is column 3 of row 1.
    for (int i = 0; i < pixels; ++i) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(mergedRun.out.constData()) + 4 * i;
        differing += SameComposite(composite.GetPixel(i % doc.width, i / doc.width), FromRgba(p)) ? 0 : 1;
    }
    EXPECT_EQ(differing, 0) << "the merged image is our composite, transparency included";

    // Records in file order with the layer each one comes from.
    int layerIndex = 0;
    // layerIndex moves forward and is never reset. That works because records and layers both run
    // bottom to top with a folder after its contents.
    for (std::size_t r = 0; r < outline.records.size(); ++r) {
        const test::TFileRecord& record = outline.records[r];
        // Section 3 is the record that bounds a folder's contents. It stands for no layer of ours
        // but still takes an image number, so r moves on while layerIndex stays.
        if (record.section == 3)
            continue;
        while (layerIndex < doc.LayerCount() &&
               QString::fromStdWString(doc.GetLayer(layerIndex)->name).toStdU16String() != record.unicode)
            ++layerIndex;
        // The search stops at the end of the list when no further layer has the record's name, so
        // a renamed or misplaced record ends up here.
        ASSERT_LT(layerIndex, doc.LayerCount());
        const CMangaLayer& layer = *doc.GetLayer(layerIndex);
        SCOPED_TRACE(QString::fromStdWString(layer.name).toStdString());
        const QStringList page = lines[static_cast<int>(r) + 1].split(' ');
        const int w = page[0].toInt();
        const int h = page[1].toInt();
        const int x0 = page[2].toInt();
        const int y0 = page[3].toInt();
        EXPECT_EQ(w, record.right - record.left);
        EXPECT_EQ(x0, record.left);
        EXPECT_EQ(y0, record.top);
        if (layer.IsFolder())
            continue;
        const test::TToolRun raw = RunTool(convert, {path + QStringLiteral("[%1]").arg(r + 1), QStringLiteral("-depth"),
                                                      QStringLiteral("8"), QStringLiteral("rgba:-")});
        ASSERT_TRUE(raw.ok);
        ASSERT_EQ(raw.out.size(), w * h * 4);
        const test::CWrittenLayer written(layer);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const auto* p = reinterpret_cast<const std::uint8_t*>(raw.out.constData()) + 4 * (y * w + x);
                const TBpp32 expected = written.Pixel(x0 + x, y0 + y);
                // ImageMagick folds the layer opacity into alpha.
                const int alpha = static_cast<int>((expected >> 24) * layer.alpha + 127) / 255;
                // Adding 127 before the division rounds the product: alpha 200 in a layer at 180
                // gives 36127 / 255 = 141. One level either way is allowed in case the tool rounds
                // differently. Colour is left out where the resulting alpha is 0, since nothing of
                // it shows.
                const bool same = std::abs(p[3] - alpha) <= 1 &&
                                  (alpha == 0 || (FromRgba(p) & 0xffffffu) == (expected & 0xffffffu));
                wrong += same ? 0 : 1;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(PsdPeerTest, ImageMagickReadsOurSizeModeAndPixels)
{
    const QString convert = test::MagickTool("convert");
    const QString identify = test::MagickTool("identify");
    if (convert.isEmpty() || identify.isEmpty())
        GTEST_SKIP() << "ImageMagick is not installed";
    for (const TPeerDocument& d : kPeerDocuments) {
        SCOPED_TRACE(d.what);
        CMangaDocument doc(nullptr, nullptr);
        d.build(doc);
        CheckImageMagick(convert, identify, doc);
    }

    // The flat forms: greyscale and bitmap mode.
    for (const std::uint32_t kind : {kLayer8bpp, kLayer1bpp}) {
        CMangaDocument flat(nullptr, nullptr);
        // A width of 45 is not a whole number of bytes: a packed bitmap row takes 6 bytes and
        // leaves 3 bits unused, so a reader or writer that miscounts rows is caught.
        ASSERT_TRUE(flat.Reset(45, 17));
        CMangaLayer* layer = Append(flat, kind, 0, test::DefaultLayerName().c_str(), 45, 17);
        // Both stores are scribbled whatever the kind. The expected value below is taken from the
        // one that belongs to the kind being tested.
        test::Scribble(layer->store8, 0, 0, 45, 17, 21u, [](std::uint32_t v) { return static_cast<TBpp8>(v); });
        test::Scribble(layer->store1, 0, 0, 45, 17, 22u, [](std::uint32_t v) { return static_cast<TBpp1>(v & 1); });
        const QString flatPath = File(QStringLiteral("flat.psd"));
        ASSERT_TRUE(WritePsd(flatPath.toStdWString(), flat, TPsdSaveOptions(), nullptr, nullptr, nullptr));
        const test::TToolRun info = RunTool(identify, {QStringLiteral("-verbose"), flatPath});
        ASSERT_TRUE(info.ok);
        // Holds for both forms: ImageMagick reports a bitmap as grey too, which is why one export
        // as gray serves the two.
        EXPECT_TRUE(QString::fromUtf8(info.out).contains(QStringLiteral("Colorspace: Gray")));
        const test::TToolRun grey = RunTool(convert, {flatPath, QStringLiteral("-depth"), QStringLiteral("8"),
                                                       QStringLiteral("gray:-")});
        ASSERT_TRUE(grey.ok);
        ASSERT_EQ(grey.out.size(), 45 * 17);
        int wrong = 0;
        for (int i = 0; i < 45 * 17; ++i) {
            // QByteArray holds char, which may be signed; without the cast a grey of 200 could
            // come out as -56.
            const int v = static_cast<std::uint8_t>(grey.out[i]);
            // Our stores count ink, the export counts light. An 8-bit value of 255 is expected as
            // 0, a set bit as 0 and a clear bit as 255.
            const int expected = kind == kLayer8bpp ? 255 - layer->store8.GetPixel(i % 45, i / 45)
                                                    : (layer->store1.GetPixel(i % 45, i / 45) ? 0 : 255);
            wrong += v == expected ? 0 : 1;
        }
        EXPECT_EQ(wrong, 0) << (kind == kLayer8bpp ? "grey" : "bitmap");
    }
}

// Pixels of an image file as ImageMagick exports them: width, height and
// RGBA bytes.
struct TExport {
    // Stays 0 when the export failed, which is how callers tell.
    int width = 0;
    int height = 0;
    QByteArray rgba;
};

// Runs the tool twice, once for the size and once for the raw pixels, which carry no size of their
// own. A failure comes back as an empty TExport instead of an assertion, so callers check the
// width before they touch the bytes.
TExport MagickExport(const QString& convert, const QString& identify, const QString& image)
{
    TExport e;
    const test::TToolRun size = RunTool(identify, {QStringLiteral("-format"), QStringLiteral("%w %h"), image});
    const QStringList parts = QString::fromUtf8(size.out).split(' ');
    // Also turns away a file of several images given without an index: their sizes would be
    // printed run together and split into more than two parts.
    if (!size.ok || parts.size() != 2)
        return e;
    const test::TToolRun raw = RunTool(convert, {image, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgba:-")});
    if (!raw.ok)
        return e;
    e.width = parts[0].toInt();
    e.height = parts[1].toInt();
    e.rgba = raw.out;
    return e;
}

TEST_F(PsdPeerTest, ImageMagickFilesOpenWithItsOwnPixels)
{
    const QString convert = test::MagickTool("convert");
    const QString identify = test::MagickTool("identify");
    if (convert.isEmpty() || identify.isEmpty())
        GTEST_SKIP() << "ImageMagick is not installed";
    // Columns 0 to 39 are opaque; the rest have alpha 100 in the top row to 128 in the bottom one.
    // Red and green stay below 256 by themselves, but the product for blue reaches 52 * 28 = 1456
    // and needs the mask.
    QImage source(53, 29, QImage::Format_ARGB32);
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 53; ++x)
            source.setPixel(x, y, qRgba(x * 4, y * 8, (x * y) & 0xff, x < 40 ? 255 : 100 + y));
    const QString png = File(QStringLiteral("source.png"));
    ASSERT_TRUE(source.save(png));

    const struct {
        const char* what;
        QStringList args;
        // The colour mode expected in the PSD header: 1 is greyscale, 3 is RGB and 4 is CMYK.
        int mode;
    } cases[] = {
        {"RGB with transparency", {}, 3},
        {"RGB opaque", {QStringLiteral("-alpha"), QStringLiteral("off")}, 3},
        {"greyscale", {QStringLiteral("-colorspace"), QStringLiteral("Gray"), QStringLiteral("-alpha"), QStringLiteral("off")}, 1},
        {"CMYK", {QStringLiteral("-alpha"), QStringLiteral("off"), QStringLiteral("-colorspace"), QStringLiteral("CMYK")}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString psd = File(QStringLiteral("theirs.psd"));
        // ImageMagick applies its arguments in order, so the input comes first and the output
        // last. RLE has to be asked for, because the ZIP channels it would write otherwise are
        // refused, as the end of this test shows.
        QStringList args = {png};
        args << c.args << QStringLiteral("-depth") << QStringLiteral("8") << QStringLiteral("-compress")
             << QStringLiteral("RLE") << psd;
        ASSERT_TRUE(RunTool(convert, args).ok);
        test::TFileOutline outline;
        ASSERT_TRUE(test::ParseOutline(test::LoadFileBytes(psd), outline));
        // Makes sure that the tool wrote the mode this case is about; a file quietly saved as RGB
        // would otherwise pass as the CMYK case.
        EXPECT_EQ(outline.mode, c.mode);

        CMangaDocument doc(nullptr, nullptr);
        TPsdOpenOptions options;
        ASSERT_TRUE(ReadPsd(psd.toStdWString(), doc, options, nullptr)) << PsdErrorText(options.error);
        EXPECT_EQ(doc.width, 53);
        // A file without layer records opens as a single layer made from the merged image, hence
        // at least 1.
        ASSERT_EQ(doc.LayerCount(), std::max<int>(1, static_cast<int>(outline.records.size())));
        // ImageMagick's own export of what the file shows: the one layer,
        // or the merged image when there are no layer records.
        const QString index = outline.records.empty() ? QStringLiteral("[0]") : QStringLiteral("[1]");
        const TExport theirs = MagickExport(convert, identify, psd + index);
        // Fails on an empty export as well, before the loop reads from its bytes.
        ASSERT_EQ(theirs.width, 53);
        // Brings whatever layer kind the file opened as to 32 bits, so one comparison serves all
        // the cases.
        doc.ConvertAllTo32bpp();
        const CMangaLayer& layer = *doc.GetLayer(0);
        int wrong = 0;
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 53; ++x) {
                const auto* p = reinterpret_cast<const std::uint8_t*>(theirs.rgba.constData()) + 4 * (y * 53 + x);
                const TBpp32 ours = LayerPixel(layer, x, y);
                // CMYK is converted to RGB on both sides, and the two roundings may differ by a
                // level. The other modes have to match exactly.
                const int tolerance = c.mode == 4 ? 1 : 0;
                bool same = std::abs(static_cast<int>(ours >> 24) - p[3]) <= tolerance;
                // Export channels 0, 1 and 2 are red, green and blue, found in our pixel at shifts
                // 16, 8 and 0. The loop ends at the first mismatch and does not run at all where
                // the export is fully transparent.
                for (int ch = 0; ch < 3 && same && p[3] != 0; ++ch)
                    same = std::abs(static_cast<int>((ours >> (16 - 8 * ch)) & 0xff) - p[ch]) <= tolerance;
                wrong += same ? 0 : 1;
            }
        EXPECT_EQ(wrong, 0);
    }

    // Sixteen bits per channel, and ZIP-compressed channels (what it writes
    // from a PNG by default), are refused with their reasons.
    const struct {
        QStringList args;
        EPsdError error;
    } refused[] = {
        {{QStringLiteral("-depth"), QStringLiteral("16"), QStringLiteral("-compress"), QStringLiteral("RLE")},
         EPsdError::kUnsupportedDepth},
        {{QStringLiteral("-depth"), QStringLiteral("8")}, EPsdError::kUnsupportedCompression},
    };
    for (const auto& r : refused) {
        const QString other = File(QStringLiteral("other.psd"));
        // Must succeed, or the read below would fail for want of a file and not for the reason
        // being tested.
        ASSERT_TRUE(RunTool(convert, QStringList{png} << r.args << other).ok);
        CMangaDocument doc(nullptr, nullptr);
        TPsdOpenOptions options;
        EXPECT_FALSE(ReadPsd(other.toStdWString(), doc, options, nullptr));
        EXPECT_EQ(options.error, r.error);
    }
}

// Sends the same ink values along two routes: our reader's conversion, and tificc's with the same
// profile. The step from RGB to CMYK comes before the two part, so how ImageMagick did it does not
// affect the result.
TEST_F(PsdPeerTest, CmykThroughItsProfileMatchesLittleCms)
{
    const QString convert = test::MagickTool("convert");
    const QString tificc = QStandardPaths::findExecutable(QStringLiteral("tificc"));
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick is not installed";
    if (tificc.isEmpty())
        GTEST_SKIP() << "liblcms2-utils (tificc) is not installed";
    const QString srgbPath = File(QStringLiteral("srgb.icc"));
    const QString cmykPath = File(QStringLiteral("cmyk.icc"));
    ASSERT_TRUE(test::SaveFileBytes(srgbPath, test::SrgbProfileBytes()));
    ASSERT_TRUE(test::SaveFileBytes(cmykPath, test::MakeCmykProfile()));
    QImage source(40, 24, QImage::Format_RGB32);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
            source.setPixel(x, y, qRgb(x * 6, y * 10, 255 - x * 3));
    const QString png = File(QStringLiteral("source.png"));
    ASSERT_TRUE(source.save(png));
    const QString psd = File(QStringLiteral("cmyk.psd"));
    // The first profile says what the PNG's colours mean; the second converts them to CMYK and is
    // embedded in the file. Swapping the two would change the conversion.
    ASSERT_TRUE(RunTool(convert, {png, QStringLiteral("-profile"), srgbPath, QStringLiteral("-profile"), cmykPath,
                                  QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("-compress"),
                                  QStringLiteral("RLE"), psd})
                    .ok);

    CMangaDocument doc(nullptr, nullptr);
    TPsdOpenOptions options;
    ASSERT_TRUE(ReadPsd(psd.toStdWString(), doc, options, nullptr)) << PsdErrorText(options.error);
    // Compared for equality, so any further warning fails the test as well.
    EXPECT_EQ(options.warnings, kPsdWarnCmykProfileToSrgb) << "no monitor profile: converted for sRGB";
    EXPECT_TRUE(doc.colorManager->HasCmykProfile());
    EXPECT_EQ(doc.colorManager->GetCmykProfileName(), "Test CMYK");

    // The same CMYK values through tificc with the same profile and intent.
    const QString tiff = File(QStringLiteral("cmyk.tif"));
    const QString back = File(QStringLiteral("back.tif"));
    // The ink values are taken from the PSD itself as raw bytes, four to a pixel, and then wrapped
    // in a plain TIFF because that is what tificc reads.
    const test::TToolRun ink = RunTool(convert, {psd + QStringLiteral("[0]"), QStringLiteral("-depth"),
                                                  QStringLiteral("8"), QStringLiteral("cmyk:-")});
    ASSERT_TRUE(ink.ok);
    ASSERT_EQ(ink.out.size(), 40 * 24 * 4);
    ASSERT_TRUE(test::SaveFileBytes(tiff, test::PlainTiff(40, 24, 4, ink.out)));
    // -t0 is the perceptual intent, -i names the input profile and *sRGB is the sRGB profile built
    // into Little CMS. If the reader converts with another intent, this argument has to follow.
    const test::TToolRun applied =
        RunTool(tificc, {QStringLiteral("-t0"), QStringLiteral("-i") + cmykPath, QStringLiteral("-o*sRGB"), tiff, back});
    ASSERT_TRUE(applied.ok) << applied.err.toStdString();
    const test::TToolRun raw = RunTool(convert, {back, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgb:-")});
    ASSERT_TRUE(raw.ok);
    ASSERT_EQ(raw.out.size(), 40 * 24 * 3);
    const CMangaLayer& layer = *doc.GetLayer(0);
    int wrong = 0;
    // Counts channels, not pixels, so one wrong pixel can add up to 3. Alpha is not compared, as
    // the export has three channels.
    for (int i = 0; i < 40 * 24; ++i) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(raw.out.constData()) + 3 * i;
        const TBpp32 ours = LayerPixel(layer, i % 40, i / 40);
        for (int ch = 0; ch < 3; ++ch)
            wrong += std::abs(static_cast<int>((ours >> (16 - 8 * ch)) & 0xff) - p[ch]) <= 1 ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0);
}

// --- ag-psd ------------------------------------------------------------------------------

QString AgPsdModules()
{
    // The environment variable comes first, and an empty value counts as unset. Whether the
    // directory exists is not checked here; the test looks for the package in it and skips if
    // there is none.
    const QByteArray env = qgetenv("VORN_AG_PSD_MODULES");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QDir(QStringLiteral(VORN_TEST_DATA_DIR "/../../tools/ag-psd/node_modules")).absolutePath();
}

// Writes a layered file with ag-psd (groups, Unicode names, every blend
// mode it knows, opacity, hidden and clipped layers), then reads it back
// with ag-psd and dumps what ag-psd itself makes of every layer.
constexpr char kAgPsdScript[] = R"JS(
const fs = require('fs');
const { writePsdBuffer, readPsd, initializeCanvas } = require('ag-psd');
initializeCanvas(() => { throw new Error('no canvas'); },
                 (w, h) => ({ width: w, height: h, data: new Uint8ClampedArray(w * h * 4) }));
const out = process.argv[process.argv.length - 1];
function image(w, h, seed) {
  const d = new Uint8ClampedArray(w * h * 4);
  let s = seed;
  for (let i = 0; i < d.length; i++) { s = (s * 1103515245 + 12345) >>> 0; d[i] = (s >>> 16) & 255; }
  return { width: w, height: h, data: d };
}
const modes = ['normal', 'dissolve', 'darken', 'multiply', 'color burn', 'linear burn', 'darker color',
  'lighten', 'screen', 'color dodge', 'linear dodge', 'lighter color', 'overlay', 'soft light', 'hard light',
  'vivid light', 'linear light', 'pin light', 'hard mix', 'difference', 'exclusion', 'subtract', 'divide',
  'hue', 'saturation', 'color', 'luminosity'];
const modeLayers = modes.map((m, i) => ({ name: 'mode ' + m, blendMode: m, left: i, top: i % 7,
  imageData: image(3 + (i % 4), 2 + (i % 3), 100 + i) }));
const psd = { width: 61, height: 33, imageData: image(61, 33, 1), children: [
  { name: 'base', left: 0, top: 0, imageData: image(61, 33, 2) },
  { name: 'clipped \u00e9t\u00e9', clipping: true, opacity: 0.6, left: 10, top: 5, imageData: image(20, 9, 3) },
  { name: '\u30b0\u30eb\u30fc\u30d7', opened: true, blendMode: 'pass through', children: [
    { name: '\u4e2d\u8eab', left: -4, top: 20, imageData: image(15, 20, 4) },
    { name: 'closed \u7a7a', opened: false, blendMode: 'multiply', children: [
      { name: 'deep', hidden: true, left: 40, top: 1, imageData: image(30, 4, 5) } ] },
  ] },
  { name: 'modes', opened: true, children: modeLayers },
] };
fs.writeFileSync(out + '/ag.psd', writePsdBuffer(psd, { generateThumbnail: false }));
const back = readPsd(fs.readFileSync(out + '/ag.psd'), { useImageData: true });
const list = [];
function walk(node, parent) {
  for (const c of node.children || []) {
    const e = { name: c.name, parent, group: !!c.children, blendMode: c.blendMode || 'normal',
      opacity: c.opacity === undefined ? 1 : c.opacity, hidden: !!c.hidden, clipping: !!c.clipping,
      left: c.left || 0, top: c.top || 0 };
    if (c.imageData) {
      e.width = c.imageData.width; e.height = c.imageData.height;
      e.file = out + '/ag' + list.length + '.rgba';
      fs.writeFileSync(e.file, Buffer.from(c.imageData.data.buffer));
    }
    list.push(e);
    walk(c, c.name);
  }
}
walk(back, '');
console.log(JSON.stringify(list));
)JS";

TEST_F(PsdPeerTest, AgPsdLayeredFilesOpenWithTheirTreeAndPixels)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        GTEST_SKIP() << "node is not installed";
    const QString modules = AgPsdModules();
    if (!QFileInfo::exists(modules + QStringLiteral("/ag-psd/package.json")))
        GTEST_SKIP() << "ag-psd is not installed (bash tools/install-ag-psd.sh puts it in tools/ag-psd)";
    // A script passed with -e has no file whose folder could be searched, so require finds ag-psd
    // through this variable. It is set for the whole test process and stays set afterwards.
    qputenv("NODE_PATH", modules.toLocal8Bit());
    // The -- ends node's own options. The script takes its last argument as the output directory,
    // so that has to remain at the end.
    const test::TToolRun run = RunTool(node, {QStringLiteral("-e"), QString::fromLatin1(kAgPsdScript),
                                              QStringLiteral("--"), dir_.path()});
    ASSERT_TRUE(run.ok) << run.err.toStdString();
    const QJsonArray list = QJsonDocument::fromJson(run.out).array();
    // Keeps an empty or unreadable list from passing, since the loop below would then check
    // nothing. The script makes 34 entries: 27 mode layers, their folder and 6 others.
    ASSERT_GT(list.size(), 30);

    CMangaDocument doc(nullptr, nullptr);
    TPsdOpenOptions options;
    ASSERT_TRUE(ReadPsd(dir_.filePath(QStringLiteral("ag.psd")).toStdWString(), doc, options, nullptr))
        << PsdErrorText(options.error);
    EXPECT_EQ(doc.width, 61);
    // Folders count as layers on both sides, so the totals agree without any adjustment.
    ASSERT_EQ(doc.LayerCount(), list.size());

    // ag-psd's mode names of the keys we know; the rest read as normal.
    const std::map<QString, int> known = {
        {QStringLiteral("pass through"), 0}, {QStringLiteral("normal"), 1},      {QStringLiteral("multiply"), 2},
        {QStringLiteral("linear dodge"), 3}, {QStringLiteral("divide"), 5},      {QStringLiteral("overlay"), 6},
        {QStringLiteral("screen"), 7},       {QStringLiteral("lighten"), 8},     {QStringLiteral("darken"), 9},
        {QStringLiteral("difference"), 10},  {QStringLiteral("color dodge"), 11}, {QStringLiteral("color burn"), 12},
        {QStringLiteral("soft light"), 13},  {QStringLiteral("hard light"), 14}, {QStringLiteral("hue"), 15},
        {QStringLiteral("saturation"), 16},  {QStringLiteral("color"), 17},      {QStringLiteral("luminosity"), 18},
    };
    // Holds pointers to the document's own layers, so no layer may be added or removed while the
    // map is in use.
    std::map<std::wstring, const CMangaLayer*> ours;
    for (int i = 0; i < doc.LayerCount(); ++i)
        ours[doc.GetLayer(i)->name] = doc.GetLayer(i);
    int modesSeen = 0;
    for (const QJsonValue v : list) {
        const QJsonObject e = v.toObject();
        const std::wstring name = e[QStringLiteral("name")].toString().toStdWString();
        SCOPED_TRACE(e[QStringLiteral("name")].toString().toStdString());
        ASSERT_EQ(ours.count(name), 1u);
        const CMangaLayer& layer = *ours[name];
        EXPECT_EQ(layer.IsFolder(), e[QStringLiteral("group")].toBool());
        const CMangaLayer* parent = doc.FindLayerById(layer.parentId);
        EXPECT_EQ(parent ? QString::fromStdWString(parent->name) : QString(), e[QStringLiteral("parent")].toString());
        const QString mode = e[QStringLiteral("blendMode")].toString();
        const auto k = known.find(mode);
        // Ten of the script's 27 modes, among them dissolve, vivid light and subtract, are not in
        // the table and have to open as 1, normal.
        EXPECT_EQ(layer.mode, k == known.end() ? 1 : k->second) << mode.toStdString();
        // rfind with position 0 asks whether the name begins with "mode " and its space. The
        // folder called modes does not match and is not counted.
        modesSeen += name.rfind(L"mode ", 0) == 0 ? 1 : 0;
        // Turns ag-psd's 0 to 1 back into a level, rounding to the nearest: 0.6 becomes 153.5 and
        // is cut to 153.
        EXPECT_EQ(layer.alpha, static_cast<int>(e[QStringLiteral("opacity")].toDouble() * 255 + 0.5));
        EXPECT_EQ(layer.visible == 0, e[QStringLiteral("hidden")].toBool());
        EXPECT_EQ(layer.clipping != 0, e[QStringLiteral("clipping")].toBool());
        // Folders have no image, so the script gives them no file.
        if (!e.contains(QStringLiteral("file")))
            continue;
        const int w = e[QStringLiteral("width")].toInt();
        const int h = e[QStringLiteral("height")].toInt();
        // One layer starts at -4, so its comparison begins left of the page: pixels beyond the
        // edge have to survive the read as well.
        const int x0 = e[QStringLiteral("left")].toInt();
        const int y0 = e[QStringLiteral("top")].toInt();
        const Bytes pixels = test::LoadFileBytes(e[QStringLiteral("file")].toString());
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(w) * h * 4);
        int wrong = 0;
        // Exact equality, including the colour under a zero alpha, which is stricter than
        // SameLayerPixel.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                wrong += LayerPixel(layer, x0 + x, y0 + y) == FromRgba(&pixels[(static_cast<std::size_t>(y) * w + x) * 4]) ? 0 : 1;
        EXPECT_EQ(wrong, 0);
    }
    // The length of the modes array in the script; a mode added there needs this number changed
    // too.
    EXPECT_EQ(modesSeen, 27);
}

// Whether a layer pixel read back is ours: the same alpha, and the same
// colour where anything shows.
bool SameLayerPixel(TBpp32 ours, TBpp32 theirs)
{
    if ((ours >> 24) != (theirs >> 24))
        return false;
    // A red and a black pixel that both have zero alpha count as the same, so a program may clear
    // colours that cannot be seen.
    return (ours >> 24) == 0 || (ours & 0xffffffu) == (theirs & 0xffffffu);
}

// A layer as another program gives it back: its place in the tree, its
// flags and, for raster layers, its pixels in a PNG at (x, y).
struct TTheirLayer {
    // Also the key by which ExpectSameLayers finds the layer.
    QString name;
    // The name of the enclosing folder, empty at the top level. A name is used because ids in
    // another program say nothing about ours.
    QString parent;
    bool group = false;
    bool visible = true;
    double opacity = 1.0;  // 0..1
    int x = 0;
    int y = 0;
    // Path of the exported pixels, used for raster layers alone.
    QString png;
};

// Every layer of the document found among theirs by name, with its parent,
// visibility, opacity (within half a percent) and pixels.
void ExpectSameLayers(CMangaDocument& doc, const std::vector<TTheirLayer>& theirs)
{
    // Points into the vector passed in, which must not change while the map is used.
    std::map<std::wstring, const TTheirLayer*> byName;
    for (const TTheirLayer& t : theirs)
        byName[t.name.toStdWString()] = &t;
    // Does not stop the comparison, so when a layer is missing the loop below still gets to say
    // which.
    EXPECT_EQ(byName.size(), static_cast<std::size_t>(doc.LayerCount()));
    for (int i = 0; i < doc.LayerCount(); ++i) {
        const CMangaLayer& layer = *doc.GetLayer(i);
        SCOPED_TRACE(QString::fromStdWString(layer.name).toStdString());
        ASSERT_EQ(byName.count(layer.name), 1u);
        const TTheirLayer& t = *byName[layer.name];
        EXPECT_EQ(t.group, layer.IsFolder());
        const CMangaLayer* parent = doc.FindLayerById(layer.parentId);
        EXPECT_EQ(t.parent.toStdWString(), parent ? parent->name : std::wstring());
        EXPECT_EQ(t.visible, layer.visible != 0);
        // One level of opacity is 1/255, about 0.0039, so a value one level off passes and one two
        // levels off, 0.0078, fails.
        EXPECT_NEAR(t.opacity, layer.alpha / 255.0, 0.005);
        if (layer.IsFolder())
            continue;
        QImage image(t.png);
        ASSERT_FALSE(image.isNull()) << t.png.toStdString();
        // A PNG may load as grey, with a palette or without alpha. ARGB32 gives all of them alpha
        // on top and colours that are not premultiplied, the layout of TBpp32.
        image = image.convertToFormat(QImage::Format_ARGB32);
        const test::CWrittenLayer written(layer);
        int wrong = 0;
        // The PNG may be as large as the page or cropped to the content. Its position is added to
        // each coordinate, so both kinds compare correctly.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                wrong += SameLayerPixel(written.Pixel(t.x + x, t.y + y), image.pixel(x, y)) ? 0 : 1;
        EXPECT_EQ(wrong, 0);
    }
}

// The documents GIMP and Krita read back (each start of theirs is slow):
// the tree with every layer kind on a transparent page, and the one layer
// that a flat file cannot hold.
const TPeerDocument kSlowPeerDocuments[] = {kPeerDocuments[1], kPeerDocuments[2]};

// GIMP's batch mode loads each file and lists every layer (tab-separated:
// name, parent, group, visible, opacity in percent, x, y, PNG of the
// layer), top first.
constexpr char kGimpDump[] = R"SCM(
(define (dump-psd in out)
  (let* ((img (car (gimp-file-load RUN-NONINTERACTIVE in in)))
         (port (open-output-file (string-append out ".txt")))
         (count 0))
    (define (walk items parent)
      (for-each
        (lambda (item)
          (let* ((name (car (gimp-item-get-name item)))
                 (group (car (gimp-item-is-group item)))
                 (offsets (gimp-drawable-offsets item))
                 (png (string-append out "-" (number->string count) ".png")))
            (set! count (+ count 1))
            (for-each (lambda (v) (display v port) (display "\t" port))
                      (list name parent group (car (gimp-item-get-visible item))
                            (car (gimp-layer-get-opacity item)) (car offsets) (cadr offsets)))
            (if (= group 1)
                (begin (newline port) (walk (vector->list (cadr (gimp-item-get-children item))) name))
                (begin (file-png-save2 RUN-NONINTERACTIVE img item png png 0 0 0 0 0 0 0 0 1)
                       (display png port) (newline port)))))
        items))
    (walk (vector->list (cadr (gimp-image-get-layers img))) "")
    (close-output-port port)
    (gimp-image-delete img)))
)SCM";

TEST_F(PsdPeerTest, GimpReadsOurTreeFlagsAndPixels)
{
    const QString gimp = QStandardPaths::findExecutable(QStringLiteral("gimp"));
    if (gimp.isEmpty())
        GTEST_SKIP() << "GIMP is not installed (the set-up script does not install it)";
    QString batch = QString::fromLatin1(kGimpDump);
    // Kept until GIMP has finished: the documents are all written first, one run of GIMP loads
    // them, and the comparison with the originals comes last.
    std::vector<std::unique_ptr<CMangaDocument>> docs;
    for (const TPeerDocument& d : kSlowPeerDocuments) {
        docs.push_back(std::make_unique<CMangaDocument>(nullptr, nullptr));
        d.build(*docs.back());
        // The size is taken after the push, so the files are numbered from 1. The loop that reads
        // the results uses n + 1 to match.
        const QString path = File(QStringLiteral("ours%1.psd").arg(docs.size()));
        ASSERT_TRUE(WritePsd(path.toStdWString(), *docs.back(), TPsdSaveOptions(), nullptr, nullptr, nullptr));
        // Adds a call to the function that kGimpDump defines. The second path is a prefix, to
        // which the script adds .txt for the list and a number with .png for each layer.
        batch += QStringLiteral("(dump-psd \"%1\" \"%2\")\n").arg(path, File(QStringLiteral("gimp%1").arg(docs.size())));
    }
    batch += QStringLiteral("(gimp-quit 0)\n");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir_.path());  // GIMP's settings, fresh
    process.setProcessEnvironment(env);
    // -i runs GIMP without its interface, and -b with a dash makes it take the commands from
    // standard input.
    process.start(gimp, {QStringLiteral("-i"), QStringLiteral("-b"), QStringLiteral("-")});
    ASSERT_TRUE(process.waitForStarted());
    process.write(batch.toUtf8());
    // Sends the end of input once the whole script is written, so GIMP does not wait for more.
    process.closeWriteChannel();
    // Five minutes in milliseconds, as GIMP starts with an empty settings directory and then loads
    // all the files.
    ASSERT_TRUE(process.waitForFinished(300000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    // Leaves out the first letter so that both "Error" and "error" match.
    EXPECT_FALSE(errors.contains(QStringLiteral("rror"))) << errors.toStdString();

    for (std::size_t n = 0; n < docs.size(); ++n) {
        SCOPED_TRACE(kSlowPeerDocuments[n].what);
        QFile list(File(QStringLiteral("gimp%1.txt").arg(n + 1)));
        ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text)) << errors.toStdString();
        std::vector<TTheirLayer> theirs;
        for (const QString& line : QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList f = line.split(QLatin1Char('\t'));
            // The seven values before the PNG path each end in a tab, so a group's line also
            // splits into eight parts, the last one empty. Index 7 is therefore valid for groups
            // too.
            ASSERT_GE(f.size(), 8) << line.toStdString();
            TTheirLayer t;
            t.name = f[0];
            t.parent = f[1];
            t.group = f[2] == QLatin1String("1");
            t.visible = f[3] == QLatin1String("1");
            // GIMP gives opacity in percent, while TTheirLayer holds 0 to 1.
            t.opacity = f[4].toDouble() / 100.0;
            t.x = f[5].toInt();
            t.y = f[6].toInt();
            t.png = f[7];
            theirs.push_back(t);
        }
        // GIMP shows a clipped layer and its base in a group of its own:
        // its members belong to the group's parent.
        const QString clipGroup = QStringLiteral("Group added by GIMP");
        // Moves the members to the parent of the added group before that group is erased; the
        // other way round, the name of the parent would be lost.
        for (TTheirLayer& t : theirs)
            if (t.parent == clipGroup)
                for (const TTheirLayer& g : theirs)
                    if (g.name == clipGroup)
                        t.parent = g.parent;
        theirs.erase(std::remove_if(theirs.begin(), theirs.end(),
                                    [&](const TTheirLayer& t) { return t.name == clipGroup; }),
                     theirs.end());
        ExpectSameLayers(*docs[n], theirs);
    }
}

// Krita turns each file into OpenRaster: layer PNGs and a stack.xml with
// names, nesting, opacity, visibility and positions.
TEST_F(PsdPeerTest, KritaReadsOurTreeFlagsAndPixels)
{
    const QString krita = QStandardPaths::findExecutable(QStringLiteral("krita"));
    // Krita needs a display even to export a file, and xvfb-run supplies a virtual one.
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (krita.isEmpty() || xvfb.isEmpty() || python.isEmpty())
        GTEST_SKIP() << "Krita (with xvfb-run and python3) is not installed (the set-up script does not install it)";
    // The home and the configuration, data and cache directories all point into the test's
    // directory, so Krita neither reads nor changes the settings of whoever runs the test.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir_.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir_.filePath(QStringLiteral("cache")));
    int n = 0;
    for (const TPeerDocument& d : kSlowPeerDocuments) {
        SCOPED_TRACE(d.what);
        CMangaDocument doc(nullptr, nullptr);
        d.build(doc);
        // n goes up here and is used again for the .ora file and its folder, so the two documents
        // do not share any files.
        const QString path = File(QStringLiteral("ours%1.psd").arg(++n));
        ASSERT_TRUE(WritePsd(path.toStdWString(), doc, TPsdSaveOptions(), nullptr, nullptr, nullptr));
        const QString ora = File(QStringLiteral("krita%1.ora").arg(n));
        QProcess process;
        process.setProcessEnvironment(env);
        // -a lets xvfb-run pick a free display number, so it does not collide with one already in
        // use.
        process.start(xvfb, {QStringLiteral("-a"), krita, QStringLiteral("--export"), QStringLiteral("--export-filename"),
                             ora, path});
        ASSERT_TRUE(process.waitForFinished(300000));
        // Success is judged by whether the export exists, not by the exit code.
        ASSERT_TRUE(QFileInfo::exists(ora)) << process.readAllStandardError().toStdString();
        const QString unpacked = File(QStringLiteral("krita%1").arg(n));
        // An OpenRaster file is a ZIP archive, which Python's own zipfile module can unpack.
        ASSERT_TRUE(RunTool(python, {QStringLiteral("-m"), QStringLiteral("zipfile"), QStringLiteral("-e"), ora, unpacked}).ok);
        QFile stack(unpacked + QStringLiteral("/stack.xml"));
        ASSERT_TRUE(stack.open(QIODevice::ReadOnly));
        // The outer stack is the image itself; the ones inside are groups.
        std::vector<TTheirLayer> theirs;
        // The names of the groups open at this point, outermost first. The outer stack is left
        // out, so the list is one shorter than depth while inside it.
        QStringList parents;
        int depth = 0;
        QXmlStreamReader xml(&stack);
        while (!xml.atEnd()) {
            xml.readNext();
            const bool group = xml.name() == QLatin1String("stack");
            // Relies on the order of the conditions: depth goes down at the end of a stack and at
            // no other token. Closing an inner group takes it from 2 to 1 and drops a name;
            // closing the outer stack takes it to 0, where there is no name to drop.
            if (xml.isEndElement() && group && --depth > 0)
                parents.removeLast();
            if (!xml.isStartElement() || (!group && xml.name() != QLatin1String("layer")))
                continue;
            // The increment runs for every stack that opens, but the first one, met at depth 0, is
            // skipped as the image itself.
            if (group && depth++ == 0)
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            TTheirLayer t;
            t.name = a.value(QStringLiteral("name")).toString();
            t.parent = parents.isEmpty() ? QString() : parents.last();
            t.group = group;
            // A layer without the attribute counts as visible.
            t.visible = a.value(QStringLiteral("visibility")) != QLatin1String("hidden");
            t.opacity = a.value(QStringLiteral("opacity")).toDouble();
            t.x = a.value(QStringLiteral("x")).toInt();
            t.y = a.value(QStringLiteral("y")).toInt();
            // src is a path inside the archive, so it is looked up in the unpacked folder. Groups
            // have none, and their path is not used.
            t.png = unpacked + QLatin1Char('/') + a.value(QStringLiteral("src")).toString();
            theirs.push_back(t);
            // Pushed after the group itself has been recorded; earlier, it would be listed as its
            // own parent.
            if (group)
                parents.push_back(t.name);
        }
        // atEnd is true after a parse error as well, so a broken file also ends the loop. This
        // check tells the two apart.
        ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        ExpectSameLayers(doc, theirs);
    }
}

}  // namespace psd_peer_test
} // namespace vorn
