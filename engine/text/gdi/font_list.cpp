/*
 * Collects the scalable font families Qt reports and answers lookups by index or exact name.
 * Enumerate sorts them into passes, and EnumerateFrom empties the list and feeds each pass through
 * Add, which turns away names already present. Names and records are parallel vectors, with count
 * as their common length.
 */
#include "engine/text/gdi/font_list.h"

#include "engine/text/gdi/text_engine_win.h"

#include <QFontDatabase>

namespace vorn {

int CFontList::Enumerate(bool shiftJisFirst)
{
    std::vector<std::pair<std::wstring, int>> japanese;
    std::vector<std::pair<std::wstring, int>> all;
    QFontDatabase db;
    for (const QString& name : db.families()) {
        if (!db.isScalable(name))
            continue;
        if (db.writingSystems(name).contains(QFontDatabase::Japanese))
            japanese.emplace_back(name.toStdWString(), kCharsetShiftJis);
        // A Japanese family goes into both lists. When the Japanese pass runs first, Add keeps
        // that record and rejects this one.
        all.emplace_back(name.toStdWString(), kCharsetAnsi);
    }
    if (shiftJisFirst)
        return EnumerateFrom({japanese, all});
    return EnumerateFrom({all});
}

int CFontList::EnumerateFrom(const std::vector<std::vector<std::pair<std::wstring, int>>>& passes)
{
    count = 0;
    records.clear();
    names.clear();
    int last = 0;
    for (const auto& pass : passes) {
        for (const auto& [name, charset] : pass)
            (void)Add(name, TFontEnumRecord{name, name, charset});
        // Counts the pass before duplicates are dropped, so it can differ from count: passes of 2
        // and 5 families return 5.
        last = static_cast<int>(pass.size());
    }
    return last;
}

std::wstring CFontList::GetName(int i) const
{
    return i >= 0 && i < count ? names[static_cast<std::size_t>(i)] : std::wstring();
}

const TFontEnumRecord* CFontList::GetEnumRecord(int i) const
{
    return i >= 0 && i < count ? &records[static_cast<std::size_t>(i)] : nullptr;
}

bool CFontList::FindName(const std::wstring& name, int& outIndex) const
{
    for (int i = 0; i < count; ++i) {
        if (names[static_cast<std::size_t>(i)] == name) {
            outIndex = i;
            return true;
        }
    }
    outIndex = -1;
    return false;
}

int CFontList::GetCharset(const std::wstring& name) const
{
    int index = -1;
    return FindName(name, index) ? records[static_cast<std::size_t>(index)].charset : 0;
}

bool CFontList::Add(const std::wstring& name, const TFontEnumRecord& record)
{
    int index = -1;
    if (FindName(name, index))
        return false;
    // Both vectors and count must grow together, since the getters check an index against count
    // alone.
    names.push_back(name);
    records.push_back(record);
    ++count;
    return true;
}

} // namespace vorn
