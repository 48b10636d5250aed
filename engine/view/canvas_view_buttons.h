#pragma once
// On-canvas buttons: small images drawn over the view that run an action
// when pressed. The canvas window fills the view's list and hit-tests it.
#include "engine/image/image32.h"
#include "engine/support/rect.h"

#include <cstdint>

namespace vorn {

struct TViewButton;

struct TViewButtonAction {
    void (*memberCallback)(TViewButton& button) = nullptr;
    void (*plainCallback)(int userData) = nullptr;
    int userData = 0;
};

struct TViewButton {
    TViewButtonAction action;
    CImage32 image{1, 1};
    TRect rect;
    std::uint8_t visible = 0;
    int reserved = 0;

    // The image copied, centred on (cx, cy) with integer halves; the
    // button left as it was when the copy cannot be had.
    void SetImage(int cx, int cy, const CImage32& source);
    bool HasAction() const { return action.memberCallback || action.plainCallback; }
    // The member callback when set, else the plain one.
    void Invoke();
};

} // namespace vorn
