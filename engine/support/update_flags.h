#pragma once
// The refresh requests that follow a change of a document: the code that made
// the change passes a set of these bits to the main window's update
// dispatcher, which refreshes what they name. Engine operations that know what
// they changed return such a set and the caller passes it on unchanged. A set
// is a plain int; bits without a name here are ignored.

namespace vorn {
namespace UpdateFlags {

enum : int {
    LAYER = 0x1,               // repaint the layer list
    BRUSH = 0x4,               // brush preview stroke and brush control values
    COLOR = 0x8,               // repaint the colour pickers
    NAVI = 0x10,               // repaint the navigator
    NAVI_R = 0x20,             // re-render the navigator's thumbnail
    SNAP = 0x40,               // repaint the canvas window and the snap buttons
    CHILD = 0x100,             // repaint the whole canvas window
    CHILD_R = 0x200,           // relayout the canvas window
    BRUSHLIST = 0x400,         // brush tip, preview stroke and brush list
    LAYER_R = 0x800,           // rebuild the layer list's rows
    COLOR_R = 0x1000,          // colour panel follows the fore colour
    MU_LAYERACTIVE = 0x100000, // the active layer changed
    SCROLL = 0x200000,         // the canvas view's scroll-bar ranges
    BRUSHTIP = 0x800000,       // brush tip, preview stroke and brush control
};

} // namespace UpdateFlags
} // namespace vorn
