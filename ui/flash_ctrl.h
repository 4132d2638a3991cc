// A control that plays a movie through an engine show for a limited time and hides itself
// when the time is up or the movie sends a command.
#pragma once
#include <cstdint>
#include <string>

#include "engine/handle_pool.h"
#include "ui/gui/gui.h"

class uiFlashCtrl : public GUI {
 public:
  uiFlashCtrl();
  // Releases the show.
  ~uiFlashCtrl() override;

  static const ClassInfo kClassInfo;
  const ClassInfo* GetClassInfo() const override;

  // slot 4: the control starts hidden and not updated.
  bool OnCreate(int width, int height) override;
  // slot 6: one pending movie command per update and the end of the play time; the base
  // update is not called, so the control neither animates an image nor follows a path.
  bool OnUpdate(float seconds) override;
  // slot 7: queues the show every frame while it plays; an ended play stops the movie and
  // hides the control.
  bool OnDraw(int x, int y, int width, int height) override;

  // ---- own virtual operations ----
  // slot 40: a command the movie sent; any command ends the play.
  virtual void OnFlashCommand(std::string* command, std::string* arguments);

  // Opens the movie at the control's size and shows the control for the play time.
  // Quality 0 "Low", 1 "Medium", anything else "High". False when no show can be made.
  bool Play(const char* movie, std::uint8_t quality, bool rewind, bool loop);
  // The control hides at its next draw.
  bool Stop();

  HSHOW GetShowHandle() const { return show_; }
  std::uint32_t GetDuration() const { return duration_; }
  std::uint32_t GetEndTick() const { return endTick_; }

 private:
  HSHOW show_ = 0;
  std::uint32_t duration_ = 10;  // seconds of one play
  std::uint32_t endTick_ = 0;    // when the play ends; 0: not playing
};
