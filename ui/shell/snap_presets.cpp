/*
 * Converts the live guide to a stored entry and back, and keeps the list of entries in order of
 * use. The settings and the entries number the guide kinds differently, so a kind passes through
 * snapPresetKindOf on the way in and through the switch of applySnapPreset on the way out. A kind
 * that is to be stored needs its case in that function, in captureSnapPreset and in
 * applySnapPreset alike, or it is lost on one of the two ways.
 */
#include "ui/shell/snap_presets.h"

#include "engine/document/snap_settings.h"

#include <algorithm>

namespace {

// Snap kinds of the engine's settings.
constexpr int kParallel = 1;
constexpr int kFour = 3;
constexpr int kRadial = 4;
constexpr int kCircle = 5;
constexpr int kCurve = 6;

// These are the values kept in an entry and must not be mixed with the engine's: the four-point
// guide is 3 there and 4 here, the radial one 4 there and 1 here.
constexpr int kPresetParallel = 0;
constexpr int kPresetRadial = 1;
constexpr int kPresetCircle = 2;
constexpr int kPresetCurve = 3;
constexpr int kPresetFour = 4;

constexpr int kFourPoints = 4;

} // namespace

int snapPresetKindOf(int snapKind)
{
    switch (snapKind) {
    case kParallel: return kPresetParallel;
    case kRadial: return kPresetRadial;
    case kCircle: return kPresetCircle;
    case kCurve: return kPresetCurve;
    case kFour: return kPresetFour;
    default: return -1;
    }
}

vorn::TSnapRuler captureSnapPreset(const vorn::TSnapSettings& snap, const std::wstring& name)
{
    vorn::TSnapRuler preset;
    preset.name = name;
    preset.kind = snapPresetKindOf(snap.snapKind);
    // Switches on the entry's kind, not the engine's; for -1 the entry goes back with its name and
    // no geometry.
    switch (preset.kind) {
    case kPresetParallel:
        preset.rad = snap.parallelAngle;
        preset.cx = snap.directionX;
        preset.cy = snap.directionY;
        break;
    // Both are described by a centre alone, so the kind is all that tells them apart when the
    // entry is applied.
    case kPresetRadial:
    case kPresetCircle:
        preset.cx = snap.centreX;
        preset.cy = snap.centreY;
        break;
    case kPresetCurve:
        preset.points.assign(snap.curvePoints.begin(), snap.curvePoints.end());
        preset.ellipse = snap.curveByCtrlDrag;
        break;
    case kPresetFour:
        // The clamp keeps the copy inside the array: a count of 6 copies four points, a negative
        // one none.
        preset.points.assign(snap.fourPoints, snap.fourPoints + std::clamp(snap.fourPointCount, 0, kFourPoints));
        break;
    default:
        break;
    }
    return preset;
}

bool applySnapPreset(const vorn::TSnapRuler& preset, vorn::TSnapSettings& snap)
{
    switch (preset.kind) {
    case kPresetParallel:
        snap.parallelAngle = preset.rad;
        snap.directionX = preset.cx;
        snap.directionY = preset.cy;
        snap.snapKind = kParallel;
        break;
    case kPresetRadial:
    case kPresetCircle:
        snap.centreX = preset.cx;
        snap.centreY = preset.cy;
        snap.snapKind = preset.kind == kPresetRadial ? kRadial : kCircle;
        break;
    case kPresetCurve:
        // Emptied first, because the entry's points are pushed one by one and would otherwise
        // follow the old curve's.
        snap.curvePoints.Clear();
        for (const vorn::TPointD& point : preset.points)
            snap.curvePoints.Push(point);
        snap.curveViewPolyline.Clear();
        // The backup is what Escape and a too short curve fall back to; an
        // ellipse is a closed curve that strokes may follow round its end.
        snap.curveBackup = snap.curvePoints;
        snap.curveByCtrlDrag = preset.ellipse;
        snap.curveClosed = preset.ellipse;
        snap.snapKind = kCurve;
        break;
    case kPresetFour: {
        // A stored file may hold any number of points: only four are a guide.
        const int count = std::min(static_cast<int>(preset.points.size()), kFourPoints);
        for (int i = 0; i < count; ++i)
            snap.fourPoints[i] = preset.points[static_cast<std::size_t>(i)];
        // With two stored points the count is 2 and the last two slots keep old values that are
        // not counted.
        snap.fourPointCount = count;
        snap.snapKind = kFour;
        break;
    }
    default:
        // Leaves before the line that ends editing, so the settings are wholly unchanged.
        return false;
    }
    // A recalled guide is in use at once, even if another was just being placed.
    snap.editing = false;
    return true;
}

void insertSnapPreset(std::vector<vorn::TSnapRuler>& list, vorn::TSnapRuler preset)
{
    // At ten entries the insert makes eleven, and the resize then drops the last, the one longest
    // unused.
    list.insert(list.begin(), std::move(preset));
    if (list.size() > static_cast<std::size_t>(kMaxSnapPresets))
        list.resize(static_cast<std::size_t>(kMaxSnapPresets));
}

const vorn::TSnapRuler* useSnapPreset(std::vector<vorn::TSnapRuler>& list, int index)
{
    if (index < 0 || index >= static_cast<int>(list.size()))
        return nullptr;
    // Most recently used first.
    std::rotate(list.begin(), list.begin() + index, list.begin() + index + 1);
    // The rotation moves one entry and keeps the others in order: A B C D with index 2 becomes C A
    // B D. The pointer refers into the vector, so use it before the list is changed again.
    return &list.front();
}
