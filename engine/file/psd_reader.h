#pragma once
// Reading a PSD file into a document: canvas size, resolution, guides,
// colour profiles, and the layer records (pixels, names, blend modes,
// opacity, clipping, visibility, alpha protection, folders) or, without
// layer records, the merged image as one layer. Bitmap, greyscale, indexed,
// RGB and CMYK files of 8 bits per channel (1 in bitmap mode) are read;
// CMYK becomes RGB on the way in, through the file's own profile when it
// has one.
//
// Files come from anywhere: every block is read inside its declared length,
// every layer rectangle and channel is checked against what the file holds,
// and a file that cannot be read whole is refused with a reason in
// TPsdOpenOptions::error; it never opens half. Layer content further than
// one canvas width or height outside the canvas is not kept. A file with
// layer records is read from them alone; its merged image (a picture of
// them) is neither read nor checked.
//
// What a document cannot hold (layer and vector masks, adjustment and fill
// layers, layer effects, fill opacity, knockout, group blending of clipped
// layers and interior effects, channel restrictions, artboard backgrounds,
// spot and alpha channels, blend modes it lacks) is left out; text layers
// and smart objects keep only their pixels. Each is listed in
// TPsdOpenOptions::losses, per kind with the layers' names, for the caller
// to tell the user; adjustment and fill layers are listed apart by whether
// they opened empty or with pixels the file stores for them.
//
// Application thread (the document is changed).
#include "engine/file/psd_format.h"
#include "engine/support/pixel_types.h"
#include "engine/support/progress.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorn {

class CMangaDocument;

// Replaces the document's content with the file. False with options.error
// set when the file cannot be read: a file refused on its header (colour
// mode and depth included), sections or layer records leaves the document
// untouched; damage found while pixels are decoded leaves it at the file's
// canvas size with one empty 32-bit layer. The warnings tell how CMYK
// colours were converted.
[[nodiscard]] bool ReadPsd(const std::wstring& path, CMangaDocument& document, TPsdOpenOptions& options,
                           TProgressCallback progress);
// The same from bytes in memory.
[[nodiscard]] bool ReadPsdFromMemory(const std::uint8_t* data, std::size_t size, CMangaDocument& document,
                                     TPsdOpenOptions& options, TProgressCallback progress);

// CMYK pixels while they are read hold the PSD values (255 = no ink) in the
// lanes C alpha, M green, Y blue, K red. Without a profile each becomes
// red = K' C' / 255, green = K' M' / 255, blue = K' Y' / 255 (truncated),
// with the given alpha.
TBpp32 CmykToRgbPixel(TBpp32 cmyk, std::uint8_t alpha);
// A row of such pixels turned into RGB in place, alpha from transparency
// (255 where it is null). transform is a Little CMS transform from 8-bit
// CMYK ink to 8-bit RGB, or null for the formula above.
void PsdCmykRowToRgb(TBpp32* row, const std::uint8_t* transparency, int n, void* transform);

} // namespace vorn
