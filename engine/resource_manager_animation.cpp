// The two animation readers and the player builders of the resource manager.
#include <cstring>
#include <memory>
#include <new>

#include "engine/anim_player.h"
#include "engine/animation.h"
#include "engine/c_number.h"
#include "engine/little_endian.h"
#include "engine/resource_manager.h"
#include "engine/runtime.h"
#include "engine/texture.h"
#include "engine/xml_parser.h"

namespace {

constexpr char kDataError[] = "加载动画 %s 时动画数据异常!";
constexpr char kScriptError[] = "加载动画 %s 时动画脚本异常!";
// The two numbers are the animation's width and height, not a count of frames.
constexpr char kNoFrames[] = "获取动画 %s 的帧数据失败!(size=%d,%d)";
constexpr char kCreateFailed[] = "创建动画数据 %s 失败!";
constexpr char kTooManyFrames[] = "Animation %s has more than %d frames!";
constexpr std::size_t kPieceSize = 32;  // one number of a pair or rectangle: at most 31 characters

// A null pointer must not reach a %s of the log's format, so a missing name is shown as an empty
// string.
const char* SafeName(const char* name) { return name != nullptr ? name : ""; }

// Reads the packed form front to back; every read is checked against what is left.
class PackedReader {
 public:
  PackedReader(const void* data, std::uint32_t size) : p_(static_cast<const std::uint8_t*>(data)), left_(size) {}

  // A short read answers false and leaves value and position as they were, so reads chained with
  // && stop at the first one that does not fit.
  bool U32(std::uint32_t& value) {
    if (left_ < 4) return false;
    value = ReadU32(p_);
    Skip(4);
    return true;
  }
  bool I32(std::int32_t& value) {
    std::uint32_t raw = 0;
    if (!U32(raw)) return false;
    value = static_cast<std::int32_t>(raw);
    return true;
  }
  bool U8(std::uint8_t& value) {
    if (left_ < 1) return false;
    value = *p_;
    Skip(1);
    return true;
  }
  // A length-prefixed string below kAnimNameSize bytes, terminated in out.
  bool Name(char (&out)[kAnimNameSize]) {
    std::uint32_t length = 0;
    // The length must leave room for the terminator and fit in what is left before anything is
    // copied. On false the length itself may already be consumed, so a caller has to give up
    // rather than try again.
    if (!U32(length) || length >= kAnimNameSize || length > left_) return false;
    std::memcpy(out, p_, length);
    out[length] = '\0';
    Skip(length);
    return true;
  }

 private:
  // Checks nothing itself: each caller has compared n with left_ first. A larger n would wrap
  // left_ to a huge value and let later reads run past the data.
  void Skip(std::uint32_t n) {
    p_ += n;
    left_ -= n;
  }

  const std::uint8_t* p_;
  std::uint32_t left_;
};

// A name of a frame made qualified in place; an empty name stays empty.
bool QualifyInPlace(char (&name)[kAnimNameSize]) {
  if (name[0] == '\0') return true;
  char qualified[kAnimNameSize];
  // The result is built in a second buffer, so a name that is refused leaves the field as it was.
  if (!QualifyResourceName(qualified, sizeof qualified, name)) return false;
  std::memcpy(name, qualified, sizeof qualified);
  return true;
}

// The order of the chain is the layout of a record; the first number is read only to step over it.
// With three empty names a record is 13 four-byte numbers and the alpha byte, 13 * 4 + 1 = 53
// bytes. The names are made qualified once the whole record has been read.
bool ReadPackedFrame(PackedReader& in, AnimFrame& frame) {
  std::uint32_t skipped = 0;
  return in.U32(skipped) && in.Name(frame.keyword) && in.Name(frame.texture) && in.U32(frame.reserved) &&
         in.I32(frame.x) && in.I32(frame.y) && in.I32(frame.w) && in.I32(frame.h) && in.U8(frame.alpha) &&
         in.I32(frame.offsetX) && in.I32(frame.offsetY) && in.U32(frame.method) && in.U32(frame.wait) &&
         in.Name(frame.effect) && QualifyInPlace(frame.texture) && QualifyInPlace(frame.effect);
}

// Up to count numbers separated by commas (white space after a comma skipped); missing ones
// are 0, each piece is cut to 31 characters.
void ReadNumbers(const char* text, std::int32_t* out, int count) {
  const char* p = text != nullptr ? text : "";
  for (int i = 0; i < count; ++i) {
    out[i] = 0;
    if (p == nullptr) continue;
    // The last number wanted takes the rest of the text without looking for a comma. For "10, 20"
    // and a count of 4 the pieces are "10" and "20", and the result is 10, 20, 0, 0.
    const char* comma = i + 1 < count ? std::strchr(p, ',') : nullptr;
    std::size_t length = comma != nullptr ? static_cast<std::size_t>(comma - p) : std::strlen(p);
    char piece[kPieceSize] = {};
    // piece starts zeroed and at most 31 of its 32 bytes are written, so it ends with a terminator
    // whatever the length.
    std::memcpy(piece, p, length < kPieceSize - 1 ? length : kPieceSize - 1);
    out[i] = CAtoi(piece);
    if (comma == nullptr) {
      p = nullptr;
    } else {
      for (p = comma + 1; *p == ' ' || *p == '\t' || *p == '\r' || *p == '\n';) ++p;
    }
  }
}

bool CopyKeyword(const char* keyword, char (&out)[kAnimNameSize]) {
  if (!IsValidResourceName(keyword) || std::strlen(keyword) >= kAnimNameSize) return false;
  std::strcpy(out, keyword);
  return true;
}

// A non-empty attribute, else the fallback attribute (names without regard to case).
const char* EitherAttribute(XmlParser& parser, XmlHandle node, const char* name, const char* other) {
  const char* value = parser.AttributeNoCase(node, name, "");
  return value[0] != '\0' ? value : parser.AttributeNoCase(node, other, "");
}

}  // namespace

// Picks the reader by the first four bytes: the magic number leads to the packed form, and other
// data, however short, is taken as XML text. The caller owns the animation returned; null means it
// could not be read.
Animation* ResourceManager::LoadAnimationBytes(const char* resName, const void* data, std::uint32_t size) {
  // Empty bytes are an error here, never a file name for the XML reader.
  if (data == nullptr || size == 0) {
    EngineLog(LOG_INFO, kDataError, SafeName(resName));
    return nullptr;
  }
  if (size >= 4 && ReadU32(static_cast<const std::uint8_t*>(data)) == ANIM_MAGIC) {
    return LoadAnimationData(resName, data, size);
  }
  return LoadAnimationXml(resName, static_cast<const char*>(data), size);
}

// Data without the magic number is answered with null and no log line; the other failures are
// logged.
Animation* ResourceManager::LoadAnimationData(const char* resName, const void* data, std::uint32_t size) {
  const char* name = SafeName(resName);
  if (data == nullptr || size == 0) {
    EngineLog(LOG_INFO, kDataError, name);
    return nullptr;
  }
  if (size < 4 || ReadU32(static_cast<const std::uint8_t*>(data)) != ANIM_MAGIC) return nullptr;
  PackedReader in(data, size);
  AnimHeader header{};
  if (!(in.U32(header.magic) && in.U32(header.version) && in.U32(header.one) && in.U32(header.headerSize) &&
        in.I32(header.width) && in.I32(header.height) && in.U32(header.clip) && in.U32(header.frameCount))) {
    EngineLog(LOG_INFO, kDataError, name);
    return nullptr;
  }
  if (header.frameCount == 0) {
    EngineLog(LOG_INFO, kNoFrames, name, header.width, header.height);
    return nullptr;
  }
  if (header.frameCount > kMaxAnimationFrames) {
    EngineLog(LOG_INFO, kTooManyFrames, name, static_cast<int>(kMaxAnimationFrames));
    return nullptr;
  }
  // Held by a unique_ptr so that a return in the middle of the frames frees it; release() at the
  // end hands it to the caller.
  std::unique_ptr<Animation> animation(new (std::nothrow) Animation(header));
  if (!animation) {
    EngineLog(LOG_INFO, kCreateFailed, name);
    return nullptr;
  }
  // Each record takes at least 53 bytes, so a count beyond the data ends at the first short read.
  for (std::uint32_t i = 0; i < header.frameCount; ++i) {
    AnimFrame frame{};
    if (!ReadPackedFrame(in, frame)) {
      EngineLog(LOG_INFO, kDataError, name);
      return nullptr;
    }
    animation->AddFrame(frame);
  }
  return animation.release();
}

// A size above 0 means data is the XML text itself; a size of 0 means data is a terminated file
// name. One frame without a usable texture or effect name gives up the whole animation. The caller
// owns the result.
Animation* ResourceManager::LoadAnimationXml(const char* resName, const char* data, std::uint32_t size) {
  const char* name = SafeName(resName);
  if (parser_ == nullptr) {
    EngineLog(LOG_INFO, "动画解析器错误! resname=%s", name);
    return nullptr;
  }
  if (data == nullptr) {
    EngineLog(LOG_INFO, kScriptError, name);
    return nullptr;
  }
  XmlParser& parser = *parser_;
  XmlHandle root = 0;
  if (size > 0) {
    root = parser.LoadFromMemory(data, size, 0);
    if (root == 0) {
      EngineLog(LOG_INFO, "动画解析器加载 resname=%s 失败![memory err]", name);
      return nullptr;
    }
  } else {
    char path[MAX_PATH] = {};
    // An empty name or a path that does not fit leaves root at 0, so both share the log line of a
    // file that cannot be loaded.
    if (data[0] != '\0' && MakePath(data, path) != nullptr) root = parser.LoadFile(path, 0);
    if (root == 0) {
      EngineLog(LOG_INFO, "动画解析器加载 resname=%s 失败![script=%s]", name, data);
      return nullptr;
    }
  }
  const char* rootName = parser.Name(root, "");
  if (!NamesEqualNoCase(rootName, "animation")) {
    EngineLog(LOG_INFO, "获取动画 %s 的数据失败!", name);
    return nullptr;
  }
  std::int32_t sizes[2];
  ReadNumbers(parser.AttributeNoCase(root, "size", ""), sizes, 2);
  std::uint32_t clip = parser.AttributeIntNoCase(root, "clip", 0) != 0 ? 1 : 0;
  XmlHandle node = parser.FindChildElement(root, "aniframe");
  if (node == 0) {
    EngineLog(LOG_INFO, kNoFrames, name, sizes[0], sizes[1]);
    return nullptr;
  }
  AnimHeader header{ANIM_MAGIC, ANIM_VERSION, 1, kAnimXmlHeaderSize, sizes[0], sizes[1], clip, 0};
  std::unique_ptr<Animation> animation(new (std::nothrow) Animation(header));
  if (!animation) {
    EngineLog(LOG_INFO, kCreateFailed, name);
    return nullptr;
  }
  for (int index = 0; node != 0; node = parser.FindNextSiblingElement(node, "aniframe"), ++index) {
    // index counts from 0, so reaching the limit means one element more than allowed; it is
    // refused before it is added.
    if (index == static_cast<int>(kMaxAnimationFrames)) {
      EngineLog(LOG_INFO, kTooManyFrames, name, static_cast<int>(kMaxAnimationFrames));
      return nullptr;
    }
    AnimFrame frame{};
    // A keyword that is invalid or too long is dropped and the frame kept, whereas a bad texture
    // name ends the load.
    if (!CopyKeyword(parser.AttributeNoCase(node, "keyword", ""), frame.keyword)) frame.keyword[0] = '\0';
    const char* texture = EitherAttribute(parser, node, "texture", "texresname");
    if (texture[0] == '\0' || !QualifyResourceName(frame.texture, sizeof frame.texture, texture)) {
      EngineLog(LOG_INFO, "创建动画 %s 的第 %d 帧时获取纹理失败!", name, index);
      return nullptr;
    }
    std::int32_t bounds[4];
    ReadNumbers(EitherAttribute(parser, node, "bounds", "texrange"), bounds, 4);
    frame.x = bounds[0];
    frame.y = bounds[1];
    frame.w = bounds[2];
    frame.h = bounds[3];
    // The cast keeps the low eight bits: 255 stays 255, while 300 becomes 44.
    frame.alpha = static_cast<std::uint8_t>(CAtoi(parser.AttributeNoCase(node, "alpha", "")));
    std::int32_t offset[2];
    ReadNumbers(parser.AttributeNoCase(node, "offset", ""), offset, 2);
    frame.offsetX = offset[0];
    frame.offsetY = offset[1];
    frame.method = static_cast<std::uint32_t>(CAtoi(parser.AttributeNoCase(node, "method", "")));
    // The null fallback tells a missing sleep from an empty one: an empty sleep still wins over
    // waittime, unlike the pairs read through EitherAttribute.
    const char* sleep = parser.AttributeNoCase(node, "sleep", nullptr);
    if (sleep == nullptr) sleep = parser.AttributeNoCase(node, "waittime", "");
    frame.wait = static_cast<std::uint32_t>(CAtoi(sleep));
    const char* effect = parser.AttributeNoCase(node, "effect", "");
    if (effect[0] != '\0' && !QualifyResourceName(frame.effect, sizeof frame.effect, effect)) {
      EngineLog(LOG_INFO, kScriptError, name);
      return nullptr;
    }
    animation->AddFrame(frame);
  }
  return animation.release();
}

// Turns frames first to first + count - 1 of an animation into player items, replacing texture and
// effect names with handles looked up here. Answers 1 on success and 0 otherwise.
int ResourceManager::BuildAnimPlayer(AnimPlayer* player, const char* animationName, std::uint32_t first,
                                     std::uint32_t count) {
  if (player == nullptr) return 0;
  ResourceEntry* entry = GetEntry(RES_ANIMATION, animationName);
  const auto* animation = entry != nullptr ? reinterpret_cast<const Animation*>(entry->object()) : nullptr;
  if (animation == nullptr) return 0;
  std::uint32_t frames = animation->GetFrameCount();
  if (first >= frames) return 0;
  if (count == 0 || count > frames) count = frames;
  // Tests the last index, in 64 bits so that the sum cannot wrap. With 10 frames, first 4 and
  // count 6 end at 9 and pass; first 4 and count 7 end at 10 and are refused.
  if (static_cast<std::uint64_t>(first) + count - 1 >= frames) return 0;
  // Cleared only after the range is known to be good, so a wrong name or range leaves the player
  // as it was.
  player->Clear();
  const AnimFrame* head = animation->GetFrame(first);
  if (head == nullptr) return 0;
  int width = head->w;
  int height = head->h;
  for (std::uint32_t i = 0; i < count; ++i) {
    const AnimFrame* frame = animation->GetFrame(first + i);
    ResourceEntry* texture = frame != nullptr ? GetEntry(RES_TEXTURE, frame->texture) : nullptr;
    // An entry whose object is 0 counts as not found. The frame number logged is counted from
    // first, starting at 1.
    if (texture == nullptr || texture->object() == 0) {
      EngineLog(LOG_INFO, "创建动画 %s 第 %d 帧时失败,找不到纹理(resname=%s)!", SafeName(animationName),
                static_cast<int>(i + 1), frame != nullptr ? frame->texture : "");
      return 0;
    }
    AnimFrameItem* item = AllocAnimFrameItem();
    item->texture = static_cast<HTEXTURE>(texture->object());
    item->x = frame->x;
    item->y = frame->y;
    item->w = frame->w;
    item->h = frame->h;
    item->alpha = frame->alpha;
    item->offsetX = frame->offsetX;
    item->offsetY = frame->offsetY;
    item->method = frame->method;
    item->wait = frame->wait;
    // 0 stands for no effect. Unlike a texture, an effect that yields no handle does not stop the
    // build.
    item->effect = 0;
    if (frame->effect[0] != '\0') item->effect = static_cast<std::uint32_t>(GetResource(RES_EFFECT, frame->effect));
    player->AddFrame(item);
  }
  const AnimHeader& header = animation->GetHeader();
  // The header's size counts only when both numbers are set: a header of 200 by 0 with a first
  // frame of 64 by 48 gives 64 by 48.
  if (header.width != 0 && header.height != 0) {
    width = header.width;
    height = header.height;
  }
  player->SetSize(width, height);
  player->SetClip(header.clip);
  return 1;
}

// Makes a player of one frame straight from a texture. The texture is looked up before Clear, so
// an unknown name leaves the player unchanged.
int ResourceManager::BuildTexturePlayer(AnimPlayer* player, const char* textureName, int x, int y, int w, int h,
                                        int offsetX, int offsetY, std::uint8_t alpha) {
  if (player == nullptr) return 0;
  ResourceEntry* entry = GetEntry(RES_TEXTURE, textureName);
  HTEXTURE texture = entry != nullptr ? static_cast<HTEXTURE>(entry->object()) : 0;
  if (texture == 0) {
    EngineLog(LOG_INFO, "创建单帧纹理动画时失败,找不到纹理(resname=%s)!", SafeName(textureName));
    return 0;
  }
  player->Clear();
  // A width or height of 0 means that of the texture, each on its own; the player's size below
  // uses the resolved values.
  if (w == 0) w = GetTextureWidth(texture, 1);
  if (h == 0) h = GetTextureHeight(texture);
  AnimFrameItem* item = AllocAnimFrameItem();
  *item = AnimFrameItem{};
  // method, wait and effect are not set below and keep the values of a fresh AnimFrameItem.
  item->texture = texture;
  item->x = x;
  item->y = y;
  item->w = w;
  item->h = h;
  item->alpha = alpha;
  item->offsetX = offsetX;
  item->offsetY = offsetY;
  player->AddFrame(item);
  player->SetSize(w, h);
  player->SetClip(0);
  return 1;
}
