/*
 * Reads canvas facts or the thumbnail out of a container's XML part with tinyxml. The facts go
 * through a temporary XML part file, which is split off the container, parsed and unlinked again.
 * The thumbnail needs no temporary file: the XML is taken into memory, and then the one pack entry
 * its Thumb element names is fetched. A further route takes the thumbnail from two part files
 * already on disk. Both thumbnail routes share the attribute reading, the size limit and the pixel
 * copy.
 */
#include "engine/file/document_peek.h"

#include "engine/document/manga_document.h"
#include "engine/file/document_xml_thumbnail.h"
#include "engine/file/document_xml_values.h"
#include "engine/file/kvx_container.h"
#include "engine/file/pack_reader.h"
#include "engine/support/file.h"
#include "engine/support/file_system.h"
#include "engine/support/memory.h"
#include "engine/support/xml.h"
#include "engine/file/xml_text.h"

#include <tinyxml.h>

#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace vorn {
namespace {

// Canvas size, resolution, layers and comic objects of a parsed part.
bool PeekRoot(TKvxPeekInfo& info, TiXmlDocument& xml)
{
    TiXmlElement* root = xml.FirstChildElement("Kvwapp");
    if (!root)
        return false;
    int width = 0;
    int height = 0;
    int dpi = 0;
    if (!ReadXmlInt(root, "width", width) || !ReadXmlInt(root, "height", height) || !ReadXmlInt(root, "dpi", dpi))
        return false;
    // The three values are stored only once all of them have been read, so a failure above leaves
    // the defaults 1, 1 and 600 and not a mixture.
    info.width = width;
    info.height = height;
    info.dpi = dpi;
    TiXmlElement* layers = root->FirstChildElement("Layers");
    // A part without a Layers element still counts as read, with a layer count of 0.
    if (!layers)
        return true;
    // The count covers layers of every type, while the loop below looks only into vector layers.
    info.layerCount = XmlCountChildren(layers, "Layer");
    for (TiXmlElement* layer = layers->FirstChildElement("Layer"); layer; layer = layer->NextSiblingElement("Layer")) {
        if (XmlAttributeString(layer, "type") != "vector")
            continue;
        for (TiXmlElement* s = layer->FirstChildElement("S"); s; s = s->NextSiblingElement("S")) {
            if (XmlAttributeString(s, "type") != "comic")
                continue;
            // One malformed comic object fails the whole peek. With three objects of which the
            // second is malformed, the result is false, the count is 1 and the values are those of
            // the first.
            if (!ReadKvxComicGuide(s, info.comicGuide))
                return false;
            ++info.comicGuideCount;
        }
    }
    return true;
}

// The bytes of a thumbnail the Thumb element declares: 0 for a size no
// writer makes, so that a file's few bytes never ask for a thumbnail of
// gigabytes.
std::size_t ThumbnailBytes(int w, int h)
{
    // Both sides are bounded before they are multiplied, so the product cannot overflow. A 100 by
    // 50 thumbnail that fits the box gives 20000 bytes.
    if (w < 1 || h < 1 || w > kKvxThumbnailBox || h > kKvxThumbnailBox)
        return 0;
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
}

// The most a thumbnail's entry may inflate to: the largest thumbnail.
constexpr std::int64_t kMaxThumbnailEntryBytes = std::int64_t{kKvxThumbnailBox} * kKvxThumbnailBox * 4;

// Sizes the image to the Thumb element and copies the entry's pixels in; an
// empty entry leaves the image blank.
bool FillThumbnail(CImage32& image, const std::vector<std::uint8_t>& data, int w, int h)
{
    // An entry shorter than the declared size is refused before the image is resized, and a longer
    // one has its surplus ignored. For 10 by 5 pixels, 200 bytes are needed: 199 fail, and of 260
    // the first 200 are used.
    const std::size_t bytes = ThumbnailBytes(w, h);
    if (bytes == 0 || (!data.empty() && data.size() < bytes) || !image.Resize(w, h))
        return false;
    if (data.empty())
        return true;
    // The source rows lie packed, so row 3 of a 10 pixel wide image starts at byte 120. Asking the
    // image for each row start assumes nothing about how it spaces its own rows.
    for (int y = 0; y < h; ++y)
        std::memcpy(image.PixelPtrFast(0, y), data.data() + static_cast<std::size_t>(y) * w * 4,
                    static_cast<std::size_t>(w) * 4);
    return true;
}

// The canvas size goes out before Thumb is looked up, so a caller can hold a good canvas size
// although the result is false.
bool ThumbAttributes(TiXmlElement* root, int& outWidth, int& outHeight, TiXmlElement*& outThumb, int& w, int& h)
{
    if (!ReadXmlInt(root, "width", outWidth) || !ReadXmlInt(root, "height", outHeight))
        return false;
    outThumb = root->FirstChildElement("Thumb");
    return outThumb && ReadXmlInt(outThumb, "width", w) && ReadXmlInt(outThumb, "height", h);
}

} // namespace

bool ReadKvxComicGuide(const TiXmlElement* element, TKvxComicPage& out)
{
    // Read into a local record first: on failure the caller's record keeps what it had, which
    // PeekRoot relies on to keep the last good object.
    TKvxComicPage page;
    const bool ok = ReadXmlReal(element, "innerWidth", page.innerWidth) &&
                    ReadXmlReal(element, "innerHeight", page.innerHeight) &&
                    ReadXmlReal(element, "outerWidth", page.outerWidth) &&
                    ReadXmlReal(element, "outerHeight", page.outerHeight) &&
                    ReadXmlReal(element, "cutSize", page.cutSize) &&
                    ReadXmlReal(element, "openOffset", page.openOffset);
    // Read outside the chain above, so its result does not decide whether the element is accepted.
    ReadXmlBool(element, "open", page.open);
    if (ok)
        out = page;
    return ok;
}

bool ReadKvxPeekXml(TKvxPeekInfo& info, const std::wstring& xmlPath)
{
    // Cleared first, so that a record used for an earlier file carries nothing over when this one
    // fails.
    info = TKvxPeekInfo();
    TiXmlDocument xml;
    CFile in;
    if (!in.OpenRead(xmlPath) || !LoadXmlFile(xml, in.file, TIXML_DEFAULT_ENCODING))
        return false;
    return PeekRoot(info, xml);
}

bool ReadKvxPeek(const std::wstring& path, const std::wstring& temporaryFolder, TKvxPeekInfo& info)
{
    info = TKvxPeekInfo();
    std::wstring xmlPath;
    std::int64_t binaryStart = 0;
    std::int64_t binaryEnd = 0;
    // The split part's name as the system takes it, made before the part
    // exists: removing it then needs no memory, also when memory ran out.
    std::string xmlNative;
    // The steps run in this order because an exception in the name's making then comes before any
    // part file exists.
    const bool ok = FalseWhenOutOfMemory([&] {
        xmlNative = NativePath(KvxXmlPartPath(temporaryFolder));
        return SplitKvxContainer(path, temporaryFolder, xmlPath, binaryStart, binaryEnd) &&
               ReadKvxPeekXml(info, xmlPath);
    });
    // Reached after success and failure alike, because the result is only returned below. It
    // relies on KvxXmlPartPath naming the same file the split writes.
    if (!xmlPath.empty() && !xmlNative.empty())
        (void)::unlink(xmlNative.c_str());
    return ok;
}

bool PeekKvxFile(const std::wstring& path, TKvxPeekInfo& info)
{
    // The guard here also covers making the temporary folder's name, which happens before
    // ReadKvxPeek enters its own guard.
    return FalseWhenOutOfMemory([&] { return ReadKvxPeek(path, KvxTempFolder(), info); });
}

bool PeekKvxThumbnail(CImage32& image, const std::wstring& path, int& outWidth, int& outHeight)
{
    return FalseWhenOutOfMemory([&] {
        std::vector<char> text;
        std::int64_t binaryStart = 0;
        std::int64_t binaryEnd = 0;
        if (!ReadKvxXmlToMemory(path, text, binaryStart, binaryEnd))
            return false;
        // The text is handed on as a plain pointer, so it must end in a zero byte. The entry is
        // then read from the container itself, with binaryStart as the base.
        return ReadKvxThumbnailXml(image, text.data(), path, binaryStart, outWidth, outHeight);
    });
}

bool ReadKvxThumbnailXml(CImage32& image, const char* xmlText, const std::wstring& path, std::int64_t binaryStart,
                         int& outWidth, int& outHeight)
{
    TiXmlDocument xml;
    // A null text is given a length of 0, as strlen must not see it.
    const bool parsed = ParseXmlText(xml, xmlText, xmlText ? std::strlen(xmlText) : 0, TIXML_DEFAULT_ENCODING);
    TiXmlElement* root = !parsed ? nullptr : xml.FirstChildElement("Kvwapp");
    TiXmlElement* thumb = nullptr;
    int w = 0;
    int h = 0;
    if (!root || !ThumbAttributes(root, outWidth, outHeight, thumb, w, h))
        return false;
    TPacEntryHeader header;
    std::vector<std::uint8_t> data;
    // The declared size is checked before the entry is read, so a refused size costs no inflating.
    // The byte limit holds for the entry itself, whatever Thumb declares.
    if (ThumbnailBytes(w, h) == 0 ||
        !ReadPacEntryFromFile(path, binaryStart, XmlAttributeString(thumb, "bin"), header, data, kMaxThumbnailEntryBytes))
        return false;
    return FillThumbnail(image, data, w, h);
}

bool ReadKvxThumbnailFromParts(CImage32& image, const std::wstring& xmlPath, const std::wstring& binaryPath,
                               std::int64_t binaryStart, std::int64_t expectedBinarySize, int& outWidth,
                               int& outHeight)
{
    CPacReader pack;
    // The size is compared before any XML is parsed, so a binary part of another length is refused
    // early.
    if (!pack.Open(binaryPath) || pack.FileSize() != expectedBinarySize)
        return false;
    TiXmlDocument xml;
    CFile in;
    if (!in.OpenRead(xmlPath) || !LoadXmlFile(xml, in.file, TIXML_DEFAULT_ENCODING))
        return false;
    TiXmlElement* root = xml.FirstChildElement("Kvwapp");
    TiXmlElement* thumb = nullptr;
    int w = 0;
    int h = 0;
    if (!root || !ThumbAttributes(root, outWidth, outHeight, thumb, w, h))
        return false;
    // Must come before ReadEntry, since the pack starts at binaryStart within the file.
    pack.SetBaseOffset(binaryStart);
    TPacEntryHeader header;
    std::vector<std::uint8_t> data;
    if (ThumbnailBytes(w, h) == 0 ||
        !pack.ReadEntry(XmlAttributeString(thumb, "bin"), header, data, kMaxThumbnailEntryBytes))
        return false;
    return FillThumbnail(image, data, w, h);
}

} // namespace vorn
