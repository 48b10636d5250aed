#pragma once
// Copy and paste of images through the system clipboard (QClipboard mode
// Clipboard of the GUI application). 32-bit images travel as Format_ARGB32,
// 8-bit ones as Format_Indexed8 of index 255 - v on the grey table
// 0xff000000 + i x 0x010101, 1-bit ones as Format_Mono of index 1 - b.
// Without a QGuiApplication there is no clipboard: the writers give false and
// the queries false. User-interface thread only.
#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/image/tiled_image.h"

#include <QImage>

namespace vorn {

void ClipboardClear();
// False when there is no clipboard or the image cannot be made.
[[nodiscard]] bool ClipboardSetImage32(const TiledImage32& image);
[[nodiscard]] bool ClipboardSetImage8(const TiledImage8& mask);
[[nodiscard]] bool ClipboardSetImage1(const TiledImage1& bitmap);
// The pictures above made by parts: an empty picture of the format and
// colour table the writer of that depth (32, 8 or 1) places, null for
// another depth or when its memory cannot be had; and such a picture, once
// filled, placed as it is (the clipboard shares it, no copy is made). False
// for a null picture or another format.
QImage ClipboardPicture(int depth, int width, int height);
[[nodiscard]] bool ClipboardSetPicture(const QImage& picture);
bool ClipboardHasImage();
bool ClipboardHasText();
// Reads the clipboard image by its depth: 32 bits into image32 (straight
// alpha; premultiplied content is unpremultiplied), 1 bit into image1 (the
// indices inverted, so the program's own 1-bit images come back as they
// went), any other depth into mask8 as 255 - luminance; outDepth becomes 32,
// 1 or 8. Another program's picture is decoded through picture_file.h, and
// only from PNG, JPEG, BMP or GIF bytes whose content is what their type
// says, within the size limits and whole. False when there is no image or
// reading it fails; the images that do not match the depth, and outDepth on
// failure, stay untouched.
[[nodiscard]] bool ClipboardGetImage(CImage32& image32, CImage8& mask8, CImage1& image1, int& outDepth);
// The clipboard never offers a bitmap of the other kinds.
inline bool ClipboardNoBitmap() { return false; }
inline bool ClipboardNoBitmap2() { return false; }

} // namespace vorn
