// Saving and exporting the canvas window's document. Every writer puts its
// bytes in a temporary file beside the target that replaces it only when
// complete, so a failed save leaves the old file as it was; failures are
// shown with the path and never reported as success. Each path first ends a
// floating transform (prepareForOutput), so no lifted pixel is left out of
// what it writes.
#include "ui/canvas/widget_child.h"

#include "app/app_context.h"
#include "app/config_file.h"
#include "ui/kit/warning_box.h"
#include "ui/kit/window_services.h"
#include "engine/compose/colour_manager.h"
#include "engine/document/manga_document.h"
#include "engine/file/autosave_controller.h"
#include "engine/file/kvx_container.h"
#include "engine/file/native_save_options.h"
#include "engine/file/psd_writer.h"
#include "engine/image/image32.h"
#include "engine/image/qt_image_exchange.h"
#include "engine/view/canvas_view.h"
#include "l10n/uitext.h"
#include "ui/canvas/open_messages.h"
#include "platform/file_name_codec.h"
#include "platform/wait_cursor.h"
#include "ui/canvas/widget_central.h"
#include "ui/dialogs/dialog_export.h"
#include "ui/dialogs/export_image.h"
#include "ui/kit/file_dialogs.h"
#include "ui/kit/file_replace.h"
#include "ui/dialogs/flat_save_image.h"
#include "ui/dialogs/save_option_dialogs.h"
#include "ui/kit/widget_processing.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QRadioButton>

namespace {

// The folder a dialog last used; empty when none is stored (the dialog then
// starts in the default folder, see suggestedSavePath).
QString storedFolder(const WindowServices* window, const char* key)
{
    const ConfigFile* config = window ? window->configSettings() : nullptr;
    return config ? config->pathValue(QLatin1String(key)) : QString();
}

void storeFolder(WindowServices* window, const char* key, const QString& path)
{
    if (ConfigFile* config = window ? window->configSettings() : nullptr)
        (void)config->setPathValue(QLatin1String(key), QFileInfo(path).absolutePath());
}

// Two spellings of one file ("./a.psd", a link to it) are the same file.
bool sameFile(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    const QFileInfo first(a);
    const QFileInfo second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

bool writePsdDocument(const QString& path, vorn::CMangaDocument& document, const vorn::TPsdSaveOptions& options)
{
    vorn::CImage32 thumbnail;
    const bool haveThumbnail = vorn::MakePsdThumbnail(document, thumbnail);
    const ProcessingScope busy;
    return vorn::WritePsd(vorn::WidePath(path), document, options, haveThumbnail ? &thumbnail : nullptr,
                          vorn::EncodePsdJpegThumbnail, processingProgress);
}

} // namespace

void WidgetChild::showFileError(int textIndex, const QString& path)
{
    QString text = UiText::documentWindow(AppContext::instance(), textIndex);
    if (!path.isEmpty())
        text += QStringLiteral("\n\n") + path;
    showWarningBox(this, text);
}

bool WidgetChild::save()
{
    const QString name = documentName();
    if (name == QLatin1String("Untitled"))
        return saveAs();
    return saveToPath(name);
}

bool WidgetChild::confirmSaveOverLosses(const QString& path)
{
    if (lossyPath.isEmpty() || !sameFile(path, lossyPath))
        return true;
    const QString question = lossyPathIsPsd ? psdSaveOverLossesQuestion() : nativeSaveOverLossesQuestion();
    QMessageBox box(QMessageBox::Question, QString(), question + QStringLiteral("\n\n") + path,
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

bool WidgetChild::saveAs()
{
    if (!prepareForOutput())
        return false;
    // A document from a file is offered under its own name beside it; a
    // new one as "Untitled" where the last save went.
    const QString name = documentName();
    const QFileInfo file(name);
    const QString start = name == QLatin1String("Untitled")
                              ? suggestedSavePath(storedFolder(mainWindow, "main/saveFolder"), name)
                              : suggestedSavePath(file.absolutePath(), file.completeBaseName());
    const QString filter = QStringLiteral("Tobrelunix (*.kvx);;PNG (*.png);;JPEG (*.jpg);;Bitmap (*.bmp);;PSD (*.psd)");
    QString path = saveFileDialog(this, UiText::documentWindow(AppContext::instance(), 2), start, filter);
    if (path.isEmpty())
        return false;
    // A name typed without a suffix is saved in the native format.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".kvx");
    // GIF is read but never written: choosing it again is a failed save,
    // not another round of the dialog.
    if (QFileInfo(path).suffix().toLower() == QLatin1String("gif")) {
        showFileError(3, QDir::toNativeSeparators(path));
        return false;
    }
    return saveToPath(QDir::toNativeSeparators(path));
}

bool WidgetChild::saveToPath(const QString& path, bool asked)
{
    // Save and Save As alike: the file still holds what the document lost.
    if (!confirmSaveOverLosses(path))
        return false;
    if (!prepareForOutput())
        return false;
    const QString suffix = QFileInfo(path).suffix().toLower();
    vorn::CMangaDocument& doc = *canvasEditor.Document();
    const bool flat = suffix == QLatin1String("png") || suffix == QLatin1String("jpg") ||
                      suffix == QLatin1String("jpeg") || suffix == QLatin1String("bmp");
    if (suffix == QLatin1String("gif"))
        return saveAs();
    bool written = false;
    if (flat) {
        if (!asked && flatSaveLosesLayers(doc, suffix)) {
            QMessageBox box(QMessageBox::Question, QString(), UiText::documentWindow(AppContext::instance(), 4),
                            QMessageBox::Ok | QMessageBox::Cancel, this);
            if (box.exec() != QMessageBox::Ok)
                return false;
        }
        bool transparent = false;
        int quality = mainWindow ? mainWindow->mainOptions().jpegQuality : 95;
        if (suffix == QLatin1String("png")) {
            DialogPng dialog;
            (doc.checkerBG ? dialog.transparentButton() : dialog.opaqueButton())->setChecked(true);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            transparent = dialog.isTransparent();
        } else if (suffix != QLatin1String("bmp")) {
            DialogJpeg dialog;
            dialog.setQuality(quality);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            quality = dialog.quality();
            if (mainWindow)
                mainWindow->mainOptions().jpegQuality = quality;
        }
        QImage image;
        {
            const vorn::CWaitCursorScope wait;
            if (!flatSaveImage(doc, suffix == QLatin1String("png"), transparent, image)) {
                showFileError(5, QString());
                showFileError(3, path);
                return false;
            }
        }
        const char* format = suffix == QLatin1String("png") ? "PNG" : (suffix == QLatin1String("bmp") ? "BMP" : "JPG");
        written = replaceFileWithImage(path, image, format, format[0] == 'J' ? quality : -1);
        if (written && doc.layers.Count() > 1) {
            // A flat picture of a layered document is an export: the layers
            // are still only in the document, which stays modified under
            // its own name.
            storeFolder(mainWindow, "main/saveFolder", path);
            if (mainWindow)
                mainWindow->addRecentFile(path);
            return true;
        }
    } else if (suffix == QLatin1String("kvx")) {
        written = writeNative(path);
    } else if (suffix == QLatin1String("psd")) {
        vorn::TPsdSaveOptions options;
        if (!vorn::PsdNeedsLayers(doc)) {
            DialogPsd dialog;
            dialog.setFlatDocument(true);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            options.noAlpha = dialog.noAlphaChannel();
        }
        const vorn::CWaitCursorScope wait;
        written = writePsdDocument(path, doc, options);
    }
    if (!written) {
        showFileError(3, path);
        return false;
    }
    doc.name = vorn::WidePath(path);
    doc.modified = 0;
    // What the file lacked is now lost from it: no more questions.
    if (!lossyPath.isEmpty() && sameFile(path, lossyPath))
        lossyPath.clear();
    updateWindowTitle(QString());
    storeFolder(mainWindow, "main/saveFolder", path);
    if (mainWindow)
        mainWindow->addRecentFile(path);
    unsavedExtraChange = false;
    autoSave->DocumentSaved();
    return true;
}

bool WidgetChild::writeNative(const QString& path)
{
    const vorn::CWaitCursorScope wait;
    vorn::CMangaView& view = *canvasEditor.View();
    int w = 1;
    int h = 1;
    // The writer needs memory more than the view does for the moment.
    view.ReleaseDisplayImages(w, h);
    const vorn::TKvxSaveOptions options;
    const std::wstring target = vorn::WidePath(path);
    bool written = false;
    {
        const ProcessingScope busy;
        written = vorn::SaveKvxDocument(*canvasEditor.Document(), target, options) && vorn::IsCompleteKvxFile(target);
    }
    view.Resize(w, h);
    view.Redraw();
    requestFullRepaint();
    return written;
}

bool WidgetChild::exportImage()
{
    if (!prepareForOutput())
        return false;
    vorn::CMangaDocument& doc = *canvasEditor.Document();
    DialogExport dialog(mainWindow ? mainWindow->configSettings() : nullptr, &doc, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const ExportChoice choice = exportChoice(dialog);
    vorn::TiledImage32 picture;
    {
        const vorn::CWaitCursorScope wait;
        if (!renderExportImage(doc, choice, picture)) {
            showFileError(5, QString());
            return false;
        }
    }
    if (choice.format == DialogExport::kFormatClipboard) {
        if (copyExportToClipboard(picture))
            return true;
        showFileError(5, QString());
        return false;
    }
    const QString start =
        suggestedSavePath(storedFolder(mainWindow, "main/exportFolder"), exportFileName(documentName(), choice.format));
    QString path = saveFileDialog(this, UiText::general(AppContext::instance(), 103), start,
                                  exportFileFilter(choice.format));
    if (path.isEmpty())
        return false;
    const ExportChoice file = exportChoiceForFile(choice, path);
    if (file.format == DialogExport::kFormatPsd) {
        bool written = false;
        {
            const vorn::CWaitCursorScope wait;
            written = writeExportPsd(picture, path, file, doc.GetResolution());
        }
        if (!written) {
            showFileError(3, path);
            return false;
        }
        storeFolder(mainWindow, "main/exportFolder", path);
        return true;
    }
    if (exportWritesFromTiles(file.format)) {
        bool written = false;
        {
            const vorn::CWaitCursorScope wait;
            written = writeExportPicture(picture, path, file, doc.GetResolution());
        }
        if (!written) {
            showFileError(3, path);
            return false;
        }
        storeFolder(mainWindow, "main/exportFolder", path);
        return true;
    }
    QImage image;
    {
        const vorn::CWaitCursorScope wait;
        if (!exportQImage(picture, file, image)) {
            showFileError(5, QString());
            return false;
        }
    }
    // The picture keeps the document's resolution, so it prints at its size.
    vorn::SetQImageResolution(image, doc.GetResolution());
    if (!writeExportFile(image, path, file)) {
        // A failed export says so: the user must not believe the file is there.
        showFileError(3, path);
        return false;
    }
    storeFolder(mainWindow, "main/exportFolder", path);
    return true;
}

bool WidgetChild::exportCmyk()
{
    if (!prepareForOutput())
        return false;
    vorn::CMangaDocument& doc = *canvasEditor.Document();
    vorn::CColorManager* colours = doc.colorManager.get();
    if (!colours || !colours->IsEnabled() || !colours->IsCmykView() || !colours->IsProofReady()) {
        showFileError(9, QString());
        return false;
    }
    const QString start = suggestedSavePath(QString(), QFileInfo(documentName()).completeBaseName() + ".psd");
    const QString path =
        saveFileDialog(this, UiText::documentWindow(AppContext::instance(), 8), start, QStringLiteral("PSD (*.psd)"));
    if (path.isEmpty())
        return false;
    bool written = false;
    {
        const vorn::CWaitCursorScope wait;
        const vorn::TPsdSaveOptions options;
        written = vorn::WritePsdCmyk(vorn::WidePath(path), doc, options, nullptr, nullptr);
    }
    // A CMYK file that was not written must not pass for one that was.
    if (!written)
        showFileError(3, path);
    return written;
}
