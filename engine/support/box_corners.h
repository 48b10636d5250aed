#pragma once
// A box given by one corner and signed sides, as a drag from any corner
// gives it.

namespace vorn {

// Makes (x, y) the top-left corner and the sides not below zero.
template <class T>
void OrderBoxCorners(T& x, T& y, T& w, T& h)
{
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
}

} // namespace vorn
