// The room frame's pictures: felt, title band, side panels, frames and caption buttons.
#include <cmath>

#include "tools/skin_maker/art.h"
#include "tools/skin_maker/art_common.h"
#include "tools/skin_maker/chinese_caption.h"
#include "tools/skin_maker/glyphs.h"
#include "tools/skin_maker/skin_style.h"

namespace skin::art {
namespace {

using namespace palette;

// Colour depends on the row alone, so the three title pictures that start with this call join
// without a seam when set side by side. The height must be at least 2, because the step divides by
// height - 1 and a rim is drawn on the second row from the bottom.
void TitleGradient(Raster& r) {
  for (int y = 0; y < r.height(); ++y) {
    const double t = static_cast<double>(y) / (r.height() - 1);
    const Color c = Mix(kNavyLight, kNavy, t);
    for (int x = 0; x < r.width(); ++x) r.Set(x, y, c);
  }
  // The rim goes over the finished gradient: a light line on row 0 and two gold lines on the last
  // two rows. Drawn earlier, it would be painted over.
  for (int x = 0; x < r.width(); ++x) {
    r.Set(x, 0, Shade(kNavyLight, 0.25));
    r.Set(x, r.height() - 2, Shade(kGold, -0.35));
    r.Set(x, r.height() - 1, kGold);
  }
}

// A side panel frame: dark border with a gold hairline around a centre of the given colour.
void SidePanel(Raster& r, Color centre) {
  // Each layer is inset from the one before, so their order makes the border: navy to the edge,
  // gold from 2 pixels in, the centre from 4. NinePart cuts the result up, so this always paints a
  // whole panel.
  const double w = r.width();
  const double h = r.height();
  r.FillRoundRect(0, 0, w, h, 5, kNavy);
  r.StrokeRoundRect(2, 2, w - 4, h - 4, 4, 1, Fade(kGold, 0.8));
  r.FillRoundRect(4, 4, w - 8, h - 8, 2, centre);
}

// Has the signature CaptionIconButton expects of an icon, so ButtonClose passes it by name. The
// shift moves the centre down: in a 20 x 20 picture with shift 1 the centre is (10, 11) and the
// strokes span (6, 7) to (14, 15).
void Cross(Raster& r, double shift, Color c) {
  const double cx = r.width() / 2.0, cy = r.height() / 2.0 + shift;
  r.Line(cx - 4, cy - 4, cx + 4, cy + 4, 1.8, c);
  r.Line(cx + 4, cy - 4, cx - 4, cy + 4, 1.8, c);
}

}  // namespace

void BackFill(Raster& r, int) {
  for (int y = 0; y < r.height(); ++y) {
    for (int x = 0; x < r.width(); ++x) {
      // The weights add up to 1, so n stays in 0 .. 1 and the mix factor in 0.55 .. 1. Halving the
      // coordinates as integers gives 2 x 2 pixel blocks, a coarser grain under the fine one. Fine
      // 0.5 and coarse 1 give n = 0.7 and a factor of 0.865.
      const double n = Noise(x, y, 1) * 0.6 + Noise(x / 2, y / 2, 2) * 0.4;
      r.Set(x, y, Mix(kFeltDark, kFelt, 0.55 + 0.45 * n));
    }
  }
}

void AlphaFill(Raster& r, int) {
  const int w = r.width();
  for (int y = 0; y < r.height(); ++y) {
    for (int x = 0; x < w; ++x) {
      // Two sets of diagonals, each 8 pixels apart, cross into a weave; w only shifts the second
      // set. The pattern repeats without a break when the picture's sides are multiples of 8.
      const bool weave = ((x + y) % 8 == 0) || ((x - y + w) % 8 == 0);
      r.Set(x, y, weave ? Rgb(255, 255, 255, 9) : 0);
    }
  }
}

void CenterLogo(Raster& r, int) {
  const double cx = r.width() / 2.0, cy = r.height() / 2.0;
  const double rx = r.width() / 2.0 - 4, ry = r.height() / 2.0 - 4;
  r.FillEllipse(cx, cy, rx, ry, Rgb(255, 255, 255, 16));
  r.FillShape(0, 0, r.width(), r.height(),
              [=](double x, double y) {
                // A point belongs to the ring when it is inside the outer ellipse (o <= 1) but not
                // inside one with radii 2.5 smaller (i >= 1). With cx = 100 and rx = 96, on the
                // middle row x = 195 gives o = 0.98 and i = 1.03 and is painted; x = 193 gives i =
                // 0.99 and is not.
                const double o = std::pow((x - cx) / rx, 2) + std::pow((y - cy) / ry, 2);
                const double i = std::pow((x - cx) / (rx - 2.5), 2) + std::pow((y - cy) / (ry - 2.5), 2);
                return o <= 1 && i >= 1;
              },
              Fade(kGold, 0.55));
  // Indexed by suit number, clockwise from the top: 0 top, 1 right, 2 bottom, 3 left.
  const double marks[4][2] = {{cx, cy - ry + 22}, {cx + rx - 24, cy}, {cx, cy + ry - 22}, {cx - rx + 24, cy}};
  for (int suit = 0; suit < 4; ++suit) {
    DrawSuit(r, suit, marks[suit][0], marks[suit][1], 20, Rgb(255, 255, 255, 60));
  }
}

void ChatInput(Raster& r, int) {
  const double w = r.width(), h = r.height();
  r.FillRect(0, 0, r.width(), r.height(), kNavy);
  r.FillRoundRectGradient(3, 3, w - 6, h - 6, 4, kNavyLight, kNavy);
  // The card game puts the input line at (15, 27) and the send button at (183, 23); the
  // quick-phrase bar covers the band above the line, so nothing is drawn there.
  r.FillRoundRect(12, 24, 160, 19, 3, Rgb(0, 0, 0, 90));
  // One pixel smaller on each side than the dark box under it, which leaves a thin rim. The paper
  // spans x 13 to 171, so it starts 2 pixels before the input line and ends before the send
  // button. These positions are fixed and do not follow the picture's size.
  r.FillRoundRect(13, 25, 158, 17, 3, kPaper);
}

void TitleLeft(Raster& r, int) {
  TitleGradient(r);
  // The smaller navy disc over the gold one leaves a gold ring 2 pixels wide. The label's box
  // stops 2 pixels short of the bottom to keep off the gold lines of TitleGradient.
  r.FillEllipse(16, 13, 10, 10, kGold);
  r.FillEllipse(16, 13, 8, 8, kNavy);
  DrawSuit(r, 3, 16, 13, 11, kGold);
  DrawLabel(r, 32, 0, 64, r.height() - 2, "梭哈", 16, "SHOW HAND", 1.2, Rgb(255, 255, 255, 230));
}

void TitleCenter(Raster& r, int) { TitleGradient(r); }

void TitleRight(Raster& r, int) {
  TitleGradient(r);
  for (int x = 0; x < r.width(); x += 6) r.FillEllipse(x + 3, r.height() - 6, 0.8, 0.8, Fade(kGold, 0.35));
}

void GameAreaFrame(Raster& r, int part) {
  NinePart(r, part, [](Raster& whole) {
    // The whole is three parts wide, so b is one part's width and the wooden band fills the outer
    // parts. The same b serves top and bottom, so the band fits the parts exactly only when they
    // are square.
    const int b = whole.width() / 3;
    const double w = whole.width(), h = whole.height();
    whole.FillShape(0, 0, w, h,
                    [=](double x, double y) { return x < b || y < b || x >= w - b || y >= h - b; },
                    [=](double x, double y) {
                      // Distance to the nearest outer edge. The mix factor is 0 in the middle of
                      // the band and 1 at both its sides, which makes the wood look rounded: with
                      // b = 30, a distance of 15 gives 0 and a distance of 3 gives 0.8.
                      const double edge = std::min({x, y, w - x, h - y});
                      return Mix(kWoodLight, kWood, std::fabs(edge - b / 2.0) / (b / 2.0));
                    });
    whole.StrokeRoundRect(b - 2, b - 2, w - 2 * b + 4, h - 2 * b + 4, 2, 1.5, kGold);
    // Kept outside the centre part, which stays clear so the felt shows through.
    whole.StrokeRoundRect(b - 1, b - 1, w - 2 * b + 2, h - 2 * b + 2, 0, 1, Rgb(0, 0, 0, 90));
  });
}

void PlayerListTop(Raster& r, int) {
  const double w = r.width();
  // Each layer runs at least 6 pixels past the bottom, so its lower rounded corners fall outside
  // the picture and the sides reach the last row straight, ready to meet PlayerListCenter.
  r.FillRoundRect(0, 0, w, r.height() + 6, 5, kNavy);
  r.FillRoundRect(2, 2, w - 4, r.height() + 6, 4, Fade(kGold, 0.8));
  r.FillRoundRect(4, 4, w - 8, r.height() + 6, 2, kPaper);
}

void PlayerListCenter(Raster& r, int) {
  const int w = r.width();
  for (int y = 0; y < r.height(); ++y) {
    for (int x = 0; x < w; ++x) {
      Color c = kPaper;
      // Tested from the edge inwards, so each branch only has to name its inner limit: columns 0
      // and 1 navy, 2 gold, 3 a blend, paper from 4. These steps must match the 2 and 4 pixel
      // insets of the top and bottom pictures, or the border breaks at the joins.
      if (x < 2 || x >= w - 2) c = kNavy;
      else if (x < 3 || x >= w - 3) c = Fade(kGold, 0.8);
      else if (x < 4 || x >= w - 4) c = Mix(kGold, kNavy, 0.5);
      r.Set(x, y, c);
    }
  }
}

void PlayerListBottom(Raster& r, int) {
  const double w = r.width(), h = r.height();
  // Mirrors PlayerListTop: starting at -6 puts the upper corners above the picture. The heights
  // make the layers end at h, h - 2 and h - 4, the same steps as at the sides.
  r.FillRoundRect(0, -6, w, h + 6, 5, kNavy);
  r.FillRoundRect(2, -6, w - 4, h + 4, 4, Fade(kGold, 0.8));
  r.FillRoundRect(4, -6, w - 8, h + 2, 2, kPaper);
}

void AdFrame(Raster& r, int part) {
  // The panel is painted whole for each part and only the asked ninth is kept; part 5, for
  // example, is row 1, column 2, the middle of the right side.
  NinePart(r, part, [](Raster& whole) { SidePanel(whole, Rgb(20, 28, 44)); });
}

void ChatViewFrame(Raster& r, int part) {
  NinePart(r, part, [](Raster& whole) { SidePanel(whole, kPaper); });
}

void ButtonClose(Raster& r, int state) { CaptionIconButton(r, state, kRed, Cross); }

void ButtonRestore(Raster& r, int state) {
  CaptionIconButton(r, state, kNavyLight, [](Raster& r, double s, Color c) {
    const double cx = r.width() / 2.0, cy = r.height() / 2.0 + s;
    // Two 9 x 8 outlines, offset by 3 across and 4 down, that together fill a 12 x 12 box around
    // the centre.
    r.StrokeRoundRect(cx - 3, cy - 6, 9, 8, 1, 1.4, c);
    r.StrokeRoundRect(cx - 6, cy - 2, 9, 8, 1, 1.4, c);
  });
}

void ButtonMax(Raster& r, int state) {
  CaptionIconButton(r, state, kNavyLight, [](Raster& r, double s, Color c) {
    const double cx = r.width() / 2.0, cy = r.height() / 2.0 + s;
    r.StrokeRoundRect(cx - 6, cy - 5, 12, 10, 1, 1.5, c);
    // The casts drop the half pixel a centre has in a picture of odd size: at width 21, cx - 6 =
    // 4.5 becomes 4.
    r.FillRect(static_cast<int>(cx - 6), static_cast<int>(cy - 5), 12, 3, c);
  });
}

void ButtonMin(Raster& r, int state) {
  CaptionIconButton(r, state, kNavyLight, [](Raster& r, double s, Color c) {
    const double cx = r.width() / 2.0, cy = r.height() / 2.0 + s;
    r.FillRoundRect(cx - 6, cy + 2, 12, 2.5, 1, c);
  });
}

void ButtonPay(Raster& r, int state) {
  CaptionIconButton(r, state, kOrange, [](Raster& r, double s, Color c) {
    const double cx = r.width() / 2.0, cy = r.height() / 2.0 + s;
    r.FillRing(cx, cy, 7, 5.5, c);
    r.FillRect(static_cast<int>(cx - 3), static_cast<int>(cy - 0.5), 7, 2, c);
    r.FillRect(static_cast<int>(cx - 0.5), static_cast<int>(cy - 3.5), 2, 7, c);
  });
}

void ButtonShop(Raster& r, int state) {
  CaptionIconButton(r, state, kGreen, [](Raster& r, double s, Color c) {
    const double cx = r.width() / 2.0, cy = r.height() / 2.0 + s;
    r.FillRoundRect(cx - 6, cy - 2, 12, 8, 1.5, c);
    // Centred on the body's top edge, so the lower half merges into the body of the same colour
    // and only the upper half shows, as a handle.
    r.FillRing(cx, cy - 2, 4, 2.8, c);
    r.FillRect(static_cast<int>(cx - 6), static_cast<int>(cy - 2), 12, 1, c);
  });
}

void ButtonHelp(Raster& r, int state) {
  CaptionIconButton(r, state, kBlue, [](Raster& r, double s, Color c) {
    DrawCaptionCentred(r, 0, s, r.width(), r.height(), "?", 1.6, c);
  });
}

void ButtonSetup(Raster& r, int state) {
  CaptionIconButton(r, state, kNavyLight, [](Raster& r, double s, Color c) {
    const double cx = r.width() / 2.0, cy = r.height() / 2.0 + s;
    for (int i = 0; i < 8; ++i) {
      // Eight spokes, 45 degrees apart, reach 7 pixels out. The disc of radius 5 drawn after them
      // hides all but their tips, which remain as teeth; the hole must come last and keeps one
      // colour in every state.
      const double a = i * M_PI / 4;
      r.Line(cx, cy, cx + std::cos(a) * 7, cy + std::sin(a) * 7, 2.6, c);
    }
    r.FillEllipse(cx, cy, 5, 5, c);
    r.FillEllipse(cx, cy, 2, 2, Rgb(40, 56, 84));
  });
}

void ButtonSendChat(Raster& r, int state) {
  // The face comes first because it would cover the symbol, and the offset it returns is added to
  // cy so that the symbol moves with the face.
  const double s = DrawButtonFace(r, state, kOrange, 5);
  const double cx = r.width() / 2.0, cy = r.height() / 2.0 + s - 0.5;
  const Color c = state == kDisabled ? Rgb(230, 230, 230) : kWhite;
  r.FillPolygon({{cx - 9, cy - 6}, {cx + 10, cy}, {cx - 9, cy + 6}, {cx - 5, cy}}, c);
}

void ButtonEmote(Raster& r, int state) {
  const double s = DrawButtonFace(r, state, kBlue, 5);
  const double cx = r.width() / 2.0, cy = r.height() / 2.0 + s - 0.5;
  r.FillEllipse(cx, cy, 7.5, 7.5, Rgb(255, 214, 80));
  r.FillEllipse(cx - 2.5, cy - 2, 1.2, 1.6, kInk);
  r.FillEllipse(cx + 2.5, cy - 2, 1.2, 1.6, kInk);
  r.FillShape(cx - 5, cy, cx + 5, cy + 6,
              [=](double x, double y) {
                // The squared distance keeps a ring between radii of about 2.45 and 4, and the
                // test on y keeps its lower part: the mouth. Straight below the centre, 3 pixels
                // down gives 9 and is painted, 2 pixels down gives 4 and is not.
                const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                return y > cy + 0.8 && d <= 16 && d >= 6;
              },
              kInk);
}

void ButtonJoke(Raster& r, int state) {
  const Color face = StateColor(Rgb(246, 226, 170), state);
  const double w = r.width(), h = r.height();
  r.FillRoundRectGradient(0, 0, w, h, 5, Shade(face, 0.35), Shade(face, -0.08));
  r.StrokeRoundRect(0, 0, w, h, 5, 1, Shade(face, -0.45));
  // Placed by the height alone, in x as well, so the bubble and its tail stay at the left end
  // however wide the button is.
  r.FillEllipse(h / 2 + 2, h / 2, 5.5, 4.5, Fade(kNavyLight, 0.85));
  r.FillPolygon({{h / 2, h / 2 + 2}, {h / 2 - 3, h - 2}, {h / 2 + 3, h / 2 + 3}}, Fade(kNavyLight, 0.85));
}

namespace {

// A voice-set tab: a speech bubble and the set's name.
void VoiceTab(Raster& r, int state, Color base, const char* gbk, const char* latin) {
  const double s = DrawButtonFace(r, state, base, 6);
  const double cy = r.height() / 2.0 + s - 0.5;
  const Color ink = state == kDisabled ? Rgb(230, 230, 230) : kWhite;
  r.FillEllipse(15, cy - 1, 8, 5.5, ink);
  r.FillPolygon({{11, cy + 3}, {8, cy + 7}, {15, cy + 4}}, ink);
  // Dots in the tab's base colour look like holes in the bubble. The bubble ends at x = 23, so the
  // label's box starts at 26.
  for (int i = -1; i <= 1; ++i) r.FillEllipse(15 + i * 3.5, cy - 1, 1.1, 1.1, base);
  DrawLabel(r, 26, s, r.width() - 30, r.height() - 1, gbk, 13, latin, 1.3, ink);
}

}  // namespace

void EmoteDialectButton(Raster& r, int state) { VoiceTab(r, state, Rgb(150, 92, 180), "方言", "LOCAL"); }
void EmoteNormalButton(Raster& r, int state) { VoiceTab(r, state, kBlue, "普通话", "STANDARD"); }

void EmoteBack(Raster& r, int) {
  const double w = r.width(), h = r.height();
  r.FillRoundRect(0, 0, w, h, 6, kNavy);
  r.FillRoundRect(2, 2, w - 4, h - 4, 5, kPaper);
  // Nine faint rules 20 pixels apart, from y = 23 to y = 183, whatever the picture's height.
  for (int i = 1; i < 10; ++i) r.FillRect(8, 3 + 20 * i, r.width() - 16, 1, Rgb(0, 0, 0, 18));
}

void EmoteMoveBack(Raster& r, int) {
  for (int y = 0; y < r.height(); ++y) {
    const double t = static_cast<double>(y) / (r.height() - 1);
    for (int x = 0; x < r.width(); ++x) r.Set(x, y, Mix(Rgb(255, 214, 140, 220), Rgb(240, 170, 80, 220), t));
  }
}

void EmoteUpButton(Raster& r, int state) {
  const double s = DrawButtonFace(r, state, kNavyLight, 4);
  Arrow(r, 0, s, r.width(), r.height() - 1, 1, state == kDisabled ? Rgb(200, 200, 200) : kWhite);
}

void EmoteDownButton(Raster& r, int state) {
  const double s = DrawButtonFace(r, state, kNavyLight, 4);
  Arrow(r, 0, s, r.width(), r.height() - 1, 3, state == kDisabled ? Rgb(200, 200, 200) : kWhite);
}

namespace {

// Frames 0-3 back button, 4-7 thumb, 8-11 forward button, 12 track.
void ScrollPart(Raster& r, int frame, bool vertical) {
  const double w = r.width(), h = r.height();
  // The track has no states and must leave here: 12 % 4 is 0, so it would otherwise be drawn as a
  // button in state 0.
  if (frame == 12) {
    r.FillRect(0, 0, r.width(), r.height(), Rgb(226, 218, 198));
    if (vertical) r.FillRect(r.width() / 2, 0, 1, r.height(), Rgb(0, 0, 0, 30));
    else r.FillRect(0, r.height() / 2, r.width(), 1, Rgb(0, 0, 0, 30));
    return;
  }
  // Each group of four frames holds one piece in its four states: frame 6 is the thumb in state 2,
  // frame 9 the forward button in state 1.
  const int state = frame % 4;
  const Color face = StateColor(Rgb(122, 142, 176), state);
  r.FillRoundRectGradient(0.5, 0.5, w - 1, h - 1, 3, Shade(face, 0.25), Shade(face, -0.15));
  r.StrokeRoundRect(0.5, 0.5, w - 1, h - 1, 3, 1, Shade(face, -0.5));
  const Color ink = state == kDisabled ? Rgb(220, 220, 220) : kWhite;
  if (frame < 4) Arrow(r, 0, 0, w, h, vertical ? 1 : 0, ink);
  else if (frame >= 8) Arrow(r, 0, 0, w, h, vertical ? 3 : 2, ink);
  else {
    // The thumb gets three grip lines, 3 pixels apart and across the direction of travel.
    for (int i = -1; i <= 1; ++i) {
      if (vertical) r.FillRect(4, static_cast<int>(h / 2) + i * 3, r.width() - 8, 1, Fade(ink, 0.8));
      else r.FillRect(static_cast<int>(w / 2) + i * 3, 4, 1, r.height() - 8, Fade(ink, 0.8));
    }
  }
}

// Frame state x 3 + part: the left cap, the middle and the right cap of a header button.
void HeaderPart(Raster& r, int frame, bool roundLeft, bool roundRight) {
  const int state = frame / 3;
  const int part = frame % 3;
  const Color face = StateColor(Rgb(72, 96, 136), state);
  const double w = r.width(), h = r.height();
  // The shape runs 8 pixels past each side that joins another part, so corners rounded by 4 there
  // fall outside. With w = 10 the left cap covers 0 to 18, the middle -8 to 18 and the right cap
  // -8 to 10.
  const double x = part == 0 ? 0 : -8;
  const double width = part == 1 ? w + 16 : w + 8;
  const bool round = (part == 0 && roundLeft) || (part == 2 && roundRight);
  r.FillRoundRectGradient(x, 0, width, h, round ? 4 : 0, Shade(face, 0.25), Shade(face, -0.2));
  r.FillRect(0, r.height() - 1, r.width(), 1, Shade(face, -0.5));
  // A divider towards the next header button; the one with the rounded right end has none after
  // it.
  if (part == 2 && !roundRight) r.FillRect(r.width() - 1, 3, 1, r.height() - 6, Rgb(255, 255, 255, 90));
}

}  // namespace

void HorzScroll(Raster& r, int frame) { ScrollPart(r, frame, false); }
void VertScroll(Raster& r, int frame) { ScrollPart(r, frame, true); }
void ListHeaderL(Raster& r, int frame) { HeaderPart(r, frame, true, false); }
void ListHeaderM(Raster& r, int frame) { HeaderPart(r, frame, false, false); }
void ListHeaderR(Raster& r, int frame) { HeaderPart(r, frame, false, true); }

}  // namespace skin::art
