// The two file forms of an animation: the XML form (root "animation", one "aniframe" per
// frame) and the packed form that begins with the bytes 0x89 'A' 'N' 'I'.
#pragma once
#include <string>
#include <vector>

#include "tools/skin_maker/encoders.h"

namespace skin {

struct FrameSpec {
  std::string keyword;
  std::string texture;  // resource name, qualified or not
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  int alpha = 255;
  int offsetX = 0;
  int offsetY = 0;
  int method = 0;
  int wait = 0;
  std::string effect;  // empty: silent
};

struct AnimationSpec {
  int width = 0;  // 0: the first frame's size
  int height = 0;
  bool clip = false;
  std::vector<FrameSpec> frames;
};

std::string AnimationXml(const AnimationSpec& animation);
Bytes AnimationPacked(const AnimationSpec& animation);

// count frames of w x h side by side in one texture, from its left edge.
AnimationSpec StripAnimation(const std::string& texture, int w, int h, int count);

}  // namespace skin
