/*
 * Steps an animation through its frames, one Tick per update, and recycles frame items through a
 * shared free list. Play sets the step, sound and remaining count; Tick counts the wait down;
 * ShowFrame moves the index, reloads the wait, raises the change flag and starts the effect. A
 * player owns its items until Clear hands them back.
 */
#include "engine/anim_player.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

#include "engine/sound.h"

namespace {

// Items are recycled rather than freed, so rebuilding a control's image allocates nothing
// once enough are free; the ones left are deleted at exit.
std::deque<std::unique_ptr<AnimFrameItem>>& FreeItems() {
  static std::deque<std::unique_ptr<AnimFrameItem>> items;
  return items;
}

std::int32_t ClampToInt32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

AnimFrameItem* AllocAnimFrameItem() {
  auto& items = FreeItems();
  if (items.empty()) return new AnimFrameItem{};
  // release must come before pop_front, which would otherwise delete the item along with its
  // unique_ptr. A recycled item keeps its old field values, so the caller has to fill in all of
  // them.
  AnimFrameItem* item = items.front().release();
  items.pop_front();
  return item;
}

void FreeAnimFrameItem(AnimFrameItem* item) {
  if (item != nullptr) FreeItems().emplace_back(item);
}

AnimPlayer::~AnimPlayer() { Clear(); }

void AnimPlayer::Clear() {
  for (AnimFrameItem* item : frames_) FreeAnimFrameItem(item);
  frames_.clear();
  width_ = 0;
  height_ = 0;
  clip_ = 0;
  soundOn_ = 1;
  stopped_ = 1;
  changed_ = 0;
  index_ = 0;
  step_ = 1;
  loopsLeft_ = 0;
  wait_ = 0;
}

void AnimPlayer::Play(int loops, int step, int mute) {
  if (frames_.empty()) return;
  if (loops == 0) {
    loopsLeft_ = 0;
  } else if (loops < 0) {
    loopsLeft_ = -1;
  } else {
    // A step of 0 never moves the frame; it counts as 1 here, so the player still runs out.
    std::int64_t stride = std::max<std::int64_t>(std::llabs(static_cast<std::int64_t>(step)), 1);
    // The division comes first and drops the remainder: 10 frames at step 3 for 2 loops give 10 /
    // 3 * 2 = 6.
    loopsLeft_ = ClampToInt32(static_cast<std::int64_t>(frames_.size()) / stride * loops);
  }
  step_ = step;
  soundOn_ = mute ? 0 : 1;
  stopped_ = loopsLeft_ == 0 ? 1 : 0;
}

void AnimPlayer::Restart(int loops, int step, int mute) {
  Play(loops, step, mute);
  // Forced, so the change flag is raised even when frame 0 is already showing; this also reloads
  // the wait, which Play leaves alone.
  SetFrame(0, mute, 1);
}

int AnimPlayer::SetFrame(int index, int mute, int force) { return ShowFrame(index, mute, force); }

int AnimPlayer::ShowFrame(std::int64_t index, int mute, int force) {
  if (frames_.empty()) return 0;
  std::int64_t count = static_cast<std::int64_t>(frames_.size());
  // The second modulo brings negative indexes into range: with 5 frames, -1 gives (-1 + 5) % 5 =
  // 4.
  std::int32_t shown = static_cast<std::int32_t>(((index % count) + count) % count);
  // Raised, never lowered here: a change not yet drawn stays pending until ClearChanged.
  if (force || shown != index_) changed_ = 1;
  index_ = shown;
  const AnimFrameItem* item = frames_[static_cast<std::size_t>(shown)];
  // The item's wait is unsigned; a plain cast could turn a huge one negative and make the frame
  // expire at once.
  wait_ = ClampToInt32(item->wait);
  if (!mute && soundOn_ && item->effect != 0) PlayEffectDefault(item->effect);
  return shown;
}

void AnimPlayer::Tick(int mute) {
  if (loopsLeft_ == 0 || stopped_ || index_ < 0 || static_cast<std::size_t>(index_) >= frames_.size()) return;
  // The test uses the value before the decrement, so a wait of 2 keeps the frame for 3 ticks.
  std::int32_t before = wait_;
  wait_ = before - 1;
  if (before >= 1) return;
  wait_ = 0;
  if (loopsLeft_ > 0) --loopsLeft_;
  // The expiry that brings the count to 0 shows no new frame, so playback ends on the frame
  // already displayed.
  if (loopsLeft_ != 0) ShowFrame(static_cast<std::int64_t>(index_) + step_, mute, 0);
}

AnimFrameItem* AnimPlayer::GetCurrentFrame() const {
  if (index_ < 0 || static_cast<std::size_t>(index_) >= frames_.size()) return nullptr;
  return frames_[static_cast<std::size_t>(index_)];
}
