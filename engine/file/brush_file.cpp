// Brush files: writer and reader. The XML is printed with a four-space
// indent and "\n" line breaks, so the property text is the declaration line
// and one self-closed "Brush" line.
#include "engine/file/brush_file.h"

#include "engine/brush/brush_info.h"
#include "engine/brush/brush_types.h"
#include "engine/brush/script_environment.h"
#include "engine/brush/script_host.h"
#include "engine/file/pack_reader.h"
#include "engine/file/pack_writer.h"
#include "engine/file/xml_text.h"
#include "engine/support/file.h"
#include "engine/support/file_bytes.h"
#include "engine/support/file_system.h"
#include "engine/support/memory.h"
#include "engine/support/number_format.h"
#include "engine/support/number_parse.h"
#include "engine/support/utf8.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

namespace vorn {

namespace {

// Written into the "_Version_" entry of an exported file. The reader takes a missing entry as
// version 0, and version 0 is what switches on the option migrations in ReadBrushProperties.
constexpr std::int32_t kBrushFileVersion = 1;
constexpr std::int32_t kBrushFormatMark = 12345;
// 67108864 bytes, used on both sides: export leaves out a larger tip image, and import refuses an
// entry that claims a larger original size. Lowering it would make the reader refuse files that
// were exported earlier.
constexpr long long kMaxImageEntryBytes = 64ll * 1024 * 1024;
constexpr long long kMaxPropertyBytes = 1024 * 1024;

// The pack writer takes an int length, so callers must bound the data first. The tip image is held
// to kMaxImageEntryBytes, which fits easily.
bool WriteEntry(CFile& file, const std::vector<std::uint8_t>& data, const char* name)
{
    return WritePacEntry(file, data.data(), static_cast<int>(data.size()), name, kPacRaw);
}

// The bytes are laid out low byte first by shifting, so the file does not depend on the machine's
// byte order. The mark 12345 (0x3039) is stored as 39 30 00 00, and FirstInt32 puts it together
// again.
bool WriteInt32Entry(CFile& file, std::int32_t v, const char* name)
{
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    return WritePacEntry(file, bytes, 4, name, kPacRaw);
}

// The pack must be a clean run of entries from offset 0 to the end of the
// file, each with the "PAC " mark, a consistent size, a known compression,
// and a raw entry storing exactly its original size.
bool CheckPackStructure(const std::vector<std::uint8_t>& bytes, std::string& outMessage)
{
    // The loop keeps offset at or below the buffer size, so the subtractions below cannot wrap. An
    // entry with 4 stored bytes at the end of the file has left equal to 4, passes, and moves
    // offset exactly to the end. An empty buffer passes with no entries.
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        if (bytes.size() - offset < static_cast<std::size_t>(kPacHeaderSize)) {
            outMessage = "the brush file ends inside an entry header";
            return false;
        }
        // The header is copied out so that it can be decoded from a buffer of its own, whatever
        // the entry's offset.
        std::uint8_t raw[kPacHeaderSize];
        std::memcpy(raw, bytes.data() + offset, kPacHeaderSize);
        TPacEntryHeader header;
        if (!DecodePacHeader(raw, header)) {
            outMessage = "the brush file holds something that is not a pack entry";
            return false;
        }
        const std::size_t left = bytes.size() - offset - kPacHeaderSize;
        // This has to come before the size comparison below: once storedSize is known to fit in
        // the bytes that follow, adding the header size to it cannot overflow for the file sizes
        // the reader accepts.
        if (header.storedSize > left) {
            outMessage = "the brush file is truncated: entry \"" + header.name + "\" claims more bytes than follow";
            return false;
        }
        // Three separate facts must agree: the entry size is header plus stored bytes, the
        // compression code is not above kPacZlib, and an uncompressed entry has equal stored and
        // original sizes. A raw entry with 10 stored bytes and an original size of 12 is refused
        // here.
        if (header.entrySize != header.storedSize + static_cast<std::uint32_t>(kPacHeaderSize)
            || header.compression > kPacZlib
            || (header.compression == kPacRaw && header.originalSize != header.storedSize)) {
            outMessage = "the brush file has inconsistent sizes in entry \"" + header.name + "\"";
            return false;
        }
        offset += kPacHeaderSize + header.storedSize;
    }
    return true;
}

// An entry that is present must decode; a missing one is not an error.
bool ReadOptionalEntry(CPacReader& reader, const char* name, long long limit, bool& outPresent,
                       std::vector<std::uint8_t>& outData, std::string& outMessage)
{
    TPacEntryHeader header;
    outPresent = reader.FindEntry(name, header);
    outData.clear();
    if (!outPresent)
        return true;
    // Tested before anything is decoded, since a small compressed entry may claim a huge original
    // size. An entry of exactly limit bytes is still accepted.
    if (header.originalSize > limit) {
        outMessage = std::string("entry \"") + name + "\" of the brush file is too large";
        return false;
    }
    if (!reader.ReadEntry(name, header, outData)) {
        outMessage = std::string("entry \"") + name + "\" of the brush file is damaged";
        return false;
    }
    return true;
}

// Counterpart of WriteInt32Entry. Fewer than 4 bytes fail and leave out untouched; bytes after the
// fourth are ignored. The casts to unsigned keep the shift by 24 from running into the sign bit of
// an int.
bool FirstInt32(const std::vector<std::uint8_t>& data, std::int32_t& out)
{
    if (data.size() < 4)
        return false;
    out = static_cast<std::int32_t>(static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8
                                    | static_cast<std::uint32_t>(data[2]) << 16
                                    | static_cast<std::uint32_t>(data[3]) << 24);
    return true;
}

bool WriteFileBytes(const std::wstring& path, const std::vector<std::uint8_t>& data)
{
    CFile file;
    if (!file.OpenWrite(path))
        return false;
    // Empty data skips the write, since data() may be null then, and still produces an empty file.
    if (!data.empty())
        file.Write(data.data(), static_cast<int>(data.size()));
    // Write's result is not looked at, so the file's own failure flag decides here whether the
    // file is discarded or closed. Close can fail as well, and its result is passed on.
    if (file.writeFailed) {
        file.Discard();
        return false;
    }
    return file.Close();
}

// A keyword that matches no type name, including an empty one, falls out of the loop and leaves
// the type as it was.
void SetTypeByKeyword(CBrushInfo& brush, const std::string& keyword)
{
    // "pen" has no setter: a record read with it keeps its type.
    for (int t = kBrushAir; t < kBrushTypeCount; ++t) {
        if (keyword == BrushTypeName(t)) {
            brush.SetType(t);
            return;
        }
    }
}

// A missing attribute reads the same as an empty one. The null test is needed because a
// std::string must not be built from a null pointer.
std::string Attribute(const TiXmlElement* e, const char* name)
{
    const char* v = e->Attribute(name);
    return v ? std::string(v) : std::string();
}

} // namespace

void WriteBrushProperties(TiXmlElement* e, const CBrushInfo& brush)
{
    const char* keyword = BrushTypeName(brush.type);
    e->SetAttribute("type", keyword ? keyword : "pen");
    e->SetAttribute("name", WideToUtf8(brush.name).c_str());
    e->SetAttribute("R", FormatDouble(brush.R).c_str());
    e->SetAttribute("minR", FormatDouble(brush.minR).c_str());
    e->SetAttribute("control", FormatDouble(brush.control).c_str());
    e->SetAttribute("alpha", FormatDouble(brush.alpha).c_str());
    // The value -1 is expressed by leaving the attribute out; ReadBrushProperties turns a missing
    // "correction" back into -1.
    if (brush.correction != -1)
        e->SetAttribute("correction", FormatInt(brush.correction).c_str());
    e->SetAttribute("pressWidth", FormatBool(brush.pressWidth).c_str());
    e->SetAttribute("pressTrans", FormatBool(brush.pressTrans).c_str());
    // One attribute serves two fields: the script name for a program brush, the tip image name for
    // a brush that uses an image. The reader decides by the type keyword which field receives it.
    if (brush.type == kBrushProgram)
        e->SetAttribute("file", WideToUtf8(brush.script).c_str());
    else if (brush.UsesImageFile())
        e->SetAttribute("file", WideToUtf8(brush.bitmapFile).c_str());
    if (brush.HasSoftEdgeOption())
        e->SetAttribute("softEdge", FormatBool(brush.softEdge).c_str());
    if (brush.type == kBrushPen)
        e->SetAttribute("iriNuki", FormatBool(brush.iriNuki).c_str());
    // Both limits matter: count says how many options the brush uses, and kCapacity bounds the
    // value array. With a count of 2 this writes "option0" and "option1".
    for (int i = 0; i < brush.options.count && i < TBrushOptions::kCapacity; ++i) {
        const std::string name = "option" + std::to_string(i);
        e->SetAttribute(name.c_str(), FormatInt(brush.options.value[i]).c_str());
    }
}

bool ReadBrushProperties(const TiXmlElement* e, CBrushInfo& brush, int version, const std::string* scriptText)
{
    brush.name = Utf8ToWide(Attribute(e, "name"));
    const std::string keyword = Attribute(e, "type");
    // The type is set before the other attributes because the soft edge and iriNuki branches below
    // ask the record for its type.
    SetTypeByKeyword(brush, keyword);
    const std::wstring file = BareFileName(Utf8ToWide(Attribute(e, "file")));
    if (keyword == "program") {
        brush.script = file;
        // Runs before the option values are read, so the numbers stored in the file are applied
        // after the script has been asked for its parameters, and ClampValues at the end sees
        // both.
        LoadScriptBrushParams(brush, false, nullptr, scriptText);
    } else if (keyword == "bitmap" || keyword == "bitmapwc" || keyword == "scatter" || keyword == "scatterwc"
               || keyword == "pattern" || keyword == "roller") {
        brush.bitmapFile = file;
    }
    brush.pressWidth = Attribute(e, "pressWidth") == "true";
    brush.pressTrans = Attribute(e, "pressTrans") == "true";
    try {
        // One attribute fills both size and R. From here on a number that does not parse throws,
        // and the handler below turns that into false.
        brush.size = brush.R = StringToDouble(Attribute(e, "R"));
        brush.minR = StringToDouble(Attribute(e, "minR"));
        brush.control = StringToDouble(Attribute(e, "control"));
        brush.alpha = StringToDouble(Attribute(e, "alpha"));
        const std::string correction = Attribute(e, "correction");
        // Missing gives -1, and anything lower is raised to it: "-7" becomes -1, while "3" stays
        // 3.
        brush.correction = correction.empty() ? -1 : std::max(StringToInt(correction), -1);
        if (brush.HasSoftEdgeOption()) {
            // ParseBool returns the given default, -1, when there is no usable value. In that case
            // a watercolor brush gets a soft edge and the other types do not.
            const int soft = ParseBool(Attribute(e, "softEdge"), -1);
            brush.softEdge = soft >= 0 ? soft == 1 : brush.type == kBrushWatercolor;
        }
        if (brush.type == kBrushPen)
            brush.iriNuki = ParseBool(Attribute(e, "iriNuki"), 0) == 1;
        // Goes through the whole capacity rather than options.count, and an absent attribute keeps
        // the value the record already has.
        for (int i = 0; i < TBrushOptions::kCapacity; ++i) {
            const std::string v = Attribute(e, ("option" + std::to_string(i)).c_str());
            if (!v.empty())
                brush.options.value[i] = StringToInt(v);
        }
    } catch (const std::exception&) {
        return false;
    }
    // Migration must come before ClampValues, so that old values are converted first and the
    // converted ones are then limited. The keyword is tested rather than brush.type, so it follows
    // what the file says.
    if (version == 0) {
        if (keyword == "bitmap")
            brush.options.MigrateBitmap();
        else if (keyword == "bitmapwc")
            brush.options.MigrateBitmapWc();
        else if (keyword == "scatter")
            brush.options.MigrateScatter();
        else if (keyword == "scatterwc")
            brush.options.MigrateScatterWc();
    }
    brush.options.ClampValues();
    return true;
}

namespace {

bool WriteBrushFile(const std::wstring& path, const CBrushInfo& brush, const std::wstring& imageFolder)
{
    CFile file;
    if (!file.OpenWrite(path))
        return false;
    // From here on ok collects the result: after the first failure the && skips every later write,
    // and the file is discarded at the end.
    bool ok = WriteInt32Entry(file, kBrushFileVersion, "_Version_");

    TiXmlDocument xml;
    // LinkEndChild hands the new node over to the document, which deletes it; neither node may be
    // deleted here.
    xml.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto* element = new TiXmlElement("Brush");
    xml.LinkEndChild(element);
    WriteBrushProperties(element, brush);
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    xml.Accept(&printer);
    // A reference into the printer's own buffer, so the printer must stay alive until the entry is
    // written.
    const std::string& text = printer.Str();
    ok = ok && WritePacEntry(file, text.data(), static_cast<int>(text.size()), "_Property_", kPacRaw);

    std::vector<std::uint8_t> bytes;
    // A failed read skips the entry and leaves ok as it is, so the brush is still exported without
    // its script. The same holds for the image below, which reuses the buffer.
    if (brush.type == kBrushProgram && !brush.script.empty()
        && ReadWholeFile(g_brushScriptFolder + brush.script, kMaxScriptFileBytes, bytes))
        ok = ok && WriteEntry(file, bytes, "_BrushScript_");
    if (brush.UsesImageFile() && !brush.bitmapFile.empty()
        && ReadWholeFile(imageFolder + brush.bitmapFile, kMaxImageEntryBytes, bytes))
        ok = ok && WriteEntry(file, bytes, "_ImageFile_");
    ok = ok && WriteInt32Entry(file, kBrushFormatMark, "_BrushFormat_");
    if (!ok || file.writeFailed) {
        file.Discard();
        return false;
    }
    return FinishPack(file);
}

} // namespace

bool ExportBrushFile(const std::wstring& path, const CBrushInfo& brush, const std::wstring& imageFolder)
{
    return FalseWhenOutOfMemory([&] { return WriteBrushFile(path, brush, imageFolder); });
}

namespace {

bool ReadBrushFile(const std::wstring& path, CBrushInfo& brush, const std::wstring& imageFolder,
                   std::string* outMessage)
{
    std::string message;
    // Fills in the caller's message if one is wanted and returns false, so each refusal is a
    // single return statement.
    auto fail = [&](const std::string& why) {
        if (outMessage)
            *outMessage = why;
        return false;
    };
    std::vector<std::uint8_t> whole;
    if (!ReadWholeFile(path, kMaxBrushFileBytes, whole))
        return fail("the brush file cannot be read");
    if (!CheckPackStructure(whole, message))
        return fail(message);
    // Gives the whole file's memory back before the entries are decoded; clear alone would keep
    // the capacity, which may be up to 256 MB.
    whole.clear();
    whole.shrink_to_fit();

    CPacReader reader;
    if (!reader.Open(path))
        return fail("the brush file cannot be read");
    bool present = false;
    std::vector<std::uint8_t> data;
    if (!ReadOptionalEntry(reader, "_BrushFormat_", 4096, present, data, message))
        return fail(message);
    std::int32_t mark = 0;
    // A pack without the mark is accepted; one that has the entry must hold exactly 12345 in its
    // first four bytes.
    if (present && (!FirstInt32(data, mark) || mark != kBrushFormatMark))
        return fail("the file is not a brush file");
    if (!ReadOptionalEntry(reader, "_Version_", 4096, present, data, message))
        return fail(message);
    // Stays 0 when the entry is missing, which selects the migrations for old option values.
    std::int32_t version = 0;
    if (present && !FirstInt32(data, version))
        return fail("the brush file's version entry is damaged");

    std::vector<std::uint8_t> property;
    std::vector<std::uint8_t> script;
    std::vector<std::uint8_t> image;
    bool hasProperty = false;
    bool hasScript = false;
    bool hasImage = false;
    if (!ReadOptionalEntry(reader, "_Property_", kMaxPropertyBytes, hasProperty, property, message)
        || !ReadOptionalEntry(reader, "_BrushScript_", kMaxScriptFileBytes, hasScript, script, message)
        || !ReadOptionalEntry(reader, "_ImageFile_", kMaxImageEntryBytes, hasImage, image, message))
        return fail(message);
    // All needed entries are in memory by now, so the pack is closed before any script or image is
    // written.
    reader.file.Close();

    // All parsing works on this copy. It starts from the caller's record, so a field the file does
    // not set keeps the caller's value.
    CBrushInfo result(brush);
    if (hasProperty) {
        TiXmlDocument xml;
        const bool parsed = ParseXmlText(xml, reinterpret_cast<const char*>(property.data()), property.size(),
                                         TIXML_ENCODING_UTF8);
        const TiXmlElement* element = !parsed ? nullptr : xml.FirstChildElement();
        if (!element || std::strcmp(element->Value(), "Brush") != 0)
            return fail("the brush file's properties cannot be read");
        // The option names come from the script this file carries, never
        // from an older script of the same name in the folder.
        const std::string scriptText(script.begin(), script.end());
        if (!ReadBrushProperties(element, result, version, hasScript ? &scriptText : nullptr))
            return fail("the brush file holds a number that cannot be read");
        // The sizes come straight from the file's text, so they are limited here. The minimum size
        // ratio is set afterwards, from the value that ClampSizes left. An alpha of 1.7 becomes
        // 1.0.
        result.ClampSizes();
        result.SetMinSizeRatio(result.minR);
        result.alpha = std::clamp(result.alpha, 0.0, 1.0);
    }

    // The folder must be set, because an empty one would turn the bare name into a path relative
    // to the current directory.
    if (result.type == kBrushProgram && hasScript && !result.script.empty() && !g_brushScriptFolder.empty()) {
        const std::wstring target = UniqueFileName(g_brushScriptFolder + result.script);
        if (!WriteFileBytes(target, script))
            return fail("the brush script cannot be written to the script folder");
        // The free name may differ from the one in the file, so the record takes the name really
        // used; otherwise it would point at another brush's script.
        result.script = FileNameOf(target);
    }
    if (result.UsesImageFile() && hasImage && !result.bitmapFile.empty() && !imageFolder.empty()) {
        const std::wstring target = UniqueFileName(imageFolder + result.bitmapFile);
        if (!WriteFileBytes(target, image))
            return fail("the tip image cannot be written to the image folder");
        result.bitmapFile = FileNameOf(target);
    }
    // The caller's record changes here and nowhere earlier, after the last step that can refuse
    // the file.
    brush = result;
    if (outMessage)
        outMessage->clear();
    return true;
}

} // namespace

bool ImportBrushFile(const std::wstring& path, CBrushInfo& brush, const std::wstring& imageFolder,
                     std::string* outMessage)
{
    return FalseWhenOutOfMemory([&] { return ReadBrushFile(path, brush, imageFolder, outMessage); });
}

} // namespace vorn
