/*
 * Shows the loading window: a picture with a progress line drawn over it, kept in one global
 * record. CreateLoadingSplash creates the window and sends it WM_INITDIALOG, which builds the
 * font, the picture and the composed screen surface. Later progress messages draw the text into
 * that surface and present it, and WM_PAINT presents it again unchanged. Since the record is
 * global, only one splash can be in use at a time.
 */
#include "room/loading_splash.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "engine/file_data.h"
#include "engine/image/image_formats.h"
#include "engine/runtime.h"
#include "engine/xfont.h"
#include "platform/clock.h"
#include "platform/window/window_present.h"

using namespace platform;

namespace {

constexpr char kProgressText[] = "正在加载资源...";
constexpr char kClassName[] = "LoadingSplash";
constexpr RECT kTextRect = {0, 107, kSplashWidth, kSplashHeight};

// The splash's one record: its window, font, picture and what the window shows.
struct LoadingSplash {
  HWND dialog = nullptr;
  // Null when the font could not be created; the splash then shows the picture without text.
  std::unique_ptr<XFont> font;
  std::unique_ptr<Surface> picture;
  std::unique_ptr<Surface> screen;  // the picture with the progress text drawn over it
};
LoadingSplash g_splash;

// The built-in picture: a felt-green field lit from above, inside a thin gold frame.
std::unique_ptr<Surface> BuiltInPicture() {
  auto picture = std::make_unique<Surface>(kSplashWidth, kSplashHeight, 0xFF000000);
  for (int y = 0; y < kSplashHeight; ++y) {
    for (int x = 0; x < kSplashWidth; ++x) {
      int dx = x - kSplashWidth / 2;
      int dy = y - kSplashHeight / 3;
      // Brightness peaks at 120 and loses 1 for every 90 of squared distance: 30 pixels away gives
      // 120 - 900 / 90 = 110, and from 90 pixels on it stays at the floor of 30. The floor also
      // keeps the value from going negative, which would spill into the other colour channels. At
      // 120 the pixel gets red 24, green 120, blue 40.
      int light = 120 - (dx * dx + dy * dy) / 90;
      if (light < 30) light = 30;
      ARGB green = 0xFF000000u | (static_cast<ARGB>(light / 5) << 16) | (static_cast<ARGB>(light) << 8) |
                   static_cast<ARGB>(light / 3);
      picture->FillRect(x, y, 1, 1, green);
    }
  }
  picture->DrawRect(2, 2, kSplashWidth - 4, kSplashHeight - 4, 0xFFC8A040);
  return picture;
}

// Never answers null: a missing path, an unreadable file or a failed decode all lead to the
// built-in picture, so OnInitDialog can blit the result unchecked.
std::unique_ptr<Surface> LoadPicture() {
  const char* path = MakePath("dlg_loading.bmp");
  std::uint32_t size = 0;
  void* data = path ? ReadWholeFile(path, &size) : nullptr;
  std::unique_ptr<Surface> picture(data ? ReadBMP(data, size) : nullptr);
  FreeFileData(data);
  return picture ? std::move(picture) : BuiltInPicture();
}

void Present() {
  if (!g_splash.screen) return;
  PixelBuffer buffer{g_splash.screen->GetPixels(), g_splash.screen->GetPitch(), g_splash.screen->GetWidth(),
                     g_splash.screen->GetHeight()};
  PresentToWindow(g_splash.dialog, buffer, RECT{0, 0, kSplashWidth, kSplashHeight}, POINT{0, 0});
}

// Centred in rect, black first, then white one pixel up and left, so the text has a shadow.
void DrawProgressText() {
  Surface* screen = g_splash.screen.get();
  XFont* font = g_splash.font.get();
  if (screen == nullptr || font == nullptr) return;
  SIZE extent = font->GetTextExtent(kProgressText);
  int x = kTextRect.left + (kTextRect.right - kTextRect.left - extent.cx) / 2;
  RECT clip = kTextRect;
  font->SetColor(0xFF000000);
  font->DrawText(screen, x, kTextRect.top, kProgressText, &clip);
  // The clip moves with the text, so the white copy is cut at the same places as the black one.
  RECT shadowed = {clip.left - 1, clip.top - 1, clip.right - 1, clip.bottom - 1};
  font->SetColor(0xFFFFFFFF);
  font->DrawText(screen, x - 1, kTextRect.top - 1, kProgressText, &shadowed);
}

void OnInitDialog(HWND hwnd) {
  g_splash.dialog = hwnd;
  LOGFONTA lf{};
  lf.lfHeight = 12;
  lf.lfWeight = 400;
  lf.lfCharSet = GB2312_CHARSET;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "宋体");
  g_splash.font = std::make_unique<XFont>();
  if (!g_splash.font->Create(&lf, 0, 0)) g_splash.font.reset();
  g_splash.picture = LoadPicture();
  g_splash.screen = std::make_unique<Surface>(kSplashWidth, kSplashHeight, 0xFF000000);
  // The surface starts as opaque black, which remains wherever the picture does not cover it.
  g_splash.screen->Blit(0, 0, g_splash.picture.get(), 0, 0, kSplashWidth, kSplashHeight);
  SetWindowPos(hwnd, HWND_TOP, 0, 0, kSplashWidth, kSplashHeight, SWP_NOMOVE | SWP_NOZORDER);
}

// The result of SplashDlgProc is ignored and DefWindowProc sees every message, including those
// handled there.
LRESULT SplashWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  SplashDlgProc(hwnd, message, wParam, lParam);
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

LRESULT SplashDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(hwnd);
      break;
    case WM_PAINT:
      Present();
      break;
    case WM_SPLASH_PROGRESS:
    case WM_SPLASH_PROGRESS + 1:
      // Lets a pending paint go out before the text is added. The text then stays in the screen
      // surface, so later paints show it without drawing it again.
      UpdateWindow(hwnd);
      DrawProgressText();
      Present();
      Sleep(1);
      break;
    default:
      break;
  }
  return 0;
}

HWND CreateLoadingSplash() {
  // Stays false when registration fails, so the next call tries again; after a success the class
  // is not registered twice.
  static bool registered = false;
  if (!registered) {
    WNDCLASSEX wc{};
    wc.lpfnWndProc = SplashWindowProc;
    wc.hInstance = GetModuleInstance();
    wc.lpszClassName = kClassName;
    registered = RegisterClassEx(&wc);
  }
  // Created without WS_VISIBLE, so the window stays hidden until its user positions and shows it.
  HWND hwnd = CreateWindowEx(0, kClassName, "", WS_POPUP | WS_SYSMENU, 0, 0, kSplashWidth, kSplashHeight,
                             nullptr, nullptr, GetModuleInstance(), nullptr);
  // The system sends WM_INITDIALOG only to dialogs, and this is a plain window. Without this call
  // there would be no screen surface and Present would return at once.
  if (hwnd != nullptr) SendMessage(hwnd, WM_INITDIALOG, 0, 0);
  return hwnd;
}
