/*
 * Keeps the registration record and the factory in constant-initialised globals, so RegisterGame
 * can run during static initialisation.
 */
#include "room/game_registration.h"

GameRegistration g_GameRegistration = {};

namespace {
GameViewFactory* g_factory = nullptr;
}

// A null reg leaves the stored record as it was, but the factory is replaced on every call, even
// by null.
void RegisterGame(const GameRegistration* reg, GameViewFactory* factory) {
  if (reg != nullptr) g_GameRegistration = *reg;
  g_factory = factory;
}

GameViewFactory* GetGameViewFactory() { return g_factory; }
