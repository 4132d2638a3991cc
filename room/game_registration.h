// The record through which the card game registers itself with the room client, and the
// factory through which the room frame creates the game's view.
#pragma once
#include <cstdint>

#include "engine/runtime.h"
#include "platform/types.h"

class GameViewBase;

struct GameRegistration {
  char resourceXml[MAX_PATH];
  char title[MAX_PATH];
  platform::HICON icon;
  platform::HICON iconSm;
  platform::HCURSOR cursor;
  std::uint32_t reserved0;
  std::uint32_t reserved1;
  std::uint32_t titleHeight;
  std::uint32_t sideWidth;
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t adHeight;
  std::uint32_t soundOn;
  std::uint32_t noLogger;
  std::uint32_t engineReserved;
  std::uint32_t maxSeats;
  platform::HWND splash;
};

struct GameViewFactory {
  GameViewBase* (*create)();
};

// The room client's copy of the registration; every reader reads this copy.
extern GameRegistration g_GameRegistration;

// Copies the record and keeps the factory. Called once, during static initialisation.
void RegisterGame(const GameRegistration* reg, GameViewFactory* factory);
GameViewFactory* GetGameViewFactory();
