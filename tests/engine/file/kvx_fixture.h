#pragma once
// A document that holds every kind of layer and every document-level value
// the native file carries, and a field-by-field comparison of two documents
// for the round-trip suites.
#include "engine/document/manga_document.h"
#include "engine/file/colour_manager.h"
#include "engine/support/random.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdint>
#include <vector>

namespace vorn::test {

inline std::vector<std::uint8_t> SrgbProfileBytes()
{
    std::vector<std::uint8_t> bytes;
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
    }
    if (profile)
        cmsCloseProfile(profile);
    return bytes;
}

// Seeded pixels over a rectangle, so stores hold real, incompressible-ish
// content in some tiles and nothing in others.
template <class TStore, class TMake>
void Scribble(TStore& store, int x0, int y0, int w, int h, std::uint32_t seed, TMake make)
{
    std::uint32_t s = seed;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            s = s * 1664525u + 1013904223u;
            store.SetPixel(x, y, make(s >> 8));
        }
}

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

// 300 x 200 at 350 dpi. Bottom to top: a 32-bit layer with content and a
// uniform non-zero tile; an 8-bit mask with a halftone and a 1-bit clipping
// layer, both inside a closed folder; a hidden, offset 32-bit layer with a
// watercolour edge on a larger store; a vector layer; a text layer; then
// empty 32-bit layers so that every blend mode occurs once.
inline void BuildFixture(CMangaDocument& doc)
{
    ASSERT_TRUE(doc.Reset(300, 200));
    doc.SetResolution(350);
    doc.checkerBG = 0;
    doc.bgColor = 0xff204060u;
    doc.comicGuide.enabled = true;
    doc.comicGuide.visible = true;
    doc.comicGuide.spread = true;
    doc.comicGuide.outerWidth = 18.2;
    doc.comicGuide.outerHeight = 25.7;
    doc.comicGuide.innerWidth = 15;
    doc.comicGuide.innerHeight = 22.5;
    doc.comicGuide.nuritashi = 0.5;
    doc.comicGuide.spineWidth = 1.25;
    doc.guides = {TGuide{0, 12.5}, TGuide{1, 1234.57}};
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
    vanish.points = {TPointD{0, 0}, TPointD{300, 0}, TPointD{150, -500}, TPointD{150, 900}};
    doc.snapRulers = {para, radial, circle, curve, vanish};
    CColorManager& cm = *doc.colorManager;
    cm.SetEnabled(true);
    cm.SetCmykView(false);
    cm.SetBlackPointCompensation(false);
    cm.SetIntent(2);
    const std::vector<std::uint8_t> srgb = SrgbProfileBytes();
    ASSERT_FALSE(srgb.empty());
    ASSERT_TRUE(cm.SetRgbProfileData(srgb.data(), static_cast<int>(srgb.size())));

    // A name with every character XML must escape, a tab and text beyond
    // the Basic Multilingual Plane.
    CMangaLayer* base = Append(doc, kLayer32bpp, 0, L"Base <&\"'>\t\u00e9\U0001F58C", 300, 200);
    Scribble(base->store32, 10, 130, 250, 60, 1u, [](std::uint32_t v) { return v | 0x80000000u; });
    ASSERT_TRUE(base->store32.FillRect(128, 0, 128, 128, 0xff00ff00u));
    base->mode = 2;

    CMangaLayer* grey = Append(doc, kLayer8bpp, 1, L"Grey mask", 300, 200);
    Scribble(grey->store8, 120, 100, 100, 60, 2u, [](std::uint32_t v) { return static_cast<TBpp8>(v); });
    grey->color = 0xff112233u;
    grey->masking = 1;
    grey->maskingType = 1;
    grey->SetHalftone(1, 85, 1, 40);
    grey->RefreshHalftone();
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
    hidden->ofsx = -128;
    hidden->ofsy = 128;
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
    vector->SetVectorCount(7);
    vector->aa = 2;
    vector->mode = 6;

    CMangaLayer* text = Append(doc, kLayerText, 6, L"Text", 300, 200);
    Scribble(text->store32, 40, 40, 60, 20, 6u, [](std::uint32_t v) { return v | 0xff000000u; });
    text->tofsx = 5;
    text->tofsy = -3;
    text->color = 0xff0000ffu;
    text->mode = 7;

    for (int mode = 8; mode <= 18; ++mode) {
        CMangaLayer* extra = Append(doc, kLayer32bpp, 20 + mode, L"Mode", 300, 200);
        extra->mode = mode;
        extra->store32.SetPixel(mode, mode, 0xff000000u | static_cast<TBpp32>(mode));
    }
    CMangaLayer* normal = Append(doc, kLayer32bpp, 40, L"Normal", 300, 200);
    normal->mode = 1;
    doc.SetActiveLayer(4);
}

template <class TStore>
void ExpectSameStore(const TStore& a, const TStore& b, const char* what)
{
    ASSERT_EQ(a.width, b.width) << what;
    ASSERT_EQ(a.height, b.height) << what;
    int differing = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            differing += a.GetPixel(x, y) == b.GetPixel(x, y) ? 0 : 1;
    EXPECT_EQ(differing, 0) << what;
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
        ExpectSameStore(a.store32, b.store32, "text store");
        break;
    case kLayerVector:
        EXPECT_EQ(a.GetVectorCount(), b.GetVectorCount());
        break;
    case kLayerFolder:
        EXPECT_EQ(a.IsFolderOpen(), b.IsFolderOpen());
        break;
    default:
        break;
    }
}

inline void ExpectSameDocument(const CMangaDocument& a, const CMangaDocument& b)
{
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.dpi, b.dpi);
    EXPECT_EQ(a.checkerBG, b.checkerBG);
    EXPECT_EQ(a.bgColor, b.bgColor);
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
    const CColorManager& cm = *a.colorManager;
    const CColorManager& cn = *b.colorManager;
    EXPECT_EQ(cm.IsEnabled(), cn.IsEnabled());
    EXPECT_EQ(cm.IsCmykView(), cn.IsCmykView());
    EXPECT_EQ(cm.GetBlackPointCompensation(), cn.GetBlackPointCompensation());
    EXPECT_EQ(cm.GetIntent(), cn.GetIntent());
    EXPECT_EQ(cm.GetRgbProfileData(), cn.GetRgbProfileData());
    EXPECT_EQ(cm.GetCmykProfileData(), cn.GetCmykProfileData());
    EXPECT_EQ(a.ActiveIndex(), b.ActiveIndex());
    ASSERT_EQ(a.LayerCount(), b.LayerCount());
    for (int i = 0; i < a.LayerCount(); ++i)
        ExpectSameLayer(*a.GetLayer(i), *b.GetLayer(i));
}

} // namespace vorn::test
