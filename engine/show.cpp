/*
 * Reads the header of a Flash movie and runs a clock over its frames; the movie's own pictures are
 * not drawn, and Draw paints at most a white background. Init makes the ShowPlayer that holds the
 * movie and its clock, and has to come before Open, which loads the file and starts the clock.
 * Most methods that depend on time go through Sync, which takes the frames due since the last look
 * and marks the show dirty when the frame changed. Without a player the methods do nothing or
 * answer a fixed default. Pause and Resume are counted, and state_ tells a running show (1) from a
 * paused (0) and an ended one (2).
 */
#include "engine/show.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <new>

#include "engine/surface.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace {

// The frame rectangle (5 + 4 x 31 bits at most), the frame rate and the frame count.
constexpr std::size_t kMaxHeaderBody = 17 + 4;
constexpr std::size_t kSignatureSize = 8;
constexpr std::int64_t kTwipsPerPixel = 20;
// A frame lasts 256000 / rate milliseconds at a rate in 8.8 fixed point.
constexpr std::uint64_t kFrameUnits = 1000 * 256;

// Little-endian: the hex bytes 10 02 00 00 give 0x210 = 528. The top byte is widened before its
// shift, which would otherwise reach the sign bit of an int.
std::uint32_t ReadU32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

class BitReader {
 public:
  BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // The next count bits, most significant first; false past the end.
  bool Take(int count, std::uint32_t* out) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
      if (bit_ / 8 >= size_) return false;
      // The cursor counts from the top bit of byte 0, so 0x78 (01111000) gives 15 for its first
      // five bits.
      value = value << 1 | ((data_[bit_ / 8] >> (7 - bit_ % 8)) & 1u);
      ++bit_;
    }
    *out = value;
    return true;
  }
  bool TakeSigned(int count, std::int32_t* out) {
    std::uint32_t raw = 0;
    if (!Take(count, &raw)) return false;
    // Extends the sign: the five bits 11111 become -1. A count of 0 is left out because it would
    // shift by -1.
    if (count > 0 && (raw >> (count - 1)) != 0) raw |= ~0u << (count - 1);
    *out = static_cast<std::int32_t>(raw);
    return true;
  }
  // Rounds up, because the fields after the rectangle start on a whole byte: 65 bits use 9 bytes.
  std::size_t BytesUsed() const { return (bit_ + 7) / 8; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t bit_ = 0;
};

// Twips to whole pixels: 0 to 11000 gives 550. A reversed pair gives 0.
std::int32_t MovieSide(std::int32_t low, std::int32_t high) {
  std::int64_t pixels = (static_cast<std::int64_t>(high) - low) / kTwipsPerPixel;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(pixels, 0, kMaxMovieSide));
}

bool ParseHeaderBody(const std::uint8_t* body, std::size_t size, SwfHeader* out) {
  BitReader bits(body, size);
  std::uint32_t fieldBits = 0;
  std::int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  if (!bits.Take(5, &fieldBits)) return false;
  int n = static_cast<int>(fieldBits);
  if (!bits.TakeSigned(n, &xMin) || !bits.TakeSigned(n, &xMax) || !bits.TakeSigned(n, &yMin) ||
      !bits.TakeSigned(n, &yMax)) {
    return false;
  }
  std::size_t at = bits.BytesUsed();
  // Take never passes the end, so size - at cannot wrap.
  if (size - at < 4) return false;
  out->width = MovieSide(xMin, xMax);
  out->height = MovieSide(yMin, yMax);
  // The rate is 8.8 fixed point, low byte first: bytes 00 0C give 3072, which is 12 frames a
  // second.
  out->frameRate = static_cast<std::uint16_t>(body[at] | body[at + 1] << 8);
  out->frameCount = static_cast<std::uint16_t>(body[at + 2] | body[at + 3] << 8);
  return true;
}

// Inflates no more than the header's bytes, from no more than the read limit of input.
std::size_t InflateHeaderBody(const std::uint8_t* data, std::size_t size, std::uint8_t* out) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return 0;
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(std::min(size, kSwfHeaderReadLimit));
  stream.next_out = out;
  stream.avail_out = static_cast<uInt>(kMaxHeaderBody);
  int result = inflate(&stream, Z_SYNC_FLUSH);
  std::size_t produced = kMaxHeaderBody - stream.avail_out;
  inflateEnd(&stream);
  // Running out of input or of output room is no failure here: ParseHeaderBody decides whether the
  // produced bytes are enough.
  return (result == Z_OK || result == Z_STREAM_END || result == Z_BUF_ERROR) ? produced : 0;
}

bool ReadMovieFile(const std::string& url, SwfHeader* out) {
  if (url.empty()) return false;
  std::FILE* file = std::fopen(platform::OsPath(url.c_str()).c_str(), "rb");
  if (file == nullptr) return false;
  std::uint8_t head[kSignatureSize + kSwfHeaderReadLimit];
  std::size_t size = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  return ReadSwfHeader(head, size, out);
}

platform::RECT MakeRect(int w, int h) { return {0, 0, w, h}; }

}  // namespace

bool ReadSwfHeader(const std::uint8_t* data, std::size_t size, SwfHeader* out) {
  if (data == nullptr || out == nullptr || size < kSignatureSize) return false;
  if ((data[0] != 'F' && data[0] != 'C') || data[1] != 'W' || data[2] != 'S') return false;
  // Filled as a local copy, so a header that fails to parse leaves out untouched.
  SwfHeader header{};
  header.compressed = data[0] == 'C';
  header.version = data[3];
  header.fileLength = ReadU32(data + 4);
  const std::uint8_t* body = data + kSignatureSize;
  std::size_t bodySize = std::min(size - kSignatureSize, kMaxHeaderBody);
  std::uint8_t inflated[kMaxHeaderBody];
  if (header.compressed) {
    bodySize = InflateHeaderBody(body, size - kSignatureSize, inflated);
    body = inflated;
  }
  if (!ParseHeaderBody(body, bodySize, &header)) return false;
  *out = header;
  return true;
}

// ---- the movie clock ----

class ShowPlayer {
 public:
  // Forgets position and variables even when the file cannot be read; loop, background and quality
  // stay. The clock is left stopped until Play.
  bool Load(const std::string& url) {
    loaded_ = ReadMovieFile(url, &movie_);
    playing_ = false;
    frame_ = 0;
    variables_.clear();
    return loaded_;
  }
  bool Play() {
    if (!loaded_) return false;
    if (!playing_) {
      playing_ = true;
      anchor_ = platform::GetTickCount();
      units_ = 0;
    }
    return true;
  }
  void StopPlay() { playing_ = false; }

  // Takes the frames that elapsed since the last look; true when the frame changed.
  bool Advance() {
    if (!playing_) return false;
    std::uint32_t now = platform::GetTickCount();
    // Unsigned subtraction holds across a wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    std::uint32_t elapsed = now - anchor_;
    anchor_ = now;
    // At 12 frames a second the rate is 3072, so 100 ms add 307200 units: one frame of 256000,
    // with 51200 carried over to the next look instead of being lost.
    units_ += static_cast<std::uint64_t>(elapsed) * Rate();
    std::uint64_t steps = units_ / kFrameUnits;
    units_ %= kFrameUnits;
    if (steps == 0) return false;
    std::uint32_t old = frame_;
    std::uint32_t count = FrameCount();
    if (loop_) {
      frame_ = static_cast<std::uint32_t>((frame_ + steps % count) % count);
    } else if (steps >= count - frame_) {
      frame_ = count - 1;  // a movie that does not loop stops on its last frame
      playing_ = false;
    } else {
      frame_ += static_cast<std::uint32_t>(steps);
    }
    return frame_ != old;
  }

  // Goes to a frame (cut to the movie) and starts its time afresh; true when it changed.
  bool Seek(std::int64_t frame) {
    if (!loaded_ || frame < 0) return false;
    std::uint32_t target = static_cast<std::uint32_t>(std::min<std::int64_t>(frame, FrameCount() - 1));
    anchor_ = platform::GetTickCount();
    units_ = 0;
    bool changed = target != frame_;
    frame_ = target;
    return changed;
  }

  long Frame() const { return loaded_ ? static_cast<long>(frame_) : 0; }
  long TotalFrames() const { return loaded_ ? static_cast<long>(FrameCount()) : 0; }
  bool loaded() const { return loaded_; }
  bool playing() const { return playing_; }
  const SwfHeader& movie() const { return movie_; }

  bool loop_ = true;
  long background_ = -1;
  const char* quality_ = "High";
  std::map<std::string, std::string> variables_;

 private:
  // Every movie has at least one frame.
  std::uint32_t FrameCount() const { return std::max<std::uint32_t>(movie_.frameCount, 1); }
  std::uint64_t Rate() const { return std::clamp(movie_.frameRate, kMinFrameRate, kMaxFrameRate); }

  bool loaded_ = false;
  SwfHeader movie_{};
  bool playing_ = false;
  std::uint32_t frame_ = 0;
  std::uint32_t anchor_ = 0;
  std::uint64_t units_ = 0;  // elapsed milliseconds x rate not yet taken as frames
};

// ---- Show ----

Show::Show() = default;

Show::~Show() {
  buffer_.reset();
  Shutdown();
  commands_.clear();
}

// Nothing runs between calls: the clock moves on only when a method looks at it. dirty_ is only
// raised here, and GetDirtyRect lowers it. True also tells the caller that player_ is not null.
bool Show::Sync() {
  if (player_ == nullptr) return false;
  if (player_->Advance()) dirty_ = true;
  return true;
}

int Show::Open(const std::string& url, int w, int h, platform::HWND window, int bufferW, int bufferH) {
  if (player_ == nullptr) return 0;
  player_->Load(url);
  // Under a pause the movie is loaded but not started. Otherwise an unreadable movie ends the call
  // here, before size, buffer and state change.
  if (pauseCount_ == 0 && !player_->Play()) return 0;
  width_ = w;
  height_ = h;
  objectRect_ = MakeRect(w, h);
  if (bufferW != 0 && bufferH != 0) {
    CreateBuffer(window, bufferW, bufferH);
  } else {
    CreateBuffer(window, w, h);
  }
  commands_.clear();
  state_ = 1;
  dirty_ = true;
  return 1;
}

void Show::CreateBuffer(platform::HWND window, int w, int h) {
  if (window == nullptr) return;
  if (buffer_ != nullptr && buffer_->GetWidth() == w && buffer_->GetHeight() == h) return;
  buffer_.reset();
  try {
    buffer_ = std::make_unique<Surface>(w, h, ARGB{0});
  } catch (int) {
    // A size the engine refuses leaves the show without a picture of its own.
  }
}

void Show::SetQuality(int quality) {
  static const char* const kNames[] = {"Low", "Medium", "High"};
  if (player_ != nullptr && quality >= 0 && quality <= 2) player_->quality_ = kNames[quality];
}

int Show::PopCommand(std::string* command, std::string* args) {
  if (commands_.empty()) return 0;
  *command = std::move(commands_.front().first);
  *args = std::move(commands_.front().second);
  commands_.pop_front();
  return 1;
}

void Show::PushCommand(const std::string& command, const std::string& args) {
  if (commands_.size() < kMaxShowCommands) commands_.emplace_back(command, args);
}

bool Show::IsPlaying() { return Sync() && player_->playing(); }

void Show::Stop() {
  // Sync first takes the frames due up to now; StopPlay alone would drop them.
  if (Sync()) player_->StopPlay();
}

// Pauses nest: after two Pause calls the first Resume only lowers the count and the second starts
// the clock again. A show that has ended stays ended through both.
void Show::Pause() {
  ++pauseCount_;
  if (state_ != 2) state_ = 0;
  if (pauseCount_ == 1 && player_ != nullptr && state_ != 2) {
    Sync();
    player_->StopPlay();
  }
}

void Show::Resume() {
  if (pauseCount_ == 0) return;  // a resume without a pause would wrap the count
  --pauseCount_;
  if (pauseCount_ == 0 && player_ != nullptr && state_ != 2) {
    state_ = 1;
    // Play sets a new anchor, so the paused time is not counted as played.
    player_->Play();
  }
}

void Show::Back() {
  if (Sync() && player_->Seek(player_->Frame() - 1)) dirty_ = true;
  if (player_ != nullptr) player_->Play();
}

void Show::Rewind() { GotoFrame(0); }

void Show::Forward() { GotoFrame(GetCurrentFrame() + 1); }

void Show::GotoFrame(long frame) {
  if (Sync() && player_->Seek(frame)) dirty_ = true;
  // Runs even when the frame stayed the same, which restarts a movie that had stopped on its last
  // frame.
  if (player_ != nullptr) player_->Play();
}

long Show::GetCurrentFrame() { return Sync() ? player_->Frame() : -1; }

long Show::GetTotalFrames() { return player_ != nullptr ? player_->TotalFrames() : -1; }

long Show::GetFrameNum() { return GetCurrentFrame(); }

long Show::GetPercentLoaded() {
  if (player_ == nullptr) return -1;
  return player_->loaded() ? 100 : 0;
}

std::string Show::GetCurrentLabel(const std::string&) { return std::string(); }

long Show::GetBackgroundColor() { return player_ != nullptr ? player_->background_ : 0; }

void Show::SetBackgroundColor(long colour) {
  if (player_ != nullptr) player_->background_ = colour;
}

bool Show::GetLoop() { return player_ != nullptr && player_->loop_; }

void Show::SetLoop(bool loop) {
  if (player_ != nullptr) player_->loop_ = loop;
}

void Show::CallFrame(const std::string&, int) {}

void Show::CallLabel(const std::string&, const std::string&) {}

std::string Show::GetVariable(const std::string& name) {
  if (player_ == nullptr) return std::string();
  auto found = player_->variables_.find(name);
  return found != player_->variables_.end() ? found->second : std::string();
}

void Show::SetVariable(const std::string& name, const std::string& value) {
  if (player_ == nullptr) return;
  auto& variables = player_->variables_;
  // At the limit a known name can still be changed, while a new one is dropped.
  auto found = variables.find(name);
  if (found != variables.end()) {
    found->second = value;
  } else if (variables.size() < kMaxShowVariables) {
    variables.emplace(name, value);
  }
}

void Show::MouseMove(int, int) {}

void Show::LButtonDown(int, int) {}

void Show::LButtonUp(int, int) {}

platform::LRESULT Show::SendMessage(std::uint32_t, std::uint32_t, std::uint32_t) { return 0; }

// Answers 0 once, on the call that finds an opened, unpaused show no longer playing. state_ is 2
// from then on, and later calls answer 1 until Open sets it back.
std::uint32_t Show::GetState() {
  if (player_ == nullptr || state_ != 1) return 1;
  if (IsPlaying()) return 1;
  state_ = 2;
  return pauseCount_ > 0 ? 1 : 0;
}

bool Show::GetDirtyRect(platform::RECT* out) {
  Sync();
  *out = objectRect_;
  // Reading the flag clears it, so a change is reported once. The rectangle is filled in either
  // way and covers the whole show.
  bool dirty = dirty_;
  dirty_ = false;
  return dirty;
}

int Show::Draw(Surface* target, int x, int y, int w, int h, platform::BOOL whiteBackground) {
  if (state_ != 1) return 1;
  if (target == nullptr) {
    target = buffer_.get();
    x = 0;
    y = 0;
  }
  if (target == nullptr) return 1;
  if (w == 0) w = width_;
  if (h == 0) h = height_;
  if (whiteBackground && w > 0 && h > 0) target->FillRect(x, y, w, h, 0xFFFFFFFFu);
  return 1;
}

void Show::SaveBitmap(const char* path) {
  if (buffer_ == nullptr || path == nullptr) return;
  std::FILE* file = std::fopen(platform::OsPath(path).c_str(), "wb");
  if (file == nullptr) return;
  const std::uint32_t width = static_cast<std::uint32_t>(buffer_->GetWidth());
  const std::uint32_t height = static_cast<std::uint32_t>(buffer_->GetHeight());
  const std::uint32_t imageSize = width * height * 4;  // sides the engine allows keep this in 32 bits
  std::uint8_t header[54] = {'B', 'M'};
  // Written byte by byte, so the fields are little-endian on any machine.
  auto put32 = [&header](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  // 14 bytes of file header and 40 of info header come before the pixels: a 100 x 50 picture has
  // 20000 bytes of pixels and makes a file of 20054.
  put32(2, 54 + imageSize);
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  header[26] = 1;
  header[28] = 32;
  put32(34, imageSize);
  put32(38, 3780);
  put32(42, 3780);
  bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
  // Rows bottom-up, as a positive height says.
  for (std::uint32_t row = height; ok && row-- > 0;) {
    // Written row by row because the stride can be wider than the picture. Four-byte pixels need
    // no padding at the row's end.
    const ARGB* pixels = buffer_->GetPixels() + static_cast<std::size_t>(row) * buffer_->GetStride();
    ok = std::fwrite(pixels, 4, width, file) == width;
  }
  std::fclose(file);
}

int Show::Init(platform::HMODULE) {
  // A second Init throws away the old player with its movie, variables and settings.
  player_.reset(new (std::nothrow) ShowPlayer());
  return player_ != nullptr ? 1 : 0;
}

void Show::Shutdown() { player_.reset(); }

const char* Show::GetQuality() const { return player_ != nullptr ? player_->quality_ : ""; }

const SwfHeader* Show::GetMovie() const {
  // Points into the player: Shutdown or a new Init ends its life, and a later Open rewrites the
  // header in place.
  return player_ != nullptr && player_->loaded() ? &player_->movie() : nullptr;
}
