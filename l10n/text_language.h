#pragma once
// What a text lookup needs to know of the run: the language in force and
// the argument the common texts fill in. The application context answers
// it; a test can answer it with fixed values.
#include <QString>

class TextLanguage {
public:
    virtual ~TextLanguage() = default;
    // The index of the language whose texts are chosen; 0 (English) while
    // translation is off.
    virtual int languageInForce() const = 0;
    // Fills the "%1" of the common texts that take one.
    virtual QString messageArgument() const = 0;
};
