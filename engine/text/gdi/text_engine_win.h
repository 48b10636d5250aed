#pragma once
// The "native" text engine, current after start-up. Its semantics are those
// of the system text drawer it stands for: fonts sized by cell height,
// characters measured by their advance in a full-height cell, a family list
// in which faces that can write Japanese come first (character set 128)
// each followed by its vertical "@" variant, then every other scalable face
// (character set 0); anti-aliased drawing on a 32-bit surface, plain
// drawing on a 1-bit surface (only 0 and 255 coverage) and a 1-bit result
// for text objects. Built on Qt's fonts (fontconfig underneath).
// Application thread only.
#include "engine/text/text_engine.h"
#include "engine/text/text_renderer.h"

#include <QFont>

class QPainter;

namespace vorn {

// Character-set codes of the family list.
constexpr int kCharsetAnsi = 0;
constexpr int kCharsetShiftJis = 128;

class CFontFamilyWin : public CFontFamilyBase {
public:
    // A named face; a name starting with "@" forces columns.
    CFontFamilyWin(const std::wstring& name_, int charset_);
    // A stock font (kind 0 or 1): empty name.
    explicit CFontFamilyWin(int kind_);
    int kind = 2;
};

// Our stand-in for a device context: a painter on some surface.
class CFontDeviceWin : public IFontDevice {
public:
    explicit CFontDeviceWin(QPainter* painter_) : painter(painter_) {}
    // Not owned.
    QPainter* painter = nullptr;
};

class CTextEngineWin : public CTextEngineBase {
public:
    static constexpr const wchar_t* kPreferredDefault = L"MS UI Gothic";

    bool GetCapability2() const override { return false; }
    bool SupportsCharSpacing() const override { return true; }
    bool SupportsVertical() const override { return false; }
    bool SupportsStrikeOut() const override { return true; }
    void BuildFamilyList() override;
    std::unique_ptr<CTextRendererBase> CreateRenderer() override;
    std::wstring GetName() const override { return L"native"; }

    // Fills the list from (name, charset) pairs as the system listed them:
    // the first listing of a name wins; "MS UI Gothic" becomes the default,
    // else the first family.
    void BuildFromListing(const std::vector<std::pair<std::wstring, int>>& listing);
};

class CTextRendererWin : public CTextRendererBase {
public:
    using CTextRendererBase::CTextRendererBase;
    bool Draw(CImage32& image, const TTextStyle& style) override;
    bool DrawMono(CImage1& image, const TTextStyle& style) override;
    void DrawString(IFontDevice* device, const std::wstring& text, int x, int y, TRect& bounds, bool draw) override;

    // Chooses the font and colours for one string (saving the painter's
    // state); RestoreGdiFont undoes it. A family that is not a native entry,
    // or a named entry with an empty name, keeps the painter's font.
    void SelectGdiFont(QPainter* painter);
    void RestoreGdiFont(QPainter* painter);
    int DrawGdiChar(QPainter* painter, const std::u16string& text, std::size_t index, int x, int y, bool select,
                    TRect& outRect, bool draw);
    void DrawStringGdi(QPainter* painter, const std::wstring& text, int x, int y, TRect& bounds, bool draw);

private:
    bool VerticalFace() const;
    bool selected_ = false;
    // Cell height of the selected font.
    int cell_ = 1;
};

// The single native engine, made and filled on first use.
CTextEngineWin* GetGdiTextEngine();
// The charset of the native engine's family of that name; 0 when absent.
int GetGdiFontCharset(const std::wstring& name);
// The system's listing of scalable faces: Japanese-capable ones under
// character set 128 (with their "@" variants), then all under 0.
std::vector<std::pair<std::wstring, int>> ListSystemFaces();

} // namespace vorn
