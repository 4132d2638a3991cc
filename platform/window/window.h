// Windows, their procedures, the message queue of each thread and timers, with the numbers
// and behaviour of the desktop interfaces the program was written for. Top-level windows are
// SDL windows; a child window is a rectangle of its top-level window (web views live in them).
//
// Thread safety: PostMessage, PostThreadMessage, SendMessage, IsWindow and the Get* queries may
// be called from any thread. Everything else acts for the thread that created the window.
// Messages come out of the queue already translated (WM_CHAR, WM_IME_CHAR), so a loop only
// peeks and dispatches.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "platform/window/window_geometry.h"

namespace platform {

using BOOL = int;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Window messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_IME_STARTCOMPOSITION = 0x010D;
inline constexpr UINT WM_IME_ENDCOMPOSITION = 0x010E;
inline constexpr UINT WM_IME_COMPOSITION = 0x010F;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_CTLCOLOREDIT = 0x0133;
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_MOUSELAST = 0x020A;
inline constexpr UINT WM_PARENTNOTIFY = 0x0210;
inline constexpr UINT WM_IME_SETCONTEXT = 0x0281;
inline constexpr UINT WM_IME_NOTIFY = 0x0282;
inline constexpr UINT WM_IME_CONTROL = 0x0283;
inline constexpr UINT WM_IME_COMPOSITIONFULL = 0x0284;
inline constexpr UINT WM_IME_SELECT = 0x0285;
inline constexpr UINT WM_IME_CHAR = 0x0286;
inline constexpr UINT WM_IME_REQUEST = 0x0288;
inline constexpr UINT WM_IME_KEYDOWN = 0x0290;
inline constexpr UINT WM_IME_KEYUP = 0x0291;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// wParam of WM_ACTIVATE, WM_SIZE; hit-test codes of WM_NCLBUTTONDOWN.
inline constexpr WPARAM WA_INACTIVE = 0;
inline constexpr WPARAM WA_ACTIVE = 1;
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;
inline constexpr WPARAM HTCLIENT = 1;
inline constexpr WPARAM HTCAPTION = 2;

// Mouse key flags in wParam of the mouse messages.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;
inline constexpr int WHEEL_DELTA = 120;

// Window and class styles.
inline constexpr DWORD WS_POPUP = 0x80000000u;
inline constexpr DWORD WS_CHILD = 0x40000000u;
inline constexpr DWORD WS_MINIMIZE = 0x20000000u;
inline constexpr DWORD WS_VISIBLE = 0x10000000u;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000u;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000u;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000u;
inline constexpr DWORD WS_CAPTION = 0x00C00000u;
inline constexpr DWORD WS_BORDER = 0x00800000u;
inline constexpr DWORD WS_SYSMENU = 0x00080000u;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000u;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000u;
inline constexpr UINT CS_DBLCLKS = 0x0008;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// SetWindowPos flags and insert-after handles.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline const HWND HWND_TOP = nullptr;
// Parent of a message-only window: it has a queue and a procedure but nothing on screen.
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-3));

// PeekMessage, Get/SetWindowLongPtr, GetSystemMetrics, SystemParametersInfo, LoadCursor.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWLP_USERDATA = -21;
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr UINT SPI_GETWORKAREA = 0x0030;
inline constexpr int IDC_ARROW = 32512;
inline constexpr int IDC_IBEAM = 32513;
inline constexpr int IDC_WAIT = 32514;
inline constexpr int IDC_HAND = 32649;

constexpr WPARAM MAKEWPARAM(unsigned low, unsigned high) {
  return static_cast<WPARAM>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
constexpr LPARAM MAKELPARAM(unsigned low, unsigned high) {
  return static_cast<LPARAM>(static_cast<std::uint32_t>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16)));
}
constexpr unsigned LOWORD(std::uintptr_t v) { return static_cast<unsigned>(v & 0xFFFFu); }
constexpr unsigned HIWORD(std::uintptr_t v) { return static_cast<unsigned>((v >> 16) & 0xFFFFu); }
// The signed coordinates packed into lParam of the mouse messages.
constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<std::int16_t>(l & 0xFFFF); }
constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<std::int16_t>((l >> 16) & 0xFFFF); }
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM w) { return static_cast<std::int16_t>((w >> 16) & 0xFFFF); }

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;  // cursor position (screen) when the message was queued
};

struct WNDCLASSEX {
  UINT style;  // CS_DBLCLKS or 0
  WNDPROC lpfnWndProc;
  HINSTANCE hInstance;
  const char* lpszClassName;
};

// lParam of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCT {
  void* lpCreateParams;
  HWND hwndParent;
  int x, y, cx, cy;
  DWORD style;
  const char* lpszName;
  const char* lpszClass;
};

// lParam of WM_WINDOWPOSCHANGED.
struct WINDOWPOS {
  HWND hwnd;
  int x, y, cx, cy;
  UINT flags;
};

// Classes. "static" is predefined (its procedure is DefWindowProc). Registering a name twice fails.
bool RegisterClassEx(const WNDCLASSEX* wc);

// Creates a window on the calling thread. title is GBK. Without WS_CHILD the window is an SDL
// window at (x, y) on the screen, width x height, borderless unless WS_CAPTION is given (the
// program draws its own caption); a parent given then is its owner. WS_CHILD makes a rectangle
// in the parent's client area; HWND_MESSAGE as parent a message-only window. Sends
// WM_NCCREATE (0 fails the creation) and WM_CREATE (-1 fails it), then shows the window when
// WS_VISIBLE is given. A failure answers null.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                    int width, int height, HWND parent, void* menu, HINSTANCE instance, void* param);

// Destroys the window and its children: WM_DESTROY to the window, then to its children, then
// WM_NCDESTROY from the children up. Its timers go, sends waiting for it answer 0.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);
// WM_NCCREATE answers 1; WM_CLOSE destroys the window; WM_WINDOWPOSCHANGED sends WM_MOVE and
// WM_SIZE for what changed; WM_NCLBUTTONDOWN with HTCAPTION starts a drag of the top-level
// window that follows the cursor while the left button stays down (that release is not
// delivered); everything else answers 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetParent(HWND hwnd);
std::intptr_t GetWindowLongPtr(HWND hwnd, int index);
// Answers the previous value. GWL_STYLE cannot be set.
std::intptr_t SetWindowLongPtr(HWND hwnd, int index, std::intptr_t value);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The message queue. Each thread has its own, made when it first needs one.
DWORD GetCurrentThreadId();
// A null hwnd posts to the calling thread's queue. False when the window is gone or its queue
// already holds 10000 posted messages.
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
bool PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// On the window's thread the procedure is called directly. From another thread the call waits
// until the window's thread took it out of its queue and handled it, and answers 0 at once
// when the window is gone, its thread ended or its thread took WM_QUIT (its loop is over, and
// a thread that shuts down must not wait for one that waits for it).
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Handles waiting sends first, then answers posted and input messages in order, then WM_QUIT
// (after PostQuitMessage), WM_PAINT for invalidated windows and WM_TIMER for due timers.
// Taking WM_PAINT validates the window, so procedures need no BeginPaint.
// hwnd null takes any message of the thread; min = max = 0 takes every number.
bool PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove);
// Waits until this thread may have a message (posted or sent, quit, input or window events,
// a due timer) or milliseconds have passed, without taking it.
void WaitForMessage(std::uint32_t milliseconds);
// Waits for a message; answers false for WM_QUIT.
bool GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max);
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(int exitCode);

// Timers of a window: WM_TIMER (wParam = id) once `milliseconds` have passed and nothing else
// waits in the queue, then again `milliseconds` after it was taken. Setting an id again
// restarts it. Answers id, or 0 for a window that is not the calling thread's.
std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, UINT milliseconds);
bool KillTimer(HWND hwnd, std::uintptr_t id);

// Showing, placing and stacking.
bool ShowWindow(HWND hwnd, int command);  // answers whether it was visible before
bool IsWindowVisible(HWND hwnd);
bool IsIconic(HWND hwnd);
bool IsZoomed(HWND hwnd);
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint);
bool OpenIcon(HWND hwnd);  // restores a minimised window
bool BringWindowToTop(HWND hwnd);
bool SetForegroundWindow(HWND hwnd);
bool GetWindowRect(HWND hwnd, RECT* rect);  // screen coordinates
bool GetClientRect(HWND hwnd, RECT* rect);  // (0, 0, width, height)
// Our top-level windows have no frame: the window rectangle is the client rectangle.
bool AdjustWindowRectEx(RECT* rect, DWORD style, bool menu, DWORD exStyle);
bool ScreenToClient(HWND hwnd, POINT* point);
bool ClientToScreen(HWND hwnd, POINT* point);
// text is GBK.
bool SetWindowText(HWND hwnd, const char* text);
bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase);
// Sends WM_PAINT now when the window is visible and invalidated.
bool UpdateWindow(HWND hwnd);

// Keyboard focus and mouse capture (of the calling thread's windows).
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetCapture(HWND hwnd);
bool ReleaseCapture();
HWND GetCapture();

// The cursor.
bool GetCursorPos(POINT* point);
// The deepest visible window of ours at a screen point: a child rectangle before its parent;
// null where none is, or where the cursor is and another program's window covers ours.
HWND WindowFromPoint(POINT point);
HCURSOR LoadCursor(HINSTANCE instance, int id);  // the system cursors IDC_*; instance null
HCURSOR SetCursor(HCURSOR cursor);                // answers the previous one
HCURSOR GetCursor();

// Why no window can be made: the display that could not be opened, named in a line for the
// log; null while windows can be made. Unless SDL_VIDEODRIVER names it, a driver that shows
// nothing never stands in for a display.
const char* DisplayProblem();

// The screen: SM_CXSCREEN, SM_CYSCREEN; SPI_GETWORKAREA fills a RECT (the usable desktop).
int GetSystemMetrics(int index);
bool SystemParametersInfo(UINT action, UINT uiParam, void* pvParam, UINT winIni);

}  // namespace platform
