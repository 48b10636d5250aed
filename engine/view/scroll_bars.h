#pragma once
// What the view needs of the canvas window's two scroll bars: range, page
// step and value. The canvas window wraps its Qt sliders in this interface,
// so the engine never sees a widget.
namespace vorn {

class IViewSlider {
public:
    virtual ~IViewSlider() = default;
    virtual int Maximum() const = 0;
    virtual int Value() const = 0;
    virtual void SetRange(int minimum, int maximum) = 0;
    virtual void SetPageStep(int step) = 0;
    virtual void SetValue(int value) = 0;
};

} // namespace vorn
