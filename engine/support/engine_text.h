#pragma once
// Texts of the user interface are held as tables compiled into the program:
// per UI context, ascending ids with up to one UTF-8 text per interface
// language (0 en, 1 ja, 2 zh_Hans, 3 zh_Hant, 4 ko, 5 pt, 6 es, 7 de, 8 fr,
// 9 ru, 10 it, 11 th, 12 vi, 13 pl, 14 in, 15 ms, 16 tr). The engine's own
// table lives here so that the engine reaches its texts without the widget
// side; the other tables use the same form.
#include <cstdint>
#include <string>

namespace vorn {

constexpr int kTextLanguageCount = 17;

// One text table as generated from its data file. `texts` holds
// kTextLanguageCount entries per id, in the order of `ids`; nullptr where the
// language holds no text of its own (an empty string is a held empty text).
// Bit n of `pendingMasks[row]` marks a language whose own text is still to be
// written: it holds no text yet and shows English until then.
struct TextTableData {
    const char* context = nullptr;
    int count = 0;
    const int* ids = nullptr;
    const char* const* texts = nullptr;
    const std::uint32_t* pendingMasks = nullptr;
};

// Row of `id` in the table, or -1 when no language holds it.
int TextTableRow(const TextTableData& table, int id);

// The text that `language` holds for `id`, or nullptr. Out-of-range languages
// hold nothing.
const char* HeldText(const TextTableData& table, int language, int id);

// The engine's table (layer and object default names, tool hints, preset errors).
const TextTableData& EngineTextTable();

// The text of `id` in `table` with `language` in force (0 when English is in
// force), by the engine's rule: that language's text, else the English text
// when the language's text is missing or empty, else an empty string. The
// chosen text passes through QObject::tr. Call on the application thread.
std::wstring LookupEngineText(const TextTableData& table, int language, int id);

// LookupEngineText on the engine's table.
std::wstring EngineText(int language, int id);

// Where GetEngineText learns the language in force; the application context
// registers itself here when it is created. Without a source English is in force.
using EngineTextLanguageSource = int (*)();
void SetEngineTextLanguageSource(EngineTextLanguageSource source);

// The engine's entry for its texts: EngineText with the language in force.
std::wstring GetEngineText(int id);

} // namespace vorn
