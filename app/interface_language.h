#pragma once
#include <QLocale>
#include <QString>

class AppContext;

// The seventeen interface languages by index: 0 en, 1 ja, 2 zh_Hans,
// 3 zh_Hant, 4 ko, 5 pt, 6 es, 7 de, 8 fr, 9 ru, 10 it, 11 th, 12 vi, 13 pl,
// 14 in, 15 ms, 16 tr. Turkish has texts but is never chosen at start.
constexpr int kInterfaceLanguageCount = 17;

// Empty outside 0 to 16.
QString languageCode(int index);
QString languageCodeRegional(int index);
QLocale localeForLanguage(int index);

// The stored choice ("language/index" of Language.ini): 0 automatic, 1 English,
// 2 to 16 the languages 1 to 15. Missing file, key or a non-number read as 0,
// as does a file too large to read.
int readLanguageChoice(const QString& languageIniPath);

// What the start-up step does with a stored choice (and the system locale,
// for the automatic choice 0).
struct LanguageDecision {
    bool clearTranslation = false; // English, chosen or the system's
    int languageIndex = -1;        // index for AppContext::setLanguage; -1: no call
};

// Setting 1 and an English system clear the translation flag; 2 to 16 give
// the languages 1 to 15; the automatic choice follows the system language
// (Chinese by country). Every other language and every value outside 0 to 16
// makes no call, so the run stays in English with translation on.
LanguageDecision decideLanguage(int choice, const QLocale& system);

// Applies a decision to the context; the language call installs Qt's catalogue.
void applyLanguageDecision(AppContext& context, const LanguageDecision& decision);
