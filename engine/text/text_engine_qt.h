#pragma once
// The "qt" text engine: Qt's font list and painter. Fonts are sized by their
// em (QFont pixel size); a character's height is its own bounding box, and
// a drawn block is 3 pixels higher than its lines need. No 1-bit drawing.
// Application thread only (QFontDatabase, QPainter).
#include "engine/text/text_engine.h"
#include "engine/text/text_renderer.h"

class QPainter;

namespace vorn {

class CFontFamilyQt : public CFontFamilyBase {
public:
    explicit CFontFamilyQt(const std::wstring& qtFamily) : CFontFamilyBase(qtFamily) {}
};

class CFontDeviceQt : public IFontDevice {
public:
    explicit CFontDeviceQt(QPainter* painter_) : painter(painter_) {}
    // Not owned.
    QPainter* painter = nullptr;
};

class CTextEngineQt : public CTextEngineBase {
public:
    bool GetCapability2() const override { return true; }
    bool SupportsCharSpacing() const override { return true; }
    bool SupportsVertical() const override { return false; }
    bool SupportsStrikeOut() const override { return true; }
    void BuildFamilyList() override;
    std::unique_ptr<CTextRendererBase> CreateRenderer() override;
    std::wstring GetName() const override { return L"qt"; }
};

class CTextRendererQt : public CTextRendererBase {
public:
    using CTextRendererBase::CTextRendererBase;
    bool Draw(CImage32& image, const TTextStyle& style) override;
    void DrawString(IFontDevice* device, const std::wstring& text, int x, int y, TRect& bounds, bool draw) override;

    // Font and hints from the renderer's settings.
    void SelectQtFont(QPainter* painter) const;
    void DrawStringQt(QPainter* painter, const std::wstring& text, int x, int y, TRect& bounds, bool draw) const;
};

// One character (a surrogate pair counts as one) with the top of its
// bounding box at y; returns the code units used.
int DrawQtChar(QPainter* painter, const std::u16string& text, std::size_t index, int x, int y, TRect& outRect,
               bool draw);

// The single Qt engine, made and filled on first use.
CTextEngineQt* GetQtTextEngine();

} // namespace vorn
