#pragma once
// Where File > Print puts the flattened document on the page, and the same
// rule shrunk into the print dialog's preview. Sizes and positions are in
// the pixels of the box the picture is placed on (printer device pixels for
// the printout, preview pixels for the preview); halves are integer halves,
// as the printout and the preview must agree pixel for pixel.
#include <QRect>
#include <QSize>

// The print dialog's two modes (its mode combo box's index).
inline constexpr int kPrintToFitPaper = 0;
inline constexpr int kPrintAtImageResolution = 1;

// The largest rectangle of `picture`'s aspect inside `fitInto`, centred on a
// box of size `centreBox`: at (centreBox / 2 - fitted / 2) per side.
QRect centredFitRect(const QSize& fitInto, const QSize& picture, const QSize& centreBox);

// `picture` scaled by `scale`, each side truncated, centred on a box of size
// `box`: at box / 2 - trunc(side x scale / 2) per side. An empty rectangle
// for a scale that is not above 0; sides that would pass the int range are
// held at a size no printer page reaches.
QRect centredScaledRect(const QSize& box, const QSize& picture, double scale);

// The device pixels per document pixel when printing at the document's own
// resolution and `percent`: printer dpi / document dpi x percent / 100.
// 0 when any of them is not above 0, so nothing is printed.
double printScale(int printerDpi, int documentDpi, int percent);

// The rectangle of the printed picture on a page of `page` device pixels:
// fitted (mode 0) or at printScale (mode 1).
QRect printTargetRect(int mode, const QSize& page, const QSize& picture, int printerDpi, int documentDpi,
                      int percent);
