#pragma once
// Gradients as the gradient tool, the gradient-map filter and the gradient
// panels use them: an ordered list of stops, turned into a table of 65536
// colours for given foreground and background colours. Users index the table
// with a position scaled to 0..65535 and never interpolate stops themselves.
//
// Stops stay in the order they were added or inserted; nothing sorts them.
// Positions and opacities come from stored gradients and are clamped to 0..1
// when the table is built.
#include "engine/support/pixel_types.h"

#include <string>
#include <vector>

namespace vorn {

struct TGradientStop {
    // 0 the foreground colour, 1 the background colour, 2 the stop's own
    // colour; any other value: the own colour exactly as stored.
    int kind = 2;
    // 0..1.
    double opacity = 1.0;
    TBpp32 colour = 0xff000000u;
    // Towards the next stop: 0 hold, 2 cosine ease, anything else linear.
    int interpolation = 1;
    // 0..1 along the gradient.
    double position = 0.0;
};

// The 65536-entry colour table of a gradient. The record owns its block.
struct TGradientTable {
    static constexpr int kEntryCount = 65536;

    TBpp32* entries = nullptr;
    // Strength of the grey ramp that stands in for a gradient of fewer than
    // two stops; 0..255.
    int opacity = 255;

    TGradientTable() = default;
    TGradientTable(const TGradientTable&) = delete;
    TGradientTable& operator=(const TGradientTable&) = delete;
    TGradientTable(TGradientTable&& other) noexcept;
    TGradientTable& operator=(TGradientTable&& other) noexcept;
    ~TGradientTable();

    void Release();
};

class TGradient {
public:
    // Sets the three and removes every stop; the hue shift stays.
    void Reset(const std::wstring& name, int type, int param);

    void SetName(const std::wstring& name) { name_ = name; }
    std::wstring Name() const { return name_; }
    // The shape index chosen in the properties panel.
    void SetType(int type) { type_ = type; }
    int Type() const { return type_; }
    // Handed to the renderer as its repeat mode.
    void SetParam(int param) { param_ = param; }
    int Param() const { return param_; }
    // Degrees added to the hue of every table entry.
    void SetHue(int hue) { hue_ = hue; }
    int Hue() const { return hue_; }

    int StopCount() const { return static_cast<int>(stops_.size()); }
    // Null when i is not a stop.
    TGradientStop* Stop(int i);
    const TGradientStop* Stop(int i) const;
    // Nothing for an index that is not a stop.
    void RemoveStop(int i);
    // Appends a stop of the given kind with the colour opaque black.
    void AddStop(int kind, double opacity, int interpolation, double position);
    // Appends a stop of the stop's own colour (kind 2).
    void AddColorStop(TBpp32 colour, double opacity, int interpolation, double position);
    void AppendStop(int kind, double opacity, TBpp32 colour, int interpolation, double position);
    // Inserts, after stop i, a stop of its own colour half-way between stops
    // i and i + 1: colours (the fore or back colour for those kinds, opacity
    // not applied), opacities and positions averaged, stop i's interpolation.
    // Nothing unless stop i + 1 exists.
    void InsertMidStop(int i, TBpp32 fore, TBpp32 back);

    // Fills table.entries for the given colours, reusing an existing block.
    // Fewer than two stops give a black-to-white ramp in a new block. False
    // when a block cannot be allocated; the table is then left as it was.
    [[nodiscard]] bool BuildTable(TGradientTable& table, TBpp32 fore, TBpp32 back) const;

private:
    std::vector<TGradientStop> stops_;
    std::wstring name_;
    int type_ = 0;
    int param_ = 0;
    int hue_ = 0;
};

} // namespace vorn
