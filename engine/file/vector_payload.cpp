#include "engine/file/vector_payload.h"

#include "engine/document/manga_document.h"
#include "engine/file/document_peek.h"
#include "engine/file/pack_entry.h"
#include "engine/file/pack_reader.h"
#include "engine/file/pack_writer.h"
#include "engine/file/read_budget.h"
#include "engine/file/row_blocks.h"
#include "engine/file/scene3d_payload.h"
#include "engine/file/text_style_payload.h"
#include "engine/support/bit_buffer.h"
#include "engine/support/number_format.h"
#include "engine/support/number_parse.h"
#include "engine/support/xml.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <new>
#include <vector>

namespace vorn {
namespace {

// Positions and sizes beyond this place nothing on any canvas; they only
// come from damaged files, and the objects keep ints.
constexpr double kMaxCoordinate = 1 << 24;

// Scale factors, rates and pressures beyond this come only from damaged
// files; bounded, they cannot overflow the renderers' arithmetic.
constexpr double kMaxFactor = 1 << 16;
// Line widths beyond this cover any canvas many times over.
constexpr double kMaxLineWidth = 1 << 14;
// Rounding is the share of each corner given to the curve: the option bars
// offer 20 to 100 percent. Past a whole corner a rectangle's arcs cross and
// a polygon's handles reach beyond its neighbouring points: the outline
// only grows loops, and longer ones the larger the rate.
constexpr double kMaxRoundRate = 1.0;

double Clamped(double v, double limit)
{
    return std::isfinite(v) ? std::fmax(-limit, std::fmin(limit, v)) : 0.0;
}

// Whole pixels from a stored real: truncated toward zero, bounded.
double Bounded(double v)
{
    return std::trunc(Clamped(v, kMaxCoordinate));
}

double LineWidth(double v)
{
    return std::trunc(std::fmax(0.0, Clamped(v, kMaxLineWidth)));
}

// The attribute as a double; absent or empty 0, text that is no number
// gives fallback.
double ReadDouble(const TiXmlElement* e, const char* name, double fallback = 0.0)
{
    try {
        const double v = StringToDouble(XmlAttributeString(e, name));
        return std::isfinite(v) ? v : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

// The attribute as an int, like ReadDouble; false only for text that is no
// integer.
bool ReadInt(const TiXmlElement* e, const char* name, int& out)
{
    try {
        out = StringToInt(XmlAttributeString(e, name));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

int IntOr(const TiXmlElement* e, const char* name, int fallback)
{
    int v = 0;
    return ReadInt(e, name, v) ? v : fallback;
}

// The numbers of a "p" list; empty pieces are dropped and pieces that are no
// number end the list there.
std::vector<double> ReadNumberList(const TiXmlElement* e)
{
    std::vector<double> numbers;
    const std::string text = XmlAttributeString(e, "p");
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t comma = text.find(',', at);
        if (comma == std::string::npos)
            comma = text.size();
        if (comma > at) {
            try {
                const double v = StringToDouble(text.substr(at, comma - at));
                if (!std::isfinite(v))
                    break;
                numbers.push_back(v);
            } catch (const std::exception&) {
                break;
            }
        }
        at = comma + 1;
    }
    return numbers;
}

TPointList ReadPoints(const TiXmlElement* e)
{
    const std::vector<double> n = ReadNumberList(e);
    TPointList points;
    for (std::size_t i = 0; i + 1 < n.size(); i += 2)
        points.Push(Clamped(n[i], kMaxCoordinate), Clamped(n[i + 1], kMaxCoordinate));
    return points;
}

std::vector<TPressurePoint> ReadPressurePoints(const TiXmlElement* e)
{
    const std::vector<double> n = ReadNumberList(e);
    std::vector<TPressurePoint> points;
    for (std::size_t i = 0; i + 2 < n.size(); i += 3)
        points.push_back(TPressurePoint{Clamped(n[i], kMaxCoordinate), Clamped(n[i + 1], kMaxCoordinate),
                                        Clamped(n[i + 2], kMaxFactor)});
    return points;
}

void SetText(TiXmlElement* e, const char* name, const std::string& value)
{
    e->SetAttribute(name, value.c_str());
}

void WritePoints(TiXmlElement* e, const TPointList& points)
{
    std::string text;
    for (const TPointD& p : points) {
        if (!text.empty())
            text += ',';
        text += FormatPayloadNumber(p.x) + ',' + FormatPayloadNumber(p.y);
    }
    SetText(e, "p", text);
}

void WritePressurePoints(TiXmlElement* e, const std::vector<TPressurePoint>& points)
{
    std::string text;
    for (const TPressurePoint& p : points) {
        if (!text.empty())
            text += ',';
        text += FormatPayloadNumber(p.x) + ',' + FormatPayloadNumber(p.y) + ',' + FormatPayloadNumber(p.pressure);
    }
    SetText(e, "p", text);
}

void WriteBox(TiXmlElement* e, const TRect& box)
{
    SetText(e, "x", FormatInt(box.x));
    SetText(e, "y", FormatInt(box.y));
    SetText(e, "w", FormatInt(box.width));
    SetText(e, "h", FormatInt(box.height));
}

void WriteRound(TiXmlElement* e, const CMangaVectorObject& o)
{
    if (!o.round)
        return;
    SetText(e, "round", FormatBool(true));
    SetText(e, "roundRate", FormatDouble(o.roundRate));
}

// Width and height of the image of the object's depth; 1 x 1 for another
// depth.
void PixelSize(const CMangaVectorObject& o, int& w, int& h)
{
    w = 1;
    h = 1;
    if (o.bpp == 32) {
        w = o.image32.width;
        h = o.image32.height;
    } else if (o.bpp == 8) {
        w = o.image8.width;
        h = o.image8.height;
    } else if (o.bpp == 1) {
        w = o.image1.width;
        h = o.image1.height;
    }
}

bool WritePixelEntry(const CMangaVectorObject& o, CFile& pack, const std::string& name)
{
    CBitBuffer buffer(kRowBlockGrowStep);
    bool ok = true;
    if (o.bpp == 32)
        ok = WriteKvxRows32(o.image32, buffer);
    else if (o.bpp == 8)
        ok = WriteKvxRows8(o.image8, buffer);
    else if (o.bpp == 1)
        ok = WriteKvxRows1(o.image1, buffer);
    return ok && WritePacEntry(pack, buffer.data, buffer.bytePos, name, kPacZlib);
}

// "width", "height", "bpp" and, with a pack, "bin" and the entry itself.
bool WritePixels(TiXmlElement* e, const CMangaVectorObject& o, CFile* pack, const std::string& name)
{
    int w = 1;
    int h = 1;
    PixelSize(o, w, h);
    SetText(e, "width", FormatInt(w));
    SetText(e, "height", FormatInt(h));
    SetText(e, "bpp", FormatInt(o.bpp));
    if (!pack)
        return true;
    SetText(e, "bin", name);
    return WritePixelEntry(o, *pack, name);
}

void WriteCommon(TiXmlElement* e, const CMangaVectorObject& o)
{
    if (o.color != 0xff000000u)
        SetText(e, "c", FormatHex(o.color & 0xffffffu, 6));
    SetText(e, "aa", FormatBool(o.aa));
    XmlSetAttributeWideRef(e, "name", o.name);
    SetText(e, "visible", FormatBool(o.visible));
    SetText(e, "alpha", FormatInt(o.alpha));
}

bool WriteObject(TiXmlElement* e, const CMangaVectorObject& o, CFile* pack, const std::string& entryName)
{
    WriteCommon(e, o);
    switch (o.kind) {
    case kVectorStroke:
        SetText(e, "r", FormatInt(o.r));
        if (o.m != 0.0)
            SetText(e, "m", FormatPayloadNumber(o.m));
        if (o.alpha != 255)
            SetText(e, "a", FormatInt(o.alpha));
        WritePressurePoints(e, o.strokePoints);
        return true;
    case kVectorRect:
        SetText(e, "type", "rect");
        WriteBox(e, o.box);
        WriteRound(e, o);
        return true;
    case kVectorEllipse:
        SetText(e, "type", "ellipse");
        WriteBox(e, o.box);
        return true;
    case kVectorRectFrame:
        SetText(e, "type", "frect");
        SetText(e, "r", FormatInt(o.r));
        WriteBox(e, o.box);
        return true;
    case kVectorPolygon:
        SetText(e, "type", "poly");
        WriteRound(e, o);
        SetText(e, "oddEven", FormatBool(o.oddEven));
        WritePoints(e, o.points);
        return true;
    case kVectorFrame:
        SetText(e, "type", "frame");
        SetText(e, "r", FormatInt(o.r));
        WritePoints(e, o.points);
        return true;
    case kVectorLine:
        SetText(e, "type", "line");
        SetText(e, "r", FormatInt(o.r));
        WritePoints(e, o.points);
        return true;
    case kVectorImage:
        SetText(e, "type", "img");
        SetText(e, "x", FormatInt(o.box.x));
        SetText(e, "y", FormatInt(o.box.y));
        if (!WritePixels(e, o, nullptr, entryName))
            return false;
        SetText(e, "dpi", FormatInt(o.dpi));
        SetText(e, "zoomx", FormatPayloadNumber(o.zoomx));
        SetText(e, "zoomy", FormatPayloadNumber(o.zoomy));
        SetText(e, "repeatx", FormatInt(o.repeatx));
        SetText(e, "repeaty", FormatInt(o.repeaty));
        if (pack) {
            SetText(e, "bin", entryName);
            return WritePixelEntry(o, *pack, entryName);
        }
        return true;
    case kVectorText:
        WriteKvxTextLayer(e, o.textStyle);
        SetText(e, "ofsx", FormatInt(o.box.x));
        SetText(e, "ofsy", FormatInt(o.box.y));
        return WritePixels(e, o, pack, entryName);
    case kVectorComicGuide:
        SetText(e, "type", "comic");
        SetText(e, "innerWidth", FormatDouble(o.innerWidth));
        SetText(e, "innerHeight", FormatDouble(o.innerHeight));
        SetText(e, "outerWidth", FormatDouble(o.outerWidth));
        SetText(e, "outerHeight", FormatDouble(o.outerHeight));
        SetText(e, "cutSize", FormatDouble(o.cutSize));
        SetText(e, "open", FormatBool(o.open));
        SetText(e, "openOffset", FormatDouble(o.openOffset));
        return true;
    case kVectorScene3D:
        WriteKvxScene3D(e, o);
        return true;
    default:
        return true;
    }
}

template <class TStore>
bool ReadRows(TStore& store, const std::vector<std::uint8_t>& data);

template <>
bool ReadRows(TiledImage32& store, const std::vector<std::uint8_t>& data)
{
    return ReadKvxRows32(store, data.data(), static_cast<int>(data.size()));
}

template <>
bool ReadRows(TiledImage8& store, const std::vector<std::uint8_t>& data)
{
    return ReadKvxRows8(store, data.data(), static_cast<int>(data.size()));
}

template <>
bool ReadRows(TiledImage1& store, const std::vector<std::uint8_t>& data)
{
    return ReadKvxRows1(store, data.data(), static_cast<int>(data.size()));
}

// A store of the element's size with the entry's rows, handed to the
// object. A size out of range leaves the object as it was. Memory running
// out on the way is no damage to keep what was read of: the read of the
// document ends as out of memory rather than give an object with holes.
template <class TStore>
void LoadInto(CMangaVectorObject& o, const TiXmlElement* e, const std::vector<std::uint8_t>& data, int newKind,
              bool (CMangaVectorObject::*set)(const TStore&, int))
{
    const int w = IntOr(e, "width", 0);
    const int h = IntOr(e, "height", 0);
    if (w < 1 || h < 1 || w > kMaxDocumentSide || h > kMaxDocumentSide)
        return;
    TStore store;
    if (!store.Resize(w, h))
        throw std::bad_alloc();
    // Rows past the end of damaged data are left out; what was read stays.
    (void)ReadRows(store, data);
    if (store.MissedTiles() != 0 || !(o.*set)(store, newKind))
        throw std::bad_alloc();
}

// The pixels of entry `name` by the element's "bpp"; false when the entry
// does not exist.
bool LoadPixels(CMangaVectorObject& o, const TiXmlElement* e, CPacReader& pack, const std::string& name, int newKind)
{
    TPacEntryHeader header;
    std::vector<std::uint8_t> data;
    if (!pack.FindEntry(name, header))
        return false;
    if (!pack.ReadEntry(name, header, data) || data.empty())
        return true;
    const std::string bpp = XmlAttributeString(e, "bpp");
    if (bpp == "32")
        LoadInto<TiledImage32>(o, e, data, newKind, &CMangaVectorObject::SetImage32);
    else if (bpp == "8")
        LoadInto<TiledImage8>(o, e, data, newKind, &CMangaVectorObject::SetImage8);
    else if (bpp == "1")
        LoadInto<TiledImage1>(o, e, data, newKind, &CMangaVectorObject::SetImage1);
    return true;
}

void ReadCommon(CMangaVectorObject& o, const TiXmlElement* e)
{
    o.color = XmlHasText(e, "c") ? (ParseHex(XmlAttributeString(e, "c")) | 0xff000000u) : 0xff000000u;
    if (XmlHasText(e, "rot"))
        o.rot = Clamped(ReadDouble(e, "rot", o.rot), kMaxFactor);
    o.aa = XmlIsTrue(e, "aa");
    o.name = XmlAttributeW(e, "name");
    if (XmlHasText(e, "visible"))
        o.visible = XmlIsTrue(e, "visible");
    int alpha = 0;
    if (XmlHasText(e, "alpha") && ReadInt(e, "alpha", alpha))
        o.alpha = static_cast<std::uint8_t>(std::clamp(alpha, 0, 255));
}

void ReadRoundFlags(CMangaVectorObject& o, const TiXmlElement* e)
{
    if (XmlHasText(e, "round"))
        o.round = XmlIsTrue(e, "round");
    if (XmlHasText(e, "roundRate"))
        o.roundRate = std::fmax(0.0, Clamped(ReadDouble(e, "roundRate", o.roundRate), kMaxRoundRate));
}

// A text object whose pixels the file does not hold is drawn anew, which
// costs its picture's pixels however few bytes asked for it. The drawing
// may make no surface larger than the read's budget has left, and pays for
// the picture it made, so a file of many large texts cannot draw without
// end. False when the budget refused the drawing: the object then stays
// without its picture. A drawing that fails while the budget would allow
// any surface (no font engine) also leaves it without one, and the read
// goes on.
bool DrawTextOnRead(CMangaVectorObject& o, CReadBudget& budget)
{
    const long long left = budget.Left() / 4;
    if (o.RenderText(o.textStyle, left))
        return budget.Charge(std::int64_t{4} * o.box.width * o.box.height);
    return left >= kMaxTextSurfaceArea;
}

// False when part of the object was refused (a damaged 3D mesh, a stairway
// or a text the budget would not build or draw).
bool ReadObject(CMangaVectorObject& o, const TiXmlElement* e, CPacReader* pack, const std::string& entryName,
                const CFontList* fontList, CReadBudget& budget)
{
    ReadCommon(o, e);
    const std::string type = XmlAttributeString(e, "type");
    if (type.empty()) {
        const double width = LineWidth(ReadDouble(e, "r"));
        o.SetStroke(ReadPressurePoints(e), width, Clamped(ReadDouble(e, "m"), kMaxFactor), o.strokeOption);
    } else if (type == "rect" || type == "ellipse" || type == "frect") {
        const double x = Bounded(ReadDouble(e, "x"));
        const double y = Bounded(ReadDouble(e, "y"));
        const double w = Bounded(ReadDouble(e, "w"));
        const double h = Bounded(ReadDouble(e, "h"));
        if (type == "rect")
            o.SetRect(x, y, w, h);
        else if (type == "ellipse")
            o.SetEllipse(x, y, w, h);
        else
            o.SetRectFrame(x, y, w, h, LineWidth(ReadDouble(e, "r")));
        ReadRoundFlags(o, e);
    } else if (type == "poly") {
        o.SetPolygon(ReadPoints(e), false, 1.0);
        ReadRoundFlags(o, e);
        if (XmlHasText(e, "oddEven"))
            o.oddEven = XmlIsTrue(e, "oddEven");
    } else if (type == "frame") {
        o.SetFrame(ReadPoints(e), LineWidth(ReadDouble(e, "r")));
    } else if (type == "line") {
        o.SetLine(ReadPoints(e), false, 0.5, LineWidth(ReadDouble(e, "r")));
    } else if (type == "img") {
        if (pack)
            (void)LoadPixels(o, e, *pack, entryName, kVectorImage);
        o.SetPosition(static_cast<int>(Bounded(ReadDouble(e, "x"))), static_cast<int>(Bounded(ReadDouble(e, "y"))));
        o.zoomx = Clamped(ReadDouble(e, "zoomx"), kMaxFactor);
        o.zoomy = Clamped(ReadDouble(e, "zoomy"), kMaxFactor);
        o.dpi = IntOr(e, "dpi", 0);
        if (XmlHasText(e, "repeatx"))
            o.repeatx = IntOr(e, "repeatx", o.repeatx);
        if (XmlHasText(e, "repeaty"))
            o.repeaty = IntOr(e, "repeaty", o.repeaty);
    } else if (type == "text") {
        o.MakeText(std::wstring());
        ReadKvxTextLayer(e, o.textStyle, fontList);
        o.name = o.textStyle.GetFirstLine();
        const auto place = [&] {
            int x = 0;
            int y = 0;
            try {
                x = static_cast<int>(Bounded(StringToDouble(XmlAttributeString(e, "ofsx"))));
                y = static_cast<int>(Bounded(StringToDouble(XmlAttributeString(e, "ofsy"))));
            } catch (const std::exception&) {
                return;
            }
            o.SetPosition(x, y);
        };
        place();
        if (pack && XmlHasText(e, "bpp") && LoadPixels(o, e, *pack, entryName, kVectorText))
            place();
        else if (!DrawTextOnRead(o, budget))
            return false;
    } else if (type == "comic") {
        o.MakeComic(o.name);
        TKvxComicPage page;
        if (ReadKvxComicGuide(e, page)) {
            o.innerWidth = page.innerWidth;
            o.innerHeight = page.innerHeight;
            o.outerWidth = page.outerWidth;
            o.outerHeight = page.outerHeight;
            o.cutSize = page.cutSize;
            o.open = page.open;
            o.openOffset = page.openOffset;
        }
    } else if (type == "3d") {
        return ReadKvxScene3D(o, e, budget);
    }
    return true;
}

} // namespace

std::string FormatPayloadNumber(double value)
{
    // Close to a whole number, FormatNumber writes the integer.
    const double whole = std::trunc(value);
    if (!std::isfinite(value) || std::fabs(value - whole) < 0.0001)
        return FormatNumber(value, 3);
    // The decimals come from the exact product of the stored value: a
    // double times 10 or 100 needs at most 60 significant bits, which the
    // extended type holds, so 0.3 (stored a little below 0.3) takes three.
    static_assert(std::numeric_limits<long double>::digits >= 60, "the products must be exact");
    const long double exact = value;
    int decimals = 3;
    if (exact * 10 == std::trunc(exact * 10))
        decimals = 1;
    else if (exact * 100 == std::trunc(exact * 100))
        decimals = 2;
    char text[64];
    FormatString(text, sizeof text, "%.*f", decimals, value);
    return text;
}

void TruncateToEighths(double& value)
{
    value = std::trunc(value * 8) / 8;
}

void TruncateTo128ths(double& value)
{
    value = std::trunc(value * 128) / 128;
}

void TruncateTo1024ths(double& value)
{
    value = std::trunc(value * 1024) / 1024;
}

bool WriteKvxLayerPayload(const CMangaLayer& layer, TiXmlElement* element, CFile* pack, const std::string& prefix)
{
    for (int i = 0; i < layer.objects.Count(); ++i) {
        const CMangaVectorObject& object = *layer.objects.Get(i);
        auto* s = new TiXmlElement("S");
        if (!WriteObject(s, object, pack, prefix + std::to_string(i))) {
            delete s;
            return false;
        }
        element->LinkEndChild(s);
    }
    return true;
}

bool ReadKvxLayerPayload(CMangaLayer& layer, const TiXmlElement* element, CPacReader* pack,
                         const std::string& prefix, const CFontList* fontList, TProgressCallback progress)
{
    const int count = XmlCountChildren(element, "S");
    // A read without a pack's budget pays its drawings from one of the
    // layer's own pixels.
    CReadBudget own(std::int64_t{4} * layer.width * layer.height);
    CReadBudget& budget = pack && pack->budget ? *pack->budget : own;
    bool whole = true;
    int i = 0;
    for (const TiXmlElement* s = element->FirstChildElement("S"); s; s = s->NextSiblingElement("S"), ++i) {
        CMangaVectorObject* object = layer.objects.AppendNew();
        if (!object)
            continue;
        object->SetDocument(layer.document);
        whole = ReadObject(*object, s, pack, prefix + std::to_string(i), fontList, budget) && whole;
        object->UpdateIcon();
        (void)object->RenderImage();
        if (progress)
            (void)ReportProgressCount(progress, i, count);
    }
    layer.ResizeThumbnail();
    layer.UpdateThumbnail();
    return whole;
}

bool WriteKvxVectorLayerXml(int width, int height, const CMangaLayer& layer, TiXmlDocument& xml)
{
    xml.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto* root = new TiXmlElement("VL");
    root->SetAttribute("w", width);
    root->SetAttribute("h", height);
    xml.LinkEndChild(root);
    (void)WriteKvxLayerPayload(layer, root, nullptr, std::string());
    return true;
}

bool ReadKvxVectorLayerXml(CMangaLayer& layer, const TiXmlNode* node, const CFontList* fontList,
                           TProgressCallback progress)
{
    const TiXmlElement* root = node ? node->FirstChildElement("VL") : nullptr;
    if (!root)
        return false;
    return ReadKvxLayerPayload(layer, root, nullptr, std::string(), fontList, progress);
}

} // namespace vorn
