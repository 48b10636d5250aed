#pragma once
// Rows [top, top + rows) of a plain 32-bit image seen as an image of their
// own, so that a band composed on a worker lands in place and needs no copy.
// The parent must hold its rows back to back (a plain CImage32 does; the Qt
// and DIB views need not) and must keep its size while the band lives. The
// band never frees the rows, and it can take no other size.
#include "engine/image/image32.h"

namespace vorn {

class CImageBand : public CImage32 {
public:
    // Top and rows are clipped to the parent; a parent whose rows are not
    // back to back gives an empty band (0 x 0), which every operation
    // treats as an image without pixels.
    CImageBand(CImage32& parent, int top, int rows);
    CImageBand(const CImageBand&) = delete;
    CImageBand& operator=(const CImageBand&) = delete;
    ~CImageBand() override;

    void Release() override;
    // True only for the band's own size: the rows cannot move.
    [[nodiscard]] bool Resize(int w, int h) override;

    // Whether the parent's rows lie back to back, so that bands of it work.
    static bool CanBand(CImage32& parent);
};

} // namespace vorn
