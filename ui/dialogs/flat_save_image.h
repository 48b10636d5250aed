#pragma once
// The flat picture that Save writes for the suffixes without layers ("png",
// "jpg", "jpeg", "bmp"), after the save-option dialogs (save_option_dialogs.h)
// were answered. The canvas window asks flatSaveLosesLayers first (and, when
// it holds, whether to go on), runs the option dialog of the suffix, then
// writes flatSaveImage's result as "PNG", "JPG" with the quality, or "BMP".
#include <QImage>
#include <QString>

namespace vorn {
class CMangaDocument;
}

// The suffix (any case) is one of the flat formats and the document has more
// than one layer, so the layers would be lost.
bool flatSaveLosesLayers(const vorn::CMangaDocument& document, const QString& suffix);

// The document composited at its size with its resolution: over opaque white
// while it shows the transparent checkerboard, else over its background
// colour; for a transparent PNG (transparentPng) over nothing, so the
// background colour is left out. An RGB888 image for a PNG that is not
// transparent, ARGB32 otherwise (png: the file is a PNG). False, with `out`
// untouched, when the memory cannot be had.
[[nodiscard]] bool flatSaveImage(vorn::CMangaDocument& document, bool png, bool transparentPng, QImage& out);
