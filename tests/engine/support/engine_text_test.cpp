// The engine's texts as the engine sees them, without the widget side.
#include "engine/support/engine_text.h"

#include <gtest/gtest.h>

namespace engine_text_test {

int g_language = 0;

int testLanguage()
{
    return g_language;
}

TEST(EngineText_Lookup, EnglishTextsKeepTheirExactCharacters)
{
    struct Case {
        int id;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {0, L"Layer"},
        {10, L"Zoom In by Clicking. "},
        {23, L"Divide horizontally and vertically by dragging, divide on angles  by holding Shift"},
        {28, L"[Border %1px]\x3000"},
        {29, L"[Border %1px]"},
        {30, L"[Net %1L%2]"},
        {31, L"[Vertical %1L%2]\x3000"},
        {34, L"A system error has occurred. /nThe process cannot be completed."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vorn::EngineText(0, c.id), std::wstring(c.expected)) << c.id;
}

TEST(EngineText_Lookup, LanguagesThatShowEnglishAndUnknownIds)
{
    EXPECT_EQ(vorn::EngineText(1, 17), L"Rect");       // ja shows English for the shape names
    EXPECT_EQ(vorn::EngineText(4, 3), L"Mask");        // ko
    EXPECT_EQ(vorn::EngineText(15, 2), L"Folder");     // ms
    EXPECT_EQ(vorn::EngineText(10, 10), L"Zoom In by Clicking. ");
    for (int language = 0; language < vorn::kTextLanguageCount; ++language) {
        EXPECT_EQ(vorn::EngineText(language, 35), std::wstring());
        EXPECT_EQ(vorn::EngineText(language, -1), std::wstring());
        // Until every translation is written, no engine text is empty.
        for (int id = 0; id <= 34; ++id)
            EXPECT_FALSE(vorn::EngineText(language, id).empty()) << language << " " << id;
    }
}

TEST(EngineText_Source, GetEngineTextAsksTheRegisteredLanguage)
{
    // A table that differs by language, to see which language is asked.
    const int ids[] = {0};
    const char* texts[vorn::kTextLanguageCount] = {"Layer", "", "Ebene?"};
    const std::uint32_t pendingMasks[] = {0};
    const vorn::TextTableData table{"test", 1, ids, texts, pendingMasks};
    EXPECT_EQ(vorn::LookupEngineText(table, 2, 0), L"Ebene?");
    EXPECT_EQ(vorn::LookupEngineText(table, 1, 0), L"Layer"); // an empty text shows English
    EXPECT_EQ(vorn::LookupEngineText(table, 16, 0), L"Layer");
    EXPECT_EQ(vorn::LookupEngineText(table, 0, 1), std::wstring());

    vorn::SetEngineTextLanguageSource(&testLanguage);
    g_language = 1;
    EXPECT_EQ(vorn::GetEngineText(17), vorn::EngineText(1, 17));
    g_language = 0;
    EXPECT_EQ(vorn::GetEngineText(0), L"Layer");
    vorn::SetEngineTextLanguageSource(nullptr);
    EXPECT_EQ(vorn::GetEngineText(0), L"Layer");
    EXPECT_EQ(vorn::GetEngineText(-1), std::wstring());
}

}  // namespace engine_text_test
