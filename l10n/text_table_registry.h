#pragma once
// Every text table of the program with its lookup, for checks that walk all
// of them (data against compiled tables, translation coverage).
#include "l10n/text_lookup.h"

#include <QString>

#include <array>

class TextLanguage;

constexpr int kTextTableCount = 48;

struct TextTableEntry {
    const char* context = nullptr;
    const vorn::TextTableData* data = nullptr;
    TextTableForm form = TextTableForm::Ordinary;
    // The context's UiText lookup; the engine's wide result as a QString.
    QString (*lookup)(const TextLanguage* context, int id) = nullptr;
};

const std::array<TextTableEntry, kTextTableCount>& textTableRegistry();
