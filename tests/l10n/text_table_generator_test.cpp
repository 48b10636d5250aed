// The generator refuses translations that break what their English text
// relies on (placeholders, mnemonics, line breaks, trailing blanks, file
// patterns, emptiness), so a bad translation fails the build instead of
// reaching a menu. The cases run through the real generator as data files.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <vector>

namespace text_table_generator_test {

struct Case {
    const char* context;
    int id; // 0: any id the check treats alike
    const char* english;
    const char* language;
    const char* text;
    const char* problem; // nullptr when the translation is sound
};

struct GeneratorRun {
    int exitCode = -1;
    QString errors;
    int tablesWritten = 0;
};

QString escapeForDataFile(const QString& text)
{
    QString out = text;
    out.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    out.replace(QLatin1String("\n"), QLatin1String("\\n"));
    return out;
}

// The id a case stands under: its own where the check knows the id, else one
// of its own so that every case is a cell of its own.
int caseId(const Case& c, int index)
{
    return c.id ? c.id : 1000 + index;
}

// Runs the generator once on data files holding every case as one cell of
// its context (one file per context, with English and a pending cell per id).
GeneratorRun generate(const std::vector<Case>& cases)
{
    QTemporaryDir folder;
    const QString data = folder.filePath(QStringLiteral("data"));
    const QString out = folder.filePath(QStringLiteral("out"));
    QDir().mkpath(data);
    std::map<QString, QString> files;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        QString& content = files[QLatin1String(c.context)];
        const QString row = QString::number(caseId(c, int(i))) + QLatin1Char('\t');
        if (content.isEmpty())
            content = QStringLiteral("# Texts of the \"%1\" context.\n").arg(QLatin1String(c.context));
        if (!content.contains(QLatin1Char('\n') + row + QStringLiteral("en\t"))) {
            content += row + QStringLiteral("en\tT\t") + escapeForDataFile(QString::fromUtf8(c.english)) + QLatin1Char('\n');
            content += row + QStringLiteral("tr\tP\n"); // pending cells are not checked
        }
        content += row + QLatin1String(c.language) + QStringLiteral("\tT\t") + escapeForDataFile(QString::fromUtf8(c.text))
                   + QLatin1Char('\n');
    }
    QStringList arguments{QDir::cleanPath(QStringLiteral(VORN_TEST_DATA_DIR "/../../l10n/gen_text_tables.py")), data, out};
    for (const auto& [context, content] : files) {
        QFile file(data + QLatin1Char('/') + context + QStringLiteral(".txt"));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(content.toUtf8());
        arguments << context;
    }
    QProcess generator;
    generator.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!generator.waitForFinished(30000))
        return {};
    GeneratorRun run;
    run.exitCode = generator.exitStatus() == QProcess::NormalExit ? generator.exitCode() : -1;
    run.errors = QString::fromUtf8(generator.readAllStandardError());
    run.tablesWritten = QDir(out).entryList({QStringLiteral("*.cpp")}, QDir::Files).size();
    return run;
}

// The generator's complaint about the cell of a case, or an empty string.
QString complaintAbout(const GeneratorRun& run, const Case& c, int index)
{
    const QString cell = QStringLiteral("%1.txt: id %2 %3: ")
                             .arg(QLatin1String(c.context)).arg(caseId(c, index)).arg(QLatin1String(c.language));
    for (const QString& line : run.errors.split(QLatin1Char('\n')))
        if (line.contains(cell))
            return line;
    return {};
}

TEST(TextTableGenerator_Check, AcceptsSoundTranslationsAndRefusesBrokenOnes)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_SKIP() << "/usr/bin/python3 is not installed";
    const Case cases[] = {
        // Mnemonics.
        {"menuFile", 0, "File(&F)", "de", "Datei(&F)", nullptr},
        {"menuFile", 0, "File(&F)", "fr", "Fichier (&F)", nullptr},
        {"menuFile", 0, "Save As(&A)...", "de", "Speichern unter(&A)...", nullptr},
        {"menuFile", 0, "File(&F)", "de", "Datei(&D)", "mnemonic"},
        {"menuFile", 0, "File(&F)", "de", "Datei", "mnemonic"},
        {"menuFile", 0, "File(&F)", "de", "&Datei", "mnemonic"},
        {"menuFile", 0, "File(&F)", "de", "&Datei(&F)", "mnemonic"},
        {"menuLayerFilter", 0, "Add / &8 bit", "de", "Hinzufügen / 8 Bit(&8)", nullptr},
        {"menuLayerFilter", 0, "Add / &8 bit", "de", "Hinzufügen / &8 Bit", nullptr},
        {"menuLayerFilter", 0, "Add / &8 bit", "de", "Hinzufügen / 8 Bit", "mnemonic"},
        {"menuView", 15, "Onion Skin Mode", "de", "Zwiebelschichtmodus(&F)", "mnemonic"},
        {"environment", 0, "Drag Up & Down", "de", "Nach oben & unten ziehen", nullptr},
        // Cells whose given text differs on purpose.
        {"menuView", 15, "Onion Skin Mode", "es", "Modo piel de cebolla(&F)", nullptr},
        {"menuView", 15, "Onion Skin Mode", "vi", "Chế độ da hành(&G)", "mnemonic"},
        {"menuLayerFilter", 53, "Move to New Folder(&l)", "fr", "Déplacer vers un nouveau dossier(&I)", nullptr},
        {"menuLayerFilter", 53, "Move to New Folder(&l)", "ja", "新規フォルダへ移動(&l)", nullptr},
        {"menuLayerFilter", 53, "Move to New Folder(&l)", "ko", "새 폴더로 이동(&X)", "mnemonic"},
        {"menuLayerFilter", 53, "Move to New Folder(&l)", "de", "In neuen Ordner verschieben(&I)", "mnemonic"},
        {"menuColor", 6, "&Lock Palette", "ru", "Закрепить палитру", nullptr},
        {"menuColor", 6, "&Lock Palette", "de", "&Palette &sperren", "mnemonic"},
        {"common", 52, "%1 is already opened, proceed?", "ja", "既に開かれています。続けますか？", nullptr},
        // Placeholders.
        {"common", 52, "%1 is already opened, proceed?", "de", "Bereits geöffnet. Fortfahren?", "placeholders"},
        {"common", 0, "In the menu [%1]->[%2]", "de", "Im Menü [%2]<-[%1]", nullptr},
        {"common", 0, "In the menu [%1]->[%2]", "de", "Im Menü [%1]->[%1]", "placeholders"},
        {"engine", 0, "%1%", "fr", "%1 %", nullptr},
        {"engine", 0, "%1%", "fr", "%1%d", "placeholders"},
        // Line breaks, trailing blanks, file patterns, empty texts.
        {"material", 0, "A group is selected.\nThis group has %1 items.", "de",
         "Eine Gruppe ist gewählt. Sie enthält %1 Elemente.", "line break"},
        {"engine", 0, "Zoom In by Clicking. ", "de", "Zum Vergrößern klicken.", "trailing"},
        {"engine", 0, "[Border %1px]\u3000", "de", "[Rand %1px] ", "trailing"},
        {"brushList", 0, "Tobrelunix Brush Format (*.kvz)", "de", "Tobrelunix-Pinselformat (*.KVZ)", "file pattern"},
        {"brushList", 0, "Tobrelunix Brush Format (*.kvz)", "de", "Tobrelunix-Pinselformat (*.kvz)", nullptr},
        {"print", 0, "Print", "de", "", "empty"},
    };
    const std::vector<Case> all(std::begin(cases), std::end(cases));
    const GeneratorRun run = generate(all);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains(QLatin1String("break their English text"))) << run.errors.toStdString();
    EXPECT_EQ(run.tablesWritten, 0); // a failed check leaves nothing for the build to compile
    std::vector<Case> sound;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Case& c = all[i];
        SCOPED_TRACE(std::string(c.context) + " " + std::to_string(c.id) + " " + c.language + ": " + c.text);
        const QString complaint = complaintAbout(run, c, int(i));
        if (c.problem)
            EXPECT_TRUE(complaint.contains(QLatin1String(c.problem))) << complaint.toStdString();
        else
            EXPECT_TRUE(complaint.isEmpty()) << complaint.toStdString();
        if (!c.problem)
            sound.push_back(c);
    }
    const GeneratorRun soundRun = generate(sound);
    EXPECT_EQ(soundRun.exitCode, 0) << soundRun.errors.toStdString();
    EXPECT_GT(soundRun.tablesWritten, 0);
}

} // namespace text_table_generator_test
