#pragma once
// Brush files (.kvz): one brush as a pack of named entries, its properties
// as a small XML document and, for brushes that need a file of their own,
// the bytes of that script or tip image.
//
// A brush file comes from anywhere, so the reader checks the pack's whole
// structure before it uses any entry, keeps only the last part of the
// "file" attribute (a folder, drive or ".." in front of it is dropped, so
// nothing is ever read or written outside the brush folders), works on a
// copy of the record and writes the script or image only when everything
// else succeeded: a refused file changes nothing.
// Application thread only (the reader may run the brush script's
// parameter functions in the sandbox).
#include <string>

class TiXmlElement;

namespace vorn {

class CBrushInfo;

// Writes the brush file; false when the file cannot be written (the old
// file, if any, stays). A script or image file that cannot be read is left
// out silently.
[[nodiscard]] bool ExportBrushFile(const std::wstring& path, const CBrushInfo& brush,
                                   const std::wstring& imageFolder);

// Reads the brush file into brush (normally a fresh default record). The
// script goes into the script folder and the tip image into imageFolder,
// each under a free name. On failure brush and both folders are unchanged
// and outMessage (when given) says why.
[[nodiscard]] bool ImportBrushFile(const std::wstring& path, CBrushInfo& brush, const std::wstring& imageFolder,
                                   std::string* outMessage = nullptr);

// The attribute mapping of the "Brush" element.
void WriteBrushProperties(TiXmlElement* element, const CBrushInfo& brush);
// Reads the attributes in order; a number that does not parse stops there
// with false (fields already read keep their new values). A script brush
// asks its script for the option names and ranges: `scriptText` when given,
// else the file of that name in the script folder.
[[nodiscard]] bool ReadBrushProperties(const TiXmlElement* element, CBrushInfo& brush, int version,
                                       const std::string* scriptText = nullptr);

// The largest brush file the reader looks at.
constexpr long long kMaxBrushFileBytes = 256ll * 1024 * 1024;

} // namespace vorn
