/*
 * Translates between Qt key codes, the key names stored as text and Qt key sequences. Digits,
 * letters and F-keys are worked out from their code ranges; the other keys come from one table
 * that both the naming and the name check search. A finished combination text is handed to Qt to
 * parse.
 */
#include "app/key_text.h"

namespace {

struct NamedKey {
    int code;
    const char* name;
};

// Keys outside the contiguous ranges of digits, letters and F-keys.
constexpr NamedKey kNamedKeys[] = {
    {Qt::Key_Minus, "-"},          {Qt::Key_Plus, "+"},       {Qt::Key_Equal, "="},
    {Qt::Key_Acircumflex, "^"},    {Qt::Key_AsciiCircum, "^"}, {Qt::Key_Backslash, "\\"},
    {Qt::Key_At, "@"},             {Qt::Key_BracketLeft, "["}, {Qt::Key_Semicolon, ";"},
    {Qt::Key_Colon, ":"},          {Qt::Key_BracketRight, "]"}, {Qt::Key_Comma, ","},
    {Qt::Key_Period, "."},         {Qt::Key_Slash, "/"},      {Qt::Key_Backspace, "Backspace"},
    {Qt::Key_Return, "Return"},    {Qt::Key_Insert, "Insert"}, {Qt::Key_Delete, "Delete"},
    {Qt::Key_Up, "Up"},            {Qt::Key_Down, "Down"},    {Qt::Key_Left, "Left"},
    {Qt::Key_Right, "Right"},
};

bool isDigit(int k)
{
    return k >= Qt::Key_0 && k <= Qt::Key_9;
}

bool isLetter(int k)
{
    return k >= Qt::Key_A && k <= Qt::Key_Z;
}

bool isFunctionKey(int k)
{
    return k >= Qt::Key_F1 && k <= Qt::Key_F12;
}

} // namespace

QString keyNameForQtKey(int qtKey)
{
    // Qt's codes for digits and capital letters equal their character codes, so the code itself is
    // the name: 0x4e gives "N".
    if (isDigit(qtKey) || isLetter(qtKey))
        return QString(QChar(qtKey));
    if (isFunctionKey(qtKey))
        return QStringLiteral("F") + QString::number(qtKey - Qt::Key_F1 + 1);
    for (const NamedKey& key : kNamedKeys) {
        if (key.code == qtKey)
            return QString::fromLatin1(key.name);
    }
    return QString();
}

bool isKeyName(const QString& name)
{
    if (name.size() == 1) {
        const int c = name.at(0).unicode();
        if (isDigit(c) || isLetter(c))
            return true;
    }
    if (name.size() >= 2 && name.size() <= 3 && name.at(0) == QLatin1Char('F')) {
        bool ok = false;
        const int n = name.midRef(1).toInt(&ok);
        // Rebuilding the name rejects spellings that toInt accepts: "F05" parses as 5 but is not
        // "F5".
        if (ok && n >= 1 && n <= 12 && name == QStringLiteral("F") + QString::number(n))
            return true;
    }
    for (const NamedKey& key : kNamedKeys) {
        if (name == QLatin1String(key.name))
            return true;
    }
    return false;
}

bool keyTakesShift(int qtKey)
{
    if (isDigit(qtKey) || isLetter(qtKey) || isFunctionKey(qtKey))
        return true;
    // A key added to kNamedKeys that types no character needs a case here too, or Shift is not
    // counted with it.
    switch (qtKey) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true;
    default:
        return false;
    }
}

void appendKeyToken(QString& text, const QString& token)
{
    // "+" appended to "Ctrl" gives "Ctrl++", which Qt reads as Ctrl with the plus key.
    if (!text.isEmpty())
        text += QLatin1Char('+');
    text += token;
}

QKeySequence keySequenceFromText(const QString& text)
{
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    // "Ctrl+K, Ctrl+C" counts 2 and is refused, as is an empty text with 0. The modifier bits are
    // masked off so that the key code alone is compared.
    if (sequence.count() != 1 || (sequence[0] & ~Qt::KeyboardModifierMask) == Qt::Key_unknown
        || (sequence[0] & ~Qt::KeyboardModifierMask) == 0)
        return QKeySequence();
    return sequence;
}
