// Handle and integer types of the platform interfaces the program was written for.
#pragma once
#include <cstdint>

namespace platform {

struct WindowObject;  // a window of the window layer
struct ModuleObject;  // a loaded library or the program itself

using HWND = WindowObject*;
using HINSTANCE = ModuleObject*;
using HMODULE = ModuleObject*;

using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

}  // namespace platform

namespace platform {
struct IconObject;
struct CursorObject;
using HICON = IconObject*;
using HCURSOR = CursorObject*;
}  // namespace platform
