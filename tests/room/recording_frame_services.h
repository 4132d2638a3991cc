// Frame services that log every call as "Operation(arguments)" and answer fixed results, for
// tests of the code that reaches the frame through the interface.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "room/frame_services.h"

namespace roomtest {

// Registers itself for as long as it lives. The destructor passes null whichever object is
// registered, so keep one alive at a time. Overrides write their line through Log before
// answering.
class RecordingFrameServices : public FrameServices {
 public:
  RecordingFrameServices() { RegisterFrameServices(this); }
  ~RecordingFrameServices() { RegisterFrameServices(nullptr); }

  // Lines in call order, such as "SetGameTimer(3,10)" or "Quit()". Nothing here empties the list,
  // so a test that checks in stages clears it itself.
  std::vector<std::string> calls;
  // Both seat lookups return this one record for whatever seat is asked, so a change made through
  // the pointer shows up for all seats and to the test.
  SeatRecord record;
  // Answer of the button, control, skin and chat edit getters. It is not owned: the test keeps the
  // object alive, and null stands until it sets one.
  GUI* control = nullptr;
  bool addResult = true;

  // The comma operator logs first and then yields the result. The 8-bit seat is promoted to int on
  // its way to text, so seat 3 is logged as "3" and not as a control character.
  SeatRecord* GetPlayerByLocalSeat(std::uint8_t local) override { return Log("GetPlayerByLocalSeat", local), &record; }
  SeatRecord* GetPlayerBySeat(std::uint8_t seat) override { return Log("GetPlayerBySeat", seat), &record; }
  void OnUserAdded() override { Log("OnUserAdded"); }
  void SendReady() override { Log("SendReady"); }
  std::uint32_t IsPlaying() override { return Log("IsPlaying"), 0; }
  std::int32_t SetGameTimer(std::uint32_t id, std::uint32_t s) override { return Log("SetGameTimer", id, s), 1; }
  void SetSeatCount(std::uint8_t count) override { Log("SetSeatCount", count); }
  void SetReservedFlag(std::uint32_t v) override { Log("SetReservedFlag", v); }
  // Stays 4 even after SetSeatCount, which is logged without storing the count.
  std::uint8_t GetSeatCount() override { return Log("GetSeatCount"), 4; }
  std::uint32_t GetPlayerCount() override { return Log("GetPlayerCount"), 0; }
  // This and LocalToSeat give 0 for any input, so a test that tells seats apart has to look at the
  // logged argument.
  std::uint8_t SeatToLocal(std::uint8_t seat) override { return Log("SeatToLocal", seat), 0; }
  std::uint8_t LocalToSeat(std::uint8_t local) override { return Log("LocalToSeat", local), 0; }
  bool AddSystemMessage(const char* text, std::uint32_t kind) override {
    return Log("AddSystemMessage", Text(text), kind), addResult;
  }
  void Quit() override { Log("Quit"); }
  void StartAutoClose(std::uint32_t s) override { Log("StartAutoClose", s); }
  std::uint32_t IsMaximized() override { return Log("IsMaximized"), 0; }
  // The payload pointer is left out of the line; 3 bytes under id 1025 give "SendGameMsg(1025,3)".
  void SendGameMsg(std::uint16_t id, const std::uint8_t*, std::uint16_t length) override {
    Log("SendGameMsg", id, length);
  }
  void SetForceMaximized(std::uint32_t v) override { Log("SetForceMaximized", v); }
  void SetGameId(std::uint32_t v) override { Log("SetGameId", v); }
  void SetMaximizeLock(std::uint32_t v) override { Log("SetMaximizeLock", v); }
  void SetReservedValue(std::uint32_t v) override { Log("SetReservedValue", v); }
  // Numbers are logged in decimal, so the colour 0xFF000000 appears as 4278190080.
  void SetRoomNameColor(std::uint32_t argb) override { Log("SetRoomNameColor", argb); }
  void Spare22(std::uint32_t v) override { Log("Spare22", v); }
  GUI* GetFrameButton(std::int32_t id) override { return Log("GetFrameButton", id), control; }
  GUI* GetFrameControl(std::int32_t id) override { return Log("GetFrameControl", id), control; }
  GUI* GetFrameSkin(std::int32_t id) override { return Log("GetFrameSkin", id), control; }
  GUI* GetChatEdit() override { return Log("GetChatEdit"), control; }
  void CreateLogo(const char* texture, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) override {
    Log("CreateLogo", Text(texture), x, y, w, h);
  }
  void QuitNow() override { Log("QuitNow"); }
  void SetPlaying(std::uint32_t v) override { Log("SetPlaying", v); }
  void SetRoomNameText(const char* text) override { Log("SetRoomNameText", Text(text)); }
  void SetRoomNamePos(std::int32_t x, std::int32_t y) override { Log("SetRoomNamePos", x, y); }
  void SetUserListListOffset(std::int32_t x, std::int32_t y) override { Log("SetUserListListOffset", x, y); }
  void SetUserListListInset(std::int32_t w, std::int32_t h) override { Log("SetUserListListInset", w, h); }
  void SetUserListHScrollOffset(std::int32_t x, std::int32_t y) override { Log("SetUserListHScrollOffset", x, y); }
  void SetUserListHScrollInset(std::int32_t w, std::int32_t h) override { Log("SetUserListHScrollInset", w, h); }
  void SetUserListVScrollOffset(std::int32_t x, std::int32_t y) override { Log("SetUserListVScrollOffset", x, y); }
  void SetUserListVScrollInset(std::int32_t w, std::int32_t h) override { Log("SetUserListVScrollInset", w, h); }
  void SetAdViewOffset(std::int32_t x, std::int32_t y) override { Log("SetAdViewOffset", x, y); }
  void SetAdViewSizeAdjust(std::int32_t w, std::int32_t h) override { Log("SetAdViewSizeAdjust", w, h); }
  void SetChatEditOffset(std::int32_t x, std::int32_t y) override { Log("SetChatEditOffset", x, y); }
  void SetChatEditSizeAdjust(std::int32_t w, std::int32_t h) override { Log("SetChatEditSizeAdjust", w, h); }

 private:
  static std::string Text(const char* s) { return s != nullptr ? s : "(null)"; }
  // A plain function wins over the template on an equal match, which keeps strings away from
  // std::to_string; that has no overload for them.
  static std::string Arg(const std::string& s) { return s; }
  template <typename T>
  static std::string Arg(T v) {
    return std::to_string(v);
  }
  template <typename... A>
  void Log(const char* op, A... args) {
    std::string line = std::string(op) + "(";
    // Empty before the first argument and "," from then on. With no arguments the fold vanishes
    // and the variable goes unused, hence the attribute.
    [[maybe_unused]] const char* sep = "";
    ((line += sep, line += Arg(args), sep = ","), ...);
    calls.push_back(line + ")");
  }
};

}  // namespace roomtest
