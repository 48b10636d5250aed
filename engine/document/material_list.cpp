/*
 * Keeps a layer's material items and the overlay they are drawn into in step. Inserted bitmaps are
 * first copied into a store of their own and then swapped into a new item, so a failed copy leaves
 * the list as it was; Assign and PrepareTurn likewise build their result aside before it changes
 * hands. Moving or scaling edits the item states, then sizes the overlay, then renders, because
 * rendering draws into the overlay at its current size. The queries at the end walk the items from
 * last to first, as later items lie on top.
 */
#include "engine/document/material_list.h"

#include "engine/image/image32.h"
#include "engine/support/numeric.h"
#include "engine/support/pixel_values.h"

#include <cmath>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace vorn {

namespace {

// Grey pixels (luminance in every colour channel, alpha kept).
constexpr int kBitOpGrey = 6;

// Rounds to a side from 1 to kMaxImageSide: 500.5 gives 501 and 0.3 gives 1. The upper bound is
// tested before the cast, so a huge value never reaches int, and NaN fails both comparisons and
// gives 1.
int ScaledSide(double side)
{
    const double v = std::round(side);
    return v >= kMaxImageSide ? kMaxImageSide : (v >= 1.0 ? static_cast<int>(v) : 1);
}

} // namespace

CMangaMaterialList::CMangaMaterialList()
{
    for (TiledImage32*& level : levels.levels)
        level = new TiledImage32();
}

CMangaMaterialList::~CMangaMaterialList()
{
    items.Clear();
    DeleteLevels32(levels);
}

// Both kinds of insertion pass through here, so this one check holds the capacity for them;
// callers must handle the null.
CMangaMaterial* CMangaMaterialList::InsertNew(int index)
{
    if (items.list.IsFull())
        return nullptr;
    return items.InsertNew(index);
}

bool CMangaMaterialList::InsertBitmap(int index, const CImage32& pixels, const TMaterialState& state, bool render)
{
    TiledImage32 copy;
    // The copy can return true and still lack tiles, so the count of missed tiles is compared
    // before and after. Either sign of failure stops the insertion before the list is touched.
    const std::uint32_t missed = copy.MissedTiles();
    if (!CopyImageToTiled32(copy, pixels) || copy.MissedTiles() != missed)
        return false;
    if (!InsertTaking(index, copy, state))
        return false;
    if (render)
        Render();
    return true;
}

bool CMangaMaterialList::AddBitmap(const CImage32& pixels, const TMaterialState& state, bool render)
{
    return InsertBitmap(-1, pixels, state, render);
}

bool CMangaMaterialList::AddBitmapFromTiled(const TiledImage32& pixels, const TMaterialState& state, bool render)
{
    // Tile for tile: a plain copy of the whole picture on the way would take
    // four bytes a pixel even where the store holds only fill values.
    TiledImage32 copy;
    // The && keeps the list out of it when the copy fails. On success the tiles move from the copy
    // into the item without a second copy.
    return copy.Assign(pixels) && AddBitmapTakingTiles(copy, state, render);
}

bool CMangaMaterialList::AddBitmapTakingTiles(TiledImage32& pixels, const TMaterialState& state, bool render)
{
    if (!InsertTaking(-1, pixels, state))
        return false;
    if (render)
        Render();
    return true;
}

// The item is made before the swap, so a full list leaves the caller's store untouched. After the
// swap the store holds the new item's empty image. The type needs no setting, since a new item
// starts as a bitmap, and the levels are rebuilt because they are computed from the image just
// received.
bool CMangaMaterialList::InsertTaking(int index, TiledImage32& pixels, const TMaterialState& state)
{
    CMangaMaterial* item = InsertNew(index);
    if (!item)
        return false;
    item->image.SwapContent(pixels);
    item->RebuildLevels();
    item->state = state;
    return true;
}

// A full list is passed over silently, without a render. The type is set explicitly because a new
// item starts as a bitmap.
void CMangaMaterialList::InsertFrame(int index, const TMaterialState& state, bool isRect, bool render)
{
    CMangaMaterial* item = InsertNew(index);
    if (!item)
        return;
    item->state = state;
    item->type = isRect ? kMaterialFrameRect : kMaterialFramePoly;
    if (render)
        Render();
}

void CMangaMaterialList::AddFrame(const TMaterialState& state, bool isRect, bool render)
{
    InsertFrame(-1, state, isRect, render);
}

bool CMangaMaterialList::Assign(const CMangaMaterialList& other)
{
    if (&other == this)
        return true;
    // Copied into a list aside, whose items then change hands: taking them
    // over asks for no memory.
    CMangaMaterialList copy;
    for (int i = 0; i < other.Count(); ++i) {
        const CMangaMaterial& source = *other.Get(i);
        if (source.type == kMaterialBitmap) {
            if (!copy.AddBitmapFromTiled(source.image, source.state, false))
                return false;
        } else {
            copy.AddFrame(source.state, source.type == kMaterialFrameRect, false);
        }
    }
    const int current = copy.items.list.current;
    items.Clear();
    // Taking from the front and adding at the back keeps the drawing order. Items and selection
    // flags live in parallel lists and have to move together, or a flag would end up on another
    // item.
    while (copy.items.Count() > 0) {
        (void)items.list.Add(copy.items.list.TakeAt(0));
        (void)items.selected.Add(copy.items.selected.TakeAt(0));
    }
    items.list.current = current;
    ResizeOverlay(other.overlay.width, other.overlay.height);
    // The other overlay is these items drawn: copied, as drawing them again
    // (for every undo record of a layer with tones) can take seconds.
    if (overlay.Assign(other.overlay))
        (void)RecomputeLevels32(levels);
    else
        Render();
    return true;
}

void CMangaMaterialList::Clear()
{
    items.Clear();
    Render();
}

void CMangaMaterialList::ResizeOverlay(int w, int h)
{
    (void)overlay.Resize(w, h);
    // The pyramid has no base until the overlay is first sized; it is set before the levels are
    // sized, as their sizes follow from it.
    levels.base = &overlay;
    (void)ResizeLevels32(levels);
}

// Each kind moves only the fields it reads. Items pushed partly or wholly off the canvas stay in
// the list, so a later offset can bring them back.
void CMangaMaterialList::OffsetItems(int dx, int dy, int w, int h)
{
    for (int i = 0; i < Count(); ++i) {
        TMaterialState& s = Get(i)->state;
        switch (Get(i)->type) {
        case kMaterialBitmap:
            s.x += dx;
            s.y += dy;
            break;
        case kMaterialFrameRect:
            s.x0 += dx;
            s.x1 += dx;
            s.y0 += dy;
            s.y1 += dy;
            break;
        case kMaterialFramePoly:
            for (TPointD& p : s.points) {
                p.x += dx;
                p.y += dy;
            }
            break;
        default:
            break;
        }
    }
    ResizeOverlay(w, h);
    Render();
}

// A bitmap's pixels are left as they are: its centre and scale are multiplied instead. With sx =
// 0.5, a picture at x = 300 with mulx 1 goes to x = 150 with mulx 0.5.
void CMangaMaterialList::ScaleItems(double sx, double sy)
{
    for (int i = 0; i < Count(); ++i) {
        TMaterialState& s = Get(i)->state;
        switch (Get(i)->type) {
        case kMaterialBitmap:
            s.x *= sx;
            s.mulx *= sx;
            s.y *= sy;
            s.muly *= sy;
            break;
        case kMaterialFrameRect:
            s.x0 *= sx;
            s.x1 *= sx;
            s.y0 *= sy;
            s.y1 *= sy;
            break;
        case kMaterialFramePoly:
            for (TPointD& p : s.points) {
                p.x *= sx;
                p.y *= sy;
            }
            break;
        default:
            break;
        }
    }
    // Items take the exact factors while the overlay needs whole sides, so a width of 1001 halved
    // becomes 501.
    ResizeOverlay(ScaledSide(sx * overlay.width), ScaledSide(sy * overlay.height));
    Render();
}

void CMangaMaterialList::GreyBitmaps()
{
    for (int i = 0; i < Count(); ++i) {
        CMangaMaterial& item = *Get(i);
        if (item.type != kMaterialBitmap)
            continue;
        // A position held as a fill value turns grey as a fill value first,
        // then gets its tile made from it: a tile that cannot be made leaves
        // the grey fill, which reads the same, so no part stays in colour.
        for (int row = 0; row < item.image.tilesDown; ++row)
            for (int col = 0; col < item.image.tilesAcross; ++col) {
                if (CImage32* tile = item.image.tiles[row * item.image.tilesAcross + col]) {
                    (void)tile->BitOp(kBitOpGrey, 0);
                    continue;
                }
                const TBpp32 fill = item.image.TileFill(col, row);
                const auto l = static_cast<std::uint32_t>(LuminanceOf(fill));
                // Alpha stays in the top byte and the luminance goes into the three colour bytes:
                // alpha 0x80 with luminance 0x40 gives 0x80404040.
                item.image.SetTileFill(col, row, (fill & 0xff000000u) | l << 16 | l << 8 | l);
                (void)item.image.GetTile(col, row);
            }
        // The levels still hold the colours they were reduced from, so they are recomputed from
        // the grey image.
        item.RebuildLevels();
    }
}

namespace {

// One item's state as TurnItems leaves it: see PrepareTurn.
void TurnState(TMaterialState& s, int type, int code, int canvasW, int canvasH)
{
    // Both coordinates are saved first, as the quarter turns need the old x after x has been
    // overwritten. On a 200 x 100 canvas, code 0 takes (30, 10) to (90, 30) and code 1 takes it to
    // (10, 170).
    const auto turn = [code, canvasW, canvasH](double& x, double& y) {
        const double ox = x;
        const double oy = y;
        switch (code) {
        case 0:
            x = canvasH - oy;
            y = ox;
            break;
        case 1:
            x = oy;
            y = canvasW - ox;
            break;
        case 2:
            x = canvasW - ox;
            break;
        case 3:
            y = canvasH - oy;
            break;
        case 4:
            x = canvasW - ox;
            y = canvasH - oy;
            break;
        default:
            break;
        }
    };
    // Positions turn with the page for each kind; a bitmap must also change its rotation or scale,
    // since its centre alone does not say which way it faces.
    switch (type) {
    case kMaterialBitmap:
        turn(s.x, s.y);
        if (code == 0)
            s.rot += kPi / 2;
        else if (code == 1)
            s.rot -= kPi / 2;
        else if (code == 4)
            s.rot += kPi;
        else if (code == 2 || code == 3) {
            // A mirror is a negative scale on one image axis with the turn
            // reversed.
            s.rot = -s.rot;
            (code == 2 ? s.mulx : s.muly) *= -1.0;
        }
        break;
    case kMaterialFrameRect:
        // The two points stay opposite corners but may change order: with a canvas height of 100,
        // code 0 turns (10, 20)-(30, 40) into (80, 10)-(60, 30).
        turn(s.x0, s.y0);
        turn(s.x1, s.y1);
        break;
    case kMaterialFramePoly:
        for (TPointD& p : s.points)
            turn(p.x, p.y);
        break;
    default:
        break;
    }
}

} // namespace

// The states trade places with the items' own by moves that cannot throw,
// so the list can be drawn as it will look and be put back as it was.
static_assert(std::is_nothrow_move_constructible_v<TMaterialState> && std::is_nothrow_move_assignable_v<TMaterialState>);

// States are copied and turned in item order, as CommitTurn pairs them with the items by index.
// The list must therefore not gain, lose or reorder items between this call and the final commit.
bool CMangaMaterialList::PrepareTurn(int code, int canvasW, int canvasH, int w, int h, TTurn& out)
{
    out.states.clear();
    out.states.reserve(static_cast<std::size_t>(Count()));
    for (int i = 0; i < Count(); ++i) {
        out.states.push_back(Get(i)->state);
        TurnState(out.states.back(), Get(i)->type, code, canvasW, canvasH);
    }
    if (!out.overlay.Resize(w, h))
        return false;
    // Drawn into the overlay's place with the turned states in the items',
    // both given back whatever happens.
    CommitTurn(out);
    // Counted after the swap, so that the figure belongs to the store now being drawn into.
    const std::uint32_t missed = overlay.MissedTiles();
    bool drawn = false;
    try {
        bool drawnWhole = false;
        (void)DrawItems(OverlayAllowance(), drawnWhole);
        drawn = drawnWhole && overlay.MissedTiles() == missed;
    } catch (const std::bad_alloc&) {
        // Running out of memory is turned into a plain false here, so that the swap below still
        // runs and the list gets its old states and overlay back.
        drawn = false;
    }
    CommitTurn(out);
    return drawn;
}

// A swap is its own undoing: one call puts the turned states and overlay in place, a second puts
// the former ones back. PrepareTurn relies on this, and so leaves the turned set in out, ready for
// the caller's commit.
void CMangaMaterialList::CommitTurn(TTurn& turn) noexcept
{
    for (int i = 0; i < Count() && i < static_cast<int>(turn.states.size()); ++i)
        std::swap(Get(i)->state, turn.states[static_cast<std::size_t>(i)]);
    overlay.SwapContent(turn.overlay);
}

bool CMangaMaterialList::HasFrames() const
{
    for (int i = 0; i < Count(); ++i)
        if (Get(i)->type == kMaterialFrameRect || Get(i)->type == kMaterialFramePoly)
            return true;
    return false;
}

// Mirroring counts as scaling, since it makes one factor -1. Without a current item the answer is
// false.
bool CMangaMaterialList::CurrentIsScaled() const
{
    const CMangaMaterial* item = GetCurrent();
    return item && !(item->state.mulx == 1.0 && item->state.muly == 1.0);
}

// An exact test against zero: a right turn followed by a left one gives 0 again, but four right
// turns add up to a full turn and still count as rotated.
bool CMangaMaterialList::CurrentIsRotated() const
{
    const CMangaMaterial* item = GetCurrent();
    return item && !(item->state.rot == 0.0);
}

// Each item's figure is already capped at the int limit; the 64-bit sum holds the total of a full
// list before it is capped once more.
int CMangaMaterialList::MemoryUse() const
{
    std::int64_t sum = 0;
    for (int i = 0; i < Count(); ++i)
        sum += Get(i)->MemoryUse();
    return sum > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(sum);
}

// Goes by outline alone, so a click on a transparent part of a picture still finds it, unlike
// PixelAt below.
bool CMangaMaterialList::FindItemAt(int px, int py, int& index) const
{
    for (int i = Count() - 1; i >= 0; --i) {
        if (Get(i)->HitTest(px, py)) {
            index = i;
            return true;
        }
    }
    index = -1;
    return false;
}

TBpp32 CMangaMaterialList::PixelAt(int px, int py, int& index) const
{
    index = -1;
    for (int i = Count() - 1; i >= 0; --i) {
        const TBpp32 colour = Get(i)->PixelAt(px, py);
        // Any alpha above zero ends the search, so a faint pixel hides the items beneath it. The
        // colour is returned as stored, without blending; when nothing is found the result is 0
        // and index stays -1.
        if ((colour >> 24) != 0) {
            index = i;
            return colour;
        }
    }
    return 0;
}

} // namespace vorn
