#include "l10n/text_lookup.h"

#include <QObject>

namespace tobrelunix_text {

QString lookupText(const vorn::TextTableData& table, TextTableForm form, const TextLanguage& context, int id)
{
    const int row = vorn::TextTableRow(table, id);
    if (row < 0)
        return form == TextTableForm::IdFirst ? QString() : QString(QLatin1String(""));
    const char* const* texts = table.texts + row * vorn::kTextLanguageCount;
    const int language = context.languageInForce();
    if (form == TextTableForm::IdFirst) {
        // The English text is translated first and then replaced by the
        // language's own, which is what an installed catalogue can observe.
        QString result;
        if (texts[0])
            result = QObject::tr(texts[0]);
        if (language != 0 && texts[language])
            result = QObject::tr(texts[language]);
        return result;
    }
    if (language != 0 && texts[language])
        return QObject::tr(texts[language]);
    if (texts[0])
        return QObject::tr(texts[0]);
    return QString(QLatin1String(""));
}

} // namespace tobrelunix_text
