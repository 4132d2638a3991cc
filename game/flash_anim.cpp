/*
 * Stops the animation on a right press; Flash commands pass unchanged to the base.
 */
#include "game/flash_anim.h"

void FlashAnim::OnRButton(int, int, MouseState state) {
  if (state == MSTATE_DOWN) Stop();
}

void FlashAnim::OnFlashCommand(std::string* command, std::string* arguments) {
  uiFlashCtrl::OnFlashCommand(command, arguments);
}
