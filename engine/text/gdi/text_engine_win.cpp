/*
 * Lists the system's scalable faces, builds the native engine's families from them and draws
 * styled text through a QPainter. A drawing goes from Draw or DrawMono through SetStyle into
 * LayOutOnSurface, which measures the lines on a tiny surface, sizes the real one and draws the
 * lines there. DrawStringGdi brackets a string with SelectGdiFont and RestoreGdiFont, and the
 * character drawing in between relies on the cell_ they leave. The anti-aliased path reads
 * coverage from darkness, the plain path from single bits; both end in the same turning steps.
 */
#include "engine/text/gdi/text_engine_win.h"

#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/image/image_view_win32.h"
#include "engine/text/gdi/dib_section.h"
#include "engine/text/gdi/gdi_font.h"
#include "engine/text/text_finish.h"
#include "engine/text/text_style.h"

#include <QFontDatabase>
#include <QPainter>

namespace vorn {

CFontFamilyWin::CFontFamilyWin(const std::wstring& name_, int charset_)
    : CFontFamilyBase(name_, name_, charset_, IsVerticalFace(name_)), kind(kNamedFace)
{
}

CFontFamilyWin::CFontFamilyWin(int kind_) : CFontFamilyBase(std::wstring()), kind(kind_) {}

std::vector<std::pair<std::wstring, int>> ListSystemFaces()
{
    std::vector<std::pair<std::wstring, int>> out;
    QFontDatabase db;
    const QStringList names = db.families();
    for (const QString& name : names) {
        if (!db.isScalable(name) || !db.writingSystems(name).contains(QFontDatabase::Japanese))
            continue;
        out.emplace_back(name.toStdWString(), kCharsetShiftJis);
        out.emplace_back(L"@" + name.toStdWString(), kCharsetShiftJis);
    }
    // Japanese-capable faces are listed a second time here under charset 0. BuildFromListing keeps
    // the first listing of a name, so they stay at 128; running this loop first would turn them
    // all into 0.
    for (const QString& name : names)
        if (db.isScalable(name))
            out.emplace_back(name.toStdWString(), kCharsetAnsi);
    return out;
}

void CTextEngineWin::BuildFamilyList()
{
    BuildFromListing(ListSystemFaces());
}

void CTextEngineWin::BuildFromListing(const std::vector<std::pair<std::wstring, int>>& listing)
{
    // Clear also nulls the default family, so a rebuild chooses it afresh below. The old entries
    // stay alive in KeepFamily's store.
    Clear();
    for (const auto& [name, charset] : listing) {
        if (Find(name))
            continue;
        CFontFamilyBase* entry = KeepFamily(std::make_unique<CFontFamilyWin>(name, charset));
        Add(entry);
        if (name == kPreferredDefault)
            SetDefaultFamily(entry);
    }
    if (!GetDefaultFamily() && !GetFamilies().empty())
        SetDefaultFamily(GetFamilies().front());
    // The stock fonts are kept but not passed to Add, so neither GetFamilies nor Find offers them;
    // they are reached through the second and third family.
    SetSecondFamily(KeepFamily(std::make_unique<CFontFamilyWin>(kStockSystemFont)));
    SetThirdFamily(KeepFamily(std::make_unique<CFontFamilyWin>(kStockGuiFont)));
}

std::unique_ptr<CTextRendererBase> CTextEngineWin::CreateRenderer()
{
    return std::make_unique<CTextRendererWin>(this);
}

CTextEngineWin* GetGdiTextEngine()
{
    // The static initialiser runs once, on the first call, so the font database is listed a single
    // time. The engine is never deleted, which keeps family pointers held by styles valid until
    // the process ends.
    static CTextEngineWin* engine = [] {
        auto* e = new CTextEngineWin;
        e->BuildFamilyList();
        return e;
    }();
    return engine;
}

int GetGdiFontCharset(const std::wstring& name)
{
    const auto* entry = dynamic_cast<const CFontFamilyWin*>(GetGdiTextEngine()->Find(name));
    // A result of 0 is also kCharsetAnsi, so callers cannot tell an absent name from an ANSI face.
    return entry ? entry->charset : 0;
}

bool CTextRendererWin::VerticalFace() const
{
    const auto* f = dynamic_cast<const CFontFamilyWin*>(family);
    return f && f->kind == kNamedFace && IsVerticalFace(f->name);
}

// Pairs with RestoreGdiFont and must not be nested: selected_ is a single flag, so a second call
// before the restore would leave one saved painter state behind.
void CTextRendererWin::SelectGdiFont(QPainter* painter)
{
    painter->save();
    selected_ = true;
    // Fallback height, taken from the font the painter already has. It stands when no request is
    // built below; otherwise the request's own cell replaces it.
    cell_ = GdiCellHeight(painter);
    if (const auto* f = dynamic_cast<const CFontFamilyWin*>(family)) {
        if (f->kind != kNamedFace || !f->name.empty()) {
            TGdiFontRequest request;
            request.kind = f->kind;
            request.face = f->name;
            request.cellHeight = size;
            request.bold = bold != 0;
            request.italic = italic != 0;
            request.underline = underline != 0;
            request.strikeOut = strike != 0;
            request.antialias = antialias != 0;
            painter->setFont(MakeGdiFont(request));
            cell_ = GdiRequestCell(request);
        }
    }
    // The alpha byte is forced on, so a colour of 0x00112233 still draws opaque as 0xff112233.
    painter->setPen(QColor::fromRgb(textColour | 0xff000000u));
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setRenderHint(QPainter::TextAntialiasing, antialias != 0);
    painter->setRenderHint(QPainter::Antialiasing, antialias != 0);
}

void CTextRendererWin::RestoreGdiFont(QPainter* painter)
{
    // The flag keeps a restore without a matching select from popping a state that someone else
    // saved.
    if (selected_)
        painter->restore();
    selected_ = false;
}

int CTextRendererWin::DrawGdiChar(QPainter* painter, const std::u16string& text, std::size_t index, int x, int y,
                                  bool select, TRect& outRect, bool draw)
{
    // Pass select as true for a lone character. DrawStringGdi passes false because it has selected
    // the font once for the whole string, and cell_ must already be set by then.
    if (select)
        SelectGdiFont(painter);
    const int used = DrawGdiCell(painter, cell_, VerticalFace(), clip, text, index, x, y, outRect, draw);
    if (select)
        RestoreGdiFont(painter);
    return used;
}

void CTextRendererWin::DrawStringGdi(QPainter* painter, const std::wstring& text, int x, int y, TRect& bounds,
                                     bool draw)
{
    SelectGdiFont(painter);
    if (text.empty()) {
        // An empty string still gets a box one pixel wide and a full cell high, so a blank line
        // keeps its height. This needs cell_, hence the font is selected before the test.
        bounds = TRect(x, y, 1, cell_);
    } else {
        LayOutString(ToUtf16(text), x, y, charSpacing, bounds, draw,
                     [&](const std::u16string& t, std::size_t i, int cx, int cy, TRect& r, bool d) {
                         return DrawGdiChar(painter, t, i, cx, cy, false, r, d);
                     });
    }
    RestoreGdiFont(painter);
}

void CTextRendererWin::DrawString(IFontDevice* device, const std::wstring& text, int x, int y, TRect& bounds,
                                  bool draw)
{
    // A device of another backend, a null device or one without a painter draws nothing and leaves
    // bounds as the caller passed them.
    if (auto* d = dynamic_cast<CFontDeviceWin*>(device))
        if (d->painter)
            DrawStringGdi(d->painter, text, x, y, bounds, draw);
}

namespace {

// Runs the two-pass layout on a paint device: `measureDevice` for the
// measuring pass, then `prepare(width, height)` makes the drawing surface
// and gives its device (null: nothing is drawn).
template <class Prepare>
bool LayOutOnSurface(CTextRendererWin& renderer, const TTextStyle& style, int edge, QPaintDevice* measureDevice,
                     Prepare prepare)
{
    const auto onDevice = [&](QPaintDevice* device, const std::wstring& line, int x, int y, bool draw) {
        TRect r;
        // A painter lives for one line and ends on return. Qt allows one active painter per
        // device, and the surface must be free of it before its pixels are read.
        QPainter painter(device);
        CFontDeviceWin dc(&painter);
        renderer.DrawString(&dc, line, x, y, r, draw);
        return r;
    };
    const TTextBlock block =
        MeasureTextBlock(style.lines, renderer.lineSpacing, renderer.italic != 0, renderer.size, 0,
                         [&](const std::wstring& line) { return onDevice(measureDevice, line, 0, 0, false); });
    // The edge is added on both sides: a 100 by 20 block with edge 2 needs 104 by 24. The size is
    // checked against the area limit before any surface is made.
    const int w = block.width + 2 * edge;
    const int h = block.height + 2 * edge;
    if (!TextSurfaceFits(w, h, renderer.maxSurfaceArea))
        return false;
    // Blank text can measure 0 pixels; the surface is still made at least 1 by 1.
    QPaintDevice* surface = prepare(w > 0 ? w : 1, h > 0 ? h : 1);
    if (!surface)
        return false;
    DrawTextBlock(block, style.lines, edge, style.align, renderer.lineSpacing,
                  [&](const std::wstring& line, int x, int y) { return onDevice(surface, line, x, y, true); });
    return true;
}

// The 1-bit surface of the plain and mono paths: white text on black.
bool DrawOnMonoSection(CTextRendererWin& renderer, const TTextStyle& style, int edge, CImage1& out)
{
    // These overwrite settings on the renderer itself, so SetStyle has to run before this
    // function, not after it. White on black makes a set bit mean covered.
    renderer.textColour = 0xffffffffu;
    renderer.backColour = 0xff000000u;
    renderer.antialias = 0;
    CDibSection scratch;
    if (!scratch.Create1(1, 1))
        return false;
    CDibSection section;
    const bool drawn = LayOutOnSurface(renderer, style, edge, scratch.Dc(), [&](int w, int h) -> QPaintDevice* {
        return section.Create1(w, h) ? section.Dc() : nullptr;
    });
    if (!drawn)
        return false;
    CImage1 copy;
    section.CopyTo1Bit(copy);
    // The copy reports no result here, so a size that differs from the section's is how a failed
    // copy is noticed.
    if (copy.width != section.width || copy.height != section.height)
        return false;
    return out.Assign(copy);
}

} // namespace

// The caller's image is touched only by the final SwapPixels, so each earlier return of false
// leaves it as it was.
bool CTextRendererWin::Draw(CImage32& image, const TTextStyle& style)
{
    SetStyle(style);
    if (size > kMaxTextPixelSize)
        return false;
    const int e = style.edgePixel > 0 ? style.edgePixel : 0;
    CImage32 result;
    if (style.antialias) {
        // Black on white is what ColorizeTextCoverage expects: it takes 255 minus luminance as
        // coverage. The style's own colour is applied there.
        textColour = 0xff000000u;
        antialias = 1;
        CImageViewWin32 scratch(1, 1);
        CImageViewWin32 surface(1, 1);
        const bool drawn =
            LayOutOnSurface(*this, style, e, scratch.PaintDevice(), [&](int w, int h) -> QPaintDevice* {
                if (!surface.Resize(w, h) || surface.width != w || surface.height != h)
                    return nullptr;
                // The ground must be white before drawing, since whatever is dark on the surface
                // counts as text.
                surface.Fill(0xffffffffu);
                return surface.PaintDevice();
            });
        if (!drawn || !ColorizeTextCoverage(result, surface, style))
            return false;
    } else {
        CImage1 mask;
        if (!DrawOnMonoSection(*this, style, e, mask))
            return false;
        CImage8 coverage;
        if (!coverage.Resize(mask.width, mask.height) || coverage.width != mask.width)
            return false;
        // Widens each bit to full or no coverage, 255 or 0, so the plain path can use the same
        // 8-bit colouring.
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                coverage.SetPixelFast(x, y, mask.GetPixel(x, y) ? 255 : 0);
        if (!ColorizeTextMask(result, coverage, style))
            return false;
    }
    // The quarter turn comes before the free turn, so the style's angle applies to text already
    // set in its column direction.
    RotateQuarterTurn(result);
    if (!TurnDrawnText(result, style, maxSurfaceArea))
        return false;
    // Taken over, not copied: a copy that found no memory would leave the
    // image one pixel instead of as it was.
    image.SwapPixels(result);
    return true;
}

bool CTextRendererWin::DrawMono(CImage1& image, const TTextStyle& style)
{
    // The 1-bit result carries no colour, edge or free angle: the edge is passed as 0 and column
    // text gets just a quarter turn. The image is assigned last, after the other steps have
    // succeeded.
    SetStyle(style);
    if (size > kMaxTextPixelSize)
        return false;
    CImage1 mask;
    if (!DrawOnMonoSection(*this, style, 0, mask))
        return false;
    if (column && !RotateImage1QuarterTurn(mask, nullptr))
        return false;
    return image.Assign(mask);
}

} // namespace vorn
