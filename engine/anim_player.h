// Playback of an animation in a control: the frames resolved to texture and effect handles
// once, when the player is built, then advanced one step per update.
#pragma once
#include <cstdint>
#include <deque>

#include "engine/animation.h"

// One resolved frame; its leading fields are an AnimFrameInfo, so it draws as one.
struct AnimFrameItem : AnimFrameInfo {
  std::int32_t offsetX;
  std::int32_t offsetY;
  std::uint32_t method;
  std::uint32_t wait;    // ticks
  std::uint32_t effect;  // effect handle, 0 = silent
};

// The program-wide list of free items: the front one, or a new zeroed one when it is empty.
AnimFrameItem* AllocAnimFrameItem();
// Appends an item to the back of the free list.
void FreeAnimFrameItem(AnimFrameItem* item);

class AnimPlayer {
 public:
  AnimPlayer() = default;
  ~AnimPlayer();
  AnimPlayer(const AnimPlayer&) = delete;
  AnimPlayer& operator=(const AnimPlayer&) = delete;

  // Every item goes back to the free list; the player is as new.
  void Clear();
  // Arms the player without changing the frame. loops 0: not playing; negative: endless;
  // positive: (items / |step|) * loops advances. Sound plays unless mute.
  void Play(int loops, int step, int mute);
  // Play, then frame 0 shown.
  void Restart(int loops, int step, int mute);
  // Shows frame index (taken modulo the item count, so -1 is the last) and plays its effect
  // unless mute or sound is off; answers the index shown (0 without items).
  int SetFrame(int index, int mute, int force);
  // One update: when the current frame's wait has run out, the next frame (index + step).
  void Tick(int mute);
  // The item at the current index, or null.
  AnimFrameItem* GetCurrentFrame() const;
  void ClearChanged() { changed_ = 0; }

  // Building, by the resource manager: the player takes the item.
  void AddFrame(AnimFrameItem* item) { frames_.push_back(item); }
  void SetSize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  void SetClip(std::uint32_t clip) { clip_ = clip; }

  std::uint32_t GetItemCount() const { return static_cast<std::uint32_t>(frames_.size()); }
  const AnimFrameItem* GetItem(std::uint32_t index) const {
    return index < frames_.size() ? frames_[index] : nullptr;
  }
  int width() const { return width_; }
  int height() const { return height_; }
  std::uint32_t clip() const { return clip_; }
  bool soundOn() const { return soundOn_ != 0; }
  bool stopped() const { return stopped_ != 0; }
  bool changed() const { return changed_ != 0; }
  int index() const { return index_; }
  int step() const { return step_; }
  int loopsLeft() const { return loopsLeft_; }
  int wait() const { return wait_; }

 private:
  int ShowFrame(std::int64_t index, int mute, int force);

  std::deque<AnimFrameItem*> frames_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::uint32_t clip_ = 0;
  std::uint32_t soundOn_ = 1;
  std::uint32_t stopped_ = 1;
  std::uint32_t changed_ = 0;
  std::int32_t index_ = 0;
  std::int32_t step_ = 1;
  std::int32_t loopsLeft_ = 0;  // -1 endless, 0 not playing
  std::int32_t wait_ = 0;
};
