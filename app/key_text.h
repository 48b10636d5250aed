#pragma once
// Names of the keys a shortcut can use, as the shortcut file and the
// catalogue store them ("N", "F5", "+", "Insert", "Up" ...), and the text form
// of a combination ("Ctrl+Shift+N") that becomes a menu action's key sequence.
// The names are Qt's portable key names, so the text parses back unchanged
// whatever translation of Qt is installed.
#include <QKeySequence>
#include <QString>

// The name of a Qt key code, empty for a key that cannot be part of a
// shortcut (modifier keys included). The circumflex key is named "^" both
// from the code Qt gives it on this platform and from Key_Acircumflex, which
// is what other platforms report for the same key.
QString keyNameForQtKey(int qtKey);

// True for the names keyNameForQtKey gives, compared case-sensitively.
bool isKeyName(const QString& name);

// Keys with which Shift is part of a combination: digits, letters, F1 to F12,
// Backspace, Return, Insert, Delete and the arrows. With any other key Shift
// only selects the character and is not recorded.
bool keyTakesShift(int qtKey);

// Appends the token, with "+" in between when the text is not empty.
void appendKeyToken(QString& text, const QString& token);

// The key sequence of a combination text; empty for an empty text and for
// one that is not a single combination Qt can read.
QKeySequence keySequenceFromText(const QString& text);
