#pragma once
// A stand-alone list of the installed scalable font families with the
// record each was listed with, independent of the text engines. Faces that
// can write Japanese are listed first under character set 128 when asked;
// a family listed twice keeps its first record. Application thread only.
#include <string>
#include <vector>

namespace vorn {

// What the system told about one family.
struct TFontEnumRecord {
    std::wstring faceName;
    std::wstring fullName;
    int charset = 0;
};

class CFontList {
public:
    // Refills the list; returns the number of families the last pass saw.
    int Enumerate(bool shiftJisFirst);
    // Fills from (name, charset) passes as the system would list them.
    int EnumerateFrom(const std::vector<std::vector<std::pair<std::wstring, int>>>& passes);
    int GetCount() const { return count; }
    // Empty outside 0 .. count - 1.
    std::wstring GetName(int i) const;
    // Null outside 0 .. count - 1.
    const TFontEnumRecord* GetEnumRecord(int i) const;
    bool FindName(const std::wstring& name, int& outIndex) const;
    // 0 when the name is not listed.
    int GetCharset(const std::wstring& name) const;
    // False when the name is listed already.
    bool Add(const std::wstring& name, const TFontEnumRecord& record);

    int count = 0;
    std::vector<TFontEnumRecord> records;
    std::vector<std::wstring> names;
};

} // namespace vorn
