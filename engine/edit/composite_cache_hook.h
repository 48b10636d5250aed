#pragma once
// The one place where editing commands tell the document's composite cache
// that pixels under a rectangle changed. The cache keeps one valid bit per
// 128 x 128 tile of the canvas (CMangaDocument::compositeValid); these clear
// the bits, and only while the cache is on. When the cache gains work of its
// own to do on invalidation (levels, rows), it belongs here and nowhere else.
namespace vorn {

class CMangaDocument;

// Tiles meeting (x, y, w, h), document pixels; parts outside the canvas are
// ignored.
void InvalidateCompositeTiles(CMangaDocument& document, int x, int y, int w, int h);
void InvalidateAllCompositeTiles(CMangaDocument& document);

} // namespace vorn
