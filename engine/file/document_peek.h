#pragma once
// A few facts of a native document file read without building a document:
// canvas size, resolution, layer count and the comic page frames of its
// vector layers, or its stored thumbnail. Every failure gives false; the
// record keeps its defaults plus what was read before the failure.
// Application thread only (the temporary XML part file is the one saving and
// loading use).
#include "engine/image/image32.h"

#include <cstdint>
#include <string>

class TiXmlElement;

namespace vorn {

// The seven values of a comic page frame object, in centimetres.
struct TKvxComicPage {
    double innerWidth = 0.0;
    double innerHeight = 0.0;
    double outerWidth = 0.0;
    double outerHeight = 0.0;
    double cutSize = 0.0;
    bool open = false;
    double openOffset = 0.0;
};

struct TKvxPeekInfo {
    int width = 1;
    int height = 1;
    int dpi = 600;
    int layerCount = 0;
    int comicGuideCount = 0;
    // The values of the last comic object read.
    TKvxComicPage comicGuide;
};

// The comic page values of an "S" element; absent values read as 0 (and
// false). False when a present value is not a number.
[[nodiscard]] bool ReadKvxComicGuide(const TiXmlElement* element, TKvxComicPage& out);

[[nodiscard]] bool PeekKvxFile(const std::wstring& path, TKvxPeekInfo& info);
[[nodiscard]] bool ReadKvxPeek(const std::wstring& path, const std::wstring& temporaryFolder, TKvxPeekInfo& info);
[[nodiscard]] bool ReadKvxPeekXml(TKvxPeekInfo& info, const std::wstring& xmlPath);

// The canvas size through outWidth/outHeight, then the thumbnail into image.
[[nodiscard]] bool PeekKvxThumbnail(CImage32& image, const std::wstring& path, int& outWidth, int& outHeight);
[[nodiscard]] bool ReadKvxThumbnailXml(CImage32& image, const char* xmlText, const std::wstring& path,
                                       std::int64_t binaryStart, int& outWidth, int& outHeight);
// The same from a separate XML part file and binary part file, whose size
// must equal expectedBinarySize.
[[nodiscard]] bool ReadKvxThumbnailFromParts(CImage32& image, const std::wstring& xmlPath,
                                             const std::wstring& binaryPath, std::int64_t binaryStart,
                                             std::int64_t expectedBinarySize, int& outWidth, int& outHeight);

} // namespace vorn
