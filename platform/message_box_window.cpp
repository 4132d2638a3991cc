#include "platform/message_box_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/gbk.h"
#include "platform/glyph_font.h"
#include "platform/message_box.h"
#include "platform/window/window_caption.h"

namespace platform {
namespace {

constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kIconGap = 12;
constexpr int kMaxTextWidth = 420;
constexpr int kMinWidth = 200;
constexpr int kLineGap = 3;
constexpr int kPanelHeight = 48;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr char kButtonLabel[] = "确定";
constexpr char kFace[] = "宋体";

constexpr std::uint32_t kPaper = 0xFFFFFFFF;
constexpr std::uint32_t kPanel = 0xFFF0F0F0;
constexpr std::uint32_t kInk = 0xFF000000;
constexpr std::uint32_t kButtonFace = 0xFFE1E1E1;
constexpr std::uint32_t kButtonEdge = 0xFFADADAD;

struct Icon {
  UINT type;
  std::uint32_t disc;
  std::uint32_t markColour;
  const char* mark;  // GBK
};
constexpr Icon kIcons[] = {
    {MB_ICONHAND, 0xFFE81123, 0xFFFFFFFF, "×"},
    {MB_ICONEXCLAMATION, 0xFFFFB900, 0xFF000000, "!"},
};

const Icon* IconOf(UINT type) {
  for (const Icon& icon : kIcons) {
    if ((type & 0xF0) == icon.type) return &icon;
  }
  return nullptr;
}

std::unique_ptr<GlyphFont> OpenFont(int emHeight, std::int32_t weight) {
  LOGFONTA lf{};
  lf.lfHeight = -emHeight;
  lf.lfWeight = weight;
  lf.lfCharSet = GB2312_CHARSET;
  std::memcpy(lf.lfFaceName, kFace, sizeof kFace);
  return GlyphFont::Create(lf);
}

// The character at p as the glyph interface codes it: a byte, or (lead << 8) | trail.
UINT CodeAt(const char* p) {
  const auto lead = static_cast<unsigned char>(p[0]);
  if (gbk::NextChar(p) - p == 2) return (lead << 8) | static_cast<unsigned char>(p[1]);
  return lead;
}

int Advance(GlyphFont& font, UINT code) {
  GLYPHMETRICS gm{};
  if (font.GetGlyphOutline(code, GGO_GRAY8_BITMAP, &gm, 0, nullptr) == GDI_ERROR) {
    return font.GetTextMetrics().tmAveCharWidth;
  }
  return gm.gmCellIncX;
}

int TextWidth(GlyphFont& font, const std::string& text) {
  int width = 0;
  for (const char* p = text.c_str(); *p != '\0'; p = gbk::NextChar(p)) width += Advance(font, CodeAt(p));
  return width;
}

struct Line {
  std::string text;  // GBK
  int width = 0;
};

// Lines of at most maxWidth pixels, broken after the last blank that fits, else before the
// character that does not.
std::vector<Line> WrapText(GlyphFont& font, const char* text, int maxWidth) {
  std::vector<Line> lines(1);
  std::size_t blankAt = std::string::npos;  // in the last line
  int widthBeforeBlank = 0;
  int widthAfterBlank = 0;
  for (const char* p = text; *p != '\0'; p = gbk::NextChar(p)) {
    if (*p == '\r') continue;
    const int advance = *p == '\n' ? 0 : Advance(font, CodeAt(p));
    const bool overflows = lines.back().width + advance > maxWidth && !lines.back().text.empty();
    if (*p == '\n' || (*p == ' ' && overflows)) {
      lines.emplace_back();
      blankAt = std::string::npos;
      continue;
    }
    if (overflows) {
      Line rest;
      Line& full = lines.back();
      if (blankAt != std::string::npos) {
        rest.text = full.text.substr(blankAt + 1);
        rest.width = full.width - widthAfterBlank;
        full.text.resize(blankAt);
        full.width = widthBeforeBlank;
      }
      lines.push_back(std::move(rest));
      blankAt = std::string::npos;
    }
    Line& line = lines.back();
    if (*p == ' ') {
      blankAt = line.text.size();
      widthBeforeBlank = line.width;
      widthAfterBlank = line.width + advance;
    }
    line.text.append(p, gbk::NextChar(p));
    line.width += advance;
  }
  return lines;
}

void Fill(MessageBoxPicture* picture, const RECT& r, std::uint32_t colour) {
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, picture->height); ++y) {
    std::fill(picture->pixels.begin() + y * picture->width + std::max(r.left, 0),
              picture->pixels.begin() + y * picture->width + std::min(r.right, picture->width), colour);
  }
}

// colour over the pixel at level 0 (nothing) to 64 (all).
void Blend(MessageBoxPicture* picture, int x, int y, std::uint32_t colour, int level) {
  if (x < 0 || y < 0 || x >= picture->width || y >= picture->height) return;
  std::uint32_t& pixel = picture->pixels[static_cast<std::size_t>(y) * picture->width + x];
  std::uint32_t mixed = 0xFF000000;
  for (int shift = 0; shift < 24; shift += 8) {
    const int under = static_cast<int>((pixel >> shift) & 0xFF);
    const int over = static_cast<int>((colour >> shift) & 0xFF);
    mixed |= static_cast<std::uint32_t>(under + (over - under) * level / 64) << shift;
  }
  pixel = mixed;
}

// The glyph with its pen at penX on the baseline; with centred, its black box centred on
// (penX, baseline) instead.
void DrawGlyph(GlyphFont& font, UINT code, int penX, int baseline, std::uint32_t colour, bool centred,
               MessageBoxPicture* picture) {
  GLYPHMETRICS gm{};
  const DWORD size = font.GetGlyphOutline(code, GGO_GRAY8_BITMAP, &gm, 0, nullptr);
  if (size == GDI_ERROR || size == 0) return;
  std::vector<std::uint8_t> levels(size);
  if (font.GetGlyphOutline(code, GGO_GRAY8_BITMAP, &gm, size, levels.data()) == GDI_ERROR) return;
  const int width = static_cast<int>(gm.gmBlackBoxX);
  const int rows = static_cast<int>(gm.gmBlackBoxY);
  const int pitch = (width + 3) & ~3;
  const int left = centred ? penX - width / 2 : penX + gm.gmptGlyphOrigin.x;
  const int top = centred ? baseline - rows / 2 : baseline - gm.gmptGlyphOrigin.y;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < width; ++column) {
      const int level = levels[static_cast<std::size_t>(row) * pitch + column];
      if (level != 0) Blend(picture, left + column, top + row, colour, level);
    }
  }
}

void DrawText(GlyphFont& font, const std::string& text, int x, int top, std::uint32_t colour,
              MessageBoxPicture* picture) {
  const int baseline = top + font.GetTextMetrics().tmAscent;
  for (const char* p = text.c_str(); *p != '\0'; p = gbk::NextChar(p)) {
    DrawGlyph(font, CodeAt(p), x, baseline, colour, false, picture);
    x += Advance(font, CodeAt(p));
  }
}

void DrawIcon(const Icon& icon, GlyphFont& markFont, MessageBoxPicture* picture) {
  const int centre = kMargin + kIconSize / 2;
  const int radius = kIconSize / 2;
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      const int dx = 2 * x + 1 - kIconSize;
      const int dy = 2 * y + 1 - kIconSize;
      if (dx * dx + dy * dy <= 4 * radius * radius) Blend(picture, kMargin + x, kMargin + y, icon.disc, 64);
    }
  }
  DrawGlyph(markFont, CodeAt(icon.mark), centre, centre, icon.markColour, true, picture);
}

void DrawButton(GlyphFont& font, const RECT& r, MessageBoxPicture* picture) {
  Fill(picture, r, kButtonEdge);
  Fill(picture, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kButtonFace);
  const int labelWidth = TextWidth(font, kButtonLabel);
  const int top = r.top + (kButtonHeight - font.GetTextMetrics().tmHeight) / 2;
  DrawText(font, kButtonLabel, r.left + (kButtonWidth - labelWidth) / 2, top, kInk, picture);
}

// Frees what SDL made, in reverse order, on every way out of the window's loop.
struct SdlWindow {
  SDL_Window* window = nullptr;
  SDL_Surface* picture = nullptr;
  ~SdlWindow() {
    if (picture != nullptr) SDL_FreeSurface(picture);
    if (window != nullptr) SDL_DestroyWindow(window);
  }
};

void Present(const SdlWindow& box) {
  SDL_Surface* screen = SDL_GetWindowSurface(box.window);
  if (screen == nullptr) return;
  SDL_BlitSurface(box.picture, nullptr, screen, nullptr);
  SDL_UpdateWindowSurface(box.window);
}

bool ClosesTheBox(SDL_Keycode key) {
  return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE || key == SDLK_ESCAPE;
}

bool OnTheButton(const MessageBoxPicture& picture, const SDL_MouseButtonEvent& button) {
  return button.button == SDL_BUTTON_LEFT && PtInRect(picture.button, POINT{button.x, button.y});
}

int RunWindow(MessageBoxPicture& picture, const std::string& captionUtf8) {
  SdlWindow box;
  box.window = SDL_CreateWindow(captionUtf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, picture.width,
                                picture.height, SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
  if (box.window == nullptr) return -1;
  SetWindowCaption(box.window, captionUtf8);
  box.picture = SDL_CreateRGBSurfaceWithFormatFrom(picture.pixels.data(), picture.width, picture.height, 32,
                                                   picture.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (box.picture == nullptr) return -1;
  SDL_SetSurfaceBlendMode(box.picture, SDL_BLENDMODE_NONE);
  SDL_RaiseWindow(box.window);
  Present(box);

  bool pressed = false;  // the button was pressed and not yet released
  SDL_Event event;
  while (SDL_WaitEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        return 0;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return 0;
        Present(box);
        break;
      case SDL_KEYDOWN:
        if (ClosesTheBox(event.key.keysym.sym)) return 0;
        break;
      case SDL_MOUSEBUTTONDOWN:
        pressed = OnTheButton(picture, event.button);
        break;
      case SDL_MOUSEBUTTONUP:
        if (pressed && OnTheButton(picture, event.button)) return 0;
        pressed = false;
        break;
      default:
        break;
    }
  }
  return -1;
}

}  // namespace

bool DrawMessageBox(const char* text, UINT type, MessageBoxPicture* out) {
  std::unique_ptr<GlyphFont> font = OpenFont(12, FW_NORMAL);
  std::unique_ptr<GlyphFont> markFont = OpenFont(20, FW_BOLD);
  if (!font || !markFont) return false;
  const Icon* icon = IconOf(type);
  const std::vector<Line> lines = WrapText(*font, text != nullptr ? text : "", kMaxTextWidth);
  const int lineHeight = font->GetTextMetrics().tmHeight + kLineGap;
  int textWidth = 0;
  for (const Line& line : lines) textWidth = std::max(textWidth, line.width);
  const int textHeight = static_cast<int>(lines.size()) * lineHeight - kLineGap;
  const int textX = kMargin + (icon != nullptr ? kIconSize + kIconGap : 0);
  const int iconHeight = icon != nullptr ? kIconSize : 0;
  const int contentHeight = std::max(textHeight, iconHeight) + 2 * kMargin;

  out->width = std::max(textX + textWidth + kMargin, kMinWidth);
  out->height = contentHeight + kPanelHeight;
  out->pixels.assign(static_cast<std::size_t>(out->width) * out->height, kPaper);
  out->button = {out->width - kMargin - kButtonWidth, contentHeight + (kPanelHeight - kButtonHeight) / 2,
                 out->width - kMargin, contentHeight + (kPanelHeight + kButtonHeight) / 2};
  Fill(out, RECT{0, contentHeight, out->width, out->height}, kPanel);
  if (icon != nullptr) DrawIcon(*icon, *markFont, out);
  int top = kMargin + std::max(0, (iconHeight - textHeight) / 2);
  for (const Line& line : lines) {
    DrawText(*font, line.text, textX, top, kInk, out);
    top += lineHeight;
  }
  DrawButton(*font, out->button, out);
  return true;
}

int ShowMessageBoxWindow(const char* text, const char* caption, UINT type) {
  MessageBoxPicture picture;
  if (!DrawMessageBox(text, type, &picture)) return -1;
  // A quit signal to the helper ends it at once, as the program that waits for it expects.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The picture goes to the window as it is: no graphics stack to load, and no window made anew
  // for one (which would lose the caption set below).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return -1;
  const int result = RunWindow(picture, gbk::ToUtf8(caption != nullptr ? caption : ""));
  SDL_Quit();
  return result;
}

}  // namespace platform
