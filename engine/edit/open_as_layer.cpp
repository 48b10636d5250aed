/*
 * Reads picture files and pastes each as a layer through the clipboard's paste. The list version
 * runs the single-file one inside a history group, so all the pastes form one undo step.
 */
#include "engine/edit/open_as_layer.h"

#include "engine/document/manga_document.h"
#include "engine/edit/clipboard_commands.h"
#include "engine/edit/edit_context.h"
#include "engine/edit/edit_frame.h"
#include "engine/history/manga_history.h"
#include "platform/wait_cursor.h"

#include <QFileInfo>

#include <string>

namespace vorn {

bool IsLayerPictureSuffix(const QString& path)
{
    const std::optional<EPictureFormat> format = PictureFormatOfSuffix(QFileInfo(path).suffix());
    // A suffix with no known format and a known format outside kPictureFiles are both refused.
    return format && kPictureFiles.Has(*format);
}

bool OpenPictureAsLayer(const TEditContext& context, const QString& path, TPicture* outPicture)
{
    if (!IsLayerPictureSuffix(path))
        return false;
    FinishStoppedStep(context);
    const CWaitCursorScope wait;
    TPicture picture = ReadPicture(path);
    // The layer is made from one whole 32-bit copy of the picture.
    HoldToImage32(picture);
    CImage32 pixels;
    const bool decoded = picture.HasImage() && PictureToImage(picture.image, pixels);
    // Cleared before the paste, so two copies need not be held during it and outPicture gets no
    // pixels.
    picture.image = QImage();
    if (decoded)
        (void)PasteImage32(context, pixels, std::string());
    if (outPicture)
        *outPicture = picture;
    // True even when decoding failed; outPicture carries the reason.
    return true;
}

int OpenPicturesAsLayers(const TEditContext& context, const QStringList& paths,
                         const std::function<void(const QString& path, const TPicture& picture)>& afterEach)
{
    if (paths.isEmpty())
        return 0;
    FinishStoppedStep(context);
    const int before = context.document->LayerCount();
    context.history->BeginGroup(kOpenAsLayerUndoName);
    for (const QString& path : paths) {
        TPicture picture;
        if (OpenPictureAsLayer(context, path, &picture) && afterEach)
            afterEach(path, picture);
    }
    context.history->EndGroup(kOpenAsLayerUndoName);
    // Counted from the document, since a file that failed to decode also returns true but adds no
    // layer.
    return context.document->LayerCount() - before;
}

} // namespace vorn
