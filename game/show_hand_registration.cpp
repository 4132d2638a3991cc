// The card game registers itself with the room client before the program's entry runs.
#include <cstring>

#include "game/table/game_table.h"
#include "room/game_registration.h"

namespace {

// The room frame creates the table through this.
GameViewFactory g_tableFactory = {&CreateGameTable};

GameRegistration MakeRegistration() {
  GameRegistration reg{};
  std::strcpy(reg.resourceXml, "resource.xml");
  std::strcpy(reg.title, "新");
  reg.reserved0 = 0;
  reg.reserved1 = 30;
  reg.titleHeight = 28;
  reg.sideWidth = 232;
  reg.width = 1024;
  reg.height = 768;
  reg.adHeight = 165;
  reg.soundOn = 1;
  reg.noLogger = 0;
  reg.engineReserved = 0;
  reg.maxSeats = 4;
  return reg;
}

// Icons, cursor and the splash window are left to the entry: no window system may be touched
// before it runs, and the splash needs the program folder to find its picture.
const bool g_registered = [] {
  GameRegistration reg = MakeRegistration();
  RegisterGame(&reg, &g_tableFactory);
  return true;
}();

}  // namespace
