#pragma once
// A quick look at a PSD file without a document: the bit depth the reader
// would give it, whether it is RGB, its thumbnail, and its merged image as a
// plain image. Each call maps the file, reads what it needs within the
// declared lengths and lets it go. Re-entrant.
#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"

#include <cstdint>
#include <string>

namespace vorn {

// Fills the image from JPEG bytes; false when they cannot be decoded.
using TPsdJpegDecoder = bool (*)(CImage32& image, const std::uint8_t* data, int size);

// 8 for a one-channel greyscale file, 1 for a one-channel bitmap file, 32
// for any other; false when the file cannot be opened or does not start
// with "8BPS".
[[nodiscard]] bool PsdProbeBitDepth(const std::wstring& path, int& outDepth);
// The file opens, starts with "8BPS" and is in RGB mode.
bool PsdIsRgb(const std::wstring& path);

// The thumbnail resource into the image (raw rows of blue, green, red, or
// JPEG through the decoder when one is given). The canvas size is reported
// whenever the header could be read. Without a thumbnail the image becomes
// a 128 x 128 checkerboard and the result is false.
[[nodiscard]] bool PsdReadThumbnail(const std::wstring& path, CImage32& image, int& outWidth, int& outHeight,
                                    TPsdJpegDecoder decoder);

// The merged image of a bitmap, greyscale, indexed or RGB file (8 bits per
// channel, 1 in bitmap mode) as opaque pixels on white; the transparency of
// an RGB or greyscale image becomes alpha, its colour un-blended from white
// where the file stores it so (TPsdMergedForm). False when the file is
// unsupported, damaged or the image cannot be allocated.
[[nodiscard]] bool ReadPsdMergedImage32(const std::wstring& path, CImage32& image);
// The merged image of a one-channel greyscale file into grey (values 255 -
// grey) or of a one-channel bitmap file into bits (set = black); the image
// of the file's kind must be given, anything else is false.
[[nodiscard]] bool ReadPsdMergedImageMono(const std::wstring& path, CImage8* grey, CImage1* bits);

// A JPEG decoder on Qt's image reader.
bool DecodePsdJpegThumbnail(CImage32& image, const std::uint8_t* data, int size);

} // namespace vorn
