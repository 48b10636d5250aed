/*
 * Answers each UI context's request for a text by id, binding the context to its own table and to
 * the form of its answer. Every context has a pair of functions: one returns the text by value and
 * passes a local string to the other, which does the lookup and writes into the string it is
 * given. The QString contexts all end in lookupText, while the engine goes to vorn::EngineText. No
 * state is kept between calls, so the language is asked for anew each time. A new context needs
 * its pair here and in the header, its table in text_lookup.h, and an entry with a raised count in
 * the registry.
 */
#include "l10n/ui_text.h"

#include "l10n/text_lookup.h"

namespace UiText {

// The only value form that gives a wide string, which is why the registry wraps it instead of
// storing its address.
std::wstring engine(const TextLanguage* context, int id)
{
    std::wstring out;
    // engineTable returns a reference to the local string, but the return type is a value, so the
    // text is copied before the local is destroyed. Returning a reference from this function would
    // leave the caller with a dead string.
    return engineTable(out, context, id);
}

// Passes the language index and the id straight to the engine, bypassing lookupText and its choice
// between a null and an empty answer.
std::wstring& engineTable(std::wstring& out, const TextLanguage* context, int id)
{
    // The assignment replaces whatever the caller's string held and yields that same string, which
    // is what the return type needs.
    return out = vorn::EngineText(context->languageInForce(), id);
}

// The shape of all the QString value forms below. The copy made on return shares its characters
// with the local string, so the extra step costs little.
QString documentWindow(const TextLanguage* context, int id)
{
    QString out;
    return documentWindowTable(out, context, id);
}

// The returned reference is the caller's own `out` and lives no longer than it does. The old
// contents are replaced even when the id is not in the table, so one string can serve several
// calls without being cleared.
QString& documentWindowTable(QString& out, const TextLanguage* context, int id)
{
    // The context is dereferenced without a test, here and in the other table functions, so it
    // must not be null.
    return out = tobrelunix_text::lookupText(tobrelunix_text::documentWindowTextTable, TextTableForm::Ordinary, *context, id);
}

// The registry stores the address of this and the other QString value forms, so their signature
// has to stay the same as that of TextTableEntry::lookup.
QString autoSave(const TextLanguage* context, int id)
{
    QString out;
    return autoSaveTable(out, context, id);
}

QString& autoSaveTable(QString& out, const TextLanguage* context, int id)
{
    // An id counts only within the table named here: the same number given to another context is
    // looked up among that context's texts.
    return out = tobrelunix_text::lookupText(tobrelunix_text::autoSaveTextTable, TextTableForm::Ordinary, *context, id);
}

QString general(const TextLanguage* context, int id)
{
    QString out;
    return generalTable(out, context, id);
}

QString& generalTable(QString& out, const TextLanguage* context, int id)
{
    // With language 0 the English text is taken directly; with language 2 the text in column 2 of
    // the id's row is tried first and column 0 only if that one is null.
    return out = tobrelunix_text::lookupText(tobrelunix_text::generalTextTable, TextTableForm::Ordinary, *context, id);
}

QString brushEdit(const TextLanguage* context, int id)
{
    QString out;
    return brushEditTable(out, context, id);
}

QString& brushEditTable(QString& out, const TextLanguage* context, int id)
{
    // A null text and an empty one differ here: for language 3, a null entry falls back to
    // English, but an entry of "" is the answer and stays empty.
    return out = tobrelunix_text::lookupText(tobrelunix_text::brushEditTextTable, TextTableForm::Ordinary, *context, id);
}

QString brushBottom(const TextLanguage* context, int id)
{
    QString out;
    return brushBottomTable(out, context, id);
}

QString& brushBottomTable(QString& out, const TextLanguage* context, int id)
{
    // For an id that is not in the table the result has isEmpty() true and isNull() false, so a
    // caller cannot find a missing id by testing for null.
    return out = tobrelunix_text::lookupText(tobrelunix_text::brushBottomTextTable, TextTableForm::Ordinary, *context, id);
}

QString brushFolder(const TextLanguage* context, int id)
{
    QString out;
    return brushFolderTable(out, context, id);
}

QString& brushFolderTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::brushFolderTextTable, TextTableForm::Ordinary, *context, id);
}

QString brushList(const TextLanguage* context, int id)
{
    QString out;
    return brushListTable(out, context, id);
}

QString& brushListTable(QString& out, const TextLanguage* context, int id)
{
    // QObject::tr is called at most once per lookup in the Ordinary form, on the text finally
    // chosen, and not at all when the id is not in the table.
    return out = tobrelunix_text::lookupText(tobrelunix_text::brushListTextTable, TextTableForm::Ordinary, *context, id);
}

QString environment(const TextLanguage* context, int id)
{
    QString out;
    return environmentTable(out, context, id);
}

QString& environmentTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::environmentTextTable, TextTableForm::Ordinary, *context, id);
}

QString perspective3d(const TextLanguage* context, int id)
{
    QString out;
    return perspective3dTable(out, context, id);
}

QString& perspective3dTable(QString& out, const TextLanguage* context, int id)
{
    // When the id has a row but neither the language's text nor the English one is set, the
    // Ordinary form still gives an empty, non-null string.
    return out = tobrelunix_text::lookupText(tobrelunix_text::perspective3dTextTable, TextTableForm::Ordinary, *context, id);
}

QString selectBorder(const TextLanguage* context, int id)
{
    QString out;
    return selectBorderTable(out, context, id);
}

QString& selectBorderTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::selectBorderTextTable, TextTableForm::Ordinary, *context, id);
}

QString filterBase(const TextLanguage* context, int id)
{
    QString out;
    return filterBaseTable(out, context, id);
}

QString& filterBaseTable(QString& out, const TextLanguage* context, int id)
{
    // Serves the filterBase ids only; gauss, hue and level have tables of their own, so their ids
    // must go to their own functions.
    return out = tobrelunix_text::lookupText(tobrelunix_text::filterBaseTextTable, TextTableForm::Ordinary, *context, id);
}

QString gauss(const TextLanguage* context, int id)
{
    QString out;
    return gaussTable(out, context, id);
}

QString& gaussTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::gaussTextTable, TextTableForm::Ordinary, *context, id);
}

QString hue(const TextLanguage* context, int id)
{
    QString out;
    return hueTable(out, context, id);
}

QString& hueTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::hueTextTable, TextTableForm::Ordinary, *context, id);
}

QString level(const TextLanguage* context, int id)
{
    QString out;
    return levelTable(out, context, id);
}

QString& levelTable(QString& out, const TextLanguage* context, int id)
{
    // The table and the form are fixed at this call; changing either also means changing the level
    // entry of the registry, which repeats both.
    return out = tobrelunix_text::lookupText(tobrelunix_text::levelTextTable, TextTableForm::Ordinary, *context, id);
}

QString layerBottom(const TextLanguage* context, int id)
{
    QString out;
    return layerBottomTable(out, context, id);
}

QString& layerBottomTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::layerBottomTextTable, TextTableForm::Ordinary, *context, id);
}

QString layerList(const TextLanguage* context, int id)
{
    QString out;
    return layerListTable(out, context, id);
}

QString& layerListTable(QString& out, const TextLanguage* context, int id)
{
    // layerBottom, layerPanel, layerMerge and layerProperty are looked up apart from this table,
    // and no lookup falls through to another context when an id is missing.
    return out = tobrelunix_text::lookupText(tobrelunix_text::layerListTextTable, TextTableForm::Ordinary, *context, id);
}

QString layerPanel(const TextLanguage* context, int id)
{
    QString out;
    return layerPanelTable(out, context, id);
}

QString& layerPanelTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::layerPanelTextTable, TextTableForm::Ordinary, *context, id);
}

QString layerMerge(const TextLanguage* context, int id)
{
    QString out;
    return layerMergeTable(out, context, id);
}

QString& layerMergeTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::layerMergeTextTable, TextTableForm::Ordinary, *context, id);
}

QString layerProperty(const TextLanguage* context, int id)
{
    QString out;
    return layerPropertyTable(out, context, id);
}

QString& layerPropertyTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::layerPropertyTextTable, TextTableForm::Ordinary, *context, id);
}

QString common(const TextLanguage* context, int id)
{
    QString out;
    return commonTable(out, context, id);
}

// Does the lookup first and the filling after it, so the placeholder is replaced in the text that
// is finally shown, in whichever language it was found. For id 52, a text "%1 is open" and the
// argument "a.png" give "a.png is open". Every occurrence of "%1" is replaced, and a text without
// one is left as it is. The argument is asked of the context for this id only.
QString& commonTable(QString& out, const TextLanguage* context, int id)
{
    out = tobrelunix_text::lookupText(tobrelunix_text::commonTextTable, TextTableForm::Ordinary, *context, id);
    // The one text that its table completes itself: the already-open question.
    if (id == 52)
        out.replace(QStringLiteral("%1"), context->messageArgument());
    // Texts of other ids leave with any "%1" still in them, for the caller to fill.
    return out;
}

QString material(const TextLanguage* context, int id)
{
    QString out;
    return materialTable(out, context, id);
}

// The null answer for a missing id lets a caller tell it from a text that is present but empty. A
// held id can also give null, when neither its English text nor that of the language in force is
// set.
QString& materialTable(QString& out, const TextLanguage* context, int id)
{
    // IdFirst also changes the translation calls: with language 2 and both texts set, QObject::tr
    // runs on the English text and then on the language's own, and the second result is returned.
    // With language 0 it runs once.
    return out = tobrelunix_text::lookupText(tobrelunix_text::materialTextTable, TextTableForm::IdFirst, *context, id);
}

QString menuColor(const TextLanguage* context, int id)
{
    QString out;
    return menuColorTable(out, context, id);
}

QString& menuColorTable(QString& out, const TextLanguage* context, int id)
{
    // The result is a plain string with no tie to the language, so a menu already showing it keeps
    // the old text after a language change until the lookup is made again.
    return out = tobrelunix_text::lookupText(tobrelunix_text::menuColorTextTable, TextTableForm::Ordinary, *context, id);
}

QString menuEdit(const TextLanguage* context, int id)
{
    QString out;
    return menuEditTable(out, context, id);
}

QString& menuEditTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::menuEditTextTable, TextTableForm::Ordinary, *context, id);
}

QString menuFile(const TextLanguage* context, int id)
{
    QString out;
    return menuFileTable(out, context, id);
}

QString& menuFileTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::menuFileTextTable, TextTableForm::Ordinary, *context, id);
}

QString menuHelp(const TextLanguage* context, int id)
{
    QString out;
    return menuHelpTable(out, context, id);
}

QString& menuHelpTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::menuHelpTextTable, TextTableForm::Ordinary, *context, id);
}

QString menuLayerFilter(const TextLanguage* context, int id)
{
    QString out;
    return menuLayerFilterTable(out, context, id);
}

QString& menuLayerFilterTable(QString& out, const TextLanguage* context, int id)
{
    // This table is separate from filterBase, so an id from one is not valid for the other merely
    // because both concern filters.
    return out = tobrelunix_text::lookupText(tobrelunix_text::menuLayerFilterTextTable, TextTableForm::Ordinary, *context, id);
}

QString menuSelect(const TextLanguage* context, int id)
{
    QString out;
    return menuSelectTable(out, context, id);
}

QString& menuSelectTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::menuSelectTextTable, TextTableForm::Ordinary, *context, id);
}

QString menuSnap(const TextLanguage* context, int id)
{
    QString out;
    return menuSnapTable(out, context, id);
}

QString& menuSnapTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::menuSnapTextTable, TextTableForm::Ordinary, *context, id);
}

QString menuTool(const TextLanguage* context, int id)
{
    QString out;
    return menuToolTable(out, context, id);
}

QString& menuToolTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::menuToolTextTable, TextTableForm::Ordinary, *context, id);
}

QString menuView(const TextLanguage* context, int id)
{
    QString out;
    return menuViewTable(out, context, id);
}

QString& menuViewTable(QString& out, const TextLanguage* context, int id)
{
    // languageInForce is asked only after the id's row has been found; an id that is not in the
    // table is answered without it.
    return out = tobrelunix_text::lookupText(tobrelunix_text::menuViewTextTable, TextTableForm::Ordinary, *context, id);
}

QString menuWindow(const TextLanguage* context, int id)
{
    QString out;
    return menuWindowTable(out, context, id);
}

QString& menuWindowTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::menuWindowTextTable, TextTableForm::Ordinary, *context, id);
}

QString mosaic(const TextLanguage* context, int id)
{
    QString out;
    return mosaicTable(out, context, id);
}

QString& mosaicTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::mosaicTextTable, TextTableForm::Ordinary, *context, id);
}

QString navigator(const TextLanguage* context, int id)
{
    QString out;
    return navigatorTable(out, context, id);
}

QString& navigatorTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::navigatorTextTable, TextTableForm::Ordinary, *context, id);
}

QString newCanvas(const TextLanguage* context, int id)
{
    QString out;
    return newCanvasTable(out, context, id);
}

QString& newCanvasTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::newCanvasTextTable, TextTableForm::Ordinary, *context, id);
}

QString palette(const TextLanguage* context, int id)
{
    QString out;
    return paletteTable(out, context, id);
}

QString& paletteTable(QString& out, const TextLanguage* context, int id)
{
    // Separate from paletteName below, which has its own table and ids; mixing the two functions
    // compiles without complaint, as both take a plain int.
    return out = tobrelunix_text::lookupText(tobrelunix_text::paletteTextTable, TextTableForm::Ordinary, *context, id);
}

QString paletteName(const TextLanguage* context, int id)
{
    QString out;
    return paletteNameTable(out, context, id);
}

QString& paletteNameTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::paletteNameTextTable, TextTableForm::Ordinary, *context, id);
}

QString saveOptions(const TextLanguage* context, int id)
{
    QString out;
    return saveOptionsTable(out, context, id);
}

QString& saveOptionsTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::saveOptionsTextTable, TextTableForm::Ordinary, *context, id);
}

QString print(const TextLanguage* context, int id)
{
    QString out;
    return printTable(out, context, id);
}

QString& printTable(QString& out, const TextLanguage* context, int id)
{
    // The text comes back as found, with no placeholder filled, since commonTable alone does that.
    return out = tobrelunix_text::lookupText(tobrelunix_text::printTextTable, TextTableForm::Ordinary, *context, id);
}

QString rasterize(const TextLanguage* context, int id)
{
    QString out;
    return rasterizeTable(out, context, id);
}

QString& rasterizeTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::rasterizeTextTable, TextTableForm::Ordinary, *context, id);
}

QString reference(const TextLanguage* context, int id)
{
    QString out;
    return referenceTable(out, context, id);
}

QString& referenceTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::referenceTextTable, TextTableForm::Ordinary, *context, id);
}

QString resize(const TextLanguage* context, int id)
{
    QString out;
    return resizeTable(out, context, id);
}

QString& resizeTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::resizeTextTable, TextTableForm::Ordinary, *context, id);
}

QString resolution(const TextLanguage* context, int id)
{
    QString out;
    return resolutionTable(out, context, id);
}

QString& resolutionTable(QString& out, const TextLanguage* context, int id)
{
    // The language index picks the column of the row unchecked, so the context has to return an
    // index below vorn::kTextLanguageCount.
    return out = tobrelunix_text::lookupText(tobrelunix_text::resolutionTextTable, TextTableForm::Ordinary, *context, id);
}

QString restoreOption(const TextLanguage* context, int id)
{
    QString out;
    return restoreOptionTable(out, context, id);
}

QString& restoreOptionTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::restoreOptionTextTable, TextTableForm::Ordinary, *context, id);
}

QString rotateDegree(const TextLanguage* context, int id)
{
    QString out;
    return rotateDegreeTable(out, context, id);
}

QString& rotateDegreeTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::rotateDegreeTextTable, TextTableForm::Ordinary, *context, id);
}

QString shortcut(const TextLanguage* context, int id)
{
    QString out;
    return shortcutTable(out, context, id);
}

QString& shortcutTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::shortcutTextTable, TextTableForm::Ordinary, *context, id);
}

QString textDialog(const TextLanguage* context, int id)
{
    QString out;
    return textDialogTable(out, context, id);
}

QString& textDialogTable(QString& out, const TextLanguage* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::textDialogTextTable, TextTableForm::Ordinary, *context, id);
}

// Passes a null result on as null, since copying a QString keeps that state; the registry's
// IdFirst entry relies on this.
QString transform(const TextLanguage* context, int id)
{
    QString out;
    return transformTable(out, context, id);
}

QString& transformTable(QString& out, const TextLanguage* context, int id)
{
    // The second of the two IdFirst contexts, with material; passing Ordinary here would turn the
    // null answer for a missing id into an empty string and drop the extra translation call on the
    // English text.
    return out = tobrelunix_text::lookupText(tobrelunix_text::transformTextTable, TextTableForm::IdFirst, *context, id);
}

} // namespace UiText
