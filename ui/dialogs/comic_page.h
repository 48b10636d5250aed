#pragma once
// The measures of a printed comic page as the comic page of the new-canvas
// dialog holds them (texts as typed: finish size and safe area in cm, bleed
// and spine in mm, the resolution), the canvas size they give and the
// comic-page guide they write into a new document. No widgets here.
#include <QString>

namespace vorn {
class CMangaDocument;
struct TComicGuide;
} // namespace vorn

struct ComicPageMeasures {
    QString resolution = QStringLiteral("600");
    QString finishWidth = QStringLiteral("20");
    QString finishHeight = QStringLiteral("30");
    QString safeWidth = QStringLiteral("15");
    QString safeHeight = QStringLiteral("20");
    QString bleed = QStringLiteral("3");
    bool spread = false;
    QString spine = QStringLiteral("0");
};

// The size given for any measure that is no number (as the width does for an
// unreadable length and both sides for an unreadable resolution).
inline constexpr int kComicUnreadableSide = 1000;

// The resolution the canvas gets: the text as a decimal integer, limited to
// 1..2400; the sizes below are computed at this same resolution, so the page
// always matches the guide drawn on it.
int comicPageResolution(const ComicPageMeasures& m);

// 2 x bleed + finish width, or 2 x bleed + 2 x finish width + spine for a
// spread; rounded half away from zero. 1000 when the resolution or any of
// these lengths is no number.
int comicPageWidthPixels(const ComicPageMeasures& m);

// finish height + 2 x bleed, rounded half away from zero; an unreadable
// length counts as 0, an unreadable resolution gives 1000.
int comicPageHeightPixels(const ComicPageMeasures& m);

// The frame-width caption: `framePixels` in millimetres at the typed
// resolution, two decimals and " mm" ("0.68 mm" for 16 px at 600 dpi).
QString comicFrameCaption(int framePixels, const QString& resolution);

// The guide for the measures: visible and in use, the spread flag, outer
// (finish) and inner (safe) sizes in cm, bleed and spine in cm. Texts that
// are no number give 0. The other fields of the guide stay as they are.
void writeComicGuide(const ComicPageMeasures& m, vorn::TComicGuide& guide);

// The template indexes of the comic page.
enum ComicTemplate : int {
    kComicTemplateBlank = 0,
    kComicTemplateDoujinshi = 1,
    kComicTemplateProfessional = 2,
    kComicTemplateYonkoma = 3,
    kComicTemplateYonkomaTitle = 4,
};

// Everything the comic page puts into a new document.
struct ComicPageChoice {
    ComicPageMeasures measures;
    int templateIndex = kComicTemplateBlank;
    // Line width of the panel frames, pixels.
    int frameWidth = 16;
    // 0 "Transparent", 1 "White".
    int backgroundIndex = 0;
};

// Into a document just made from the page: "White" switches the transparent
// checkerboard off; the comic guide; for the four-panel templates the panel
// frames on the active layer (renamed "Panels") and a new empty 32-bit layer
// above it, made active. False when the document has no active layer or the
// new layer could not be made; the guide and background are written either
// way.
[[nodiscard]] bool applyComicPage(const ComicPageChoice& choice, vorn::CMangaDocument& document);
