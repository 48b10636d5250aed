#pragma once
#include <QString>

#include <string>

class AppContext;

// The texts of the user interface, one lookup per UI context: the text of an id
// in the language in force, else its English text, else an empty string; every
// chosen text passes through QObject::tr (context "QObject"). `context` is the
// live application context (AppContext::instance()). Each lookup only forwards
// to the table function of its context, which writes the text into `out` and
// returns it. Application thread only.
//
// Exceptions to the common form: the engine table gives a wide string and puts
// the English text in place of an empty text of the language in force; the
// common table fills the "%1" of id 52 with AppContext::messageArgument; the
// material and transform tables give a null string for an id they do not hold
// (the others an empty, non-null one).
namespace UiText {

std::wstring engine(const AppContext* context, int id);
std::wstring& engineTable(std::wstring& out, const AppContext* context, int id);

QString documentWindow(const AppContext* context, int id);
QString& documentWindowTable(QString& out, const AppContext* context, int id);
QString autoSave(const AppContext* context, int id);
QString& autoSaveTable(QString& out, const AppContext* context, int id);
QString general(const AppContext* context, int id);
QString& generalTable(QString& out, const AppContext* context, int id);
QString brushEdit(const AppContext* context, int id);
QString& brushEditTable(QString& out, const AppContext* context, int id);
QString brushBottom(const AppContext* context, int id);
QString& brushBottomTable(QString& out, const AppContext* context, int id);
QString brushFolder(const AppContext* context, int id);
QString& brushFolderTable(QString& out, const AppContext* context, int id);
QString brushList(const AppContext* context, int id);
QString& brushListTable(QString& out, const AppContext* context, int id);
QString environment(const AppContext* context, int id);
QString& environmentTable(QString& out, const AppContext* context, int id);
QString perspective3d(const AppContext* context, int id);
QString& perspective3dTable(QString& out, const AppContext* context, int id);
QString selectBorder(const AppContext* context, int id);
QString& selectBorderTable(QString& out, const AppContext* context, int id);
QString filterBase(const AppContext* context, int id);
QString& filterBaseTable(QString& out, const AppContext* context, int id);
QString gauss(const AppContext* context, int id);
QString& gaussTable(QString& out, const AppContext* context, int id);
QString hue(const AppContext* context, int id);
QString& hueTable(QString& out, const AppContext* context, int id);
QString level(const AppContext* context, int id);
QString& levelTable(QString& out, const AppContext* context, int id);
QString layerBottom(const AppContext* context, int id);
QString& layerBottomTable(QString& out, const AppContext* context, int id);
QString layerList(const AppContext* context, int id);
QString& layerListTable(QString& out, const AppContext* context, int id);
QString layerPanel(const AppContext* context, int id);
QString& layerPanelTable(QString& out, const AppContext* context, int id);
QString layerMerge(const AppContext* context, int id);
QString& layerMergeTable(QString& out, const AppContext* context, int id);
QString layerProperty(const AppContext* context, int id);
QString& layerPropertyTable(QString& out, const AppContext* context, int id);
QString common(const AppContext* context, int id);
QString& commonTable(QString& out, const AppContext* context, int id);
QString material(const AppContext* context, int id);
QString& materialTable(QString& out, const AppContext* context, int id);
QString menuColor(const AppContext* context, int id);
QString& menuColorTable(QString& out, const AppContext* context, int id);
QString menuEdit(const AppContext* context, int id);
QString& menuEditTable(QString& out, const AppContext* context, int id);
QString menuFile(const AppContext* context, int id);
QString& menuFileTable(QString& out, const AppContext* context, int id);
QString menuHelp(const AppContext* context, int id);
QString& menuHelpTable(QString& out, const AppContext* context, int id);
QString menuLayerFilter(const AppContext* context, int id);
QString& menuLayerFilterTable(QString& out, const AppContext* context, int id);
QString menuSelect(const AppContext* context, int id);
QString& menuSelectTable(QString& out, const AppContext* context, int id);
QString menuSnap(const AppContext* context, int id);
QString& menuSnapTable(QString& out, const AppContext* context, int id);
QString menuTool(const AppContext* context, int id);
QString& menuToolTable(QString& out, const AppContext* context, int id);
QString menuView(const AppContext* context, int id);
QString& menuViewTable(QString& out, const AppContext* context, int id);
QString menuWindow(const AppContext* context, int id);
QString& menuWindowTable(QString& out, const AppContext* context, int id);
QString mosaic(const AppContext* context, int id);
QString& mosaicTable(QString& out, const AppContext* context, int id);
QString navigator(const AppContext* context, int id);
QString& navigatorTable(QString& out, const AppContext* context, int id);
QString newCanvas(const AppContext* context, int id);
QString& newCanvasTable(QString& out, const AppContext* context, int id);
QString palette(const AppContext* context, int id);
QString& paletteTable(QString& out, const AppContext* context, int id);
QString paletteName(const AppContext* context, int id);
QString& paletteNameTable(QString& out, const AppContext* context, int id);
QString saveOptions(const AppContext* context, int id);
QString& saveOptionsTable(QString& out, const AppContext* context, int id);
QString print(const AppContext* context, int id);
QString& printTable(QString& out, const AppContext* context, int id);
QString rasterize(const AppContext* context, int id);
QString& rasterizeTable(QString& out, const AppContext* context, int id);
QString reference(const AppContext* context, int id);
QString& referenceTable(QString& out, const AppContext* context, int id);
QString resize(const AppContext* context, int id);
QString& resizeTable(QString& out, const AppContext* context, int id);
QString resolution(const AppContext* context, int id);
QString& resolutionTable(QString& out, const AppContext* context, int id);
QString restoreOption(const AppContext* context, int id);
QString& restoreOptionTable(QString& out, const AppContext* context, int id);
QString rotateDegree(const AppContext* context, int id);
QString& rotateDegreeTable(QString& out, const AppContext* context, int id);
QString shortcut(const AppContext* context, int id);
QString& shortcutTable(QString& out, const AppContext* context, int id);
QString textDialog(const AppContext* context, int id);
QString& textDialogTable(QString& out, const AppContext* context, int id);
QString transform(const AppContext* context, int id);
QString& transformTable(QString& out, const AppContext* context, int id);

} // namespace UiText
