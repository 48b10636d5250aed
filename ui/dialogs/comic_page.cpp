/*
 * Turns the typed texts of a comic page into canvas sizes in pixels, a caption in millimetres and
 * the guide of a new document. Texts are parsed anew in each function, and an unreadable one leads
 * to a fixed size or to zero, depending on the function. Bleed and spine are typed in millimetres,
 * so they are divided by ten beside the centimetre sizes. applyComicPage needs a document that
 * already exists and draws its panels from the guide it has just written.
 */
#include "ui/dialogs/comic_page.h"

#include "app/app_context.h"
#include "engine/document/manga_document.h"
#include "engine/document/manga_layer.h"
#include "engine/support/comic_guide.h"
#include "engine/support/units.h"
#include "l10n/uitext.h"
#include "ui/dialogs/paper_presets.h"

#include <algorithm>
#include <cmath>

namespace {

// Halves away from zero; saturated so that any typed number converts.
int roundAway(double v)
{
    // Half is added in the direction of the sign before the fraction is dropped: 2.5 gives 3, 2.4
    // gives 2 and -2.5 gives -3.
    return integerPart(v >= 0.0 ? v + 0.5 : v - 0.5);
}

bool readDpi(const QString& text, int& outDpi)
{
    bool ok = false;
    const int dpi = text.toInt(&ok, 10);
    // On failure outDpi keeps its old value, so callers must test the result before using it.
    if (!ok)
        return false;
    outDpi = std::clamp(dpi, kMinResolution, kMaxResolution);
    return true;
}

double lengthOrZero(const QString& text)
{
    double v = 0.0;
    return parseLength(text, v) ? v : 0.0;
}

} // namespace

int comicPageResolution(const ComicPageMeasures& m)
{
    return resolutionFromText(m.resolution);
}

int comicPageWidthPixels(const ComicPageMeasures& m)
{
    int dpi = 0;
    double finish = 0.0;
    double bleed = 0.0;
    double spine = 0.0;
    if (!readDpi(m.resolution, dpi) || !parseLength(m.finishWidth, finish) || !parseLength(m.bleed, bleed))
        return kComicUnreadableSide;
    // The spine is read for a spread only; on a single page an unreadable spine does no harm.
    if (m.spread && !parseLength(m.spine, spine))
        return kComicUnreadableSide;
    const double finishPx = vorn::CmToPixelF(finish, dpi);
    // Converted as if in centimetres, then divided by ten. For 20 cm, 3 mm and 600 dpi the width
    // is 4724.41 + 2 x 70.87 = 4866.14, so 4866. Rounding once, on the sum, keeps the errors of
    // the parts from adding up.
    const double bleedPx = vorn::CmToPixelF(bleed, dpi) / 10.0;
    if (!m.spread)
        return roundAway(2.0 * bleedPx + finishPx);
    const double spinePx = vorn::CmToPixelF(spine, dpi) / 10.0;
    return roundAway(2.0 * bleedPx + 2.0 * finishPx + spinePx);
}

int comicPageHeightPixels(const ComicPageMeasures& m)
{
    int dpi = 0;
    if (!readDpi(m.resolution, dpi))
        return kComicUnreadableSide;
    const double height =
        vorn::CmToPixelF(lengthOrZero(m.finishHeight), dpi) + 2.0 * vorn::CmToPixelF(lengthOrZero(m.bleed), dpi) / 10.0;
    return roundAway(height);
}

QString comicFrameCaption(int framePixels, const QString& resolution)
{
    double typed = 0.0;
    const int dpi = parseLength(resolution, typed) ? integerPart(typed) : 0;
    return QString::number(vorn::PixelToCm(framePixels, dpi) * 10.0, 'f', 2) + QStringLiteral(" mm");
}

void writeComicGuide(const ComicPageMeasures& m, vorn::TComicGuide& guide)
{
    guide.visible = true;
    guide.enabled = true;
    guide.spread = m.spread;
    guide.outerWidth = lengthOrZero(m.finishWidth);
    guide.outerHeight = lengthOrZero(m.finishHeight);
    guide.innerWidth = lengthOrZero(m.safeWidth);
    guide.innerHeight = lengthOrZero(m.safeHeight);
    guide.nuritashi = lengthOrZero(m.bleed) / 10.0;
    guide.spineWidth = lengthOrZero(m.spine) / 10.0;
}

bool applyComicPage(const ComicPageChoice& choice, vorn::CMangaDocument& document)
{
    if (choice.backgroundIndex == 1)
        document.checkerBG = 0;
    // Must precede the panel templates below, which take their measures from document.comicGuide.
    writeComicGuide(choice.measures, document.comicGuide);
    const int t = choice.templateIndex;
    if (t != kComicTemplateYonkoma && t != kComicTemplateYonkomaTitle)
        return true;
    vorn::CMangaLayer* panels = document.ActiveLayer();
    if (!panels)
        return false;
    if (t == kComicTemplateYonkoma)
        panels->AddPanelTemplateA(document.comicGuide, choice.frameWidth, document.GetResolution());
    else
        panels->AddPanelTemplateB(document.comicGuide, choice.frameWidth, document.GetResolution());
    panels->name = UiText::newCanvas(AppContext::instance(), 20).toStdWString();
    int index = -1;
    // Guide, frames and layer name are in place by now; a null layer is reported as false without
    // undoing them.
    return document.AddLayer32(&index, false) != nullptr;
}
