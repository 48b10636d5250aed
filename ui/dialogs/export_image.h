#pragma once
// The picture File > Export writes, computed from an accepted DialogExport,
// so that the canvas window only calls these and writes the file. The road
// of the canvas window's export:
//
//   DialogExport dialog(config, &document);
//   if (dialog.exec() != QDialog::Accepted) return false;
//   const ExportChoice choice = exportChoice(dialog);      // stores the limit
//   vorn::TiledImage32 picture;
//   // under the wait cursor:
//   if (!renderExportImage(document, choice, picture)) -> memory error, false
//   clipboard (code 7): copyExportToClipboard(picture, &error) -> false on failure
//   PSD (code 6): path as below, then writeExportPsd(picture, path, dpi)
//   PNG, JPEG and WebP (exportWritesFromTiles): path as below, then
//                               writeExportPicture(picture, path, choice, dpi)
//   else: path = saveFileDialog(parent, "Export Image", start folder,
//                               exportFileFilter(choice.format));
//         empty -> false; QImage image; exportQImage(picture, choice, image)
//         -> memory error, false; writeExportFile(image, path, choice)
//         -> on success "main/exportFolder" = the file's folder.
#include "engine/image/image32.h"
#include "engine/image/tiled_image.h"

#include <QImage>
#include <QSize>
#include <QString>

class DialogExport;

namespace vorn {
class CMangaDocument;
}

struct ExportChoice {
    // DialogExport's format codes: 0 24-bit PNG, 1 transparent PNG, 2 JPEG,
    // 3 BMP, 4 TIFF, 5 WebP, 6 PSD, 7 clipboard.
    int format = 0;
    bool keepAlpha = false;
    bool forceBlackWhite = false;
    // What the writer is given: JPEG's quality, WebP's (100, lossless, when
    // the dialog asked for lossless); -1 for the other formats.
    int quality = -1;
    // TIFF only: 0 none, 1 LZW.
    int tiffCompression = 0;
    // The dialog's JPEG and WebP qualities whatever the format, for a file
    // name whose suffix chooses the other one.
    int jpegQuality = 90;
    int webpQuality = 90;
    // The picture was made with transparency that the file cannot hold: it
    // goes over white before it is written.
    bool flattenOverWhite = false;
    // The size limit; off unless both sides are above 0.
    bool limitSize = false;
    int limitWidth = 0;
    int limitHeight = 0;
};

// The choice of an accepted dialog. Reading the size limit stores a valid
// limit in the dialog's settings.
ExportChoice exportChoice(DialogExport& dialog);

// The size of the exported picture: the document's own, or, when the limit
// is on and the document does not fit into it, the largest size of the
// document's aspect inside the limit (at least 1 x 1). Never enlarged.
QSize exportImageSize(int documentWidth, int documentHeight, const ExportChoice& choice);

// The flattened document as the export writes it, into `out` (resized):
// composited over the document's background (transparent while it shows the
// checkerboard), 1- and 8-bit layers in black or white when asked, colour
// management applied; then, when no alpha is kept and the background is the
// checkerboard, over opaque white; then shrunk to exportImageSize. False when
// the memory for a picture cannot be had.
[[nodiscard]] bool renderExportImage(vorn::CMangaDocument& document, const ExportChoice& choice,
                                     vorn::TiledImage32& out);

// The pixels in a QImage without a resolution: ARGB32 when alpha is kept,
// else RGB32 for BMP (whose writer copies any other picture to RGB32 whole)
// and RGB888 for the others; first put over white when the choice says so.
// The picture is let go tile row by tile row as it is written and left
// empty (every tile absent, reading 0): it and the QImage are never held
// whole at once. False, the picture kept, when the image cannot be
// allocated.
[[nodiscard]] bool exportQImage(vorn::TiledImage32& picture, const ExportChoice& choice, QImage& out);

// "PNG (*.png)" for both PNGs, "JPEG (*.jpg)", "Bitmap (*.bmp)", "TIFF
// (*.tif)", "WebP (*.webp)", "PSD (*.psd)"; empty for the clipboard.
QString exportFileFilter(int format);

// The name the export's file dialog suggests: the document's file name
// without its suffix ("Untitled" for a document without one) with the
// format's suffix.
QString exportFileName(const QString& documentName, int format);

// The file the export writes once the user named it. A suffix the export
// knows chooses the format ("page.jpg" is a JPEG whatever the dialog said),
// keeping the transparency of the picture where that format can hold it;
// any other name gets the chosen format's suffix added to `path`.
ExportChoice exportChoiceForFile(const ExportChoice& chosen, QString& path);

// Writes the picture in the choice's format ("png", "jpg" with the quality,
// "bmp", "tiff" with the compression, "webp" with the quality; PSD goes
// through writeExportPsd instead) through a
// temporary file that replaces the target only when complete, so a failed
// export never damages an existing file. False on any failure.
[[nodiscard]] bool writeExportFile(const QImage& image, const QString& path, const ExportChoice& choice);

// Whether the format is written straight from the picture's tiles by
// writeExportPicture (the two PNGs, JPEG and WebP) rather than through a
// QImage.
bool exportWritesFromTiles(int format);

// The two PNGs (codes 0 and 1), JPEG (code 2) and WebP (code 5), written
// straight from the picture's tiles (first put over white when the choice
// says so, which changes `picture`): PNG 24-bit or, when alpha is kept,
// 32-bit; JPEG at the choice's quality as Qt's writer makes it; PNG and JPEG
// with the resolution of the given dpi (Qt's default resolution for 0 or
// less, as the QImage road writes it); WebP at the choice's quality, with
// alpha when kept, as Qt's writer makes it (no resolution); through a
// temporary file that replaces the target only when complete. False on any
// failure, and for a choice of another format.
[[nodiscard]] bool writeExportPicture(vorn::TiledImage32& picture, const QString& path, const ExportChoice& choice,
                                      double dpi);

// PSD (code 6): the picture as a document of one 32-bit layer at the given
// resolution (first put over white when the choice says so), written with a
// thumbnail through the PSD writer (its temporary file replaces the target
// only when complete). The layer takes the picture's tiles, leaving every
// tile of `picture` absent (only its fill values kept).
// False on any failure, and for a choice of another format.
[[nodiscard]] bool writeExportPsd(vorn::TiledImage32& picture, const QString& path, const ExportChoice& choice,
                                  int dpi);

// Puts the picture on the clipboard as an ARGB32 image, letting the picture
// go as exportQImage does. False, with nothing put there and the picture
// kept, when the image cannot be allocated.
[[nodiscard]] bool copyExportToClipboard(vorn::TiledImage32& picture);
