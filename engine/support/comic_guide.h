#pragma once
// The page frame drawn over a comic page: the outer (trim) frame, the inner
// (safe-area) frame, the bleed beyond the outer frame and, for two-page
// spreads, the spine between the pages. All lengths are centimetres. Every
// document carries one; the native document stores it as "ComicGuide".
namespace vorn {

struct TComicGuide {
    bool visible = false;
    // The guide is in use for the document.
    bool enabled = false;
    // Two pages with a spine between them.
    bool spread = false;
    // Bleed beyond the outer frame.
    double nuritashi = 0.3;
    double innerWidth = 5.0;
    double innerHeight = 5.0;
    double outerWidth = 10.0;
    double outerHeight = 10.0;
    double spineWidth = 0.0;

    // Makes the outer frame the page of width x height pixels at dpi and the
    // inner frame 3 cm smaller each way, at least 0.1 cm. A resolution of 0
    // gives an outer frame of 0 x 0. The flags, bleed and spine stay.
    void FitToDocumentSize(int width, int height, int dpi);
};

} // namespace vorn
