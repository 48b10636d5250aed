// Every table, every id from -1 to one past the largest, every language, with
// translation on and off: the compiled lookup must give what the data file and
// the lookup rules say. This catches escaping, encoding and wiring faults.
#include "text_data_file.h"

#include "app/app_context.h"
#include "l10n/text_table_registry.h"

#include <gtest/gtest.h>

namespace text_table_sweep_test {

// What a lookup must give, by the rules, from the data file alone. Pending
// cells show English until their text is written.
QString expectedText(const TextDataFile& data, TextTableForm form, int language, int id)
{
    const auto found = data.rows.find(id);
    if (found == data.rows.end())
        return form == TextTableForm::IdFirst ? QString() : QString(QLatin1String(""));
    const TextDataRow& row = found->second;
    const std::optional<QString>& own = row.texts[language];
    if (language != 0 && own && !(form == TextTableForm::Engine && own->isEmpty()))
        return *own;
    if (row.texts[0])
        return *row.texts[0];
    return form == TextTableForm::IdFirst ? QString() : QString(QLatin1String(""));
}

TEST(TextTables_Sweep, CompiledTablesMatchTheDataFiles)
{
    AppContext context;
    // "%1" in the argument shows that the filled-in text is not searched again.
    const QString argument = QStringLiteral("a%1b.kvx");
    context.setMessageArgument(argument);
    int checked = 0;
    for (const TextTableEntry& table : textTableRegistry()) {
        SCOPED_TRACE(table.context);
        const TextDataFile data = readTextDataFile(QString::fromLatin1(table.context));
        ASSERT_TRUE(data.ok) << data.error.toStdString();
        ASSERT_FALSE(data.rows.empty());

        // The compiled ids and pending marks are those of the file.
        ASSERT_EQ(table.data->count, int(data.rows.size()));
        int row = 0;
        for (const auto& [id, cells] : data.rows) {
            EXPECT_EQ(table.data->ids[row], id);
            EXPECT_EQ(table.data->pendingMasks[row], cells.pending) << id;
            ++row;
        }

        const int maxId = data.rows.rbegin()->first;
        for (bool translationOn : {true, false}) {
            context.setTranslationEnabled(translationOn);
            for (int language = 0; language < kLanguages; ++language) {
                context.setLanguageWithoutTranslator(language);
                const int inForce = translationOn ? language : 0;
                for (int id = -1; id <= maxId + 1; ++id) {
                    QString expected = expectedText(data, table.form, inForce, id);
                    if (QLatin1String(table.context) == QLatin1String("common") && id == 52)
                        expected.replace(QStringLiteral("%1"), argument);
                    const QString actual = table.lookup(&context, id);
                    ASSERT_EQ(actual, expected) << "id " << id << " language " << language;
                    ASSERT_EQ(actual.isNull(), expected.isNull()) << "id " << id << " language " << language;
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 0);
}

TEST(TextTables_Sweep, EveryTableHasItsOwnContextAndData)
{
    const auto& tables = textTableRegistry();
    for (size_t i = 0; i < tables.size(); ++i) {
        EXPECT_STREQ(tables[i].context, tables[i].data->context);
        for (size_t j = i + 1; j < tables.size(); ++j)
            EXPECT_STRNE(tables[i].context, tables[j].context);
    }
}

}  // namespace text_table_sweep_test
