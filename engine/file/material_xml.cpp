#include "engine/file/material_xml.h"

#include "engine/document/manga_document.h"
#include "engine/file/document_xml_values.h"
#include "engine/file/pack_entry.h"
#include "engine/file/pack_reader.h"
#include "engine/file/pack_writer.h"
#include "engine/file/read_budget.h"
#include "engine/file/row_blocks.h"
#include "engine/file/xml_text.h"
#include "engine/support/bit_buffer.h"
#include "engine/support/xml.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace vorn {
namespace {

// A bitmap item is copied into a plain image when it joins the list; a
// damaged element must not make that copy as large as it likes.
constexpr std::int64_t kMaxBitmapPixels = std::int64_t{1} << 28;
// A frame element holds two attributes per point and six of its own.
static_assert(2 * kMaxFramePoints + 6 <= kMaxXmlAttributes, "the widest frame must stay readable");

// Positions, scales and widths beyond these come only from damaged files;
// bounded, they cannot overflow the renderers' arithmetic.
constexpr double kMaxCoordinate = 1 << 24;
constexpr double kMaxFactor = 1 << 16;
constexpr int kMaxFrameWidth = 1 << 14;

double Real(const TiXmlElement* e, const char* name, double fallback, double limit = kMaxCoordinate)
{
    double v = fallback;
    if (!ReadXmlReal(e, name, v) || !std::isfinite(v))
        return fallback;
    return std::clamp(v, -limit, limit);
}

int Int(const TiXmlElement* e, const char* name, int fallback)
{
    int v = fallback;
    return ReadXmlInt(e, name, v) ? v : fallback;
}

std::uint8_t Channel(const TiXmlElement* e, const char* name)
{
    return static_cast<std::uint8_t>(std::clamp(Int(e, name, 0), 0, 255));
}

void WriteColour(TiXmlElement* e, TBpp32 colour)
{
    SetXmlInt(e, "red", static_cast<int>((colour >> 16) & 0xff));
    SetXmlInt(e, "green", static_cast<int>((colour >> 8) & 0xff));
    SetXmlInt(e, "blue", static_cast<int>(colour & 0xff));
}

TBpp32 ReadColour(const TiXmlElement* e)
{
    return 0xff000000u | (TBpp32{Channel(e, "red")} << 16) | (TBpp32{Channel(e, "green")} << 8) |
           TBpp32{Channel(e, "blue")};
}

bool WriteBitmap(TiXmlElement* m, const CMangaMaterial& item, CFile& pack, const std::string& name)
{
    const TMaterialState& s = item.state;
    m->SetAttribute("type", "bitmap");
    SetXmlInt(m, "width", item.image.width);
    SetXmlInt(m, "height", item.image.height);
    m->SetAttribute("bpp", "32");
    SetXmlInt(m, "x", static_cast<int>(std::trunc(std::clamp(s.x, -2147483648.0, 2147483647.0))));
    SetXmlInt(m, "y", static_cast<int>(std::trunc(std::clamp(s.y, -2147483648.0, 2147483647.0))));
    SetXmlReal(m, "mulx", s.mulx);
    SetXmlReal(m, "muly", s.muly);
    SetXmlReal(m, "rot", s.rot);
    m->SetAttribute("bin", name.c_str());
    CBitBuffer buffer(kRowBlockGrowStep);
    return WriteKvxRows32(item.image, buffer) && WritePacEntry(pack, buffer.data, buffer.bytePos, name, kPacZlib);
}

void WriteFrame(TiXmlElement* m, const CMangaMaterial& item)
{
    const TMaterialState& s = item.state;
    if (item.type == kMaterialFrameRect) {
        m->SetAttribute("type", "frameRect");
        SetXmlReal(m, "x0", s.x0);
        SetXmlReal(m, "y0", s.y0);
        SetXmlReal(m, "x1", s.x1);
        SetXmlReal(m, "y1", s.y1);
    } else {
        m->SetAttribute("type", "framePoly");
        SetXmlInt(m, "num", static_cast<int>(s.points.Size()));
        for (std::size_t k = 0; k < s.points.Size(); ++k) {
            SetXmlReal(m, ("x" + std::to_string(k)).c_str(), s.points[k].x);
            SetXmlReal(m, ("y" + std::to_string(k)).c_str(), s.points[k].y);
        }
    }
    SetXmlInt(m, "fw", s.fw);
    WriteColour(m, s.color);
}

// The item's pixels from its entry, or a 1 x 1 transparent image when the
// entry is missing, empty or the size is unusable. Memory running out for
// the pixels or the item throws bad_alloc: the open then fails as out of
// memory instead of giving a layer with a picture missing or with holes,
// reported as damage in the file.
void ReadBitmap(CMangaMaterialList& list, const TiXmlElement* m, CPacReader* pack, const std::string& name,
                TMaterialState& state)
{
    TiledImage32 pixels;
    bool read = false;
    TPacEntryHeader header;
    std::vector<std::uint8_t> data;
    if (pack && pack->ReadEntry(name, header, data) && !data.empty()) {
        const int w = Int(m, "width", 0);
        const int h = Int(m, "height", 0);
        if (w >= 1 && h >= 1 && w <= kMaxDocumentSide && h <= kMaxDocumentSide &&
            std::int64_t{w} * h <= kMaxBitmapPixels) {
            if (!pixels.Resize(w, h))
                throw std::bad_alloc();
            // Blocks past a damaged end are left out; what was read stays.
            const std::uint32_t missed = pixels.MissedTiles();
            (void)ReadKvxRows32(pixels, data.data(), static_cast<int>(data.size()));
            if (pixels.MissedTiles() != missed)
                throw std::bad_alloc();
            read = true;
        }
    }
    state.x = Real(m, "x", 0.0);
    state.y = Real(m, "y", 0.0);
    state.mulx = Real(m, "mulx", 1.0, kMaxFactor);
    state.muly = Real(m, "muly", 1.0, kMaxFactor);
    state.rot = Real(m, "rot", 0.0, kMaxFactor);
    if (!read && !pixels.Resize(1, 1))
        throw std::bad_alloc();
    // The caller made sure the list has room: only memory can be short.
    if (!list.AddBitmapTakingTiles(pixels, state, false))
        throw std::bad_alloc();
}

} // namespace

bool WriteKvxMaterial(const CMangaLayer& layer, TiXmlElement* element, CFile& pack, const std::string& baseName)
{
    const CMangaMaterialList& list = layer.materials;
    for (int i = 0; i < list.Count(); ++i) {
        const CMangaMaterial& item = *list.Get(i);
        auto* m = new TiXmlElement("Material");
        element->LinkEndChild(m);
        if (item.type == kMaterialBitmap) {
            if (!WriteBitmap(m, item, pack, baseName + std::to_string(i)))
                return false;
        } else {
            WriteFrame(m, item);
        }
    }
    return true;
}

bool ReadKvxMaterial(CMangaLayer& layer, const TiXmlElement* element, CPacReader* pack, const std::string& baseName)
{
    CMangaMaterialList& list = layer.materials;
    int index = 0;
    for (const TiXmlElement* m = element->FirstChildElement("Material"); m;
         m = m->NextSiblingElement("Material"), ++index) {
        if (!list.CanAdd())
            break;
        TMaterialState state;
        state.fw = 1;
        const std::string type = XmlAttributeString(m, "type");
        if (type == "bitmap") {
            ReadBitmap(list, m, pack, baseName + std::to_string(index), state);
        } else if (type == "frameRect") {
            state.x0 = Real(m, "x0", 0.0);
            state.y0 = Real(m, "y0", 0.0);
            state.x1 = Real(m, "x1", 100.0);
            state.y1 = Real(m, "y1", 100.0);
            state.fw = std::clamp(Int(m, "fw", 4), 0, kMaxFrameWidth);
            state.color = ReadColour(m);
            list.AddFrame(state, true, false);
        } else if (type == "framePoly") {
            const int num = Int(m, "num", 0);
            if (num < 1 || num > kMaxFramePoints)
                continue;
            for (int k = 0; k < num; ++k)
                state.points.Push(Real(m, ("x" + std::to_string(k)).c_str(), 0.0),
                                  Real(m, ("y" + std::to_string(k)).c_str(), 0.0));
            state.fw = std::clamp(Int(m, "fw", 4), 0, kMaxFrameWidth);
            state.color = ReadColour(m);
            list.AddFrame(state, false, false);
        }
    }
    CReadBudget own(0);
    own.AllowDrawing(MaterialDrawAllowance(list.overlay.width, list.overlay.height));
    CReadBudget& budget = pack && pack->budget ? *pack->budget : own;
    // Polled between items, so that a long drawing can still be cancelled.
    return list.RenderCharged([&budget](std::int64_t pixels) { return budget.Poll() && budget.ChargeDrawing(pixels); });
}

} // namespace vorn
