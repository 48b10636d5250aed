#pragma once
// The native text drawer's fonts and character cells on Qt: a font is asked
// for by its cell height (the full line cell, ascent plus descent, as the
// native system sizes fonts), not by its em as Qt does, and each code unit
// is measured and drawn in its own cell with the cell's top-left at the
// drawing position.
//
// A face whose name starts with "@" is the vertical variant of the face
// without it: wide (East Asian) characters are drawn turned a quarter turn
// anticlockwise in a square cell, so that turning the finished block
// clockwise sets them upright. Application thread only.
#include "engine/support/rect.h"

#include <QFont>

#include <string>

class QPainter;

namespace vorn {

// Stock fonts: kind 0 the default GUI font, 1 the system font, 2 a face.
constexpr int kStockGuiFont = 0;
constexpr int kStockSystemFont = 1;
constexpr int kNamedFace = 2;
// Cell heights of the two stock fonts.
constexpr int kStockGuiCellHeight = 13;
constexpr int kStockSystemCellHeight = 16;

struct TGdiFontRequest {
    int kind = kNamedFace;
    std::wstring face;
    // Cell height in pixels; values below 1 count as 1.
    int cellHeight = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool antialias = false;
};

// A Qt font whose ascent plus descent is about the requested cell height.
QFont MakeGdiFont(const TGdiFontRequest& request);
// The cell height a request draws with: the stock fonts' own, else the
// requested one (at least 1).
int GdiRequestCell(const TGdiFontRequest& request);
// True for a face name of a vertical variant ("@" first).
bool IsVerticalFace(const std::wstring& face);
// Code units that a vertical face turns in their cell.
bool IsWideCodeUnit(char16_t c);

// One character cell of the given height: measures text[index] (a
// surrogate pair counts as one character) with the painter's font, draws it
// when asked and the clip (may be null) holds the whole cell; returns the
// code units used.
int DrawGdiCell(QPainter* painter, int cell, bool verticalFace, const TRect* clip, const std::u16string& text,
                std::size_t index, int x, int y, TRect& outRect, bool draw);
// The cell height of the painter's current font.
int GdiCellHeight(QPainter* painter);

std::u16string ToUtf16(const std::wstring& s);

} // namespace vorn
