// GUI: movement paths, queued as relative steps and taken one per update.
#include <cstdint>
#include <limits>

#include "ui/gui/gui.h"
#include "ui/gui/gui_data.h"

namespace {

enum class PathStart { kRefused, kArrived, kQueue };

bool FitsInt32(std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

// The steps both kinds of movement share: refusals, the move to where the control already
// is, and the distance from the start point (the end of the queued path with append).
PathStart PreparePath(GUIData& d, int x, int y, int steps, bool append, std::int64_t* dx, std::int64_t* dy) {
  if (steps < 1 || steps > GUI::kMaxPathSteps) return PathStart::kRefused;
  if (d.x == x && d.y == y) {
    if (d.path.size() >= static_cast<std::size_t>(GUI::kMaxPathSteps)) return PathStart::kRefused;
    d.path.push_back({0, 0});
    return PathStart::kArrived;
  }
  if (!append) d.path.clear();
  // At most steps + 2 entries are queued.
  if (d.path.size() + static_cast<std::size_t>(steps) + 2 > static_cast<std::size_t>(GUI::kMaxPathSteps)) {
    return PathStart::kRefused;
  }
  std::int64_t startX = d.x;
  std::int64_t startY = d.y;
  for (const GUIPathStep& step : d.path) {
    startX += step.dx;
    startY += step.dy;
  }
  *dx = x - startX;
  *dy = y - startY;
  return FitsInt32(*dx) && FitsInt32(*dy) ? PathStart::kQueue : PathStart::kRefused;
}

std::int32_t Step(std::int64_t v) { return static_cast<std::int32_t>(v); }

}  // namespace

bool GUI::MoveLinear(int x, int y, int steps, bool append) {
  std::int64_t dx = 0;
  std::int64_t dy = 0;
  PathStart start = PreparePath(*d_, x, y, steps, append, &dx, &dy);
  if (start != PathStart::kQueue) return start == PathStart::kArrived;
  // Integer division truncates toward zero: the remainder takes the sign of the distance.
  GUIPathStep equal = {Step(dx / steps), Step(dy / steps)};
  GUIPathStep rest = {Step(dx % steps), Step(dy % steps)};
  d_->path.insert(d_->path.end(), static_cast<std::size_t>(steps), equal);
  if (rest.dx != 0 || rest.dy != 0) d_->path.push_back(rest);
  d_->path.push_back({0, 0});
  return true;
}

bool GUI::MoveDecelerate(int x, int y, int steps, bool append) {
  std::int64_t dx = 0;
  std::int64_t dy = 0;
  PathStart start = PreparePath(*d_, x, y, steps, append, &dx, &dy);
  if (start != PathStart::kQueue) return start == PathStart::kArrived;
  std::int64_t n2 = static_cast<std::int64_t>(steps) * steps;
  float ax = static_cast<float>(2.0 * static_cast<double>(dx) / static_cast<double>(n2));
  float ay = static_cast<float>(2.0 * static_cast<double>(dy) / static_cast<double>(n2));
  // Each step is at most twice the distance over the step count, so it fits 32 bits.
  auto stepAt = [&](int k) -> GUIPathStep {
    return {Step(static_cast<std::int64_t>(static_cast<double>(ax) * k)),
            Step(static_cast<std::int64_t>(static_cast<double>(ay) * k))};
  };
  std::int64_t restX = dx;
  std::int64_t restY = dy;
  for (int k = steps - 1; k >= 1; --k) {
    GUIPathStep s = stepAt(k);
    restX -= s.dx;
    restY -= s.dy;
  }
  if (restX != 0 || restY != 0) d_->path.push_back({Step(restX), Step(restY)});
  for (int k = steps - 1; k >= 1; --k) d_->path.push_back(stepAt(k));
  d_->path.push_back({0, 0});
  return true;
}

void GUI::ClearPath() { d_->path.clear(); }

bool GUI::IsMoving() const { return (d_->flags & GUIF_ACTIVE) != 0 && !d_->path.empty(); }

// One step per update; a refused move still uses the step up.
void GUI::TakePathStep() {
  if (d_->path.empty()) return;
  GUIPathStep step = d_->path.front();
  d_->path.pop_front();
  GUIWatch self(this);
  if (step.dx != 0 || step.dy != 0) MoveTo(d_->x + step.dx, d_->y + step.dy);
  if (self && d_->path.empty()) OnPathEnd();
}
