/*
 * Sets up vector objects, turns them into one kind or another and copies them between documents.
 * The setters write the kind and the fields they are given, and leave other fields at their
 * earlier values, so code reading an object must go by its kind. Assign copies the style first,
 * since the kind that comes with it decides which pixels, scene or stroke points follow.
 * SceneGuidesToDocument relies on the placement fields of the last 3D render and belongs after
 * that render.
 */
#include "engine/document/vector_object.h"

#include "engine/scene3d/scene3d.h"

#include "engine/document/manga_document.h"
#include "engine/support/box_corners.h"

namespace vorn {

// Levels for all three depths are made up front, whatever kind the object later becomes, and the
// destructor deletes all three.
CMangaVectorObject::CMangaVectorObject()
{
    CreateLevels(levels32);
    CreateLevels(levels8);
    CreateLevels(levels1);
}

CMangaVectorObject::~CMangaVectorObject()
{
    DeleteLevels32(levels32);
    DeleteLevels8(levels8);
    DeleteLevels8(levels1);
}

int CMangaVectorObject::PixelDepth() const
{
    if ((kind == kVectorImage || kind == kVectorText) && (bpp == 8 || bpp == 1))
        return 8;
    return 32;
}

bool CMangaVectorObject::Assign(const CMangaVectorObject& source, CMangaDocument* doc)
{
    document = doc;
    // Every style field, the page block and mark included.
    static_cast<TVectorStyle&>(*this) = source;
    rot = source.rot;
    totalRotation = source.totalRotation;
    textStyle = source.textStyle;
    box = source.box;

    // The kind has already arrived with the style, so the tests below see the source's kind. A
    // failed store is remembered in ok, and the remaining parts are still copied.
    bool ok = true;
    if (kind == kVectorText || kind == kVectorImage) {
        bpp = source.bpp;
        // Only the store that matches the depth is copied; a depth of 0 means there are no pixels
        // yet and is not a failure.
        switch (bpp) {
        case 32:
            ok = image32.Assign(source.image32);
            break;
        case 8:
            ok = image8.Assign(source.image8);
            break;
        case 1:
            ok = image1.Assign(source.image1);
            break;
        default:
            break;
        }
        if (kind == kVectorImage && !source.attachment.empty()) {
            attachment = source.attachment;
            attachmentLabel = source.attachmentLabel;
        }
        // The call stands left of && so that the levels are rebuilt even after a failed copy; the
        // preview copies below are ordered the same way.
        ok = RebuildPixelLevels() && ok;
    }
    if (kind == kVectorScene3D) {
        if (!scene)
            scene = std::make_unique<C3DScene>();
        scene->CopyFrom(source.scene.get());
        view3d.CopyFrom(source.view3d);
        // The view must end up on this object's own scene, not the source's, which may be
        // destroyed earlier.
        view3d.SetScene(scene.get());
    }
    points = source.points;
    if (kind == kVectorStroke)
        strokePoints = source.strokePoints;
    ok = preview.Assign(source.preview) && ok;
    ok = preview8.Assign(source.preview8) && ok;
    return ok;
}

// The casts cut toward zero: 10.9 becomes 10 and -0.5 becomes 0.
void CMangaVectorObject::SetRect(double x, double y, double w, double h)
{
    kind = kVectorRect;
    box = TRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
}

void CMangaVectorObject::SetEllipse(double x, double y, double w, double h)
{
    SetRect(x, y, w, h);
    // Must follow SetRect, which sets the rectangle kind.
    kind = kVectorEllipse;
}

void CMangaVectorObject::SetRectFrame(double x, double y, double w, double h, double width)
{
    kind = kVectorRectFrame;
    // Corners are ordered before the casts: x 100 with w -50 becomes x 50 with w 50.
    OrderBoxCorners(x, y, w, h);
    box = TRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
    r = static_cast<int>(width);
}

void CMangaVectorObject::SetPolygon(const TPointList& list, bool roundCorners, double rate)
{
    kind = kVectorPolygon;
    points = list;
    round = roundCorners;
    roundRate = rate;
}

void CMangaVectorObject::SetLine(const TPointList& list, bool roundCorners, double rate, double width)
{
    kind = kVectorLine;
    r = static_cast<int>(width);
    round = roundCorners;
    roundRate = rate;
    points = list;
}

void CMangaVectorObject::SetFrame(const TPointList& list, double width)
{
    kind = kVectorFrame;
    r = static_cast<int>(width);
    points = list;
}

void CMangaVectorObject::SetStroke(const std::vector<TPressurePoint>& list, double width, double mValue, bool option)
{
    kind = kVectorStroke;
    r = static_cast<int>(width);
    m = mValue;
    strokeOption = option;
    strokePoints = list;
}

void CMangaVectorObject::MakeText(const std::wstring& text)
{
    kind = kVectorText;
    name = text;
    bpp = 32;
}

// Replacing the scene destroys any earlier one, so view3d has to be pointed at the new scene
// before it is used again.
void CMangaVectorObject::Make3D(const std::wstring& sceneName)
{
    kind = kVectorScene3D;
    name = sceneName;
    box = TRect(0, 0, 640, 480);
    scene = std::make_unique<C3DScene>();
    view3d.SetScene(scene.get());
}

// Run it once per render: a second call would convert positions that are already in document
// pixels. A zero scale is refused because it is divided by.
void CMangaVectorObject::SceneGuidesToDocument(double f)
{
    if (f == 0.0)
        return;
    // Undoes the render's mapping: with origin 100, clip 20 and f 0.5, raster x 70 becomes 100 +
    // 50 / 0.5 = 200.
    const auto toDocument = [&](TPointD& p) {
        p.x = sceneOriginX + (p.x - sceneClipX) / f;
        p.y = sceneOriginY + (p.y - sceneClipY) / f;
    };
    for (T3DGuideSegment& s : view3d.guideSegments) {
        toDocument(s.a);
        toDocument(s.b);
    }
    for (TPointD& p : view3d.vanishingPoints)
        toDocument(p);
}

void CMangaVectorObject::MakeComic(const std::wstring& guideName)
{
    kind = kVectorComicGuide;
    name = guideName;
    (void)Update();
}

// Null or zero-length input clears the bytes, yet the label is still stored.
void CMangaVectorObject::SetAttachment(const std::uint8_t* bytes, std::size_t length, const std::wstring& label)
{
    if (bytes && length > 0)
        attachment.assign(bytes, bytes + length);
    else
        attachment.clear();
    attachmentLabel = label;
}

// A 600 dpi document with a 300 dpi object gives 2; the cast keeps the fraction that integer
// division would drop.
double CMangaVectorObject::ResolutionRatio() const
{
    if (!document || dpi == 0)
        return 1.0;
    return static_cast<double>(document->GetResolution()) / dpi;
}

} // namespace vorn
