#pragma once
// Writing documents as PSD files: a layered 8-bit RGB file with one layer
// record per layer (folders as layer groups) and the composite as merged
// image, or, for a document that is one flat image, a file without layer
// records in RGB, greyscale or bitmap mode. The merged image is stored as
// other readers expect it: its colour blended over white where it is
// transparent, and on a transparent page a negative layer count that marks
// its fourth channel as the transparency; and the composite as a flat
// 8-bit CMYK file through the document's colour manager. The image
// resources carry resolution, active layer, thumbnail, guides and profile.
//
// The document is only read: the background record, rasterised vector
// layers and composited material items are built aside for the write.
// Writing goes to a temporary file that replaces the target only when
// everything was written, so a failed write leaves the old file. Canvases
// wider or higher than 30,000 pixels are refused (the PSD limit).
//
// Application thread, or a worker thread that owns the document (a copy)
// for the duration of the call.
#include "engine/file/psd_format.h"
#include "engine/image/image32.h"
#include "engine/support/progress.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

class CMangaDocument;

// Encodes a thumbnail image as JPEG into a buffer allocated with malloc
// (released by the writer with free). False when nothing was encoded.
using TPsdThumbnailEncoder = bool (*)(const CImage32& image, std::uint8_t** outData, int* outSize);

// Whether the document needs layer records: anything but exactly one layer,
// or that layer is a vector or folder layer, a 32-bit layer with a pixel
// below full alpha, has material items, an offset (a text offset too) or a
// size other than the canvas, or anything a flat image cannot say: opacity
// below full, hidden, a blend mode other than normal, clipping, alpha
// protection, a mask, a name other than the word for a layer and a number,
// or a 1- or 8-bit layer in a colour other than black.
bool PsdNeedsLayers(CMangaDocument& document);

// thumbnail and encoder may be null (no thumbnail, or a raw one). False
// with *outError set (when given) when nothing or not everything was
// written; the target is then as it was.
[[nodiscard]] bool WritePsd(const std::wstring& path, CMangaDocument& document, const TPsdSaveOptions& options,
                            const CImage32* thumbnail, TPsdThumbnailEncoder encoder, TProgressCallback progress,
                            EPsdError* outError = nullptr);

// The composite as a flat CMYK file: every pixel through the colour
// manager's RGB-to-CMYK transform, stored as 255 - the high byte of each
// ink (255 = no ink). Refused (kCmykNotReady) unless colour management and
// the CMYK view are on and both proof transforms exist. The save options
// are not read.
[[nodiscard]] bool WritePsdCmyk(const std::wstring& path, CMangaDocument& document, const TPsdSaveOptions& options,
                                const CImage32* thumbnail, TPsdThumbnailEncoder encoder,
                                EPsdError* outError = nullptr);

// --- Image resource blocks, appended to a buffer -----------------------------
void PsdAppendResolutionResource(std::vector<std::uint8_t>& out, int dpi);
void PsdAppendTargetLayerResource(std::vector<std::uint8_t>& out, std::uint16_t index);
// Raw (blue, green, red rows) without an encoder, JPEG with one; nothing
// when the encoder fails.
void PsdAppendThumbnailResource(std::vector<std::uint8_t>& out, const CImage32& image, TPsdThumbnailEncoder encoder);
void PsdAppendGuidesResource(std::vector<std::uint8_t>& out, const CMangaDocument& document);
void PsdAppendIccResource(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& profile);

// --- Thumbnails for the writers --------------------------------------------------
// The document's picture fitted into 112 x 112 pixels (white behind a
// transparent background). False when it cannot be rendered.
[[nodiscard]] bool MakePsdThumbnail(CMangaDocument& document, CImage32& out);
// A JPEG encoder on Qt's image writer.
bool EncodePsdJpegThumbnail(const CImage32& image, std::uint8_t** outData, int* outSize);

} // namespace vorn
