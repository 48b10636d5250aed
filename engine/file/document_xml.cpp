/*
 * Saves a document as an XML part plus a pack of binary entries, and reads both back. Saving walks
 * the document once, writing each entry to the pack while building the element that names it, and
 * prints the XML only when the pack is complete. Reading parses the XML first, resets the document
 * to the stored canvas, restores its settings and then adds the layers one by one, fetching
 * entries from the pack. A read into an existing document skips the canvas and settings. During a
 * read a budget hung on the pack limits inflating and carries progress and cancelling. Both
 * directions share the name tables below.
 */
#include "engine/file/document_xml.h"

#include "engine/compose/colour_manager.h"
#include "engine/document/layer_tile_watch.h"
#include "engine/document/manga_document.h"
#include "engine/document/material_draw_allowance.h"
#include "engine/file/date_time_text.h"
#include "engine/file/document_xml_thumbnail.h"
#include "engine/file/document_xml_values.h"
#include "engine/file/layer_xml.h"
#include "engine/file/native_save_options.h"
#include "engine/file/pack_entry.h"
#include "engine/file/pack_reader.h"
#include "engine/file/pack_writer.h"
#include "engine/file/read_budget.h"
#include "engine/file/xml_text.h"
#include "engine/support/file.h"
#include "engine/support/file_system.h"
#include "engine/support/xml.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include <unistd.h>

namespace vorn {
namespace {

constexpr int kMaxReadSnaps = 10;
// A vanish ruler is written with exactly this many points and read with at most as many.
constexpr int kVanishingPoints = 4;

// The position in the table is the ruler's kind number, for writing and reading alike: "curve" is
// 3. Reordering the names would change what existing files mean.
const char* const kSnapTypeNames[] = {"para", "radial", "circle", "curve", "vanish"};
// Indexed by the colour manager's intent number, so the order must stay as it is here too.
const char* const kIntentNames[] = {"perceptual", "saturation", "relative", "absolute"};

// The parent owns the new element after LinkEndChild and deletes it with itself; the returned
// pointer is only for filling it in.
TiXmlElement* AddChild(TiXmlNode* parent, const char* name)
{
    auto* e = new TiXmlElement(name);
    parent->LinkEndChild(e);
    return e;
}

void WriteTimeElement(TiXmlElement* root, const char* name, std::int32_t time)
{
    TiXmlElement* e = AddChild(root, name);
    SetXmlInt(e, "time", time);
    // The text is for human readers. ReadDocumentPart takes the number alone, so the local time
    // zone in the text has no effect on a document read back.
    e->SetAttribute("timeString", FormatTimeStamp(static_cast<std::time_t>(time)).c_str());
}

void AddPoint(TiXmlElement* snap, double x, double y)
{
    TiXmlElement* p = AddChild(snap, "point");
    SetXmlReal(p, "x", x);
    SetXmlReal(p, "y", y);
}

void WriteSnaps(TiXmlElement* root, const CMangaDocument& doc)
{
    TiXmlElement* snaps = AddChild(root, "Snaps");
    for (const TSnapRuler& s : doc.snapRulers) {
        TiXmlElement* e = AddChild(snaps, "Snap");
        SetXmlName(e, "name", s.name);
        // Keeps the table index in range: a kind of 7 is written as 0, "para", with its angle.
        const int kind = s.kind >= 0 && s.kind <= 4 ? s.kind : 0;
        e->SetAttribute("type", kSnapTypeNames[kind]);
        switch (kind) {
        case 0:
            SetXmlReal(e, "rad", s.rad);
            break;
        case 1:
        case 2:
            SetXmlInt(e, "x", s.cx);
            SetXmlInt(e, "y", s.cy);
            break;
        case 3:
            SetXmlBool(e, "ellipse", s.ellipse);
            // A curve stores all its points, however many there are.
            for (const TPointD& p : s.points)
                AddPoint(e, p.x, p.y);
            break;
        default:
            // The count is fixed: a ruler with two points gets two more at 0, 0, and points after
            // the fourth are not stored.
            for (int i = 0; i < kVanishingPoints; ++i) {
                const bool has = i < static_cast<int>(s.points.size());
                AddPoint(e, has ? s.points[static_cast<std::size_t>(i)].x : 0.0,
                         has ? s.points[static_cast<std::size_t>(i)].y : 0.0);
            }
            break;
        }
    }
}

void WriteGuides(TiXmlElement* root, const CMangaDocument& doc)
{
    TiXmlElement* guides = AddChild(root, "Guides");
    for (const TGuide& g : doc.guides) {
        TiXmlElement* e = AddChild(guides, "Guide");
        SetXmlInt(e, "dir", g.dir);
        SetXmlReal(e, "pos", g.pos);
    }
}

// A profile that cannot be stored does not stop the save: the document
// then opens without it, as one that never had it.
void WriteProfile(TiXmlElement* parent, CFile& pack, const std::vector<std::uint8_t>& bytes, const char* type,
                  const char* entry)
{
    if (bytes.empty())
        return;
    // The entry is written before its element is added, so the XML never names a profile whose
    // entry failed.
    if (!WritePacEntry(pack, bytes.data(), static_cast<int>(bytes.size()), entry, kPacZlib))
        return;
    TiXmlElement* e = AddChild(parent, "ICCProfile");
    e->SetAttribute("type", type);
    e->SetAttribute("bin", entry);
}

void WriteColourSettings(TiXmlElement* root, const CMangaDocument& doc, CFile& pack)
{
    TiXmlElement* e = AddChild(root, "ICCProfiles");
    const CColorManager& cm = *doc.colorManager;
    SetXmlBool(e, "enabled", cm.IsEnabled());
    SetXmlBool(e, "cmykView", cm.IsCmykView());
    SetXmlBool(e, "blackPoint", cm.GetBlackPointCompensation());
    const int intent = cm.GetIntent();
    // An intent outside 0 to 3 is written as "perceptual", which keeps the index inside the table.
    e->SetAttribute("renderingIntent", kIntentNames[intent >= 0 && intent <= 3 ? intent : 0]);
    if (cm.HasRgbProfile())
        WriteProfile(e, pack, cm.GetRgbProfileData(), "rgb", "icc_rgb");
    if (cm.HasCmykProfile())
        WriteProfile(e, pack, cm.GetCmykProfileData(), "cmyk", "icc_cmyk");
}

// The guide's enabled flag has no attribute of its own. The element is written only for an enabled
// guide, and ReadComicGuide takes its presence as enabled.
void WriteComicGuide(TiXmlElement* root, const TComicGuide& g)
{
    TiXmlElement* e = AddChild(root, "ComicGuide");
    SetXmlBool(e, "visible", g.visible);
    SetXmlBool(e, "spread", g.spread);
    SetXmlReal(e, "outerWidth", g.outerWidth);
    SetXmlReal(e, "outerHeight", g.outerHeight);
    SetXmlReal(e, "innerWidth", g.innerWidth);
    SetXmlReal(e, "innerHeight", g.innerHeight);
    SetXmlReal(e, "nuritashi", g.nuritashi);
    SetXmlReal(e, "spineWidth", g.spineWidth);
}

bool WriteThumbnail(TiXmlElement* root, CMangaDocument& doc, CFile& pack)
{
    int w = 0;
    int h = 0;
    KvxThumbnailSize(doc.width, doc.height, w, h);
    std::vector<TBpp32> pixels;
    // Unlike a profile, a thumbnail that cannot be made or stored fails the whole save.
    if (!RenderKvxThumbnail(doc, w, h, pixels))
        return false;
    if (!WritePacEntry(pack, pixels.data(), static_cast<int>(pixels.size() * sizeof(TBpp32)), "thumb", kPacZlib))
        return false;
    // Width and height must be those the pixels were rendered with, because the thumbnail reader
    // checks the entry's length against them.
    TiXmlElement* e = AddChild(root, "Thumb");
    SetXmlInt(e, "width", w);
    SetXmlInt(e, "height", h);
    e->SetAttribute("bin", "thumb");
    return true;
}

// Both the part file and the in-memory text are printed here, so the same tree gives the same text
// by either way.
std::string XmlPartText(const TiXmlDocument& xml)
{
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    xml.Accept(&printer);
    return printer.Str();
}

bool PrintXml(const TiXmlDocument& xml, const std::wstring& path)
{
    // A part file: joined into the document and removed, never kept.
    CFile out;
    if (!out.OpenScratch(path))
        return false;
    const std::string text = XmlPartText(xml);
    if (!text.empty())
        out.Write(text.data(), static_cast<int>(text.size()));
    // Write's own result is not looked at; the file's failure flag is asked once afterwards
    // instead. A part that is not whole is discarded.
    if (out.writeFailed) {
        out.Discard();
        return false;
    }
    // Closing can fail as well, so its result decides whether the part counts as written.
    return out.Close();
}

// --- Reading ----------------------------------------------------------------

void ReadSnaps(CMangaDocument& doc, TiXmlElement* root)
{
    TiXmlElement* snaps = root->FirstChildElement("Snaps");
    // Without the element the document keeps the rulers it has, while an empty Snaps element
    // clears them.
    if (!snaps)
        return;
    doc.snapRulers.clear();
    int count = 0;
    // Reading stops after ten Snap elements, and later ones are ignored.
    for (TiXmlElement* e = snaps->FirstChildElement("Snap"); e && count < kMaxReadSnaps;
         e = e->NextSiblingElement("Snap"), ++count) {
        TSnapRuler s;
        s.name = XmlAttributeWide(e, "name");
        const std::string type = XmlAttributeString(e, "type");
        // A type name not in the table leaves the kind a new ruler starts with.
        for (int k = 0; k < 5; ++k)
            if (type == kSnapTypeNames[k])
                s.kind = k;
        if (s.kind == 0) {
            (void)ReadXmlReal(e, "rad", s.rad);
        } else if (s.kind == 1 || s.kind == 2) {
            // Read as real numbers and cut towards zero, so 12.7 becomes 12 and -12.7 becomes -12.
            // The bound keeps the cast within int: 3000000000 or a NaN fails the comparison and
            // the centre keeps its initial value.
            double x = 0.0;
            double y = 0.0;
            if (ReadXmlReal(e, "x", x) && std::fabs(x) < 2147483647.0)
                s.cx = static_cast<int>(x);
            if (ReadXmlReal(e, "y", y) && std::fabs(y) < 2147483647.0)
                s.cy = static_cast<int>(y);
        } else {
            if (s.kind == 3)
                ReadXmlBool(e, "ellipse", s.ellipse);
            for (TiXmlElement* p = e->FirstChildElement("point"); p; p = p->NextSiblingElement("point")) {
                // Only the vanish kind is limited: a fifth point ends the loop, while a curve
                // takes every point.
                if (s.kind == 4 && static_cast<int>(s.points.size()) >= kVanishingPoints)
                    break;
                TPointD point;
                (void)ReadXmlReal(p, "x", point.x);
                (void)ReadXmlReal(p, "y", point.y);
                s.points.push_back(point);
            }
        }
        doc.snapRulers.push_back(std::move(s));
    }
}

void ReadGuides(CMangaDocument& doc, TiXmlElement* root)
{
    TiXmlElement* guides = root->FirstChildElement("Guides");
    // As with the rulers, a missing element changes nothing and an empty one clears the list.
    if (!guides)
        return;
    doc.guides.clear();
    for (TiXmlElement* e = guides->FirstChildElement("Guide"); e; e = e->NextSiblingElement("Guide")) {
        TGuide g;
        if (!ReadXmlInt(e, "dir", g.dir))
            g.dir = 0;
        (void)ReadXmlReal(e, "pos", g.pos);
        doc.guides.push_back(g);
    }
}

void ReadColourSettings(CMangaDocument& doc, TiXmlElement* root, CPacReader& pack)
{
    TiXmlElement* e = root->FirstChildElement("ICCProfiles");
    if (!e)
        return;
    CColorManager& cm = *doc.colorManager;
    bool enabled = false;
    bool cmykView = false;
    bool blackPoint = true;
    ReadXmlBool(e, "enabled", enabled);
    ReadXmlBool(e, "cmykView", cmykView);
    ReadXmlBool(e, "blackPoint", blackPoint);
    cm.SetEnabled(enabled);
    cm.SetCmykView(cmykView);
    cm.SetBlackPointCompensation(blackPoint);
    const std::string intent = XmlAttributeString(e, "renderingIntent");
    // A name that matches none of the four leaves the manager's intent as it was.
    for (int i = 0; i < 4; ++i)
        if (intent == kIntentNames[i])
            cm.SetIntent(i);
    for (TiXmlElement* p = e->FirstChildElement("ICCProfile"); p; p = p->NextSiblingElement("ICCProfile")) {
        const std::string type = XmlAttributeString(p, "type");
        // An unknown profile type is passed over before its entry is read, so it costs no
        // inflating.
        if (type != "rgb" && type != "cmyk")
            continue;
        TPacEntryHeader header;
        std::vector<std::uint8_t> bytes;
        // An entry that is unreadable or empty is skipped and the read goes on, matching
        // WriteProfile, where a profile may also be left out.
        if (!pack.ReadEntry(XmlAttributeString(p, "bin"), header, bytes) || bytes.empty())
            continue;
        const int size = static_cast<int>(bytes.size());
        if (type == "rgb")
            (void)cm.SetRgbProfileData(bytes.data(), size);
        else
            (void)cm.SetCmykProfileData(bytes.data(), size);
    }
}

void ReadComicGuide(CMangaDocument& doc, TiXmlElement* root)
{
    TiXmlElement* e = root->FirstChildElement("ComicGuide");
    if (!e)
        return;
    TComicGuide g;
    // The element's presence is what switches the guide on; no attribute says so.
    g.enabled = true;
    g.outerWidth = 2.0;
    g.outerHeight = 2.0;
    g.innerWidth = 1.0;
    g.innerHeight = 1.0;
    g.nuritashi = 0.3;
    g.spineWidth = 0.0;
    ReadXmlBool(e, "visible", g.visible);
    ReadXmlBool(e, "spread", g.spread);
    (void)ReadXmlReal(e, "outerWidth", g.outerWidth);
    (void)ReadXmlReal(e, "outerHeight", g.outerHeight);
    (void)ReadXmlReal(e, "innerWidth", g.innerWidth);
    (void)ReadXmlReal(e, "innerHeight", g.innerHeight);
    (void)ReadXmlReal(e, "nuritashi", g.nuritashi);
    (void)ReadXmlReal(e, "spineWidth", g.spineWidth);
    // The guide is replaced as a whole, so nothing of an earlier guide mixes with the values read.
    doc.comicGuide = g;
}

// Replaces one 8-bit channel and leaves the other bits alone: with shift 8 and value 0x80,
// 0xFF112233 becomes 0xFF118033. Only the low byte counts, so 300 is taken as 44. A channel that
// is absent or malformed keeps the colour the document has.
void ReadBackgroundChannel(const TiXmlElement* root, const char* name, int shift, TBpp32& colour)
{
    int v = 0;
    if (!HasXmlValue(root, name) || !ReadXmlInt(root, name, v))
        return;
    colour = (colour & ~(TBpp32{0xff} << shift)) | (static_cast<TBpp32>(v & 0xff) << shift);
}

// Canvas, background, times, snaps, guides, colour settings and comic
// guide; false when the canvas cannot be set up.
bool ReadDocumentPart(CMangaDocument& doc, TiXmlElement* root, CPacReader& pack, TKvxReadInfo& info, int width,
                      int height)
{
    int dpi = 0;
    // A resolution that is malformed, zero or negative becomes the default one, where a malformed
    // canvas size has already refused the file.
    if (!ReadXmlInt(root, "dpi", dpi) || dpi <= 0)
        dpi = kDefaultResolution;
    // Reset empties the document, so it has to come before every setting below. The sides are
    // clamped first: a stored width of 0 gives a canvas 1 pixel wide.
    if (!doc.Reset(std::clamp(width, 1, kMaxDocumentSide), std::clamp(height, 1, kMaxDocumentSide)))
        return false;
    doc.SetResolution(dpi);
    bool checker = true;
    ReadXmlBool(root, "checkerBG", checker);
    doc.checkerBG = checker ? 1 : 0;
    ReadBackgroundChannel(root, "bgColorR", 16, doc.bgColor);
    ReadBackgroundChannel(root, "bgColorG", 8, doc.bgColor);
    ReadBackgroundChannel(root, "bgColorB", 0, doc.bgColor);
    if (TiXmlElement* e = root->FirstChildElement("CreateTime")) {
        int time = 0;
        // A malformed time counts as 0, which BuildKvxXml takes as not set and replaces with the
        // current time at the next save. An absent element is reported separately through
        // noCreateTime.
        if (!ReadXmlInt(e, "time", time))
            time = 0;
        doc.createTime = time;
        info.createTime = time;
    } else {
        info.noCreateTime = 1;
    }
    // Only the revision is taken from this element; the time of the last save is not kept in the
    // document.
    if (TiXmlElement* e = root->FirstChildElement("UpdateTime")) {
        int rev = 0;
        if (!ReadXmlInt(e, "rev", rev))
            rev = 0;
        doc.revision = rev;
    }
    ReadSnaps(doc, root);
    ReadGuides(doc, root);
    ReadColourSettings(doc, root, pack);
    ReadComicGuide(doc, root);
    return true;
}

// Builds the XML part in xml while writing the entries to pack; false when
// an entry or a layer cannot be written.
bool BuildKvxXml(CMangaDocument& document, TiXmlDocument& xml, CFile& pack, const TKvxSaveOptions& options)
{
    // The declaration has to be the document's first node for the printed text to be valid XML.
    xml.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement* root = AddChild(&xml, "Kvwapp");
    SetXmlInt(root, "width", document.width);
    SetXmlInt(root, "height", document.height);
    SetXmlInt(root, "dpi", document.dpi);
    SetXmlBool(root, "checkerBG", document.checkerBG != 0);
    SetXmlInt(root, "bgColorR", static_cast<int>((document.bgColor >> 16) & 0xff));
    SetXmlInt(root, "bgColorG", static_cast<int>((document.bgColor >> 8) & 0xff));
    SetXmlInt(root, "bgColorB", static_cast<int>(document.bgColor & 0xff));

    const auto now = static_cast<std::int32_t>(std::time(nullptr));
    // Set in the document itself and only while it is 0, so later saves repeat the first creation
    // time.
    if (document.createTime == 0)
        document.createTime = now;
    WriteTimeElement(root, "CreateTime", document.createTime);
    // The document carries the counter, and each build raises it before writing: a document read
    // with revision 7 is stored as 8.
    ++document.revision;
    WriteTimeElement(root, "UpdateTime", now);
    // WriteTimeElement returns nothing, so the element just added is looked up by name. This must
    // stay after that call, or the lookup gives null.
    SetXmlInt(root->LastChild("UpdateTime")->ToElement(), "rev", document.revision);

    // The thumbnail's entry goes into the pack ahead of the profiles and the layers.
    if (!WriteThumbnail(root, document, pack))
        return false;
    WriteSnaps(root, document);
    WriteGuides(root, document);
    WriteColourSettings(root, document, pack);
    if (document.comicGuide.enabled)
        WriteComicGuide(root, document.comicGuide);

    TiXmlElement* layers = AddChild(root, "Layers");
    const int count = document.LayerCount();
    // This is an index into the layers in the order written below, and ReadKvxXmlDocument uses it
    // to choose the active layer.
    SetXmlInt(layers, "active", document.ActiveIndex());
    for (int i = 0; i < count; ++i) {
        ReportProgressCount(options.progress, i, count);
        // A single layer that cannot be written ends the build; the callers then produce no XML.
        if (!WriteKvxLayerElement(document, i, layers, pack, options))
            return false;
    }
    return true;
}

} // namespace

bool WriteKvxParts(CMangaDocument& document, const std::wstring& xmlPath, const std::wstring& binaryPath,
                   const TKvxSaveOptions& options)
{
    // One name for both parts would have the XML part written over the
    // binary part just finished, and the save said good.
    if (!options.packWriter && binaryPath == xmlPath)
        return false;
    CFile ownPack;
    // With a pack given by the caller, the entries go there, binaryPath is not opened, and
    // finishing the pack remains the caller's task.
    CFile* pack = options.packWriter;
    // The own binary part's name as the system takes it, taken before the
    // part exists: a part already finished when the XML part then fails
    // goes without needing memory, also when memory ran out.
    std::string binaryNative;
    if (!pack) {
        binaryNative = NativePath(binaryPath);
        if (binaryNative.empty() || !ownPack.OpenScratch(binaryPath))
            return false;
        pack = &ownPack;
    }
    // Removes the own binary part on every way out, an exception included, until written is set.
    // It refers to binaryNative, which must outlive it. With the caller's pack that name is empty,
    // so nothing of the caller's is removed.
    struct TOwnPartUnlessWritten {
        const std::string& path;
        bool written = false;
        ~TOwnPartUnlessWritten()
        {
            if (!written && !path.empty())
                ::unlink(path.c_str());
        }
    } ownPart{binaryNative};
    TiXmlDocument xml;
    if (!BuildKvxXml(document, xml, *pack, options)) {
        if (pack == &ownPack)
            ownPack.Discard();
        return false;
    }
    // The binary part must be complete before the XML part that names its
    // entries exists.
    if (pack == &ownPack && !FinishPack(ownPack))
        return false;
    // Set only once both parts are complete. If the XML part fails, the guard above unlinks the
    // finished binary part, so no half of a pair stays behind.
    ownPart.written = PrintXml(xml, xmlPath);
    return ownPart.written;
}

bool WriteKvxXmlText(CMangaDocument& document, std::string& outXml, const TKvxSaveOptions& options)
{
    outXml.clear();
    TiXmlDocument xml;
    // The entries need somewhere to go, so a missing pack is refused before the document is
    // touched. On any failure the text stays empty, though the pack may already hold some entries.
    if (!options.packWriter || !BuildKvxXml(document, xml, *options.packWriter, options))
        return false;
    outXml = XmlPartText(xml);
    return true;
}

bool ReadKvxParts(CMangaDocument& document, const std::wstring& xmlPartPath, const std::wstring& containerPath,
                  std::int64_t binaryStart, std::int64_t binaryEnd, const CFontList* fontList,
                  TKvxReadInfo& readInfo, TProgressCallback progress)
{
    CPacReader pack;
    // The pack must end exactly where the container says it does, so a file cut short or grown
    // since the split is refused.
    if (!pack.Open(containerPath) || pack.FileSize() != binaryEnd) {
        readInfo.error = EKvxReadError::kCannotRead;
        return false;
    }
    TiXmlDocument xml;
    {
        // The inner scope closes the XML file before the layers are read. A file that cannot be
        // opened is reported as unreadable, one that cannot be parsed as damaged.
        CFile in;
        if (!in.OpenRead(xmlPartPath)) {
            readInfo.error = EKvxReadError::kCannotRead;
            return false;
        }
        if (!LoadXmlFile(xml, in.file, TIXML_DEFAULT_ENCODING)) {
            readInfo.error = EKvxReadError::kDamaged;
            return false;
        }
    }
    // The base has to be in place before reading ahead starts and before an entry is asked for, as
    // the pack does not begin at the start of the container.
    pack.SetBaseOffset(binaryStart);
    pack.ReadAheadToEnd();
    return ReadKvxXmlDocument(document, xml, pack, fontList, readInfo, progress);
}

bool ReadKvxXmlDocument(CMangaDocument& document, TiXmlDocument& xml, CPacReader& pack, const CFontList* fontList,
                        TKvxReadInfo& readInfo, TProgressCallback progress)
{
    TiXmlElement* root = xml.FirstChildElement("Kvwapp");
    TiXmlElement* layers = root ? root->FirstChildElement("Layers") : nullptr;
    // Both modes read layers into a document that already exists, so its canvas, rulers, guides
    // and colour settings are left alone and the file's size is not even parsed.
    const bool keepCanvas = readInfo.appendLayers || readInfo.matchById;
    int width = 0;
    int height = 0;
    // A malformed canvas size cannot be taken for any document: refuse the
    // file before anything changes.
    if (root && !keepCanvas && (!ReadXmlInt(root, "width", width) || !ReadXmlInt(root, "height", height))) {
        readInfo.error = EKvxReadError::kDamaged;
        return false;
    }

    // Everything this read inflates is paid from what the layers can hold.
    CReadBudget budget(KvxReadAllowance(layers), progress);
    // The budget is a local object, so the pack's former one is remembered and put back on every
    // return. Otherwise the pack would keep a pointer to a budget that no longer exists.
    CReadBudget* const outerBudget = pack.budget;
    pack.budget = &budget;
    struct TRestore {
        CPacReader& pack;
        CReadBudget* budget;
        ~TRestore() { pack.budget = budget; }
    } restore{pack, outerBudget};
    readInfo.inflatedBytes = 0;
    // A read that was stopped or would inflate past its budget gives no
    // document, whatever it has added so far.
    const auto stopped = [&]() {
        // Brought up to date on every call, so the caller gets the count also when the read ends
        // in failure.
        readInfo.inflatedBytes = budget.Inflated();
        if (!budget.Stopped())
            return false;
        readInfo.error = budget.Cancelled() ? EKvxReadError::kCancelled : EKvxReadError::kDamaged;
        return true;
    };

    // A whole document read keeps the records it inflates, for the next
    // save to reuse; the document takes them only when the read succeeds.
    CTileRecordSet readRecords;
    // Null when reading into an existing document: its layers then hand over no records.
    CTileRecordSet* const keptRecords = keepCanvas ? nullptr : &readRecords;
    // Every layer read is finished before the read returns, whatever ends it.
    struct TFinishAtEnd {
        // Declared after the budget and the records and so destroyed before them, which lets
        // layers be finished while both still exist.
        TKvxLayerFinishes finishes;
        ~TFinishAtEnd() { FinishKvxLayers(finishes); }
    } finishAtEnd;
    TKvxLayerFinishes* const finishes = keepCanvas ? nullptr : &finishAtEnd.finishes;

    // Counted again once the canvas is read (which empties a document read
    // whole), before the first layer.
    std::uint64_t missed = MissedDocumentTiles(document);
    int restoreActive = document.LayerCount() - 1;
    // Taken once before the canvas is reset or a layer added, so every layer of this read is given
    // the same base.
    const int baseId = document.NextLayerId();
    if (readInfo.appendLayers)
        document.SetActiveLayer(document.LayerCount() - 1);

    if (root) {
        if (keepCanvas)
            readInfo.noCreateTime = 1;
        else if (!ReadDocumentPart(document, root, pack, readInfo, width, height)) {
            readInfo.error = EKvxReadError::kOutOfMemory;
            return false;
        }
        // Colour profiles have already drawn on the budget by now, so it is asked before the first
        // layer too.
        if (stopped())
            return false;
        // The allowance depends on the canvas size, so it is worked out only after
        // ReadDocumentPart has set that size.
        budget.AllowDrawing(MaterialDrawAllowance(document.width, document.height));
        missed = MissedDocumentTiles(document);
        if (layers) {
            int active = 0;
            if (HasXmlValue(layers, "active") && ReadXmlInt(layers, "active", active))
                restoreActive = active;
            const int count = XmlCountChildren(layers, "Layer");
            int index = 0;
            for (TiXmlElement* e = layers->FirstChildElement("Layer"); e; e = e->NextSiblingElement("Layer"), ++index) {
                budget.SetStep(index, count);
                // When Poll says no, the second test is skipped, so stopped() is called once more
                // inside to set the error and the byte count.
                if (!budget.Poll() || stopped()) {
                    (void)stopped();
                    return false;
                }
                ReadKvxLayerElement(document, e, index, pack, fontList, readInfo, baseId, keptRecords, finishes);
                if (stopped())
                    return false;
            }
        }
    }

    // Finished here and not left to the guard, because tiles can still be missed while finishing
    // and the comparison below must see them. The guard calls this again on the same list, so a
    // second call has to be harmless.
    FinishKvxLayers(finishAtEnd.finishes);
    // A tile the stores could not make would leave a hole in a document
    // read as whole.
    if (MissedDocumentTiles(document) != missed) {
        readInfo.error = EKvxReadError::kOutOfMemory;
        return false;
    }
    // A document must not be left without layers, so a file that gave none gets one empty layer.
    if (document.LayerCount() == 0) {
        int index = 0;
        (void)document.AddLayer32(&index, false);
    }
    // Appending makes the last layer active and overrides the index stored in the file.
    if (readInfo.appendLayers)
        restoreActive = document.LayerCount() - 1;
    document.MakeLayerIdsUnique();
    document.SetActiveLayer(restoreActive);
    // The cached composite belongs to the earlier content, so every part of it is marked for
    // making again.
    std::fill(document.compositeValid.begin(), document.compositeValid.end(), false);
    // Done last, after every way to fail, so a read that was refused leaves no records in the
    // document.
    if (keptRecords)
        document.tileRecords.TakeFrom(readRecords);
    return true;
}

} // namespace vorn
