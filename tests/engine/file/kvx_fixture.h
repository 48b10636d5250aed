/*
 * Builds one richly filled document and checks a second document against it value by value.
 * BuildFixture sets the document-level values first, then appends layers through Append, fills
 * their pixels with Scribble, and calls AddVectorObjects and AddMaterials for the nested content.
 * ExpectSameDocument walks the other way, from document values down through ExpectSameLayer to
 * ExpectSameObject, ExpectSameMaterial and ExpectSameStore. Numbers are compared with exact
 * equality, so a value rounded on its way through a file shows up as a failure. The pixel content
 * comes from fixed seeds and formulas, so two builds write the same pixels.
 */
#pragma once
// A document that holds every kind of layer and every document-level value
// the native file carries, and a field-by-field comparison of two documents
// for the round-trip suites.
#include "engine/compose/colour_manager.h"
#include "engine/document/manga_document.h"
#include "engine/document/material_list.h"
#include "engine/document/vector_object_list.h"
#include "engine/support/random.h"
#include "tests/support/icc_profiles.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdint>
#include <vector>

namespace vorn::test {

// Seeded pixels over a rectangle, so stores hold real, incompressible-ish
// content in some tiles and nothing in others.
template <class TStore, class TMake>
void Scribble(TStore& store, int x0, int y0, int w, int h, std::uint32_t seed, TMake make)
{
    // The state depends on the seed and the number of pixels visited so far, so the same seed and
    // rectangle give the same pixels. Swapping the loops would give a different picture.
    std::uint32_t s = seed;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            // Unsigned arithmetic wraps at 32 bits by definition. The lowest bits of such a
            // generator repeat quickly, bit 0 simply alternating, so the shift by 8 drops them
            // before make sees the value. What make receives has 24 bits, with the top byte zero.
            s = s * 1664525u + 1013904223u;
            store.SetPixel(x, y, make(s >> 8));
        }
}

// Appends a layer and gives it its document, kind, size, id and name; all else is left for the
// caller to set. It checks with EXPECT because the fatal ASSERT macros need a function that
// returns void, and this one hands back the layer.
inline CMangaLayer* Append(CMangaDocument& doc, std::uint32_t kind, int id, const wchar_t* name, int w, int h)
{
    CMangaLayer* layer = doc.layers.AppendNew();
    EXPECT_NE(layer, nullptr);
    layer->document = &doc;
    layer->kind = kind;
    EXPECT_TRUE(layer->Resize(w, h));
    layer->id = id;
    layer->name = name;
    return layer;
}

// One object of every kind the file stores, each with values that differ
// from a fresh object's, and pixels of all three depths.
inline void AddVectorObjects(CMangaDocument& doc, CMangaLayer& layer)
{
    // Each object gets its document before anything else is set on it. Objects are compared by
    // index later, so the order of the add calls is part of the fixture.
    const auto add = [&]() {
        CMangaVectorObject* o = layer.objects.AppendNew();
        EXPECT_NE(o, nullptr);
        o->SetDocument(&doc);
        return o;
    };
    CMangaVectorObject* stroke = add();
    // Each point is x, y and pressure. Fractions such as 60.125 are exact in binary, so exact
    // comparison is fair to them.
    stroke->SetStroke({{1.5, 2.25, 0.5}, {40, 60.125, 1}, {80.75, 10, 0.25}}, 7, 0.5, true);
    stroke->alpha = 128;
    stroke->color = 0xff123456u;
    // The name mixes a character outside Latin-1 with characters that XML must escape, so both
    // encoding and escaping are exercised on object names too.
    stroke->name = L"Stroke \u6f2b <&>";
    CMangaVectorObject* rect = add();
    rect->SetRect(10, 20, 30, 40);
    rect->round = true;
    rect->roundRate = 0.25;
    rect->aa = true;
    add()->SetEllipse(-5, 6, 70, 80);
    add()->SetRectFrame(100, 50, 60, 30, 3);
    // The same three points feed the polygon, the frame and the line below, so those objects
    // differ in kind and settings rather than in outline.
    TPointList poly;
    poly.Push(0, 0);
    poly.Push(12.5, 40);
    poly.Push(100, 0.125);
    CMangaVectorObject* polygon = add();
    polygon->SetPolygon(poly, true, 0.75);
    polygon->oddEven = true;
    // A hidden object must still come back, with its flag and its points.
    polygon->visible = false;
    add()->SetFrame(poly, 5);
    add()->SetLine(poly, false, 0.5, 2);

    TiledImage32 pixels32;
    EXPECT_TRUE(pixels32.Resize(150, 20));
    // The generator leaves the top byte zero, so the OR makes it exactly 1 in each pixel: the
    // lowest non-zero value that byte can hold.
    Scribble(pixels32, 0, 0, 150, 20, 7u, [](std::uint32_t v) { return v | 0x01000000u; });
    CMangaVectorObject* image32 = add();
    EXPECT_TRUE(image32->SetImage32(pixels32, kVectorImage));
    // The negative y puts the image partly above the origin, so the sign of a position has to
    // survive.
    image32->SetPosition(30, -12);
    image32->dpi = 350;
    image32->zoomx = 0.5;
    image32->zoomy = 2;
    image32->repeatx = 3;
    image32->repeaty = 2;
    TiledImage8 pixels8;
    EXPECT_TRUE(pixels8.Resize(300, 200));
    // Only columns 100 to 159 and rows 150 to 189 are written; the rest of the 300 x 200 image is
    // left as Resize made it. The cast keeps the low 8 bits of the value.
    Scribble(pixels8, 100, 150, 60, 40, 8u, [](std::uint32_t v) { return static_cast<TBpp8>(v); });
    CMangaVectorObject* image8 = add();
    EXPECT_TRUE(image8->SetImage8(pixels8, kVectorImage));
    TiledImage1 pixels1;
    EXPECT_TRUE(pixels1.Resize(100, 30));
    Scribble(pixels1, 0, 0, 100, 30, 9u, [](std::uint32_t v) { return static_cast<TBpp1>(v & 1); });
    CMangaVectorObject* image1 = add();
    EXPECT_TRUE(image1->SetImage1(pixels1, kVectorImage));
    image1->SetPosition(7, 8);

    CMangaVectorObject* text = add();
    TiledImage32 glyphs;
    EXPECT_TRUE(glyphs.Resize(40, 16));
    // The pixels are noise, not a drawing of the word set below. A reader that drew the text again
    // instead of restoring the stored pixels would fail the comparison.
    Scribble(glyphs, 2, 2, 30, 12, 10u, [](std::uint32_t v) { return v | 0xff000000u; });
    EXPECT_TRUE(text->SetImage32(glyphs, kVectorText));
    text->name = L"Text";
    text->textStyle.AddLine(L"Text");
    text->SetPosition(60, 70);
    text->color = 0xff0000ffu;

    CMangaVectorObject* comic = add();
    comic->MakeComic(L"Page");
    comic->SetSmallPage();
    comic->open = true;
    comic->openOffset = 1.5;
    layer.objects.SelectOnly(3);
}

// A bitmap item with pixels and a turn, a rectangular and a polygonal frame.
inline void AddMaterials(CMangaLayer& layer)
{
    // Each pixel gets its own value: x * 10 + y is unique because y stays below 10, and it peaks
    // at 23 * 10 + 9 = 239, so it fits the low byte. Pixel (3, 7) holds 37. A shifted or
    // transposed picture therefore cannot match.
    CImage32 picture(24, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 24; ++x)
            picture.SetPixel(x, y, 0xff000000u | static_cast<TBpp32>(x * 10 + y));
    TMaterialState placed;
    placed.x = 40;
    placed.y = -3;
    placed.mulx = 1.5;
    placed.muly = 0.75;
    placed.rot = 0.25;
    layer.materials.AddBitmap(picture, placed, false);
    // Every item starts from a fresh state, so nothing set for the bitmap leaks into the frames.
    // This one is described by its corners, the next by its points.
    TMaterialState rect;
    rect.x0 = 5.5;
    rect.y0 = 6;
    rect.x1 = 120.25;
    rect.y1 = 90;
    rect.fw = 3;
    rect.color = 0xff102030u;
    layer.materials.AddFrame(rect, true, false);
    TMaterialState poly;
    poly.points.Push(0, 0);
    poly.points.Push(50.5, 10);
    poly.points.Push(20, 80.125);
    poly.fw = 6;
    poly.color = 0xffa0b0c0u;
    layer.materials.AddFrame(poly, false, true);
}

// 300 x 200 at 350 dpi. Bottom to top: a 32-bit layer with content and a
// uniform non-zero tile; an 8-bit mask with a halftone and a 1-bit clipping
// layer, both inside a closed folder; a hidden, offset 32-bit layer with a
// watercolour edge on a larger store; a vector layer; a text layer; then
// empty 32-bit layers so that every blend mode occurs once.
inline void BuildFixture(CMangaDocument& doc)
{
    // A failed ASSERT returns from this function only, so a caller that carries on after one holds
    // a partly built document.
    ASSERT_TRUE(doc.Reset(300, 200));
    doc.SetResolution(350);
    doc.checkerBG = 0;
    doc.bgColor = 0xff204060u;
    doc.comicGuide.enabled = true;
    doc.comicGuide.visible = true;
    doc.comicGuide.spread = true;
    // The six measures all differ, so two fields swapped between writing and reading would be
    // noticed.
    doc.comicGuide.outerWidth = 18.2;
    doc.comicGuide.outerHeight = 25.7;
    doc.comicGuide.innerWidth = 15;
    doc.comicGuide.innerHeight = 22.5;
    doc.comicGuide.nuritashi = 0.5;
    doc.comicGuide.spineWidth = 1.25;
    // One guide for each of two directions. The second position has no exact binary form, so it
    // matches only if enough digits are kept.
    doc.guides = {TGuide{0, 12.5}, TGuide{1, 1234.57}};
    // The kind is left at its default here, while the four rulers below set 1 to 4. The comparison
    // goes by index, so the order in the list counts.
    TSnapRuler para;
    para.name = L"Parallel \u6f2b";
    para.rad = 0.785398;
    TSnapRuler radial;
    radial.kind = 1;
    radial.cx = -40;
    radial.cy = 77;
    TSnapRuler circle;
    circle.kind = 2;
    circle.cx = 150;
    circle.cy = 100;
    TSnapRuler curve;
    curve.kind = 3;
    curve.ellipse = true;
    curve.points = {TPointD{1.5, 2.25}, TPointD{30, 40}, TPointD{-5, 60.125}};
    TSnapRuler vanish;
    vanish.kind = 4;
    // Two of the points, (150, -500) and (150, 900), lie far outside the 200 pixel high canvas and
    // must not be clipped to it.
    vanish.points = {TPointD{0, 0}, TPointD{300, 0}, TPointD{150, -500}, TPointD{150, 900}};
    doc.snapRulers = {para, radial, circle, curve, vanish};
    CColorManager& cm = *doc.colorManager;
    cm.SetEnabled(true);
    cm.SetCmykView(false);
    cm.SetBlackPointCompensation(false);
    cm.SetIntent(2);
    const std::vector<std::uint8_t> srgb = SrgbProfileBytes();
    // Stops before an empty profile could be handed over; otherwise the profile comparison would
    // prove nothing.
    ASSERT_FALSE(srgb.empty());
    ASSERT_TRUE(cm.SetRgbProfileData(srgb.data(), static_cast<int>(srgb.size())));

    // A name with every character XML must escape, a tab and text beyond
    // the Basic Multilingual Plane.
    CMangaLayer* base = Append(doc, kLayer32bpp, 0, L"Base <&\"'>\t\u00e9\U0001F58C", 300, 200);
    Scribble(base->store32, 10, 130, 250, 60, 1u, [](std::uint32_t v) { return v | 0x80000000u; });
    // Fills columns 128 to 255 and rows 0 to 127 with one colour. The scribble above starts at row
    // 130, so it does not touch this block and the tile stays uniform.
    ASSERT_TRUE(base->store32.FillRect(128, 0, 128, 128, 0xff00ff00u));
    base->mode = 2;

    CMangaLayer* grey = Append(doc, kLayer8bpp, 1, L"Grey mask", 300, 200);
    Scribble(grey->store8, 120, 100, 100, 60, 2u, [](std::uint32_t v) { return static_cast<TBpp8>(v); });
    grey->color = 0xff112233u;
    grey->masking = 1;
    grey->maskingType = 1;
    grey->SetHalftone(1, 85, 1, 40);
    // The dots in store1 are derived from the 8-bit pixels and the halftone settings, so this has
    // to follow both. ExpectSameLayer compares them.
    grey->RefreshHalftone();
    // Names the folder by its id, though the folder is appended only after its two children. A
    // reader meets the reference before the layer it points to.
    grey->parentId = 10;
    grey->mode = 3;

    CMangaLayer* bits = Append(doc, kLayer1bpp, 2, L"Bits", 300, 200);
    Scribble(bits->store1, 0, 0, 200, 130, 3u, [](std::uint32_t v) { return static_cast<TBpp1>(v & 1); });
    bits->color = 0xffabcdefu;
    bits->clipping = 1;
    bits->parentId = 10;
    bits->mode = 4;

    CMangaLayer* folder = Append(doc, kLayerFolder, 10, L"Folder", 300, 200);
    folder->mode = kBlendThrough;
    folder->SetFolderOpen(false);

    CMangaLayer* hidden = Append(doc, kLayer32bpp, 4, L"Hidden", 512, 384);
    // The offsets differ in sign and the 512 x 384 store is larger than the canvas, so the layer's
    // size cannot be taken from the document's.
    hidden->ofsx = -128;
    hidden->ofsy = 128;
    // The values are stored unchanged, so their top byte is zero while the colour bytes are not.
    // Those colour bytes must survive as well.
    Scribble(hidden->store32, 300, 10, 40, 300, 4u, [](std::uint32_t v) { return v; });
    hidden->visible = 0;
    hidden->alpha = 128;
    hidden->protectAlpha = 1;
    hidden->locked = 1;
    hidden->draft = 1;
    hidden->group = 3;
    hidden->SetEdgeEffect(2);
    hidden->SetEdgeWidth(5);
    hidden->SetEdgeAlpha(200);
    hidden->mode = 5;

    CMangaLayer* vector = Append(doc, kLayerVector, 5, L"Lines", 300, 200);
    AddVectorObjects(doc, *vector);
    // Deliberately unequal to the 12 objects just added: the counter is compared apart from the
    // list length, so it cannot be rebuilt by counting objects.
    vector->SetVectorCount(17);
    vector->aa = 2;
    vector->mode = 6;
    AddMaterials(*vector);
    // The raster layer gets the same items as the vector layer, because materials are compared
    // whatever the layer's kind.
    AddMaterials(*base);

    CMangaLayer* text = Append(doc, kLayerText, 6, L"Text", 300, 200);
    Scribble(text->store32, 40, 40, 60, 20, 6u, [](std::uint32_t v) { return v | 0xff000000u; });
    text->tofsx = 5;
    text->tofsy = -3;
    text->color = 0xff0000ffu;
    text->textStyle.color = text->color;
    // The empty last line must come back as a line of its own; dropping it would leave one line
    // instead of two.
    text->textStyle.lines = {L"Caption", L""};
    text->textStyle.unit = 1;
    text->textStyle.cs = 24;
    text->mode = 7;

    // The layers above use modes 2 to 7 besides the folder's, these take 8 to 18 and the last
    // layer takes 1. The ids run from 28 to 38, clear of the folder's 10 and the last layer's 40.
    for (int mode = 8; mode <= 18; ++mode) {
        CMangaLayer* extra = Append(doc, kLayer32bpp, 20 + mode, L"Mode", 300, 200);
        extra->mode = mode;
        // One pixel tells the layers apart: mode 8 puts 0xff000008 at (8, 8), mode 18 puts
        // 0xff000012 at (18, 18).
        extra->store32.SetPixel(mode, mode, 0xff000000u | static_cast<TBpp32>(mode));
    }
    CMangaLayer* normal = Append(doc, kLayer32bpp, 40, L"Normal", 300, 200);
    normal->mode = 1;
    // The hidden layer is the fifth one appended, so 4 is both its index and its id.
    doc.SetActiveLayer(4);
}

template <class TStore>
void ExpectSameStore(const TStore& a, const TStore& b, const char* what)
{
    // The sizes must agree before the loop, which reads both stores by the first one's bounds. A
    // failure here leaves this function only, and the caller goes on with its other checks.
    ASSERT_EQ(a.width, b.width) << what;
    ASSERT_EQ(a.height, b.height) << what;
    // Counts mismatches and reports once; a check per pixel could print 60,000 failures for a
    // single 300 x 200 layer.
    int differing = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            differing += a.GetPixel(x, y) == b.GetPixel(x, y) ? 0 : 1;
    EXPECT_EQ(differing, 0) << what;
}

// Compares the shared fields for every object, then those that belong to its kind. The branches
// look at the first object only, and a difference in kind has already been reported by then.
inline void ExpectSameObject(const CMangaVectorObject& a, const CMangaVectorObject& b, int index)
{
    SCOPED_TRACE(::testing::Message() << "object " << index);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.alpha, b.alpha);
    EXPECT_EQ(a.aa, b.aa);
    EXPECT_EQ(a.visible, b.visible);
    EXPECT_EQ(a.r, b.r);
    EXPECT_EQ(a.m, b.m);
    EXPECT_EQ(a.round, b.round);
    EXPECT_EQ(a.roundRate, b.roundRate);
    EXPECT_EQ(a.oddEven, b.oddEven);
    EXPECT_EQ(a.box, b.box);
    // A different point count ends the comparison of this object, since the loop would index past
    // the shorter list. The layer's remaining objects are still compared.
    ASSERT_EQ(a.points.Size(), b.points.Size());
    for (std::size_t k = 0; k < a.points.Size(); ++k) {
        EXPECT_EQ(a.points[k].x, b.points[k].x);
        EXPECT_EQ(a.points[k].y, b.points[k].y);
    }
    ASSERT_EQ(a.strokePoints.size(), b.strokePoints.size());
    for (std::size_t k = 0; k < a.strokePoints.size(); ++k) {
        EXPECT_EQ(a.strokePoints[k].x, b.strokePoints[k].x);
        EXPECT_EQ(a.strokePoints[k].y, b.strokePoints[k].y);
        EXPECT_EQ(a.strokePoints[k].pressure, b.strokePoints[k].pressure);
    }
    if (a.kind == kVectorImage) {
        EXPECT_EQ(a.dpi, b.dpi);
        EXPECT_EQ(a.zoomx, b.zoomx);
        EXPECT_EQ(a.zoomy, b.zoomy);
        EXPECT_EQ(a.repeatx, b.repeatx);
        EXPECT_EQ(a.repeaty, b.repeaty);
    }
    if (a.kind == kVectorText) {
        EXPECT_EQ(a.textStyle.lines, b.textStyle.lines);
    }
    // Picks the one image that the depth says is in use. If the depths differ, that is reported
    // first and the stores are still compared at the first object's depth.
    if (a.kind == kVectorImage || a.kind == kVectorText) {
        EXPECT_EQ(a.bpp, b.bpp);
        if (a.bpp == 32)
            ExpectSameStore(a.image32, b.image32, "object pixels");
        else if (a.bpp == 8)
            ExpectSameStore(a.image8, b.image8, "object pixels");
        else
            ExpectSameStore(a.image1, b.image1, "object pixels");
    }
    if (a.kind == kVectorComicGuide) {
        EXPECT_EQ(a.innerWidth, b.innerWidth);
        EXPECT_EQ(a.innerHeight, b.innerHeight);
        EXPECT_EQ(a.outerWidth, b.outerWidth);
        EXPECT_EQ(a.outerHeight, b.outerHeight);
        EXPECT_EQ(a.cutSize, b.cutSize);
        EXPECT_EQ(a.open, b.open);
        EXPECT_EQ(a.openOffset, b.openOffset);
    }
}

inline void ExpectSameMaterial(const CMangaMaterial& a, const CMangaMaterial& b, int index)
{
    SCOPED_TRACE(::testing::Message() << "material " << index);
    EXPECT_EQ(a.type, b.type);
    const TMaterialState& s = a.state;
    const TMaterialState& t = b.state;
    if (a.type == kMaterialBitmap) {
        EXPECT_EQ(s.x, t.x);
        EXPECT_EQ(s.y, t.y);
        EXPECT_EQ(s.mulx, t.mulx);
        EXPECT_EQ(s.muly, t.muly);
        EXPECT_EQ(s.rot, t.rot);
        ExpectSameStore(a.image, b.image, "material pixels");
        // The frame fields below do not apply to a bitmap item, so they are not compared.
        return;
    }
    EXPECT_EQ(s.fw, t.fw);
    EXPECT_EQ(s.color, t.color);
    if (a.type == kMaterialFrameRect) {
        EXPECT_EQ(s.x0, t.x0);
        EXPECT_EQ(s.y0, t.y0);
        EXPECT_EQ(s.x1, t.x1);
        EXPECT_EQ(s.y1, t.y1);
    } else {
        ASSERT_EQ(s.points.Size(), t.points.Size());
        for (std::size_t k = 0; k < s.points.Size(); ++k) {
            EXPECT_EQ(s.points[k].x, t.points[k].x);
            EXPECT_EQ(s.points[k].y, t.points[k].y);
        }
    }
}

inline void ExpectSameLayer(const CMangaLayer& a, const CMangaLayer& b)
{
    SCOPED_TRACE(::testing::Message() << "layer id " << a.id);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.parentId, b.parentId);
    EXPECT_EQ(a.group, b.group);
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.visible, b.visible);
    EXPECT_EQ(a.alpha, b.alpha);
    EXPECT_EQ(a.draft, b.draft);
    EXPECT_EQ(a.locked, b.locked);
    EXPECT_EQ(a.clipping, b.clipping);
    EXPECT_EQ(a.protectAlpha, b.protectAlpha);
    EXPECT_EQ(a.ofsx, b.ofsx);
    EXPECT_EQ(a.ofsy, b.ofsy);
    EXPECT_EQ(a.masking, b.masking);
    EXPECT_EQ(a.maskingType, b.maskingType);
    EXPECT_EQ(a.effect, b.effect);
    EXPECT_EQ(a.aa, b.aa);
    EXPECT_EQ(a.GetWidth(), b.GetWidth());
    EXPECT_EQ(a.GetHeight(), b.GetHeight());
    // The edge width and strength are compared only where the first layer has the effect; whether
    // the effect itself matches was checked above.
    if (a.HasEdgeEffect()) {
        EXPECT_EQ(a.wcEdgePx, b.wcEdgePx);
        EXPECT_EQ(a.wcEdgeAlpha, b.wcEdgeAlpha);
    }
    switch (a.kind) {
    case kLayer32bpp:
        ExpectSameStore(a.store32, b.store32, "32-bit store");
        break;
    case kLayer8bpp:
        EXPECT_EQ(a.color, b.color);
        EXPECT_EQ(a.halftoneType, b.halftoneType);
        EXPECT_EQ(a.halftoneLine, b.halftoneLine);
        EXPECT_EQ(a.halftoneDensityType, b.halftoneDensityType);
        EXPECT_EQ(a.halftoneDensityValue, b.halftoneDensityValue);
        ExpectSameStore(a.store8, b.store8, "8-bit store");
        // The dots are not stored; an opened file must show them again.
        if (a.halftoneType != 0)
            ExpectSameStore(a.store1, b.store1, "halftone dots");
        break;
    case kLayer1bpp:
        EXPECT_EQ(a.color, b.color);
        ExpectSameStore(a.store1, b.store1, "1-bit store");
        break;
    case kLayerText:
        EXPECT_EQ(a.color, b.color);
        EXPECT_EQ(a.tofsx, b.tofsx);
        EXPECT_EQ(a.tofsy, b.tofsy);
        EXPECT_EQ(a.textStyle.lines, b.textStyle.lines);
        EXPECT_EQ(a.textStyle.color, b.textStyle.color);
        EXPECT_EQ(a.textStyle.cs, b.textStyle.cs);
        EXPECT_EQ(a.textStyle.unit, b.textStyle.unit);
        ExpectSameStore(a.store32, b.store32, "text store");
        break;
    case kLayerVector:
        EXPECT_EQ(a.GetVectorCount(), b.GetVectorCount());
        // A different object count leaves the function, so the materials of this layer are then
        // not compared.
        ASSERT_EQ(a.objects.Count(), b.objects.Count());
        for (int i = 0; i < a.objects.Count(); ++i)
            ExpectSameObject(*a.objects.Get(i), *b.objects.Get(i), i);
        break;
    case kLayerFolder:
        EXPECT_EQ(a.IsFolderOpen(), b.IsFolderOpen());
        break;
    default:
        break;
    }
    ASSERT_EQ(a.materials.Count(), b.materials.Count());
    for (int i = 0; i < a.materials.Count(); ++i)
        ExpectSameMaterial(*a.materials.Get(i), *b.materials.Get(i), i);
    // Runs for every layer, including those without materials, whose overlays must then agree in
    // size and content too.
    ExpectSameStore(a.materials.overlay, b.materials.overlay, "material overlay");
}

// The first argument steers the comparison: its kinds, flags and sizes decide which fields are
// looked at. Pass the document as it was built first and the one read back second.
inline void ExpectSameDocument(const CMangaDocument& a, const CMangaDocument& b)
{
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.dpi, b.dpi);
    EXPECT_EQ(a.checkerBG, b.checkerBG);
    EXPECT_EQ(a.bgColor, b.bgColor);
    // BuildFixture sets neither of these two, yet they have to match, so a reader must restore
    // them rather than keep the values of a fresh document.
    EXPECT_EQ(a.createTime, b.createTime);
    EXPECT_EQ(a.revision, b.revision);
    ASSERT_EQ(a.guides.size(), b.guides.size());
    for (std::size_t i = 0; i < a.guides.size(); ++i) {
        EXPECT_EQ(a.guides[i].dir, b.guides[i].dir);
        EXPECT_EQ(a.guides[i].pos, b.guides[i].pos);
    }
    ASSERT_EQ(a.snapRulers.size(), b.snapRulers.size());
    for (std::size_t i = 0; i < a.snapRulers.size(); ++i) {
        const TSnapRuler& s = a.snapRulers[i];
        const TSnapRuler& t = b.snapRulers[i];
        EXPECT_EQ(s.name, t.name);
        EXPECT_EQ(s.kind, t.kind);
        EXPECT_EQ(s.rad, t.rad);
        EXPECT_EQ(s.cx, t.cx);
        EXPECT_EQ(s.cy, t.cy);
        EXPECT_EQ(s.ellipse, t.ellipse);
        ASSERT_EQ(s.points.size(), t.points.size());
        for (std::size_t k = 0; k < s.points.size(); ++k) {
            EXPECT_EQ(s.points[k].x, t.points[k].x);
            EXPECT_EQ(s.points[k].y, t.points[k].y);
        }
    }
    const TComicGuide& g = a.comicGuide;
    const TComicGuide& h = b.comicGuide;
    EXPECT_EQ(g.enabled, h.enabled);
    EXPECT_EQ(g.visible, h.visible);
    EXPECT_EQ(g.spread, h.spread);
    EXPECT_EQ(g.outerWidth, h.outerWidth);
    EXPECT_EQ(g.outerHeight, h.outerHeight);
    EXPECT_EQ(g.innerWidth, h.innerWidth);
    EXPECT_EQ(g.innerHeight, h.innerHeight);
    EXPECT_EQ(g.nuritashi, h.nuritashi);
    EXPECT_EQ(g.spineWidth, h.spineWidth);
    // Both documents need a colour manager, since both pointers are dereferenced. The profiles are
    // compared as their full data, not by name.
    const CColorManager& cm = *a.colorManager;
    const CColorManager& cn = *b.colorManager;
    EXPECT_EQ(cm.IsEnabled(), cn.IsEnabled());
    EXPECT_EQ(cm.IsCmykView(), cn.IsCmykView());
    EXPECT_EQ(cm.GetBlackPointCompensation(), cn.GetBlackPointCompensation());
    EXPECT_EQ(cm.GetIntent(), cn.GetIntent());
    EXPECT_EQ(cm.GetRgbProfileData(), cn.GetRgbProfileData());
    EXPECT_EQ(cm.GetCmykProfileData(), cn.GetCmykProfileData());
    EXPECT_EQ(a.ActiveIndex(), b.ActiveIndex());
    // Layers are paired by index, so the stacking order is checked along with the content. With
    // unequal counts no layer is compared.
    ASSERT_EQ(a.LayerCount(), b.LayerCount());
    for (int i = 0; i < a.LayerCount(); ++i)
        ExpectSameLayer(*a.GetLayer(i), *b.GetLayer(i));
}

} // namespace vorn::test
