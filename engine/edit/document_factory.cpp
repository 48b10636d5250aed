// The engine context as document factory. Every document is made here and
// bound to the context's snap and engine settings; the content comes from
// the document's own Create and NewFrom operations.
//
// Requests the document would quietly reshape are refused instead: a side
// outside 1..kMaxDocumentSide would be clamped (a source then cropped or
// padded), and a layer kind other than the three raster kinds would leave a
// layer without pixels. A document whose layer could not be allocated is
// dropped rather than handed out half made.
#include "engine/blend/paint_op.h"
#include "engine/document/manga_document.h"
#include "engine/edit/engine_context.h"
#include "engine/image/image1.h"
#include "engine/image/image32.h"
#include "engine/image/image8.h"
#include "engine/image/tiled_draw.h"

#include <utility>

namespace vorn {

namespace {

bool IsDocumentSide(int side)
{
    return side >= 1 && side <= kMaxDocumentSide;
}

template <class TSource>
bool FitsDocument(const TSource& source)
{
    return IsDocumentSide(source.width) && IsDocumentSide(source.height);
}

// Makes the document from the last non-null source: each NewFrom operation
// resets the document to its source, so earlier sources would be replaced
// anyway.
template <class T32, class T8, class T1, class TMake32, class TMake8, class TMake1>
std::unique_ptr<CMangaDocument> MakeFromLastSource(std::unique_ptr<CMangaDocument> doc, const T32* source32,
                                                   const T8* source8, const T1* source1, int dpi,
                                                   TMake32&& make32, TMake8&& make8, TMake1&& make1)
{
    bool ok = false;
    if (source1)
        ok = FitsDocument(*source1) && make1(*doc, *source1);
    else if (source8)
        ok = FitsDocument(*source8) && make8(*doc, *source8);
    else if (source32)
        ok = FitsDocument(*source32) && make32(*doc, *source32);
    if (!ok)
        return nullptr;
    doc->SetResolution(dpi);
    return doc;
}

} // namespace

std::unique_ptr<CMangaDocument> CEngineContext::NewDocument() const
{
    return std::make_unique<CMangaDocument>(snap.get(), settings.get());
}

std::unique_ptr<CMangaDocument> CEngineContext::NewDocumentOfSize(int width, int height, int layerKind,
                                                                  int dpi) const
{
    const bool rasterKind = layerKind == kLayer1bpp || layerKind == kLayer8bpp || layerKind == kLayer32bpp;
    if (!rasterKind || !IsDocumentSide(width) || !IsDocumentSide(height))
        return nullptr;
    std::unique_ptr<CMangaDocument> doc = NewDocument();
    if (!doc->Create(width, height, layerKind))
        return nullptr;
    doc->SetResolution(dpi);
    return doc;
}

std::unique_ptr<CMangaDocument> CEngineContext::NewDocumentFromTiles(const TiledImage32* store32,
                                                                     const TiledImage8* store8,
                                                                     const TiledImage1* store1, int dpi) const
{
    return MakeFromLastSource(
        NewDocument(), store32, store8, store1, dpi,
        [](CMangaDocument& d, const TiledImage32& s) { return d.NewFromTiled32(s); },
        [](CMangaDocument& d, const TiledImage8& s) { return d.NewFromTiled8(s); },
        [](CMangaDocument& d, const TiledImage1& s) { return d.NewFromTiled1(s); });
}

std::unique_ptr<CMangaDocument> CEngineContext::NewDocumentFromImages(const CImage32* image32, const CImage8* image8,
                                                                      const CImage1* image1, int dpi) const
{
    return MakeFromLastSource(
        NewDocument(), image32, image8, image1, dpi,
        [](CMangaDocument& d, const CImage32& s) { return d.NewFromImage32(s); },
        [](CMangaDocument& d, const CImage8& s) { return d.NewFromImage8(s); },
        [](CMangaDocument& d, const CImage1& s) { return d.NewFromImage1(s); });
}

std::unique_ptr<CMangaDocument> CEngineContext::NewDocumentFromTiled64(const TiledImage64* source, int dpi) const
{
    if (!source || !FitsDocument(*source))
        return nullptr;
    std::unique_ptr<CMangaDocument> doc = NewDocument();
    TiledImage32 narrowed;
    if (!narrowed.Resize(source->width, source->height))
        return nullptr;
    TPaintOp32 copy;
    if (!BlitTiled64ToTiled32(copy, narrowed, 0, 0, *source, 0, 0, source->width, source->height)
        || narrowed.MissedTiles() != 0)
        return nullptr;
    if (!doc->NewFromTiled32(std::move(narrowed)))
        return nullptr;
    doc->SetResolution(dpi);
    return doc;
}

} // namespace vorn
