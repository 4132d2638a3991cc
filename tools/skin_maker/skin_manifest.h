// Every resource of the skin: its resource name, kind, size, frame count and layout, with the
// painter or tune that makes it. "resource.xml" and the pack are written from these tables.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/skin_maker/raster.h"

namespace skin {

enum class ImageFile { kPng, kZgf };
// How the picture is described: a texture only (the code cuts rectangles from it), or also an
// animation of the same name over its frames, in one of the two animation forms.
enum class AnimForm { kTextureOnly, kXml, kPacked };

// Draws frame `index` into a raster of the frame's size.
using FramePainter = void (*)(Raster& frame, int index);

struct SkinImage {
  const char* nameSpace;  // "frame" for the room frame's skin, "PUBLIC" for the game's
  const char* name;       // resname of the texture and of its animation
  int frameWidth;
  int frameHeight;
  int frames;             // side by side in the texture, left to right
  AnimForm animation;
  ImageFile file;
  FramePainter paint;
  int wait;               // extra ticks every frame stays shown
  const char* pressEffect;  // sound effect of frame 2 (a button's pressed state), or null
  const char* use;
};

const std::vector<SkinImage>& SkinImages();

enum class Wave { kSine, kSquare, kTriangle, kNoise };

struct Note {
  double frequency;  // Hz; 0 rests
  double seconds;
  Wave wave;
  double volume;     // 0 .. 1
  double slide;      // frequency change over the note, as a factor (1 = steady)
};

struct SkinSound {
  std::string name;  // effect resname (name space "PUBLIC")
  std::vector<Note> notes;
  const char* use;
};

const std::vector<SkinSound>& SkinSounds();

// 22050 Hz, 16-bit mono.
inline constexpr int kSoundRate = 22050;
std::vector<std::int16_t> Synthesize(const std::vector<Note>& notes);

}  // namespace skin
