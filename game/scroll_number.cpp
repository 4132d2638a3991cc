/*
 * Rolls a strip of digit cells behind a clipped window. SetDigit jumps straight to a digit; RollTo
 * starts a path on the strip and, when the target is not above the starting digit, queues a second
 * leg that OnNotify begins once the first path ends. The stored digit is already the target while
 * the strip still moves. Whatever cancels a roll must also empty the queue, or a stale leg would
 * start at a later path's end.
 */
#include "game/scroll_number.h"

#include <new>

#include "engine/painter.h"

namespace {

// Path steps per cell rolled.
constexpr int kStepsPerCell = 2;

}  // namespace

bool ScrollNumber::OnCreate(int, int) {
  auto* strip = new (std::nothrow) GUI;
  if (strip == nullptr) return false;
  if (!strip->CreateFromTexture("数字", "ScrollNumber", 0, 0, 0, 0, nullptr, 0) || !AddChild(strip, 0, 0)) {
    delete strip;
    return false;
  }
  strip_ = strip;
  strip_->EnableInput(false);
  strip_->MoveTo(0, CellY(0));
  return true;
}

int ScrollNumber::CellY(std::uint32_t cell) const {
  // For a strip of eleven cells, 143 high, cell 0 gives -130 and cell 10 gives 0, so higher digits
  // lie further down.
  return static_cast<int>(cell + 1) * kCellHeight - strip_->GetHeight();
}

std::uint32_t ScrollNumber::SetDigit(std::uint32_t value) {
  if (strip_ == nullptr) return digit_;
  const std::uint32_t digit = value % 10;
  const std::uint32_t previous = digit_;
  queue_.clear();
  strip_->ClearPath();
  strip_->MoveTo(strip_->GetX(), CellY(digit));
  digit_ = digit;
  return previous;
}

std::uint32_t ScrollNumber::RollTo(std::uint32_t value) {
  if (strip_ == nullptr) return digit_;
  const std::uint32_t digit = value % 10;
  std::uint32_t from = digit_;
  // A roll cut short may leave the strip between two cells, so the new roll starts afresh from the
  // lower 0.
  if (strip_->IsMoving()) {
    from = 0;
    strip_->MoveTo(0, CellY(0));
    queue_.clear();
  }
  const int x = strip_->GetX();
  const int y = strip_->GetY();
  if (digit > from) {
    const int cells = static_cast<int>(digit - from);
    strip_->MoveLinear(x, y + cells * kCellHeight, cells * kStepsPerCell, false);
    queue_.clear();
  } else {
    // Up to the upper 0, then on from the lower 0, which looks the same.
    const int cells = static_cast<int>(10 - from);
    // From 7 to 2, the strip rolls 3 cells in 6 steps to the upper 0, then jumps to the lower 0
    // and rolls 2 cells in 4 steps. For a target of 0 the queued leg has no steps and only jumps.
    strip_->MoveLinear(x, y + cells * kCellHeight, cells * kStepsPerCell, false);
    queue_.push_back({x, CellY(0), x, CellY(digit), static_cast<std::int32_t>(digit) * kStepsPerCell});
  }
  digit_ = digit;
  return from;
}

std::uint32_t ScrollNumber::OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM, platform::LPARAM) {
  if (code != GUIN_PATHEND || sender == nullptr || sender != strip_ || queue_.empty()) return 0;
  const RollMove move = queue_.front();
  queue_.pop_front();
  strip_->MoveTo(move.jumpX, move.jumpY);
  if (move.steps > 0) strip_->MoveLinear(move.targetX, move.targetY, move.steps, true);
  return 0;
}

bool ScrollNumber::OnDraw(int x, int y, int width, int height) {
  platform::RECT area;
  Invalidate(&area, nullptr, true);
  Painter* painter = GetPainter();
  if (painter != nullptr) painter->SetClip(x, y, width, height);
  GUIWatch self(this);
  GUI::OnDraw(x, y, width, height);
  if (self) RenderChildren();
  // This uses the local painter and no member, so it can run even when the watch no longer holds.
  if (painter != nullptr) painter->SetClip(0, 0, 0, 0);
  return false;
}
