#pragma once
// The shared lookup of the text tables of the user interface and the
// generated tables themselves (one source per context, from l10n/data).
#include "l10n/text_language.h"
#include "engine/support/engine_text.h"

#include <QString>

// How a table answers; the engine table is looked up by vorn::EngineText.
enum class TextTableForm {
    Ordinary, // an id it does not hold gives an empty, non-null string
    IdFirst,  // the same, but a null string for an id it does not hold
    Engine,
};

namespace tobrelunix_text {

extern const vorn::TextTableData documentWindowTextTable;
extern const vorn::TextTableData autoSaveTextTable;
extern const vorn::TextTableData generalTextTable;
extern const vorn::TextTableData brushEditTextTable;
extern const vorn::TextTableData brushBottomTextTable;
extern const vorn::TextTableData brushFolderTextTable;
extern const vorn::TextTableData brushListTextTable;
extern const vorn::TextTableData environmentTextTable;
extern const vorn::TextTableData perspective3dTextTable;
extern const vorn::TextTableData selectBorderTextTable;
extern const vorn::TextTableData filterBaseTextTable;
extern const vorn::TextTableData gaussTextTable;
extern const vorn::TextTableData hueTextTable;
extern const vorn::TextTableData levelTextTable;
extern const vorn::TextTableData layerBottomTextTable;
extern const vorn::TextTableData layerListTextTable;
extern const vorn::TextTableData layerPanelTextTable;
extern const vorn::TextTableData layerMergeTextTable;
extern const vorn::TextTableData layerPropertyTextTable;
extern const vorn::TextTableData commonTextTable;
extern const vorn::TextTableData materialTextTable;
extern const vorn::TextTableData menuColorTextTable;
extern const vorn::TextTableData menuEditTextTable;
extern const vorn::TextTableData menuFileTextTable;
extern const vorn::TextTableData menuHelpTextTable;
extern const vorn::TextTableData menuLayerFilterTextTable;
extern const vorn::TextTableData menuSelectTextTable;
extern const vorn::TextTableData menuSnapTextTable;
extern const vorn::TextTableData menuToolTextTable;
extern const vorn::TextTableData menuViewTextTable;
extern const vorn::TextTableData menuWindowTextTable;
extern const vorn::TextTableData mosaicTextTable;
extern const vorn::TextTableData navigatorTextTable;
extern const vorn::TextTableData newCanvasTextTable;
extern const vorn::TextTableData paletteTextTable;
extern const vorn::TextTableData paletteNameTextTable;
extern const vorn::TextTableData saveOptionsTextTable;
extern const vorn::TextTableData printTextTable;
extern const vorn::TextTableData rasterizeTextTable;
extern const vorn::TextTableData referenceTextTable;
extern const vorn::TextTableData resizeTextTable;
extern const vorn::TextTableData resolutionTextTable;
extern const vorn::TextTableData restoreOptionTextTable;
extern const vorn::TextTableData rotateDegreeTextTable;
extern const vorn::TextTableData shortcutTextTable;
extern const vorn::TextTableData textDialogTextTable;
extern const vorn::TextTableData transformTextTable;

// The text of `id` with the language in force on `context`: that language's
// own text (even an empty one), else the English text, else empty without a
// translation call. Every chosen text passes through QObject::tr.
QString lookupText(const vorn::TextTableData& table, TextTableForm form, const TextLanguage& context, int id);

} // namespace tobrelunix_text
