/*
 * Opens the Lua state with its libraries and closes it again; a failed state stays null
 * throughout.
 */
#include "room/frame/lua_host.h"

#include <lua.hpp>

#include "engine/runtime.h"

LuaHost::LuaHost() : state_(luaL_newstate()) {
  if (state_ == nullptr) {
    EngineLog(LOG_INFO, "Lua state could not be made");
    return;
  }
  luaL_openlibs(state_);
}

LuaHost::~LuaHost() {
  if (state_ != nullptr) lua_close(state_);
}
