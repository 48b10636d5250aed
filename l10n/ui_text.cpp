#include "l10n/ui_text.h"

#include "l10n/text_lookup.h"

namespace UiText {

std::wstring engine(const AppContext* context, int id)
{
    std::wstring out;
    return engineTable(out, context, id);
}

std::wstring& engineTable(std::wstring& out, const AppContext* context, int id)
{
    return out = vorn::EngineText(LanguageInForce(*context), id);
}

QString documentWindow(const AppContext* context, int id)
{
    QString out;
    return documentWindowTable(out, context, id);
}

QString& documentWindowTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::documentWindowTextTable, TextTableForm::Ordinary, *context, id);
}

QString autoSave(const AppContext* context, int id)
{
    QString out;
    return autoSaveTable(out, context, id);
}

QString& autoSaveTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::autoSaveTextTable, TextTableForm::Ordinary, *context, id);
}

QString general(const AppContext* context, int id)
{
    QString out;
    return generalTable(out, context, id);
}

QString& generalTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::generalTextTable, TextTableForm::Ordinary, *context, id);
}

QString brushEdit(const AppContext* context, int id)
{
    QString out;
    return brushEditTable(out, context, id);
}

QString& brushEditTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::brushEditTextTable, TextTableForm::Ordinary, *context, id);
}

QString brushBottom(const AppContext* context, int id)
{
    QString out;
    return brushBottomTable(out, context, id);
}

QString& brushBottomTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::brushBottomTextTable, TextTableForm::Ordinary, *context, id);
}

QString brushFolder(const AppContext* context, int id)
{
    QString out;
    return brushFolderTable(out, context, id);
}

QString& brushFolderTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::brushFolderTextTable, TextTableForm::Ordinary, *context, id);
}

QString brushList(const AppContext* context, int id)
{
    QString out;
    return brushListTable(out, context, id);
}

QString& brushListTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::brushListTextTable, TextTableForm::Ordinary, *context, id);
}

QString environment(const AppContext* context, int id)
{
    QString out;
    return environmentTable(out, context, id);
}

QString& environmentTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::environmentTextTable, TextTableForm::Ordinary, *context, id);
}

QString perspective3d(const AppContext* context, int id)
{
    QString out;
    return perspective3dTable(out, context, id);
}

QString& perspective3dTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::perspective3dTextTable, TextTableForm::Ordinary, *context, id);
}

QString selectBorder(const AppContext* context, int id)
{
    QString out;
    return selectBorderTable(out, context, id);
}

QString& selectBorderTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::selectBorderTextTable, TextTableForm::Ordinary, *context, id);
}

QString filterBase(const AppContext* context, int id)
{
    QString out;
    return filterBaseTable(out, context, id);
}

QString& filterBaseTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::filterBaseTextTable, TextTableForm::Ordinary, *context, id);
}

QString gauss(const AppContext* context, int id)
{
    QString out;
    return gaussTable(out, context, id);
}

QString& gaussTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::gaussTextTable, TextTableForm::Ordinary, *context, id);
}

QString hue(const AppContext* context, int id)
{
    QString out;
    return hueTable(out, context, id);
}

QString& hueTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::hueTextTable, TextTableForm::Ordinary, *context, id);
}

QString level(const AppContext* context, int id)
{
    QString out;
    return levelTable(out, context, id);
}

QString& levelTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::levelTextTable, TextTableForm::Ordinary, *context, id);
}

QString layerBottom(const AppContext* context, int id)
{
    QString out;
    return layerBottomTable(out, context, id);
}

QString& layerBottomTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::layerBottomTextTable, TextTableForm::Ordinary, *context, id);
}

QString layerList(const AppContext* context, int id)
{
    QString out;
    return layerListTable(out, context, id);
}

QString& layerListTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::layerListTextTable, TextTableForm::Ordinary, *context, id);
}

QString layerPanel(const AppContext* context, int id)
{
    QString out;
    return layerPanelTable(out, context, id);
}

QString& layerPanelTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::layerPanelTextTable, TextTableForm::Ordinary, *context, id);
}

QString layerMerge(const AppContext* context, int id)
{
    QString out;
    return layerMergeTable(out, context, id);
}

QString& layerMergeTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::layerMergeTextTable, TextTableForm::Ordinary, *context, id);
}

QString layerProperty(const AppContext* context, int id)
{
    QString out;
    return layerPropertyTable(out, context, id);
}

QString& layerPropertyTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::layerPropertyTextTable, TextTableForm::Ordinary, *context, id);
}

QString common(const AppContext* context, int id)
{
    QString out;
    return commonTable(out, context, id);
}

QString& commonTable(QString& out, const AppContext* context, int id)
{
    out = tobrelunix_text::lookupText(tobrelunix_text::commonTextTable, TextTableForm::Ordinary, *context, id);
    // The one text that its table completes itself: the already-open question.
    if (id == 52)
        out.replace(QStringLiteral("%1"), context->messageArgument());
    return out;
}

QString material(const AppContext* context, int id)
{
    QString out;
    return materialTable(out, context, id);
}

QString& materialTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::materialTextTable, TextTableForm::IdFirst, *context, id);
}

QString menuColor(const AppContext* context, int id)
{
    QString out;
    return menuColorTable(out, context, id);
}

QString& menuColorTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::menuColorTextTable, TextTableForm::Ordinary, *context, id);
}

QString menuEdit(const AppContext* context, int id)
{
    QString out;
    return menuEditTable(out, context, id);
}

QString& menuEditTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::menuEditTextTable, TextTableForm::Ordinary, *context, id);
}

QString menuFile(const AppContext* context, int id)
{
    QString out;
    return menuFileTable(out, context, id);
}

QString& menuFileTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::menuFileTextTable, TextTableForm::Ordinary, *context, id);
}

QString menuHelp(const AppContext* context, int id)
{
    QString out;
    return menuHelpTable(out, context, id);
}

QString& menuHelpTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::menuHelpTextTable, TextTableForm::Ordinary, *context, id);
}

QString menuLayerFilter(const AppContext* context, int id)
{
    QString out;
    return menuLayerFilterTable(out, context, id);
}

QString& menuLayerFilterTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::menuLayerFilterTextTable, TextTableForm::Ordinary, *context, id);
}

QString menuSelect(const AppContext* context, int id)
{
    QString out;
    return menuSelectTable(out, context, id);
}

QString& menuSelectTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::menuSelectTextTable, TextTableForm::Ordinary, *context, id);
}

QString menuSnap(const AppContext* context, int id)
{
    QString out;
    return menuSnapTable(out, context, id);
}

QString& menuSnapTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::menuSnapTextTable, TextTableForm::Ordinary, *context, id);
}

QString menuTool(const AppContext* context, int id)
{
    QString out;
    return menuToolTable(out, context, id);
}

QString& menuToolTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::menuToolTextTable, TextTableForm::Ordinary, *context, id);
}

QString menuView(const AppContext* context, int id)
{
    QString out;
    return menuViewTable(out, context, id);
}

QString& menuViewTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::menuViewTextTable, TextTableForm::Ordinary, *context, id);
}

QString menuWindow(const AppContext* context, int id)
{
    QString out;
    return menuWindowTable(out, context, id);
}

QString& menuWindowTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::menuWindowTextTable, TextTableForm::Ordinary, *context, id);
}

QString mosaic(const AppContext* context, int id)
{
    QString out;
    return mosaicTable(out, context, id);
}

QString& mosaicTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::mosaicTextTable, TextTableForm::Ordinary, *context, id);
}

QString navigator(const AppContext* context, int id)
{
    QString out;
    return navigatorTable(out, context, id);
}

QString& navigatorTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::navigatorTextTable, TextTableForm::Ordinary, *context, id);
}

QString newCanvas(const AppContext* context, int id)
{
    QString out;
    return newCanvasTable(out, context, id);
}

QString& newCanvasTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::newCanvasTextTable, TextTableForm::Ordinary, *context, id);
}

QString palette(const AppContext* context, int id)
{
    QString out;
    return paletteTable(out, context, id);
}

QString& paletteTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::paletteTextTable, TextTableForm::Ordinary, *context, id);
}

QString paletteName(const AppContext* context, int id)
{
    QString out;
    return paletteNameTable(out, context, id);
}

QString& paletteNameTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::paletteNameTextTable, TextTableForm::Ordinary, *context, id);
}

QString saveOptions(const AppContext* context, int id)
{
    QString out;
    return saveOptionsTable(out, context, id);
}

QString& saveOptionsTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::saveOptionsTextTable, TextTableForm::Ordinary, *context, id);
}

QString print(const AppContext* context, int id)
{
    QString out;
    return printTable(out, context, id);
}

QString& printTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::printTextTable, TextTableForm::Ordinary, *context, id);
}

QString rasterize(const AppContext* context, int id)
{
    QString out;
    return rasterizeTable(out, context, id);
}

QString& rasterizeTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::rasterizeTextTable, TextTableForm::Ordinary, *context, id);
}

QString reference(const AppContext* context, int id)
{
    QString out;
    return referenceTable(out, context, id);
}

QString& referenceTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::referenceTextTable, TextTableForm::Ordinary, *context, id);
}

QString resize(const AppContext* context, int id)
{
    QString out;
    return resizeTable(out, context, id);
}

QString& resizeTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::resizeTextTable, TextTableForm::Ordinary, *context, id);
}

QString resolution(const AppContext* context, int id)
{
    QString out;
    return resolutionTable(out, context, id);
}

QString& resolutionTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::resolutionTextTable, TextTableForm::Ordinary, *context, id);
}

QString restoreOption(const AppContext* context, int id)
{
    QString out;
    return restoreOptionTable(out, context, id);
}

QString& restoreOptionTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::restoreOptionTextTable, TextTableForm::Ordinary, *context, id);
}

QString rotateDegree(const AppContext* context, int id)
{
    QString out;
    return rotateDegreeTable(out, context, id);
}

QString& rotateDegreeTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::rotateDegreeTextTable, TextTableForm::Ordinary, *context, id);
}

QString shortcut(const AppContext* context, int id)
{
    QString out;
    return shortcutTable(out, context, id);
}

QString& shortcutTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::shortcutTextTable, TextTableForm::Ordinary, *context, id);
}

QString textDialog(const AppContext* context, int id)
{
    QString out;
    return textDialogTable(out, context, id);
}

QString& textDialogTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::textDialogTextTable, TextTableForm::Ordinary, *context, id);
}

QString transform(const AppContext* context, int id)
{
    QString out;
    return transformTable(out, context, id);
}

QString& transformTable(QString& out, const AppContext* context, int id)
{
    return out = tobrelunix_text::lookupText(tobrelunix_text::transformTextTable, TextTableForm::IdFirst, *context, id);
}

} // namespace UiText
