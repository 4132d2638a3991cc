// One movie played without a window of its own. This engine has no movie renderer: the
// player is a movie clock that reads the movie file's header (size, frame rate, frame count)
// and plays, loops and stops through the frames by the tick count. It draws nothing; the
// picture changes it reports are its frame changes.
//
// Frames are numbered from 0. Calls come from the UI thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "platform/types.h"
#include "platform/window/window.h"
#include "platform/window/window_geometry.h"

class Surface;

// What the first bytes of a movie file tell: "FWS" (plain) or "CWS" (zlib after the first
// eight bytes), the version, the length the file announces, the frame size in pixels, the
// frame rate (8.8 fixed point, frames per second) and the frame count.
struct SwfHeader {
  bool compressed;
  std::uint8_t version;
  std::uint32_t fileLength;
  std::int32_t width;
  std::int32_t height;
  std::uint16_t frameRate;
  std::uint16_t frameCount;
};

// A movie side beyond this many pixels is cut to it; an inverted frame is 0 wide or high.
inline constexpr std::int32_t kMaxMovieSide = 8192;
// How much of a movie file is read for its header; a compressed header that does not come
// out of this much input is refused.
inline constexpr std::size_t kSwfHeaderReadLimit = 4096;
// Of the frame rate, what the clock plays: at least 1/256 and at most 120 frames a second.
inline constexpr std::uint16_t kMinFrameRate = 1;
inline constexpr std::uint16_t kMaxFrameRate = 120 << 8;

// False for anything that is not a complete header of a plain or zlib-compressed movie.
// Only the header's own bytes are inflated, however large the body claims to be.
bool ReadSwfHeader(const std::uint8_t* data, std::size_t size, SwfHeader* out);

// Commands and variables the program hands a show are kept up to these counts; beyond them
// a new command is dropped until the queue drains, and a new variable name is refused.
inline constexpr std::size_t kMaxShowCommands = 1024;
inline constexpr std::size_t kMaxShowVariables = 1024;

// The movie clock behind a show (the player); defined with Show.
class ShowPlayer;

class Show {
 public:
  Show();
  Show(const Show&) = delete;
  Show& operator=(const Show&) = delete;

  // ---- virtual operations, in slot order ----
  // Operations called before Init made the player answer as noted and do nothing.
  // slot 0: loads the movie file url and plays it (unless paused) at w x h; with a window
  // the show gets a picture of its own of bufferW x bufferH (either 0: w x h). Unless paused,
  // 0 when the movie cannot be played (missing, unreadable, not a movie); the show is then
  // unchanged but for the movie it had, which is gone.
  virtual int Open(const std::string& url, int w, int h, platform::HWND window, int bufferW, int bufferH);
  // slot 1: 0 "Low", 1 "Medium", 2 "High"; other values are ignored.
  virtual void SetQuality(int quality);
  // slot 2: the oldest queued pair; 0 (strings unchanged) when none is queued.
  virtual int PopCommand(std::string* command, std::string* args);
  // slot 3
  virtual void PushCommand(const std::string& command, const std::string& args);
  // slot 4: false without a player.
  virtual bool IsPlaying();
  // slot 5
  virtual void Stop();
  // slot 6: nests; the first one stops the movie.
  virtual void Pause();
  // slot 7: the last one plays the movie again.
  virtual void Resume();
  // slots 8 to 11: go to the previous, first, next or given frame, then play.
  virtual void Back();
  virtual void Rewind();
  virtual void Forward();
  // A frame beyond the last goes to the last one; a negative frame is ignored.
  virtual void GotoFrame(long frame);
  // slots 12 to 15: -1 without a player; 0 while no movie is loaded.
  virtual long GetCurrentFrame();
  virtual long GetTotalFrames();
  virtual long GetFrameNum();
  // 100 with a movie loaded, else 0.
  virtual long GetPercentLoaded();
  // slot 16: the clock reads no frame labels, so every frame's label is empty.
  virtual std::string GetCurrentLabel(const std::string& target);
  // slot 17: -1 (the movie's own) until set; 0 without a player.
  virtual long GetBackgroundColor();
  // slot 18
  virtual void SetBackgroundColor(long colour);
  // slot 19: false without a player; a new player loops.
  virtual bool GetLoop();
  // slot 20
  virtual void SetLoop(bool loop);
  // slots 21 and 22: the clock runs no frame actions, so there is nothing to call.
  virtual void CallFrame(const std::string& target, int frame);
  virtual void CallLabel(const std::string& target, const std::string& label);
  // slot 23: empty for a name never set, and without a player.
  virtual std::string GetVariable(const std::string& name);
  // slot 24: a movie's variables go with it when another one is loaded.
  virtual void SetVariable(const std::string& name, const std::string& value);
  // slots 25 to 28: the clock has no buttons, so mouse and window messages have no effect;
  // SendMessage answers 0.
  virtual void MouseMove(int x, int y);
  virtual void LButtonDown(int x, int y);
  virtual void LButtonUp(int x, int y);
  virtual platform::LRESULT SendMessage(std::uint32_t msg, std::uint32_t wParam, std::uint32_t lParam);
  // slot 29: 1, except 0 exactly once: at the first call after an opened, unpaused movie
  // stopped. The show is finished (no longer drawn) from then on.
  virtual std::uint32_t GetState();
  // slot 30: the whole object rectangle; true when the picture changed since the last call.
  virtual bool GetDirtyRect(platform::RECT* out);
  // slot 31: paints into target at (x, y) (null: the show's own picture at (0, 0)); w or h 0
  // is the show's size. Only a playing show paints: the white background when asked for,
  // and no movie picture. Always 1.
  virtual int Draw(Surface* target, int x, int y, int w, int h, platform::BOOL whiteBackground);
  // slot 32: the show's own picture as a 32-bit BMP file; nothing without one.
  virtual void SaveBitmap(const char* path);
  // slot 33: makes the player; the module is not needed, as the clock is built in.
  virtual int Init(platform::HMODULE flashModule);
  // slot 34: releases the player; safe to repeat.
  virtual void Shutdown();
  // The destructor runs Shutdown.
  virtual ~Show();

  // ---- the player's properties that no slot reads ----
  // "Low", "Medium" or "High"; empty without a player.
  const char* GetQuality() const;
  // The loaded movie's header; null while none is loaded.
  const SwfHeader* GetMovie() const;
  // The show's own picture, or null.
  const Surface* GetBuffer() const { return buffer_.get(); }

 private:
  bool Sync();
  void CreateBuffer(platform::HWND window, int w, int h);

  std::unique_ptr<ShowPlayer> player_;
  std::uint32_t pauseCount_ = 0;
  bool dirty_ = false;
  platform::RECT objectRect_ = {0, 0, 0, 0};
  std::deque<std::pair<std::string, std::string>> commands_;
  std::uint32_t state_ = 0;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::unique_ptr<Surface> buffer_;
};
