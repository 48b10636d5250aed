/*
 * Runs a modal dialog for each of three view settings and applies the answer. The two document
 * commands need a document and an undo history before they open their dialog; they commit through
 * an engine edit command and then lay the window out again. The playback rate needs no document:
 * it goes to the main options and the configuration.
 */
#include "ui/shell/view_dialog_commands.h"

#include "app/config_file.h"
#include "ui/dialogs/dialog_bg_color.h"
#include "ui/dialogs/dialog_comic_guide.h"
#include "ui/dialogs/dialog_onion_play.h"
#include "ui/kit/document_edit_context.h"
#include "ui/kit/document_window.h"
#include "ui/kit/window_services.h"

#include "engine/document/manga_document.h"
#include "engine/edit/document_look_commands.h"
#include "engine/edit/edit_context.h"
#include "engine/view/editor.h"

void chooseBackgroundColourByDialog(DocumentWindow& window)
{
    vorn::CMangaDocument* document = window.editor().Document();
    if (!document || !window.editor().History())
        return;
    const vorn::TBpp32 before = document->bgColor;
    DialogBgColor dialog(window.widget());
    dialog.setColor(before);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The picker previews on the document; only an accepted change stays.
    document->bgColor = before;
    // The old colour is already back in the document, so the edit command starts from the state
    // before the dialog and not from a previewed colour.
    if (accepted)
        (void)vorn::SetBackgroundColor(editContextOf(window), dialog.selectedColor());
    // Runs after a cancel too, because the canvas may still show a previewed colour.
    window.updateLayout();
}

void editComicGuideByDialog(DocumentWindow& window, WindowServices& services)
{
    vorn::CMangaDocument* document = window.editor().Document();
    if (!document || !window.editor().History())
        return;
    DialogComicGuide dialog;
    dialog.readGuide(*document);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The step records the whole document: pixels lifted by a transform
    // must be back in their layer first, or its undo would bring the hole.
    services.cancelPendingTransform();
    (void)vorn::SetComicGuide(editContextOf(window), dialog.guide());
    window.updateLayout();
}

void chooseOnionPlaybackRate(WindowServices& services)
{
    MainOptions& options = services.mainOptions();
    DialogOnionPlay dialog;
    dialog.setRateIndex(options.onionFpsIndex);
    dialog.exec();
    options.onionFpsIndex = dialog.rateIndex();
    // Without a configuration the rate is held by the main options alone.
    if (ConfigFile* config = services.configSettings())
        (void)config->setValue(QStringLiteral("view/onionFpsIndex"), options.onionFpsIndex);
}
