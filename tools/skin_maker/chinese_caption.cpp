/*
 * Draws a caption by rendering it with an engine font into a temporary surface and blending that
 * onto the picture as a coverage mask. DrawLabel uses the result of its shadow pass to choose
 * between this and the dot font.
 */
#include "tools/skin_maker/chinese_caption.h"

#include <cstring>
#include <mutex>

#include "engine/xfont.h"
#include "tools/skin_maker/glyphs.h"

namespace skin {

bool DrawFontCaption(Raster& r, double x, double y, double w, double h, const char* gbk, int height, bool bold,
                     Color c) {
  // The pictures are painted on several threads; the font library is used by one at a time.
  static std::mutex lock;
  // The mutex is not recursive, so nothing below may call DrawFontCaption again.
  const std::lock_guard<std::mutex> hold(lock);
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = bold ? 700 : 400;
  lf.lfCharSet = platform::DEFAULT_CHARSET;
  // The structure was zeroed, so copying at most size - 1 bytes keeps the name terminated.
  std::strncpy(lf.lfFaceName, "宋体", sizeof lf.lfFaceName - 1);
  XFont font;
  if (!font.Create(&lf, XFONT_SMOOTH, 0)) return false;
  const SIZE extent = font.GetTextExtent(gbk);
  if (extent.cx <= 0 || extent.cy <= 0) return false;
  // White text on black: the red channel is the coverage.
  Surface mask(extent.cx, extent.cy, 0xFF000000);
  font.SetColor(0xFFFFFFFF);
  const RECT clip{0, 0, extent.cx, extent.cy};
  font.DrawText(&mask, 0, 0, gbk, &clip);
  // Text larger than the box gives a negative margin and spills over both sides equally.
  const int left = static_cast<int>(x + (w - extent.cx) / 2);
  const int top = static_cast<int>(y + (h - extent.cy) / 2);
  bool drawn = false;
  for (int j = 0; j < extent.cy; ++j) {
    for (int i = 0; i < extent.cx; ++i) {
      const double coverage = ((mask.GetPixels()[j * mask.GetStride() + i] >> 16) & 0xFF) / 255.0;
      if (coverage <= 0) continue;
      r.Blend(left + i, top + j, c, coverage);
      drawn = true;
    }
  }
  return drawn;
}

void DrawLabel(Raster& r, double x, double y, double w, double h, const char* gbk, int height, const char* latin,
               double dot, Color c) {
  // The shadow goes first so that the text covers it.
  if (DrawFontCaption(r, x, y + 1, w, h, gbk, height, true, Rgb(0, 0, 0, 120))) {
    DrawFontCaption(r, x, y, w, h, gbk, height, true, c);
    return;
  }
  DrawCaptionCentred(r, x, y + dot * 0.5, w, h, latin, dot, Rgb(0, 0, 0, 110));
  DrawCaptionCentred(r, x, y, w, h, latin, dot, c);
}

}  // namespace skin
