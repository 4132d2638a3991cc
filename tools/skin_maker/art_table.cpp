// The game table's pictures: its sheets, buttons, digits, clock, pot bar and animations.
#include <cmath>
#include <string>

#include "tools/skin_maker/art.h"
#include "tools/skin_maker/art_common.h"
#include "tools/skin_maker/chinese_caption.h"
#include "tools/skin_maker/glyphs.h"
#include "tools/skin_maker/skin_style.h"

namespace skin::art {
namespace {

using namespace palette;

void DarkPanel(Raster& r, double x, double y, double w, double h, double radius) {
  r.FillRoundRect(x, y, w, h, radius, Rgb(10, 30, 24, 150));
  r.StrokeRoundRect(x, y, w, h, radius, 1.2, Fade(kGold, 0.75));
}

// A capsule, since the corner radius is half the height. The caption's font height is h - 8, so h
// must be well above 8; a height of 22 gives 14.
void Badge(Raster& r, double x, double y, double w, double h, Color base, const char* gbk, const char* latin,
           double dot) {
  r.FillRoundRect(x, y + 1, w, h, h / 2, Rgb(0, 0, 0, 90));
  r.FillRoundRectGradient(x, y, w, h, h / 2, Shade(base, 0.3), Shade(base, -0.2));
  r.StrokeRoundRect(x, y, w, h, h / 2, 1, kWhite);
  DrawLabel(r, x, y, w, h, gbk, static_cast<int>(h) - 8, latin, dot, kWhite);
}

// Two strokes share the point at 0.38, 0.9 of the size. For size 12 the path runs from (0, 6.6)
// through (4.56, 10.8) to (12, 1.2), with a thickness of 2.4.
void Check(Raster& r, double x, double y, double size, Color c) {
  r.Line(x, y + size * 0.55, x + size * 0.38, y + size * 0.9, size * 0.2, c);
  r.Line(x + size * 0.38, y + size * 0.9, x + size, y + size * 0.1, size * 0.2, c);
}

// A digit with a one-pixel dark rim, for numbers drawn over busy backgrounds.
void RimmedDigit(Raster& r, int digit, Color ink, double thickness) {
  const double w = r.width(), h = r.height();
  // Draws the digit eight times in translucent black, one pixel off in each direction, then once
  // in ink on top. The digit is inset by one pixel on every side so that the shifted copies still
  // fit the raster.
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx != 0 || dy != 0) DrawSegmentDigit(r, 1 + dx, 1 + dy, w - 2, h - 2, digit, thickness, Rgb(0, 0, 0, 110));
    }
  }
  DrawSegmentDigit(r, 1, 1, w - 2, h - 2, digit, thickness, ink);
}

// A digit turned a quarter for the side seats' columns: clockwise reads top to bottom (the
// left seat), anticlockwise bottom to top (the right seat).
void TurnedDigit(Raster& r, int digit, Color ink, bool clockwise) {
  // The temporary raster has width and height swapped, so every pixel of r is written exactly
  // once. For r of 13 x 9 it is 9 x 13: its top-left pixel goes to (12, 0) when clockwise and to
  // (0, 8) when anticlockwise.
  Raster upright(r.height(), r.width());
  RimmedDigit(upright, digit, ink, 1.8);
  for (int y = 0; y < upright.height(); ++y) {
    for (int x = 0; x < upright.width(); ++x) {
      if (clockwise) r.Set(upright.height() - 1 - y, x, upright.At(x, y));
      else r.Set(y, upright.width() - 1 - x, upright.At(x, y));
    }
  }
}

void DialogPanel(Raster& r, double x, double y, double w, double h) {
  r.FillRoundRect(x, y, w, h, 8, kNavy);
  // The title strip covers y + 3 to y + 27 and the paper starts at y + 28, so one navy row
  // separates them.
  r.FillRoundRectGradient(x + 3, y + 3, w - 6, 24, 6, kNavyLight, kNavy);
  r.FillRoundRect(x + 3, y + 28, w - 6, h - 31, 6, kPaper);
  r.StrokeRoundRect(x + 1, y + 1, w - 2, h - 2, 7, 1.2, kGold);
  DrawSuit(r, 3, x + 16, y + 15, 11, kGold);
}

}  // namespace

// Paints separate pieces at fixed places on one sheet. Positions and sizes belong together: the
// bottom and top seats' panel ends at y = 728 and the side seats' begins at 729, so enlarging one
// would run into the next.
void GameImage(Raster& r, int) {
  DarkPanel(r, 388, 729, 32, 104, 6);   // side panel, left and right seats
  DarkPanel(r, 388, 696, 104, 32, 6);   // side panel, bottom and top seats
  r.FillEllipse(163 + 66.5, 846 + 100, 58, 16, Rgb(0, 0, 0, 36));  // under a seat's chip pile
  r.FillRoundRect(297, 846, 53, 27, 6, Rgb(0, 0, 0, 70));          // ready mark
  // One pixel shorter than the dark shape under it, whose last row remains as a shadow.
  r.FillRoundRectGradient(297, 846, 53, 26, 6, Shade(kGreen, 0.3), Shade(kGreen, -0.2));
  r.StrokeRoundRect(297, 846, 53, 26, 6, 1, kWhite);
  Check(r, 302, 852, 12, kWhite);
  DrawLabel(r, 314, 846, 36, 26, "准备", 12, "READY", 0.9, kWhite);
  DarkPanel(r, 367, 467, 200, 123, 10);  // behind all action buttons
  DarkPanel(r, 426, 730, 81, 122, 10);   // behind the left column of action buttons
  Badge(r, 274, 396, 62, 22, kRed, "梭哈", "ALL IN", 1.2);  // beside the all-in player's name
}

void EndImage(Raster& r, int) {
  // The panel starts at y = 1, and the parts placed relative to x and y move with it. The label
  // caps further down use absolute coordinates and do not.
  const double x = 0, y = 1, w = 325, h = 225;
  r.FillRoundRect(x, y, w, h, 10, kNavy);
  r.StrokeRoundRect(x + 2, y + 2, w - 4, h - 4, 8, 1.5, kGold);
  r.FillRoundRect(x + 56, y + 21, 168, 24, 12, Rgb(0, 0, 0, 80));
  DrawLabel(r, x, y + 5, w, 16, "本局结算", 14, "RESULT", 1.5, kGold);
  DrawLabel(r, x + 10, y + 72, 160, 14, "玩家", 12, "PLAYER", 1.1, Fade(kWhite, 0.8));
  DrawLabel(r, x + 160, y + 72, 160, 14, "积分", 12, "SCORE", 1.1, Fade(kWhite, 0.8));
  // Four score rows, 22 pixels apart and 19 high, alternate between two strengths of white. They
  // start at y = 92, 114, 136 and 158.
  for (int k = 0; k < 4; ++k) {
    r.FillRoundRect(x + 10, y + 91 + 22 * k, w - 20, 19, 4, Rgb(255, 255, 255, k % 2 == 0 ? 24 : 12));
  }
  // Caps that close the winner's label on both sides.
  r.FillShape(70, 261, 77, 280, [](double px, double py) { return InsideRoundRect(px, py, 70, 261, 14, 19, 7); },
              kGold);
  // The round rectangle spans x = 156 to 170, but the fill is limited to 163 .. 170, so only its
  // right half appears. The left cap does the reverse with 70 .. 77.
  r.FillShape(163, 261, 170, 280,
              [](double px, double py) { return InsideRoundRect(px, py, 156, 261, 14, 19, 7); }, kGold);
}

void GameFrameSheet(Raster& r, int) { DialogPanel(r, 0, 407, 294, 139); }

void ScrollNumberStrip(Raster& r, int) {
  // Top cell 0, then 9 down to 0 at the bottom: rolling downwards counts up.
  for (int cell = 0; cell < 11; ++cell) {
    // Cell 0 needs its own case because 10 - 0 is not a digit. Cell 1 gives 9 and cell 10 gives 0.
    // With a 0 at both ends, a roll can jump from one end to the other without a visible change.
    const int digit = cell == 0 ? 0 : 10 - cell;
    const double y = cell * 13;
    r.FillRect(0, static_cast<int>(y), r.width(), 13, Rgb(16, 20, 28));
    DrawSegmentDigit(r, 2, y + 1.5, 7, 10, digit, 1.6, Rgb(255, 220, 120));
  }
}

void WaitStartGame(Raster& r, int frame) {
  const double c = r.width() / 2.0, cy = r.height() / 2.0 - 6;
  r.FillEllipse(c, cy, 24, 24, Rgb(0, 0, 0, 70));
  for (int i = 0; i < 8; ++i) {
    // Starts at the top and, as y grows downwards, goes round clockwise.
    const double a = -M_PI / 2 + i * M_PI / 4;
    // How many steps ago the lit position passed dot i; adding 8 keeps the dividend from going
    // negative. In frame 2, dot 2 has age 0, dot 1 has age 1 and dot 3 has age 7, whose strength
    // is 1 - 7 * 0.11 = 0.23.
    const int age = (frame - i + 8) % 8;
    const double size = age == 0 ? 4.2 : 3.2;
    r.FillEllipse(c + std::cos(a) * 16, cy + std::sin(a) * 16, size, size, Fade(kGold, 1.0 - age * 0.11));
  }
  DrawLabel(r, 0, r.height() - 14, r.width(), 13, "等待", 12, "WAIT", 1.3, Fade(kWhite, 0.85));
}

void ButtonStartGame(Raster& r, int state) { DrawCaptionButton(r, state, kBlue, "开始", 22, "START", 2.4); }
void ButtonFollow(Raster& r, int state) { DrawCaptionButton(r, state, kGreen, "跟注", 16, "CALL", 2.0); }
void ButtonAllIn(Raster& r, int state) { DrawCaptionButton(r, state, kRed, "全压", 16, "ALL IN", 1.6); }
void ButtonGiveUp(Raster& r, int state) { DrawCaptionButton(r, state, kGrey, "放弃", 16, "FOLD", 2.0); }

void ButtonRaise(Raster& r, int state) {
  const double s = DrawButtonFace(r, state, kOrange, 8);
  const double cy = (r.height() - 1) / 2.0 + s;
  r.FillEllipse(13, cy, 8, 8, Rgb(0, 0, 0, 50));
  // The two bars are 11 long and 3 thick, and cross at x = 13, the centre of the dark disc.
  r.FillRect(8, static_cast<int>(cy - 1), 11, 3, kWhite);
  r.FillRect(12, static_cast<int>(cy - 5), 3, 11, kWhite);
}

void ButtonNumberDigit(Raster& r, int digit) { RimmedDigit(r, digit, kWhite, 2.0); }
void GameNumberDigit(Raster& r, int digit) { RimmedDigit(r, digit, kGold, 1.8); }
void Number3Digit(Raster& r, int digit) { TurnedDigit(r, digit, Rgb(250, 214, 130), true); }
void Number2Digit(Raster& r, int digit) { TurnedDigit(r, digit, Rgb(250, 214, 130), false); }

void ClockDigit(Raster& r, int digit) {
  const double w = r.width(), h = r.height();
  r.FillRoundRect(0, 0, w, h, 4, Rgb(30, 20, 16));
  // Inset by 1.5, so the darker shape beneath shows as a frame around the digit.
  r.FillRoundRectGradient(1.5, 1.5, w - 3, h - 3, 3, Rgb(70, 40, 30), Rgb(36, 22, 18));
  DrawSegmentDigit(r, 4, 4, w - 8, h - 8, digit, 3, Rgb(255, 170, 60));
}

void PotBar(Raster& r, int frame) {
  const double w = r.width(), h = r.height();
  const bool lit = frame == 1;
  r.FillRoundRect(0, 0, w, h, 10, Rgb(10, 24, 20, lit ? 200 : 150));
  r.StrokeRoundRect(0, 0, w, h, 10, 1.5, Fade(kGold, lit ? 1.0 : 0.5));
  r.FillRoundRect(42, 26, 134, 19, 3, Rgb(0, 0, 0, 200));
  DrawLabel(r, 40, 5, 136, 16, "奖池", 12, "POT", 1.5, Fade(kGold, lit ? 1.0 : 0.6));
  // Stacks three chips from the bottom up, 5 pixels apart, so each later one covers part of the
  // one below. The darker ellipse 2 pixels lower forms the chip's edge.
  for (int i = 0; i < 3; ++i) {
    r.FillEllipse(22, 38 - i * 5, 12, 5, Shade(lit ? kRed : kGrey, -0.3));
    r.FillEllipse(22, 36 - i * 5, 12, 5, lit ? kRed : kGrey);
    r.FillRing(22, 36 - i * 5, 9, 7.5, Rgb(255, 255, 255, 160));
  }
}

void AllInBanner(Raster& r, int frame) {
  const double w = r.width(), h = r.height();
  // Swings between 0 and 1 and repeats every six frames: 0.5, 0.93, 0.93, 0.5, 0.07, 0.07. It
  // drives both the strength of the glow and the tint of the caption, so they brighten together.
  const double pulse = 0.5 + 0.5 * std::sin(frame * M_PI / 3);
  r.FillRoundRect(4, 8, w - 8, h - 16, (h - 16) / 2, Fade(kGold, 0.25 + 0.35 * pulse));
  r.FillRoundRectGradient(14, 16, w - 28, h - 32, (h - 32) / 2, Shade(kRed, 0.35), Shade(kRed, -0.3));
  r.StrokeRoundRect(14, 16, w - 28, h - 32, (h - 32) / 2, 2, kGold);
  DrawLabel(r, 0, 0, w, h, "梭 哈", 40, "ALL IN", 4, Mix(kWhite, kGold, pulse * 0.6));
}

void AllInBurst(Raster& r, int frame) {
  const double c = r.width() / 2.0;
  // Runs from 0.125 in frame 0 to 1 in frame 7. By then the ring's outer radius has grown from
  // 29.5 to 96 and its strength has dropped to 0.15. A few frames more would take the strength
  // below zero.
  const double t = (frame + 1) / 8.0;
  const double fade = 1.0 - t * 0.85;
  r.FillRing(c, c, 20 + t * 76, 16 + t * 72, Fade(kGold, fade));
  for (int i = 0; i < 12; ++i) {
    // Twelve rays at 30 degree steps; the small extra angle turns them a little further in each
    // frame.
    const double a = i * M_PI / 6 + frame * 0.08;
    const double inner = 14 + t * 40, outer = 24 + t * 70;
    r.Line(c + std::cos(a) * inner, c + std::sin(a) * inner, c + std::cos(a) * outer, c + std::sin(a) * outer,
           3 - t * 1.5, Fade(Rgb(255, 240, 180), fade));
  }
}

void EndOkButton(Raster& r, int state) { DrawCaptionButton(r, state, kGreen, "确定", 14, "OK", 2.0); }
void DialogOkButton(Raster& r, int state) { DrawCaptionButton(r, state, kGreen, "确定", 14, "OK", 2.0); }
void DialogCancelButton(Raster& r, int state) { DrawCaptionButton(r, state, kGrey, "取消", 14, "CANCEL", 1.6); }

void CheckBox(Raster& r, int checked) {
  const double w = r.width(), h = r.height();
  r.FillRoundRect(1, 1, w - 2, h - 2, 3, kWhite);
  r.StrokeRoundRect(1, 1, w - 2, h - 2, 3, 1.4, kNavyLight);
  // The tick's size comes from the width alone, so it is centred only in a square box.
  if (checked != 0) Check(r, 4.5, 4.5, w - 9, kGreen);
}

void Splash(Raster& r, int) {
  const double w = r.width(), h = r.height();
  // The shape accepts every point, so FillShape serves only to apply the vertical gradient.
  r.FillShape(0, 0, w, h, [](double, double) { return true; },
              [=](double, double y) { return Mix(kFelt, kFeltDark, y / h); });
  r.StrokeRoundRect(1, 1, w - 2, h - 2, 4, 1.5, kGold);
  const double angles[3] = {-0.42, 0.0, 0.42};
  const int suits[3] = {2, 3, 0};
  for (int i = 0; i < 3; ++i) {
    // Fanned about a point below the cards.
    const double a = angles[i], cx = w / 2 + std::sin(a) * 44, cy = 86 - std::cos(a) * 44;
    const double cw = 30, ch = 42;
    std::vector<PointF> card;
    for (const auto& [dx, dy] : {std::pair{-cw / 2, -ch / 2}, {cw / 2, -ch / 2}, {cw / 2, ch / 2}, {-cw / 2, ch / 2}}) {
      // Turns each corner offset by the card's angle and then moves it to the card's centre.
      card.push_back({cx + dx * std::cos(a) - dy * std::sin(a), cy + dx * std::sin(a) + dy * std::cos(a)});
    }
    r.FillPolygon(card, Rgb(70, 70, 70));
    std::vector<PointF> inner;
    // Shrinking the corners towards the centre leaves a grey rim of about one pixel around the
    // white face.
    for (const PointF& p : card) inner.push_back({cx + (p.x - cx) * 0.94, cy + (p.y - cy) * 0.95});
    r.FillPolygon(inner, kWhite);
    // DrawSuit gets no angle, so the marks stay upright on the tilted cards.
    DrawSuit(r, suits[i], cx, cy, 16, SuitColor(suits[i]));
  }
  DrawLabel(r, 0, 78, w, 22, "梭哈", 20, "SHOW HAND", 1.4, kGold);
  r.FillRect(2, 106, r.width() - 4, 22, Rgb(0, 0, 0, 80));
}

}  // namespace skin::art
