#pragma once
// Repeat tiles of traditional Japanese patterns (wagara). Each function
// resizes the image to its tile, fills it with the back colour and draws the
// motif in the fore colour so the tile repeats seamlessly; the pattern filter
// then lays it over a layer through the texture fill. `a` is the base size
// in pixels (the dialog's size, halved for the arrow pattern, size x 0.5 for
// the turtle pattern). A transparent back colour leaves the motif's coverage
// as alpha. A tile or mask that cannot be allocated throws bad_alloc.
#include "engine/filter/texture_fill.h"
#include "engine/image/tiled_image.h"
#include "engine/support/pixel_types.h"

#include <cstdint>

namespace vorn {

class CImage32;
class CImage8;

void DrawWagaraSeigaiha(CImage32& image, int a, TBpp32 fore, TBpp32 back, bool antiAlias);
void DrawWagaraHishiSeigaiha(CImage32& image, int a, TBpp32 fore, TBpp32 back, bool antiAlias);
void DrawWagaraSippou(CImage32& image, int a, TBpp32 fore, TBpp32 back, bool antiAlias);
void DrawWagaraSippou2(CImage32& image, int a, TBpp32 fore, TBpp32 back, bool antiAlias);
void DrawWagaraSankiKuzushi(CImage32& image, int a, TBpp32 fore, TBpp32 back, bool antiAlias);
// variant: longer feathers (the tile grows from 6a to 8a high).
void DrawWagaraYagasuri(CImage32& image, int a, TBpp32 fore, TBpp32 back, bool antiAlias, bool variant);
void DrawWagaraUroko(CImage32& image, int a, TBpp32 fore, TBpp32 back, bool antiAlias);
void DrawWagaraHoundsTooth(CImage32& image, int a, TBpp32 fore, TBpp32 back, bool antiAlias);
// density 5..100 sets the dot radius to density / 200 of a.
void DrawWagaraPolkaDot(CImage32& image, int a, TBpp32 fore, TBpp32 back, bool antiAlias, int density);
void DrawWagaraSuriBitta(CImage32& image, int a, TBpp32 fore, TBpp32 back, bool antiAlias);
void DrawWagaraKikkou(CImage32& image, int a, TBpp32 fore, TBpp32 back, bool antiAlias);
void DrawWagaraCheckerBoard(CImage32& image, int a, TBpp32 fore, TBpp32 back);
void DrawWagaraAsanoha(CImage32& image, int a, TBpp32 fore, TBpp32 back, bool antiAlias);
void DrawWagaraTatewaku(CImage32& image, int a, TBpp32 fore, TBpp32 back, bool antiAlias);
void DrawWagaraHundouTsunagi(CImage32& image, int a, TBpp32 fore, TBpp32 back, bool antiAlias);
void DrawWagaraSayagata(CImage32& image, int a, TBpp32 fore, TBpp32 back, bool antiAlias);
void DrawWagaraZigzag(CImage32& image, int a, TBpp32 fore, TBpp32 back, bool antiAlias);

// The 17 patterns of the pattern dialog, in its order, from the dialog's
// size (0 <= index < kWagaraCount); density is read by the polka dots only.
constexpr int kWagaraCount = 17;
const char* WagaraName(int index);
void DrawWagara(CImage32& image, int index, int size, TBpp32 fore, TBpp32 back, bool antiAlias, int density);

// The repeat tile of DrawWagara as a tiled store, as the texture fill takes
// it: out is emptied, sized to the tile and the tile copied in. An index
// with no pattern leaves out empty (0 x 0); false then, and when the tile
// or out's pixels cannot be had.
[[nodiscard]] bool RenderPatternTile(TiledImage32& out, int pattern, int size, std::uint8_t antiAlias, TBpp32 fore,
                                     TBpp32 back, int density);

// How a repeat tile is laid through the texture fill: full opacity, one
// tile pixel per target pixel, repeated, turned by angle radians, sampled
// bilinearly with smooth (else nearest); the other fields as a fresh record.
TTextureParams PatternTextureParams(double angle, bool smooth);

// A filled disc: source-over at opacity x coverage. Corners decide whole
// pixels; only edge pixels (and every pixel below radius 3) are sampled 5 x 5.
// Radii outside (0, 1000] draw nothing.
struct TDiscOptions {
    TBpp32 colour = 0;
    std::uint8_t opacity = 255;
    bool antiAlias = true;
};
void DrawDisc32(CImage32& image, const TDiscOptions& options, double cx, double cy, double r);
// The 8-bit form blends the options' low byte as a value.
void DrawDisc8(CImage8& image, const TDiscOptions& options, double cx, double cy, double r);

} // namespace vorn
