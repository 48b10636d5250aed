/*
 * Keeps a bounded list of positioned tiled images, each with levels derived from its pixels.
 * SetImage and Assign change the pixels and rebuild the levels before returning. The list owns its
 * entries through the pointers in slots 0 to count - 1, and Clear deletes them.
 */
#include "engine/document/top_image_list.h"

#include "engine/blend/row_blend.h"

namespace vorn {

TTopImage::TTopImage()
{
    // Points into this object, so an entry has to stay at its address; Assign therefore copies the
    // pixels and rebuilds the levels.
    levels.base = &image;
    for (TiledImage32*& level : levels.levels)
        level = new TiledImage32();
    (void)ResizeLevels32(levels);
}

TTopImage::~TTopImage()
{
    DeleteLevels32(levels);
    image.Free();
}

bool TTopImage::RebuildLevels()
{
    return RebuildLevels32(levels);
}

bool TTopImage::SetImage(const CImage32& source)
{
    const int w = source.width;
    const int h = source.height;
    // The rows below are blended onto what the image holds, so old pixels have to go first. If
    // Resize then fails, the levels are rebuilt to match.
    image.Clear();
    if ((image.width != w || image.height != h) && !image.Resize(w, h)) {
        (void)RebuildLevels();
        return false;
    }
    TPaintOp32 op;
    op.mode = EPaintMode::kOr;
    // The counter is compared with its value from before the copy, so earlier misses do not fail
    // this one.
    const std::uint32_t missed = image.MissedTiles();
    TBpp32* row = image.RowBuffer();
    for (int ry = 0; ry < h; ++ry) {
        image.ReadRow(row, 0, ry, w);
        BlendRow32To32(op, source.ConstPixelPtrFast(0, ry), 0, row, 0, w);
        image.WriteRow(row, 0, ry, w);
    }
    // A row segment whose tile could not be made would be a hole.
    return RebuildLevels() && image.MissedTiles() == missed;
}

bool TTopImage::Assign(const TTopImage& other)
{
    const bool copied = image.Assign(other.image);
    x = other.x;
    y = other.y;
    // Rebuilding comes first so that it also happens after a failed copy.
    return RebuildLevels() && copied;
}

TTopImage* TTopImageList::GetImage(int i) const
{
    return i >= 0 && i < count ? entries[i] : nullptr;
}

TTopImage* TTopImageList::Add()
{
    if (count >= kMaxCount)
        return nullptr;
    entries[count] = new TTopImage();
    return entries[count++];
}

TTopImage* TTopImageList::AddImage(const CImage32& source)
{
    TTopImage* entry = Add();
    if (!entry)
        return nullptr;
    if (!entry->SetImage(source)) {
        // Add put the entry last, so lowering count takes it out again without moving others.
        delete entry;
        entries[--count] = nullptr;
        return nullptr;
    }
    return entry;
}

void TTopImageList::Clear()
{
    for (int i = 0; i < count; ++i) {
        delete entries[i];
        entries[i] = nullptr;
    }
    count = 0;
}

bool TTopImageList::AssignFrom(const TTopImageList& other)
{
    Clear();
    bool ok = true;
    for (int i = 0; i < other.count; ++i) {
        TTopImage* entry = Add();
        // An entry whose copy failed keeps its slot, so later indexes still match those of other.
        if (!entry || !entry->Assign(*other.entries[i]))
            ok = false;
    }
    return ok;
}

} // namespace vorn
