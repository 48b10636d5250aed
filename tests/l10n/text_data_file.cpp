/*
 * Parses the tab-separated text data files into rows keyed by text id, with one slot per language.
 * A reader asks for a context, whose file is found through a map built from the files' first
 * lines; each data line is then split, its language code turned into an index and its text
 * unescaped. Reading is strict: the first bad line ends it with an error that names file and line,
 * and the rows read so far stay in a result that is not marked ok.
 */
#include "text_data_file.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The position of a code is its language number, which indexes the texts of a row and selects its
// pending bit, so the order may not change on its own.
const char* const kCodes[kLanguages] = {"en", "ja", "zh_Hans", "zh_Hant", "ko", "pt", "es", "de", "fr",
                                        "ru", "it", "th", "vi", "pl", "in", "ms", "tr"};

// Gives nothing for an unknown escape or a lone backslash at the end, which the caller reports as
// a bad line.
std::optional<QString> unescape(const QString& text)
{
    QString out(QLatin1String("")); // a held empty text is empty, not null
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\')) {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        switch (text[i].unicode()) {
        case 'n': out += QChar(0x0a); break;
        case 't': out += QChar(0x09); break;
        case 'b': out += QChar(0x08); break;
        case '\\': out += QLatin1Char('\\'); break;
        default: return std::nullopt;
        }
    }
    return out;
}

// The data file of each context, found by the context its first line names.
QHash<QString, QString> dataFilesByContext()
{
    static const QRegularExpression header(QStringLiteral("^# Texts of the \"(\\w+)\" context"));
    QHash<QString, QString> files;
    const QDir dir(textDataFolder());
    for (const QString& name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        QFile in(dir.filePath(name));
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const QRegularExpressionMatch match = header.match(QString::fromUtf8(in.readLine()));
        // Files without the header line are left out of the map.
        if (match.hasMatch())
            files.insert(match.captured(1), in.fileName());
    }
    return files;
}

} // namespace

QString textDataFolder()
{
    // The repository root is two levels above the tests' data folder, which
    // need not exist: resolve the path by its text.
    return QDir::cleanPath(QStringLiteral(VORN_TEST_DATA_DIR "/../../l10n/data"));
}

int languageOfCode(const QString& code)
{
    for (int i = 0; i < kLanguages; ++i) {
        if (code == QLatin1String(kCodes[i]))
            return i;
    }
    return -1;
}

TextDataFile readTextDataFile(const QString& context)
{
    TextDataFile file;
    // Built at the first call and kept, so the folder is scanned once per run. A context missing
    // from the map is tried under its own name, which also gives the error message a path.
    static const QHash<QString, QString> files = dataFilesByContext();
    QFile in(files.value(context, textDataFolder() + QLatin1Char('/') + context + QStringLiteral(".txt")));
    if (!in.open(QIODevice::ReadOnly)) {
        file.error = QStringLiteral("cannot open ") + in.fileName();
        return file;
    }
    int number = 0;
    while (!in.atEnd()) {
        ++number;
        QString line = QString::fromUtf8(in.readLine());
        if (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        bool idOk = false;
        // value() returns an empty string for a missing field, so a short line fails the checks
        // below instead of reading past the list.
        const int id = fields.value(0).toInt(&idOk);
        const int language = languageOfCode(fields.value(1));
        const QString kind = fields.value(2);
        TextDataRow& row = file.rows[id];
        std::optional<QString> text;
        // A tab inside a text has to be written as an escape, since a raw one would make a fifth
        // field and fail this count.
        if (idOk && language >= 0 && kind == QLatin1String("T") && fields.size() == 4)
            text = unescape(fields[3]);
        // A second text for the same id and language is a bad line, even when the first one was
        // empty, because an empty text counts as held.
        if (text && !row.texts[language]) {
            row.texts[language] = *text;
        } else if (idOk && language > 0 && kind == QLatin1String("P") && fields.size() == 3) {
            // English, language 0, cannot be pending. German, language 7, sets the bit 0x80.
            row.pending |= 1u << language;
        } else {
            file.error = QStringLiteral("%1:%2: bad line").arg(in.fileName()).arg(number);
            return file;
        }
    }
    file.ok = true;
    return file;
}
