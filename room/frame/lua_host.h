// The frame's Lua state: opened with the standard libraries when the host is made and closed
// with it. Nothing loads or runs a script in it.
#pragma once
#include <string>

struct lua_State;

class LuaHost {
 public:
  LuaHost();
  virtual ~LuaHost();
  LuaHost(const LuaHost&) = delete;
  LuaHost& operator=(const LuaHost&) = delete;

  // Null when the state could not be made.
  lua_State* GetState() const { return state_; }

 private:
  lua_State* state_ = nullptr;
  std::string text_;
};
