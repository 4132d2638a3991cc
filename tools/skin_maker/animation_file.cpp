/*
 * Serialises an AnimationSpec either as XML text or as packed binary, and builds the spec for a
 * plain strip of frames. Both writers walk the same frames in order, but the XML names its fields
 * while the packed form relies on their position, so there the order of writes is the format.
 */
#include "tools/skin_maker/animation_file.h"

#include <cstdio>

namespace skin {
namespace {

// Stored low byte first, this gives 89 41 4E 49, the 0x89 'A' 'N' 'I' signature.
constexpr std::uint32_t kMagic = 0x494E4189;
constexpr std::uint32_t kVersion = 0x020502D2;
// Eight 32-bit fields precede the first frame, magic and frame count included: 8 x 4 = 32. Adding
// a header field changes this value.
constexpr std::uint32_t kHeaderSize = 32;

// Length first and no terminator, so an empty text takes just the four length bytes.
void PutString(Bytes& out, const std::string& text) {
  PutU32(out, static_cast<std::uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

std::string Attribute(const char* name, const std::string& value) { return std::string(" ") + name + "=\"" + value + "\""; }

std::string Pair(int a, int b) { return std::to_string(a) + "," + std::to_string(b); }

}  // namespace

std::string AnimationXml(const AnimationSpec& animation) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<animation" +
                    Attribute("size", Pair(animation.width, animation.height)) + Attribute("clip", animation.clip ? "1" : "0") + ">\n";
  for (const FrameSpec& f : animation.frames) {
    xml += "  <aniframe";
    // Keyword and effect are left out when empty; the packed form has to write them even then, to
    // keep later fields in place.
    if (!f.keyword.empty()) xml += Attribute("keyword", f.keyword);
    xml += Attribute("texture", f.texture) + Attribute("bounds", Pair(f.x, f.y) + "," + Pair(f.w, f.h)) +
           Attribute("alpha", std::to_string(f.alpha)) + Attribute("offset", Pair(f.offsetX, f.offsetY)) +
           Attribute("method", std::to_string(f.method)) + Attribute("sleep", std::to_string(f.wait));
    if (!f.effect.empty()) xml += Attribute("effect", f.effect);
    xml += "/>\n";
  }
  return xml + "</animation>\n";
}

Bytes AnimationPacked(const AnimationSpec& animation) {
  Bytes out;
  PutU32(out, kMagic);
  PutU32(out, kVersion);
  PutU32(out, 1);
  PutU32(out, kHeaderSize);
  PutU32(out, static_cast<std::uint32_t>(animation.width));
  PutU32(out, static_cast<std::uint32_t>(animation.height));
  PutU32(out, animation.clip ? 1 : 0);
  PutU32(out, static_cast<std::uint32_t>(animation.frames.size()));
  for (std::size_t i = 0; i < animation.frames.size(); ++i) {
    const FrameSpec& f = animation.frames[i];
    PutU32(out, static_cast<std::uint32_t>(i));  // the frame's index; readers skip it
    PutString(out, f.keyword);
    PutString(out, f.texture);
    PutU32(out, 0);
    // Negative values go out as two's complement, so -1 becomes 0xFFFFFFFF.
    for (int v : {f.x, f.y, f.w, f.h}) PutU32(out, static_cast<std::uint32_t>(v));
    // Alpha takes a single byte, so the fields after it aren't aligned to four bytes.
    out.push_back(static_cast<std::uint8_t>(f.alpha));
    for (int v : {f.offsetX, f.offsetY, f.method, f.wait}) PutU32(out, static_cast<std::uint32_t>(v));
    PutString(out, f.effect);
  }
  return out;
}

// Frame i starts at x = i * w: with w 40 and count 3, at 0, 40 and 80. Width and height stay 0,
// which means the first frame's size, and a count of 0 or less gives no frames.
AnimationSpec StripAnimation(const std::string& texture, int w, int h, int count) {
  AnimationSpec animation;
  for (int i = 0; i < count; ++i) {
    FrameSpec f;
    f.texture = texture;
    f.x = i * w;
    f.w = w;
    f.h = h;
    animation.frames.push_back(f);
  }
  return animation;
}

}  // namespace skin
