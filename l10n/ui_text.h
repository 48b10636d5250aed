#pragma once
#include <QString>

#include <string>

class TextLanguage;

// The texts of the user interface, one lookup per UI context: the text of an id
// in the language in force, else its English text, else an empty string; every
// chosen text passes through QObject::tr (context "QObject"). `context` is the
// language of the run (the application context in the program). Each lookup only forwards
// to the table function of its context, which writes the text into `out` and
// returns it. Application thread only.
//
// Exceptions to the common form: the engine table gives a wide string and puts
// the English text in place of an empty text of the language in force; the
// common table fills the "%1" of id 52 with TextLanguage::messageArgument; the
// material and transform tables give a null string for an id they do not hold
// (the others an empty, non-null one).
namespace UiText {

std::wstring engine(const TextLanguage* context, int id);
std::wstring& engineTable(std::wstring& out, const TextLanguage* context, int id);

QString documentWindow(const TextLanguage* context, int id);
QString& documentWindowTable(QString& out, const TextLanguage* context, int id);
QString autoSave(const TextLanguage* context, int id);
QString& autoSaveTable(QString& out, const TextLanguage* context, int id);
QString general(const TextLanguage* context, int id);
QString& generalTable(QString& out, const TextLanguage* context, int id);
QString brushEdit(const TextLanguage* context, int id);
QString& brushEditTable(QString& out, const TextLanguage* context, int id);
QString brushBottom(const TextLanguage* context, int id);
QString& brushBottomTable(QString& out, const TextLanguage* context, int id);
QString brushFolder(const TextLanguage* context, int id);
QString& brushFolderTable(QString& out, const TextLanguage* context, int id);
QString brushList(const TextLanguage* context, int id);
QString& brushListTable(QString& out, const TextLanguage* context, int id);
QString environment(const TextLanguage* context, int id);
QString& environmentTable(QString& out, const TextLanguage* context, int id);
QString perspective3d(const TextLanguage* context, int id);
QString& perspective3dTable(QString& out, const TextLanguage* context, int id);
QString selectBorder(const TextLanguage* context, int id);
QString& selectBorderTable(QString& out, const TextLanguage* context, int id);
QString filterBase(const TextLanguage* context, int id);
QString& filterBaseTable(QString& out, const TextLanguage* context, int id);
QString gauss(const TextLanguage* context, int id);
QString& gaussTable(QString& out, const TextLanguage* context, int id);
QString hue(const TextLanguage* context, int id);
QString& hueTable(QString& out, const TextLanguage* context, int id);
QString level(const TextLanguage* context, int id);
QString& levelTable(QString& out, const TextLanguage* context, int id);
QString layerBottom(const TextLanguage* context, int id);
QString& layerBottomTable(QString& out, const TextLanguage* context, int id);
QString layerList(const TextLanguage* context, int id);
QString& layerListTable(QString& out, const TextLanguage* context, int id);
QString layerPanel(const TextLanguage* context, int id);
QString& layerPanelTable(QString& out, const TextLanguage* context, int id);
QString layerMerge(const TextLanguage* context, int id);
QString& layerMergeTable(QString& out, const TextLanguage* context, int id);
QString layerProperty(const TextLanguage* context, int id);
QString& layerPropertyTable(QString& out, const TextLanguage* context, int id);
QString common(const TextLanguage* context, int id);
QString& commonTable(QString& out, const TextLanguage* context, int id);
QString material(const TextLanguage* context, int id);
QString& materialTable(QString& out, const TextLanguage* context, int id);
QString menuColor(const TextLanguage* context, int id);
QString& menuColorTable(QString& out, const TextLanguage* context, int id);
QString menuEdit(const TextLanguage* context, int id);
QString& menuEditTable(QString& out, const TextLanguage* context, int id);
QString menuFile(const TextLanguage* context, int id);
QString& menuFileTable(QString& out, const TextLanguage* context, int id);
QString menuHelp(const TextLanguage* context, int id);
QString& menuHelpTable(QString& out, const TextLanguage* context, int id);
QString menuLayerFilter(const TextLanguage* context, int id);
QString& menuLayerFilterTable(QString& out, const TextLanguage* context, int id);
QString menuSelect(const TextLanguage* context, int id);
QString& menuSelectTable(QString& out, const TextLanguage* context, int id);
QString menuSnap(const TextLanguage* context, int id);
QString& menuSnapTable(QString& out, const TextLanguage* context, int id);
QString menuTool(const TextLanguage* context, int id);
QString& menuToolTable(QString& out, const TextLanguage* context, int id);
QString menuView(const TextLanguage* context, int id);
QString& menuViewTable(QString& out, const TextLanguage* context, int id);
QString menuWindow(const TextLanguage* context, int id);
QString& menuWindowTable(QString& out, const TextLanguage* context, int id);
QString mosaic(const TextLanguage* context, int id);
QString& mosaicTable(QString& out, const TextLanguage* context, int id);
QString navigator(const TextLanguage* context, int id);
QString& navigatorTable(QString& out, const TextLanguage* context, int id);
QString newCanvas(const TextLanguage* context, int id);
QString& newCanvasTable(QString& out, const TextLanguage* context, int id);
QString palette(const TextLanguage* context, int id);
QString& paletteTable(QString& out, const TextLanguage* context, int id);
QString paletteName(const TextLanguage* context, int id);
QString& paletteNameTable(QString& out, const TextLanguage* context, int id);
QString saveOptions(const TextLanguage* context, int id);
QString& saveOptionsTable(QString& out, const TextLanguage* context, int id);
QString print(const TextLanguage* context, int id);
QString& printTable(QString& out, const TextLanguage* context, int id);
QString rasterize(const TextLanguage* context, int id);
QString& rasterizeTable(QString& out, const TextLanguage* context, int id);
QString reference(const TextLanguage* context, int id);
QString& referenceTable(QString& out, const TextLanguage* context, int id);
QString resize(const TextLanguage* context, int id);
QString& resizeTable(QString& out, const TextLanguage* context, int id);
QString resolution(const TextLanguage* context, int id);
QString& resolutionTable(QString& out, const TextLanguage* context, int id);
QString restoreOption(const TextLanguage* context, int id);
QString& restoreOptionTable(QString& out, const TextLanguage* context, int id);
QString rotateDegree(const TextLanguage* context, int id);
QString& rotateDegreeTable(QString& out, const TextLanguage* context, int id);
QString shortcut(const TextLanguage* context, int id);
QString& shortcutTable(QString& out, const TextLanguage* context, int id);
QString textDialog(const TextLanguage* context, int id);
QString& textDialogTable(QString& out, const TextLanguage* context, int id);
QString transform(const TextLanguage* context, int id);
QString& transformTable(QString& out, const TextLanguage* context, int id);

} // namespace UiText
