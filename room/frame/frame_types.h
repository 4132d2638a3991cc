// Small records the room frame shares with its members: the level and title rows of
// "GameLevel.xml", the voice phrases of "Emote.xml", the frame's button slots and the
// bounded text buffer its chat and room lines are formatted in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// One row of the level table (points bound) or the title table (wealth bound).
struct LevelRow {
  std::int64_t bound = 0;
  char name[104] = {};
};

inline constexpr std::size_t kLevelRows = 100;

// One quick phrase: its text, its voice effect and its animation resource.
struct VoicePhrase {
  char say[256] = {};
  char oggRes[256] = {};
  char aniRes[256] = {};
};

inline constexpr std::size_t kVoicePhrases = 100;

// The four voice sets, as the phrase tables and the emote message index them.
enum VoiceSet : std::uint8_t {
  VOICE_DIALECT_MAN = 0,
  VOICE_DIALECT_WOMAN = 1,
  VOICE_NORMAL_MAN = 2,
  VOICE_NORMAL_WOMAN = 3,
};

inline constexpr std::size_t kVoiceSets = 4;

// Slots of the frame's buttons; 0 and 11 stay empty.
enum FrameButtonId : std::int32_t {
  SetUpButton = 1,
  HelpButton = 2,
  ShopButton = 3,
  EmoteButton = 4,
  PayButton = 5,
  ChatButton = 6,
  CloseButton = 7,
  RestoreButton = 8,
  MaxButton = 9,
  MinButton = 10,
};

inline constexpr std::size_t kFrameButtonSlots = 12;

// A 1024-byte text, zero-filled at construction. Format replaces the text; what does not fit
// in 1023 bytes is cut at a character boundary.
class TextBuffer {
 public:
  static constexpr std::size_t kSize = 1024;

  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  const char* c_str() const { return text_; }
  std::string_view view() const { return text_; }

 private:
  char text_[kSize] = {};
};
