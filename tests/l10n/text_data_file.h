#pragma once
// Reads the text data files (l10n/data/*.txt, each naming its context in its
// first line) independently of the build's generator, so that the compiled
// tables can be checked against them.
#include <QString>

#include <cstdint>
#include <map>
#include <optional>

constexpr int kLanguages = 17;

struct TextDataRow {
    std::optional<QString> texts[kLanguages]; // held texts; nothing where not held
    std::uint32_t pending = 0;                // languages whose own text is still to be written
};

struct TextDataFile {
    bool ok = false;
    QString error;
    std::map<int, TextDataRow> rows;
};

QString textDataFolder();
TextDataFile readTextDataFile(const QString& context);
int languageOfCode(const QString& code); // -1 when unknown
