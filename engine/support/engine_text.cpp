/*
 * Finds the engine's texts by id and language. GetEngineText asks the registered source for the
 * language, and the lookup then searches the table's ids, picks the language's column and falls
 * back to English.
 */
#include "engine/support/engine_text.h"

#include <QObject>
#include <QString>

#include <algorithm>

namespace tobrelunix_text {
extern const vorn::TextTableData engineTextTable;
}

namespace vorn {
namespace {

EngineTextLanguageSource g_languageSource = nullptr;

} // namespace

int TextTableRow(const TextTableData& table, int id)
{
    const int* end = table.ids + table.count;
    // The binary search relies on ascending ids; an empty table gives found == end and so -1.
    const int* found = std::lower_bound(table.ids, end, id);
    return (found != end && *found == id) ? int(found - table.ids) : -1;
}

const char* HeldText(const TextTableData& table, int language, int id)
{
    if (language < 0 || language >= kTextLanguageCount)
        return nullptr;
    const int row = TextTableRow(table, id);
    // Texts lie row by row: row 2, language 1 is entry 2 * 17 + 1 = 35. The entry itself may be
    // nullptr.
    return row < 0 ? nullptr : table.texts[row * kTextLanguageCount + language];
}

const TextTableData& EngineTextTable()
{
    return tobrelunix_text::engineTextTable;
}

std::wstring LookupEngineText(const TextTableData& table, int language, int id)
{
    QString result;
    // English skips this step; an out-of-range language finds nothing here and so also ends at
    // English.
    if (language != 0) {
        if (const char* own = HeldText(table, language, id))
            result = QObject::tr(own);
    }
    // An empty text of the language in force counts as missing here, unlike
    // in the tables of the user interface.
    if (result.isEmpty()) {
        if (const char* english = HeldText(table, 0, id))
            result = QObject::tr(english);
    }
    return result.toStdWString();
}

std::wstring EngineText(int language, int id)
{
    return LookupEngineText(EngineTextTable(), language, id);
}

void SetEngineTextLanguageSource(EngineTextLanguageSource source)
{
    g_languageSource = source;
}

std::wstring GetEngineText(int id)
{
    return EngineText(g_languageSource ? g_languageSource() : 0, id);
}

} // namespace vorn
