// Points and rectangles as the window, drawing and input interfaces use them.
#pragma once

namespace platform {

struct POINT {
  int x;
  int y;
};

// right and bottom lie just outside the rectangle.
struct RECT {
  int left;
  int top;
  int right;
  int bottom;
};

constexpr bool PtInRect(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace platform
