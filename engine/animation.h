// Animations: ordered frames, each a rectangle cut from a texture resource with an alpha, a
// drawing offset and method, a display time in ticks and an optional sound effect.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

#include "engine/handle_pool.h"

inline constexpr std::uint32_t ANIM_MAGIC = 0x494E4189;  // the bytes 0x89 'A' 'N' 'I'
inline constexpr std::uint32_t ANIM_VERSION = 0x020502D2;  // 2.5.722
inline constexpr std::uint32_t kAnimXmlHeaderSize = 56;
inline constexpr std::size_t kAnimNameSize = 64;
inline constexpr std::size_t kAnimHeaderBytes = 32;

struct AnimHeader {
  std::uint32_t magic;
  std::uint32_t version;
  std::uint32_t one;
  std::uint32_t headerSize;
  std::int32_t width;  // 0: the first frame's bounds give the size
  std::int32_t height;
  std::uint32_t clip;
  std::uint32_t frameCount;
};

struct AnimFrame {
  char keyword[kAnimNameSize];
  char texture[kAnimNameSize];  // qualified resource name
  std::uint32_t reserved;
  std::int32_t x, y, w, h;
  std::uint8_t alpha;
  std::int32_t offsetX, offsetY;
  std::uint32_t method;
  std::uint32_t wait;  // extra ticks the frame stays shown
  char effect[kAnimNameSize];  // qualified resource name, or empty
};

// Kinds of Animation::GetFrameInfo and the sizes they write.
enum AnimInfoKind : int {
  ANIINFO_BOUNDS = 0,  // AnimFrameInfo, 24 bytes
  ANIINFO_OFFSET = 1,  // two i32
  ANIINFO_METHOD = 2,  // u32
  ANIINFO_WAIT = 3,    // u32
  ANIINFO_EFFECT = 4,  // the effect handle, u32
};

// What the painter draws of a frame.
struct AnimFrameInfo {
  HTEXTURE texture;
  std::int32_t x, y, w, h;  // source rectangle
  std::uint8_t alpha;
};
static_assert(sizeof(AnimFrameInfo) == 24);

class Animation {
 public:
  explicit Animation(const AnimHeader& header) : header_(header) {}
  virtual ~Animation() = default;
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;

  virtual int GetWidth() const;
  virtual int GetHeight() const;
  virtual std::uint32_t GetFrameCount() const;
  // The first index >= start whose keyword equals keyword (case-sensitive), else -1.
  virtual int FindFrame(const char* keyword, std::uint32_t start) const;
  // Frames from start on with that keyword; a null keyword counts them all.
  virtual int CountFrames(const char* keyword, std::uint32_t start) const;
  virtual const AnimFrame* GetFrame(std::uint32_t index) const;
  // Writes the kind's value into out, whose size must be the kind's; 1 on success. Texture and
  // effect handles are looked up by resource name.
  virtual int GetFrameInfo(std::uint32_t index, int kind, void* out, std::uint32_t size) const;

  const AnimHeader& GetHeader() const { return header_; }
  // Appends a frame; the header's frame count follows.
  void AddFrame(const AnimFrame& frame);

 private:
  AnimHeader header_;
  std::deque<AnimFrame> frames_;
};
