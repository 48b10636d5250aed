#pragma once
// The modifier tests of the list panels' pointer handling, on the engine's
// key state (Windows virtual keys Shift 16, Ctrl 17, Alt 18). GUI thread.
namespace vorn {

// Shift held, neither Ctrl nor Alt.
bool IsShiftOnly();
// Ctrl held, neither Shift nor Alt.
bool IsCtrlOnly();
// None of Shift, Ctrl and Alt held.
bool IsNoModifier();

} // namespace vorn
