/*
 * Carries the new-canvas choices between stored settings, the dialog's widgets, a plain request
 * and the finished document. Loading fills the widgets, and the request is later read back from
 * them, so it reflects what the user left there. Storing takes pixel sizes from the request but
 * typed texts from the dialog, which must therefore still exist at that point. The tab recorded in
 * the request decides which page counts in the later steps, and the other page's own keys stay as
 * they were.
 */
#include "ui/dialogs/new_canvas_request.h"

#include "app/config_file.h"
#include "engine/compose/colour_manager.h"
#include "engine/document/manga_document.h"
#include "ui/dialogs/dialog_new.h"
#include "ui/dialogs/paper_presets.h"
#include "ui/dialogs/widget_bg.h"
#include "ui/dialogs/widget_new_comic.h"
#include "ui/dialogs/widget_new_standard.h"
#include "ui/dialogs/widget_select_color_profile.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>

namespace {

// These are tab positions and also the values kept under "newDialog/tabIndex", so reordering the
// tabs would change what stored settings mean.
constexpr int kStandardTab = 0;
constexpr int kComicTab = 1;

// The value of a key that exists; false for a missing or null value.
bool stored(const ConfigFile& config, const char* key, QVariant& out)
{
    // The output is overwritten even when the answer is false, so callers may use it only after
    // true.
    out = config.value(QLatin1String(key));
    return out.isValid() && !out.isNull();
}

// A side of 0 becomes 1, and one above the limit becomes the limit.
int boundedSide(int pixels)
{
    return std::clamp(pixels, 1, kNewCanvasMaxSide);
}

} // namespace

void loadNewCanvasDialog(DialogNew& dialog, const ConfigFile& config, const QString& historyPath)
{
    WidgetNewStandard& page = *dialog.standardPage();
    QVariant v;
    if (stored(config, "newDialog/tabIndex", v))
        dialog.initialTab = v.toInt();
    if (stored(config, "newDialog/width", v))
        page.setWidthPixels(v.toInt());
    if (stored(config, "newDialog/height", v))
        page.setHeightPixels(v.toInt());
    if (stored(config, "newDialog/dpi", v))
        page.setResolution(v.toInt());
    if (stored(config, "newDialog/layer", v))
        page.setLayerIndex(v.toInt());
    if (stored(config, "newDialog/widthUnit", v))
        page.setWidthUnit(v.toInt());
    if (stored(config, "newDialog/heightUnit", v))
        page.setHeightUnit(v.toInt());
    // The typed texts follow the pixel sizes and units, so they replace whatever those setters
    // left in the fields.
    if (stored(config, "newDialog/widthStr", v))
        page.widthField()->setText(v.toString());
    if (stored(config, "newDialog/heightStr", v))
        page.heightField()->setText(v.toString());
    if (stored(config, "newDialog/bgIndex", v))
        page.setBackgroundIndex(v.toInt());
    // Starts as opaque white, so a channel without a stored key stays at 255.
    vorn::TBpp32 colour = 0xFFFFFFFFu;
    const struct {
        const char* key;
        int shift;
    } channels[] = {{"newDialog/bgColorR", 16}, {"newDialog/bgColorG", 8}, {"newDialog/bgColorB", 0}};
    for (const auto& channel : channels) {
        if (stored(config, channel.key, v)) {
            // The mask keeps an out-of-range number inside its own channel. A stored green of 128
            // clears bits 8 to 15 and sets 0x80 there, which turns 0xFFFFFFFF into 0xFFFF80FF.
            const vorn::TBpp32 byte = static_cast<vorn::TBpp32>(v.toInt()) & 0xFFu;
            colour = (colour & ~(0xFFu << channel.shift)) | (byte << channel.shift);
        }
    }
    WidgetSelectColorProfile& profiles = *page.colorProfile();
    if (stored(config, "newDialog/profileRGB", v))
        profiles.rgbPath = v.toString();
    if (stored(config, "newDialog/profileCMYK", v))
        profiles.cmykPath = v.toString();
    // The two paths above are assigned as plain fields, so the labels need this call to follow
    // them.
    profiles.updateLabels();

    page.readHistory(historyPath);
    page.refreshHistoryList();
    // Waits until the background index and all three channels have been read, since the swatch
    // takes them together.
    page.swatch()->setBackground(page.backgroundIndex(), colour);

    WidgetNewComic& comic = *dialog.comicPage();
    // The template is selected before the texts are filled in, so stored measures replace anything
    // the selection puts into the fields.
    if (stored(config, "newDialog/comicTemplate", v))
        comic.templateCombo()->setCurrentIndex(v.toInt());
    // The resolution goes through the combo box's line edit, which Qt provides only for an
    // editable combo. This way a typed value that is not in the list also comes back.
    const struct {
        const char* key;
        QLineEdit* field;
    } texts[] = {
        {"newDialog/width2", comic.finishWidthField()},   {"newDialog/height2", comic.finishHeightField()},
        {"newDialog/width3", comic.safeWidthField()},     {"newDialog/height3", comic.safeHeightField()},
        {"newDialog/dpi2", comic.resolutionCombo()->lineEdit()}, {"newDialog/nuritashi", comic.bleedField()},
    };
    for (const auto& text : texts) {
        if (stored(config, text.key, v))
            text.field->setText(v.toString());
    }
    if (stored(config, "newDialog/frameWidth", v))
        comic.frameWidthSpin()->setValue(v.toInt());
    if (stored(config, "newDialog/bgIndex2", v))
        comic.setBackgroundIndex(v.toInt());
    // Both updates come last, when the comic fields already hold their stored values.
    comic.updateFrameControls();
    comic.updateCaption();
}

NewCanvasRequest newCanvasRequest(const DialogNew& dialog)
{
    NewCanvasRequest request;
    const WidgetNewStandard& page = *dialog.standardPage();
    const WidgetNewComic& comic = *dialog.comicPage();
    // Any index other than the comic tab counts as the standard page, including the -1 of an empty
    // tab widget.
    request.tab = dialog.tabs()->currentIndex() == kComicTab ? kComicTab : kStandardTab;
    // Both profile paths are read from the standard page whichever tab is current.
    request.rgbProfilePath = page.rgbProfilePath();
    request.cmykProfilePath = page.cmykProfilePath();
    if (request.tab == kStandardTab) {
        request.width = boundedSide(page.widthPixels());
        request.height = boundedSide(page.heightPixels());
        request.dpi = page.resolution();
        request.layerKind = page.layerIndex() == 1 ? vorn::kLayer8bpp : vorn::kLayer32bpp;
        request.transparentBackground = page.backgroundIndex() == 0;
        // The colour is copied even for a transparent background; finishing and storing then
        // ignore it.
        request.backgroundColor = page.swatch()->color();
    } else {
        // The background fields of the request keep their defaults on this branch, because
        // finishing does not read them for the comic tab.
        request.comic = comic.choice();
        request.width = boundedSide(comic.pageWidthPixels());
        request.height = boundedSide(comic.pageHeightPixels());
        request.dpi = comic.resolution();
        request.layerKind = vorn::kLayer32bpp;
    }
    return request;
}

bool finishNewCanvasDocument(const NewCanvasRequest& request, vorn::CMangaDocument& document)
{
    bool ok = true;
    if (request.tab == kStandardTab) {
        document.checkerBG = request.transparentBackground ? 1 : 0;
        if (!request.transparentBackground)
            document.bgColor = request.backgroundColor;
    } else {
        ok = applyComicPage(request.comic, document);
    }
    // An earlier failure does not skip the profiles. The document must already have its colour
    // manager, as the pointer is dereferenced here.
    if (!applyColorProfiles(request.rgbProfilePath, request.cmykProfilePath, *document.colorManager))
        ok = false;
    return ok;
}

bool storeNewCanvasChoices(DialogNew& dialog, const NewCanvasRequest& request, ConfigFile& config,
                           const QString& historyPath)
{
    bool historyWritten = true;
    bool configWritten = true;
    // Every key is written even after a failed one, so what can be kept is.
    auto store = [&config, &configWritten](const char* key, const QVariant& value) {
        if (!config.setValue(QLatin1String(key), value))
            configWritten = false;
    };
    store("newDialog/tabIndex", request.tab);
    if (request.tab == kStandardTab) {
        WidgetNewStandard& page = *dialog.standardPage();
        store("newDialog/width", request.width);
        store("newDialog/height", request.height);
        store("newDialog/widthUnit", page.widthUnit());
        store("newDialog/heightUnit", page.heightUnit());
        // Keeping the text beside the pixel size lets "21" in cm return as typed, without a
        // conversion back from rounded pixels.
        store("newDialog/widthStr", page.widthField()->text());
        store("newDialog/heightStr", page.heightField()->text());
        store("newDialog/dpi", request.dpi);
        store("newDialog/layer", page.layerIndex());
        store("newDialog/bgIndex", page.backgroundIndex());
        // With a transparent background the colour keys are left alone, so a colour stored earlier
        // is still offered next time.
        if (!request.transparentBackground) {
            // Alpha is not kept, as loading starts from an opaque value: 0xFF336699 is stored as
            // 51, 102 and 153.
            store("newDialog/bgColorR", static_cast<int>((request.backgroundColor >> 16) & 0xFFu));
            store("newDialog/bgColorG", static_cast<int>((request.backgroundColor >> 8) & 0xFFu));
            store("newDialog/bgColorB", static_cast<int>(request.backgroundColor & 0xFFu));
        }
        // The size has to enter the page's history before the file is written, or the file would
        // lack it.
        page.addToHistory();
        historyWritten = page.writeHistory(historyPath);
    } else {
        WidgetNewComic& comic = *dialog.comicPage();
        store("newDialog/comicTemplate", comic.templateCombo()->currentIndex());
        store("newDialog/width2", comic.finishWidthField()->text());
        store("newDialog/height2", comic.finishHeightField()->text());
        store("newDialog/width3", comic.safeWidthField()->text());
        store("newDialog/height3", comic.safeHeightField()->text());
        store("newDialog/dpi2", comic.resolutionCombo()->currentText());
        store("newDialog/nuritashi", comic.bleedField()->text());
        store("newDialog/frameWidth", comic.frameWidthSpin()->value());
        store("newDialog/bgIndex2", comic.backgroundIndex());
    }
    store("newDialog/profileRGB", request.rgbProfilePath);
    store("newDialog/profileCMYK", request.cmykProfilePath);
    // The comic page has no size history, so for it only the settings decide the result.
    return historyWritten && configWritten;
}
