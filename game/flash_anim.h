// The table's Flash animation: a Flash control that a right press over it ends, when it
// takes input. Its class record is the Flash control's.
#pragma once
#include <string>

#include "ui/flash_ctrl.h"

class FlashAnim : public uiFlashCtrl {
 public:
  FlashAnim() = default;
  // slot 1
  ~FlashAnim() override = default;

  // slot 18: a press stops the play; no GUIN_RBUTTON is sent for any state.
  void OnRButton(int x, int y, MouseState state) override;
  // slot 40: any command ends the play, as in the Flash control.
  void OnFlashCommand(std::string* command, std::string* arguments) override;
};
