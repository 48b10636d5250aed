/*
 * Maps layers to animation frames by counting layers whose parentId is -1, and keeps ink images of
 * the frames on either side of a given layer. UpdateNeighbourFrames records both frame numbers,
 * then BuildFrameInk finds each frame's layer and either renders it through the compositor into an
 * 8-bit ink with reduced levels or clears the ink. Failures gather in each pyramid's incomplete
 * flag, which MendInks reads to retry from the recorded numbers.
 */
#include "engine/document/onion_skin.h"

#include "engine/compose/tiled_blit.h"
#include "engine/document/compositor.h"
#include "engine/document/manga_document.h"

namespace vorn {
namespace {

void CreateInkLevels(TTilePyramid8& pyramid, TiledImage8* ink)
{
    pyramid.base = ink;
    for (TiledImage8*& level : pyramid.levels)
        level = new TiledImage8();
    (void)ResizeLevels8(pyramid);
}

// Position of the active layer's frame in the list, -1 when absent.
int ActiveFramePosition(const COnionSkin& skin, const TFrameList& frames)
{
    const int root = skin.document->GetRootAncestorIndex(skin.document->ActiveIndex());
    for (int i = 0; i < frames.Count(); ++i)
        if (frames[i] == root)
            return i;
    return -1;
}

} // namespace

COnionSkin::COnionSkin(CMangaDocument* doc) : document(doc)
{
    CreateInkLevels(previousLevels, &previousInk);
    CreateInkLevels(nextLevels, &nextInk);
}

COnionSkin::~COnionSkin()
{
    DeleteLevels8(previousLevels);
    DeleteLevels8(nextLevels);
    previousInk.Free();
    nextInk.Free();
}

int COnionSkin::FrameOfLayer(int k) const
{
    const int n = document->LayerCount();
    if (n <= 0 || k < 0 || k >= n)
        return -1;
    int frame = 0;
    for (int i = 0; i < k; ++i)
        if (document->GetLayer(i)->parentId == -1)
            ++frame;
    // Only top-level layers strictly below k count, so a child listed before its folder shares the
    // folder's frame: with parentIds -1, 2, -1, layers 1 and 2 both give 1.
    return frame;
}

int COnionSkin::LayerOfFrame(int frame) const
{
    if (frame < 0)
        return -1;
    int seen = 0;
    for (int i = 0; i < document->LayerCount(); ++i) {
        if (document->GetLayer(i)->parentId != -1)
            continue;
        // The count rises after the comparison, so frame 0 matches the first top-level layer.
        if (seen++ == frame)
            return i;
    }
    return -1;
}

int COnionSkin::SetCurrentFrameFromLayer(int k)
{
    currentFrame = FrameOfLayer(k);
    return currentFrame;
}

bool COnionSkin::IsCurrentFrameLayer(int k) const
{
    const int frame = FrameOfLayer(k);
    return frame == currentFrame || (baseFrame && frame == 0);
}

bool COnionSkin::ShowsPreviousInk(int k) const
{
    // With the base frame on, frame 1's previous neighbour is frame 0, which is already shown
    // beneath it.
    return !baseFrame || FrameOfLayer(k) != 1;
}

bool COnionSkin::ShowsNextInk(int k) const
{
    return !baseFrame || FrameOfLayer(k) != 0;
}

int COnionSkin::NextFrameIndex() const
{
    TFrameList frames;
    frames.Build(*this);
    if (frames.Count() < 2)
        return -1;
    const int at = ActiveFramePosition(*this, frames);
    // The position is tested first because -1 + 1 would otherwise pick the first frame.
    return at >= 0 && at + 1 < frames.Count() ? frames[at + 1] : -1;
}

int COnionSkin::PrevFrameIndex() const
{
    TFrameList frames;
    frames.Build(*this);
    if (frames.Count() < 2)
        return -1;
    const int at = ActiveFramePosition(*this, frames);
    return at > 0 ? frames[at - 1] : -1;
}

void COnionSkin::UpdateNeighbourFrames(int k)
{
    const int f = FrameOfLayer(k);
    // For frame 0 this is -1, which LayerOfFrame rejects, so the ink is cleared.
    previousInkFrame = f - 1;
    nextInkFrame = f + 1;
    BuildFrameInk(previousInkFrame, previousInk, previousLevels);
    BuildFrameInk(nextInkFrame, nextInk, nextLevels);
}

bool COnionSkin::MendInks()
{
    if (previousLevels.incomplete)
        BuildFrameInk(previousInkFrame, previousInk, previousLevels);
    if (nextLevels.incomplete)
        BuildFrameInk(nextInkFrame, nextInk, nextLevels);
    return !previousLevels.incomplete && !nextLevels.incomplete;
}

void COnionSkin::BuildFrameInk(int frame, TiledImage8& ink, TTilePyramid8& levels)
{
    const int i = LayerOfFrame(frame);
    if (i < 0)
        ClearInk(ink, levels);
    else
        BuildInk(*document->GetLayer(i), ink, levels);
}

void COnionSkin::BuildInk(CMangaLayer& layer, TiledImage8& ink, TTilePyramid8& levels)
{
    // Read before rendering, so that a rise in the counter afterwards reveals a composite that
    // came out short.
    const std::uint32_t shortBefore = document->compositor->ShortComposites();
    TiledImage32 render;
    document->compositor->RenderLayerToTiled(render, layer);
    ink.Clear();
    const std::uint32_t inkMissed = ink.MissedTiles();
    // The render takes the document's size; one that could not is short.
    bool sized = render.width == document->width && render.height == document->height;
    // Resize stands left of && so that it still runs when sized is already false, and the earlier
    // failure is kept.
    if (ink.width != render.width || ink.height != render.height)
        sized = ink.Resize(render.width, render.height) && sized;
    TPaintOp8 op;
    op.mode = EPaintMode::kColourNormal;
    (void)BlitTiled32To8(op, ink, 0, 0, render, 0, 0, render.width, render.height);
    ink.CompactAll();
    levels.base = &ink;
    sized = ResizeLevels8(levels) && sized;
    (void)RecomputeLevels8(levels);
    const bool inkWhole = sized && render.MissedTiles() == 0 && ink.MissedTiles() == inkMissed
        && document->compositor->ShortComposites() == shortBefore;
    // Or-ed, so a flag already set in the pyramid at this point is not lost when the ink itself is
    // whole.
    levels.incomplete = levels.incomplete || !inkWhole;
}

void COnionSkin::ClearInk(TiledImage8& ink, TTilePyramid8& levels)
{
    ink.Clear();
    levels.base = &ink;
    const bool sized = ResizeLevels8(levels);
    (void)RecomputeLevels8(levels);
    levels.incomplete = levels.incomplete || !sized;
}

void TFrameList::Build(const COnionSkin& skin)
{
    items.clear();
    for (int i = 0; i < skin.document->LayerCount(); ++i) {
        const int root = skin.document->GetRootAncestorIndex(i);
        // Neighbouring layers with the same root collapse into one entry: roots 2, 2, 2, 3 give 2,
        // 3.
        if (items.empty() || items.back() != root)
            items.push_back(root);
    }
}

void TFrameList::BuildWithoutBase(const COnionSkin& skin, int* baseIndex)
{
    Build(skin);
    *baseIndex = 0;
    if (skin.baseFrame && items.size() >= 2) {
        *baseIndex = items.front();
        items.erase(items.begin());
    }
}

} // namespace vorn
