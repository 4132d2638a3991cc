// Card faces and chips.
#include <cmath>
#include <string>
#include <vector>

#include "tools/skin_maker/art.h"
#include "tools/skin_maker/glyphs.h"
#include "tools/skin_maker/skin_style.h"

namespace skin::art {
namespace {

using namespace palette;

// Pip places of the number cards on a grid of three columns and seven rows.
struct Pip {
  double column;
  // Fractions are allowed: row 1.5 lies midway between rows 0 and 3, where the 7 and 8 have their
  // extra pips.
  double row;
};
// Indexed by rank, with an empty entry 0 so that no offset is needed.
const std::vector<Pip> kPips[11] = {
    {},
    {{1, 3}},
    {{1, 0}, {1, 6}},
    {{1, 0}, {1, 3}, {1, 6}},
    {{0, 0}, {2, 0}, {0, 6}, {2, 6}},
    {{0, 0}, {2, 0}, {1, 3}, {0, 6}, {2, 6}},
    {{0, 0}, {2, 0}, {0, 3}, {2, 3}, {0, 6}, {2, 6}},
    {{0, 0}, {2, 0}, {1, 1.5}, {0, 3}, {2, 3}, {0, 6}, {2, 6}},
    {{0, 0}, {2, 0}, {1, 1.5}, {0, 3}, {2, 3}, {1, 4.5}, {0, 6}, {2, 6}},
    {{0, 0}, {2, 0}, {0, 2}, {2, 2}, {1, 3}, {0, 4}, {2, 4}, {0, 6}, {2, 6}},
    {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}, {0, 4}, {2, 4}, {1, 5}, {0, 6}, {2, 6}},
};

// Indexed by rank like kPips; the empty first name keeps "A" at 1 and "K" at 13.
const char* const kRankNames[] = {"", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};

// The border is what remains of the grey shape after a white one, one pixel smaller on each side,
// is laid over it.
void CardBase(Raster& r) {
  const double w = r.width(), h = r.height();
  r.FillRoundRect(0, 0, w, h, 6, Rgb(80, 80, 80));
  r.FillRoundRect(1, 1, w - 2, h - 2, 5, kWhite);
}

void CardBack(Raster& r) {
  const double w = r.width(), h = r.height();
  CardBase(r);
  r.FillRoundRect(4, 4, w - 8, h - 8, 3, Rgb(38, 70, 150));
  r.FillShape(5, 5, w - 5, h - 5,
              [](double x, double y) {
                // Two sets of diagonals, repeating every 10 and 1.2 wide, form the lattice. fmod
                // keeps the sign of its first argument, so without the 1000 each point with a
                // negative x - y would count as on a line: at x 5, y 40, -35 gives -5, whereas 965
                // gives 5.
                const double u = std::fmod(x + y, 10.0), v = std::fmod(x - y + 1000, 10.0);
                return u < 1.2 || v < 1.2;
              },
              Rgb(110, 150, 220));
  r.StrokeRoundRect(7, 7, w - 14, h - 14, 2, 1, Rgb(200, 216, 246));
  // Drawn after the lattice, so that the disc clears a plain ground for the emblem.
  r.FillEllipse(w / 2, h / 2, 12, 12, Rgb(38, 70, 150));
  r.FillRing(w / 2, h / 2, 12, 10.5, Rgb(200, 216, 246));
  DrawSuit(r, 3, w / 2, h / 2, 13, Rgb(200, 216, 246));
}

void CardCorner(Raster& r, double x, double y, const std::string& rank, int suit) {
  const Color c = SuitColor(suit);
  const double dot = 1.6;
  const double rankWidth = CaptionWidth(rank, dot);
  // Centres the rank on x + 8, the same x the suit below uses, so the wider "10" stays lined up
  // with it.
  DrawCaption(r, x + (9 - rankWidth / 2) - 1, y, rank, dot, c);
  DrawSuit(r, suit, x + 8, y + 18, 10, c);
}

void FaceCard(Raster& r, const std::string& rank, int suit) {
  const double w = r.width(), h = r.height();
  const Color c = SuitColor(suit);
  // The panel runs from x 19 to w - 13, leaving the left strip free for the corner marks that
  // CardFace has already drawn.
  r.FillRoundRect(19, 12, w - 32, h - 24, 3, Mix(kGold, kWhite, 0.55));
  r.StrokeRoundRect(19, 12, w - 32, h - 24, 3, 1.2, Mix(c, kGold, 0.3));
  DrawCaptionCentred(r, 19, 14, w - 32, 40, rank, 3.4, c);
  DrawSuit(r, suit, 19 + (w - 32) / 2, h - 32, 20, c);
}

void Joker(Raster& r, bool big) {
  const double w = r.width(), h = r.height();
  const Color c = big ? kRed : Rgb(30, 30, 36);
  CardBase(r);
  for (int i = 0; i < 5; ++i) DrawCaption(r, 5, 6 + i * 10, std::string(1, "JOKER"[i]), 1.2, c);
  const double cx = w / 2 + 6, cy = h / 2 + 4;
  std::vector<PointF> star;
  // Ten points, 36 degrees apart, alternate between radius 20 and 8.5 to make a five-pointed star.
  // Starting at -90 degrees puts the first tip at the top, since y grows downwards.
  for (int i = 0; i < 10; ++i) {
    const double a = -M_PI / 2 + i * M_PI / 5;
    const double rad = i % 2 == 0 ? 20 : 8.5;
    star.push_back({cx + std::cos(a) * rad, cy + std::sin(a) * rad});
  }
  r.FillPolygon(star, c);
  if (big) r.FillEllipse(cx, cy, 4, 4, kGold);
}

}  // namespace

void CardFace(Raster& r, int frame) {
  if (frame == 0) return CardBack(r);
  if (frame >= 53) return Joker(r, frame == 54);
  // Subtracting 1 keeps kings in their own suit: frame 13 gives suit 12 / 13 = 0 and rank 13,
  // while frame 27 gives suit 2 and rank 27 - 26 = 1, an ace.
  const int suit = (frame - 1) / 13;
  const int rank = frame - 13 * suit;
  CardBase(r);
  CardCorner(r, 2, 4, kRankNames[rank], suit);
  const double w = r.width(), h = r.height();
  if (rank >= 11) {
    FaceCard(r, kRankNames[rank], suit);
  } else if (rank == 1) {
    DrawSuit(r, suit, w / 2 + 4, h / 2 + 2, 36, SuitColor(suit));
  } else {
    for (const Pip& pip : kPips[rank]) {
      // Columns fall at x 28, 42 and 56, and rows 0 to 6 run from y 17 to 80.
      DrawSuit(r, suit, 28 + pip.column * 14, 17 + pip.row * 10.5, 13, SuitColor(suit));
    }
  }
}

void Chip(Raster& r, int denomination) {
  static constexpr Color kColours[16] = {
      Rgb(236, 236, 230), Rgb(206, 48, 52),  Rgb(46, 104, 200), Rgb(44, 150, 76),  Rgb(44, 44, 50),  Rgb(128, 64, 170),
      Rgb(232, 196, 40),  Rgb(236, 128, 30), Rgb(232, 110, 170), Rgb(30, 150, 150), Rgb(130, 80, 44), Rgb(28, 40, 100),
      Rgb(150, 200, 40),  Rgb(200, 40, 150), Rgb(214, 170, 70),  Rgb(170, 176, 186)};
  static const char* const kLabels[16] = {"1",   "5",    "10",   "50",  "100", "500", "1K",  "5K",
                                          "10K", "50K", "100K", "500K", "1M",  "5M",  "10M", "50M"};
  const Color body = kColours[denomination];
  // The lightest chip gets blue edge marks, and a blue label below, because white marks would
  // hardly show on it.
  const Color edge = denomination == 0 ? Rgb(60, 110, 190) : kWhite;
  // The radius is one pixel short of half the width, which leaves room for the shadow shifted down
  // by 1.
  const double c = r.width() / 2.0, rad = r.width() / 2.0 - 1;
  r.FillEllipse(c, c + 1, rad, rad, Rgb(0, 0, 0, 90));
  r.FillEllipse(c, c, rad, rad, Shade(body, -0.25));
  r.FillEllipse(c, c - 0.5, rad - 1, rad - 1, body);
  // Eight edge marks, 45 degrees apart, lie between rad - 4 and rad - 1.2, outside the inner disc
  // of radius rad - 5.
  for (int i = 0; i < 8; ++i) {
    const double a = i * M_PI / 4;
    r.Line(c + std::cos(a) * (rad - 4), c + std::sin(a) * (rad - 4), c + std::cos(a) * (rad - 1.2),
           c + std::sin(a) * (rad - 1.2), 3, edge);
  }
  r.FillEllipse(c, c, rad - 5, rad - 5, Mix(body, kWhite, 0.78));
  r.FillRing(c, c, rad - 5, rad - 6, Shade(body, -0.2));
  const std::string label = kLabels[denomination];
  // Only "100K" and "500K" have four characters; smaller dots keep them narrower.
  const double dot = label.size() >= 4 ? 0.75 : 1.0;
  DrawCaptionCentred(r, 0, 0, r.width(), r.height(), label, dot, denomination == 0 ? Rgb(40, 80, 160) : Shade(body, -0.45));
}

}  // namespace skin::art
