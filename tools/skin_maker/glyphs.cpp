/*
 * Draws captions and digits as filled shapes on a Raster, so lettering needs no font file and
 * scales to any dot size. A caption is looked up letter by letter in a constant table of dot
 * patterns, and each set dot becomes a small rounded square; centring relies on CaptionWidth using
 * the same 6-dot step as DrawCaption. Segment digits use no table of dots: a string names the lit
 * segments, and each is filled as a six-sided bar. The Raster clips whatever falls outside it.
 */
#include "tools/skin_maker/glyphs.h"

#include <array>
#include <cstring>

namespace skin {
namespace {

// DrawCaption reads 7 rows of 5 characters without checking lengths, so a new glyph must fill all
// of them.
struct DotGlyph {
  char ch;
  const char* rows[7];
};

// One string per row, '#' a dot.
constexpr DotGlyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".....", "..#.."}},
    {':', {".....", "..#..", ".....", ".....", ".....", "..#..", "....."}},
    {'x', {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
};

// A linear search that tells case apart: of the small letters only 'x' is in the table, so
// captions are written in capitals. The result points into the constant table, or is null for a
// character it lacks, such as a space.
const DotGlyph* Find(char ch) {
  for (const DotGlyph& g : kGlyphs) {
    if (g.ch == ch) return &g;
  }
  return nullptr;
}

}  // namespace

double CaptionWidth(const std::string& text, double dot) {
  // Each letter takes 5 dots and a gap of 1, and the gap after the last is taken off: two letters
  // at dot 2 give (2 * 6 - 1) * 2 = 22. Empty text is handled apart, or it would come out at minus
  // one dot. Characters without a glyph count as well, as DrawCaption steps over them at full
  // width.
  return text.empty() ? 0 : (static_cast<double>(text.size()) * 6 - 1) * dot;
}

void DrawCaption(Raster& r, double x, double y, const std::string& text, double dot, Color c) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const DotGlyph* g = Find(text[i]);
    if (g == nullptr) continue;
    // The place comes from the index, not from the letters drawn so far, so a skipped character
    // still takes its 6 dots.
    const double gx = x + static_cast<double>(i) * 6 * dot;
    for (int row = 0; row < 7; ++row) {
      for (int col = 0; col < 5; ++col) {
        // Neighbouring dots touch, and the slight rounding of 0.18 of a dot keeps them apart to
        // the eye.
        if (g->rows[row][col] == '#') r.FillRoundRect(gx + col * dot, y + row * dot, dot, dot, dot * 0.18, c);
      }
    }
  }
}

void DrawCaptionCentred(Raster& r, double x, double y, double w, double h, const std::string& text, double dot,
                        Color c) {
  // In a box of 72 x 30, two letters at dot 2 measure 22 x 14 and start 25 from the left and 8
  // from the top. Text larger than the box gets a negative offset and sticks out equally on both
  // sides.
  DrawCaption(r, x + (w - CaptionWidth(text, dot)) / 2, y + (h - 7 * dot) / 2, text, dot, c);
}

void DrawSegmentDigit(Raster& r, double x, double y, double w, double h, int digit, double thickness, Color c) {
  // Segments a (top), b (top right), c (bottom right), d (bottom), e (bottom left), f (top left), g (middle).
  static constexpr std::array<const char*, 10> kLit = {"abcdef", "bc", "abdeg", "abcdg", "bcfg",
                                                       "acdfg",  "acdefg", "abc", "abcdefg", "abcdfg"};
  // Only the last decimal digit counts, so 12 draws a 2; the digit must not be negative, as the
  // remainder is used as an index.
  const char* lit = kLit[static_cast<std::size_t>(digit % 10)];
  const double t = thickness;
  // Both ends of a segment are pulled in by this much, so that the pointed tips leave a thin slit
  // where segments meet.
  const double gap = t * 0.15;
  const double midY = y + h / 2;
  // A bar lying along cy, pointed at both ends. With w = 20 and t = 4 the gap is 0.6 and the tips
  // lie at x + 2.6 and x + 17.4.
  auto horizontal = [&](double cy) {
    const double x0 = x + gap + t / 2;
    const double x1 = x + w - gap - t / 2;
    r.FillPolygon({{x0, cy}, {x0 + t / 2, cy - t / 2}, {x1 - t / 2, cy - t / 2}, {x1, cy}, {x1 - t / 2, cy + t / 2},
                   {x0 + t / 2, cy + t / 2}},
                  c);
  };
  // The same bar upright along cx; y0 and y1 are the centre lines it runs between, and the gap is
  // taken off here.
  auto vertical = [&](double cx, double y0, double y1) {
    y0 += gap;
    y1 -= gap;
    r.FillPolygon({{cx, y0}, {cx + t / 2, y0 + t / 2}, {cx + t / 2, y1 - t / 2}, {cx, y1}, {cx - t / 2, y1 - t / 2},
                   {cx - t / 2, y0 + t / 2}},
                  c);
  };
  // Centre lines lie half a thickness inside the box, so the outer edges of the segments just
  // reach its sides.
  const double left = x + t / 2;
  const double right = x + w - t / 2;
  const double top = y + t / 2;
  const double bottom = y + h - t / 2;
  // Unlit segments are not drawn at all. A 1 lights only b and c and so stands at the right of its
  // box, which keeps a row of digits evenly spaced.
  if (std::strchr(lit, 'a')) horizontal(top);
  if (std::strchr(lit, 'g')) horizontal(midY);
  if (std::strchr(lit, 'd')) horizontal(bottom);
  if (std::strchr(lit, 'f')) vertical(left, top, midY);
  if (std::strchr(lit, 'b')) vertical(right, top, midY);
  if (std::strchr(lit, 'e')) vertical(left, midY, bottom);
  if (std::strchr(lit, 'c')) vertical(right, midY, bottom);
}

}  // namespace skin
