// The skin's shared look: its palette, button faces in four states, card suits and icons.
#pragma once
#include <string>

#include "tools/skin_maker/raster.h"

namespace skin {

namespace palette {
inline constexpr Color kFelt = Rgb(28, 104, 74);
inline constexpr Color kFeltDark = Rgb(18, 78, 55);
inline constexpr Color kWood = Rgb(110, 62, 34);
inline constexpr Color kWoodLight = Rgb(158, 98, 56);
inline constexpr Color kGold = Rgb(222, 184, 104);
inline constexpr Color kNavy = Rgb(34, 48, 74);
inline constexpr Color kNavyLight = Rgb(58, 78, 112);
inline constexpr Color kPaper = Rgb(248, 242, 226);
inline constexpr Color kInk = Rgb(40, 36, 32);
inline constexpr Color kWhite = Rgb(255, 255, 255);
inline constexpr Color kRed = Rgb(204, 42, 48);
inline constexpr Color kGreen = Rgb(48, 150, 72);
inline constexpr Color kOrange = Rgb(230, 140, 30);
inline constexpr Color kBlue = Rgb(46, 110, 200);
inline constexpr Color kGrey = Rgb(120, 124, 130);
}  // namespace palette

// Button states, the frame order of every four-frame button image.
enum ButtonState { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

// The colour a button of that base colour has in a state.
Color StateColor(Color base, int state);
// A glossy rounded face filling the raster; pressed faces sit one pixel lower. Answers the
// vertical shift of the content.
double DrawButtonFace(Raster& r, int state, Color base, double radius);
// A face with a caption: the Chinese one in a font of that height, else the Latin one in dots.
void DrawCaptionButton(Raster& r, int state, Color base, const char* gbk, int height, const char* latin, double dot);

// Card suits: 0 diamonds, 1 clubs, 2 hearts, 3 spades, centred on (cx, cy), size = height.
void DrawSuit(Raster& r, int suit, double cx, double cy, double size, Color c);
Color SuitColor(int suit);

}  // namespace skin
