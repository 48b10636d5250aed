#pragma once
// Fixed answers where the engine asks a question whose answer never varies:
// the transform tool asks ZeroStub whether to take an alternative path, and
// so never takes it.

namespace vorn {

constexpr bool ReturnFalseStub()
{
    return false;
}

constexpr bool ReturnTrueStub()
{
    return true;
}

constexpr int ZeroStub()
{
    return 0;
}

} // namespace vorn
