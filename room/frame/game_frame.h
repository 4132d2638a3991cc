// The room frame: the one top-level control that fills the framework window and holds the
// title band, the advertisement page, the player list, the chat and emote controls and the
// game's view. It is the client of the room connection (NetClient) and provides the game's
// FrameServices. Its build reads "Config.ini", "GameLevel.xml" and "Emote.xml", creates the
// view through the registered factory, reads the launch data and connects; every frame it
// hands one room message to the dispatch and one game message to the view.
//
// The implementation is split by concern: game_frame.cpp (construction and build),
// game_frame_layout.cpp (layout, update, window state), game_frame_timers.cpp (window
// messages, timers, connection status, closing), game_frame_services.cpp (FrameServices),
// game_frame_net.cpp and game_frame_room_messages.cpp (packets and room messages),
// game_frame_chat.cpp (chat input, emotes, word filter).
//
// UI thread only.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/handle_pool.h"
#include "platform/types.h"
#include "room/frame/ad_web_view.h"
#include "room/frame/frame_types.h"
#include "room/frame/lua_host.h"
#include "room/frame_services.h"
#include "room/launch_data.h"
#include "room/net_client.h"
#include "room/seat_record.h"
#include "room/shared_block.h"
#include "ui/gui/gui.h"

class CaptionButton;
class EmoteUI;
class GameViewBase;
class IniFile;
class uiButton;
class uiEditCtrl;
class uiFlashCtrl;
class uiRichView;
class uiStyleCtrl;
class uiTextCtrl;
class uiTitleBar;
class uiUserList;

// Windows timers of the frame's window.
inline constexpr std::uint32_t TIMER_AUTOCLOSE = 10;
inline constexpr std::uint32_t TIMER_AUTOCLOSE_SHORT = 12;
// Once, kHandshakeTimeoutMs after connecting: a server that has not brought any player into
// the room by then loses the connection.
inline constexpr std::uint32_t TIMER_HANDSHAKE = 11;
// Game timer g runs as Windows timer g + TIMER_GAME_BASE.
inline constexpr std::uint32_t TIMER_GAME_BASE = 100;

// System-line kinds (FrameServices::AddSystemMessage).
inline constexpr std::uint32_t SYSMSG_COUNTDOWN = 1;
inline constexpr std::uint32_t SYSMSG_CONNECTION = 2;
inline constexpr std::uint32_t SYSMSG_GAME_START = 3;

class GameFrame : public GUI, public NetClient, public FrameServices {
 public:
  static const ClassInfo kClassInfo;
  static constexpr int kAutoCloseSeconds = 10;
  static constexpr int kShortCloseSeconds = 3;
  // Long enough for name resolution, the connection and the handshake's round trips on a
  // slow network.
  static constexpr std::uint32_t kHandshakeTimeoutMs = 30000;

  GameFrame();
  ~GameFrame() override;

  // GUI::Create ("主游戏框架", width, height, no owner, 0); the first argument is not used.
  bool Create(const char* ignored, int width, int height);

  // ---- GUI slots ----
  const ClassInfo* GetClassInfo() const override;
  // slot 4: the build; 1 built, 0 failed (after its log line).
  bool OnCreate(int width, int height) override;
  // slot 6: one room message, the keep-alive, the flood gates, one game message, then GUI's.
  bool OnUpdate(float seconds) override;
  // slot 11: the layout.
  void OnSize(int width, int height) override;
  // slots 17 to 19: the frame does nothing with its own buttons.
  void OnLButton(int x, int y, MouseState state) override;
  void OnRButton(int x, int y, MouseState state) override;
  void OnMButton(int x, int y, MouseState state) override;
  // slot 25: leaving the tree ends the connection, before any destructor of the frame runs.
  void OnDetach(bool deferred) override;
  // slot 30: the frame always fills the window root.
  void OnParentSize(int width, int height) override;
  // slot 35: frame buttons first, then chat and emotes.
  std::uint32_t OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam,
                         platform::LPARAM lParam) override;
  // slot 38: timers, the edit colour and the network client's messages.
  platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override;
  // slot 40: keeps child's position (x, y) inside the game view's rectangle.
  virtual void ClampToGameArea(GUI* child, std::int32_t* x, std::int32_t* y);
  // slot 41: kept so that the table has its slot; does nothing.
  virtual void Reserved41(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);

  // ---- build (game_frame.cpp) ----
  int GetRegisteredWidth() const;
  int GetRegisteredHeight() const;
  // The launch token from the command line, the launch block, ApplyLaunchData and the connect.
  int InitLaunchData();
  // Pushes the launch values to the game view; answers the view's OnFrameInit.
  std::int32_t ApplyLaunchData();
  // The level rows ("lv", "jf", "dw") and title rows ("zhiwei", "yz", "dw"), at most
  // kLevelRows each; counts 0 when the file cannot be read.
  static void LoadLevelTables(const char* path, LevelRow* levels, std::int32_t* levelCount, LevelRow* titles,
                              std::int32_t* titleCount);
  // One voice set's phrases (set 0 to 3; any other reads "normal_man"), at most kVoicePhrases.
  static void LoadVoiceSet(const char* path, VoicePhrase* rows, std::int32_t* count, std::int32_t set);

  // ---- seats and watchers (game_frame.cpp) ----
  void AddUser(const SeatRecord* record);
  // a is the low half of the id, b the high half.
  void RemoveUser(std::uint32_t a, std::uint32_t b);
  int FindSeatByUserId(std::uint32_t a, std::uint32_t b) const;
  // Empties every seat; the player count follows.
  void ClearSeatRecords();
  // The player count := the occupied seats; what fills or empties seats or changes their
  // number ends with it, a leave moves the count by one.
  void CountPlayers();

  // ---- window state (game_frame_layout.cpp) ----
  // Flips between the registered size, centred, and the work area, unless locked.
  void ToggleMaximize();

  // ---- window messages, timers and closing (game_frame_timers.cpp) ----
  platform::LRESULT OnTimer(std::uintptr_t id);
  platform::LRESULT OnNetConnect(platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT OnNetPacketMsg(platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT OnNetClose(platform::WPARAM wParam, platform::LPARAM lParam);
  // True while the auto-close countdown runs.
  bool IsAutoClosing() const;
  // 1 the window may close, 0 not.
  int OnCloseQuery();
  void SendLeave();
  void SendKeepAlive();

  // ---- packets and room messages (game_frame_net.cpp, game_frame_room_messages.cpp) ----
  void OnNetPacket(std::int16_t type, const std::uint8_t* payload, std::int32_t length);
  // At most one queued room or game message.
  void PumpRoomMessage();
  // 1 handled, 0 not (a fixed-size message of the wrong length changes nothing).
  int OnRoomMessage(std::uint16_t id, const std::uint8_t* body, std::uint32_t length);
  void ForwardToView(std::uint16_t id, const std::uint8_t* body, std::uint16_t length);
  void SetSeatReady(std::uint8_t seat);
  // Nonzero when the own id is not 0.
  int GetOwnUserId(std::uint64_t* out) const;

  // ---- chat, emotes and the word filter (game_frame_chat.cpp) ----
  void SendChat();
  const char* GetChatText() const;
  void SendEmote(std::uint8_t voiceSet, std::uint8_t phrase);
  // A non-empty text as a chat-view line in that colour; true when text is not null.
  bool AppendChatLine(std::uint32_t argb, const char* text);
  void LoadWordFilter(const char* path, std::vector<std::string>* words);
  // The chat and emote part of OnNotify; true when the notification was one of them. The
  // chat button's press is a frame button's and is not seen here.
  bool OnChatNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam, platform::LPARAM lParam);

  // ---- FrameServices (game_frame_services.cpp) ----
  SeatRecord* GetPlayerByLocalSeat(std::uint8_t local) override;
  SeatRecord* GetPlayerBySeat(std::uint8_t seat) override;
  void OnUserAdded() override;
  void SendReady() override;
  std::uint32_t IsPlaying() override;
  std::int32_t SetGameTimer(std::uint32_t id, std::uint32_t seconds) override;
  void SetSeatCount(std::uint8_t count) override;
  void SetReservedFlag(std::uint32_t value) override;
  std::uint8_t GetSeatCount() override;
  std::uint32_t GetPlayerCount() override;
  std::uint8_t SeatToLocal(std::uint8_t seat) override;
  std::uint8_t LocalToSeat(std::uint8_t local) override;
  bool AddSystemMessage(const char* text, std::uint32_t kind) override;
  void Quit() override;
  void StartAutoClose(std::uint32_t seconds) override;
  std::uint32_t IsMaximized() override;
  void SendGameMsg(std::uint16_t id, const std::uint8_t* data, std::uint16_t length) override;
  void SetForceMaximized(std::uint32_t value) override;
  void SetGameId(std::uint32_t value) override;
  void SetMaximizeLock(std::uint32_t value) override;
  void SetReservedValue(std::uint32_t value) override;
  void SetRoomNameColor(std::uint32_t argb) override;
  void Spare22(std::uint32_t value) override;
  GUI* GetFrameButton(std::int32_t id) override;
  GUI* GetFrameControl(std::int32_t id) override;
  GUI* GetFrameSkin(std::int32_t id) override;
  GUI* GetChatEdit() override;
  void CreateLogo(const char* texture, std::int32_t x, std::int32_t y, std::int32_t width,
                  std::int32_t height) override;
  void QuitNow() override;
  void SetPlaying(std::uint32_t value) override;
  void SetRoomNameText(const char* text) override;
  void SetRoomNamePos(std::int32_t x, std::int32_t y) override;
  void SetUserListListOffset(std::int32_t x, std::int32_t y) override;
  void SetUserListListInset(std::int32_t width, std::int32_t height) override;
  void SetUserListHScrollOffset(std::int32_t x, std::int32_t y) override;
  void SetUserListHScrollInset(std::int32_t width, std::int32_t height) override;
  void SetUserListVScrollOffset(std::int32_t x, std::int32_t y) override;
  void SetUserListVScrollInset(std::int32_t width, std::int32_t height) override;
  void SetAdViewOffset(std::int32_t x, std::int32_t y) override;
  void SetAdViewSizeAdjust(std::int32_t width, std::int32_t height) override;
  void SetChatEditOffset(std::int32_t x, std::int32_t y) override;
  void SetChatEditSizeAdjust(std::int32_t width, std::int32_t height) override;

  // ---- fields; member controls belong to the control tree once added ----
  uiStyleCtrl* m_lpFrameBack9G = nullptr;
  GUI* m_lpFrameTitleLeft = nullptr;
  GUI* m_lpFrameTitleCenter = nullptr;
  GUI* m_lpFrameTitleRight = nullptr;
  GUI* m_lpFrameChatInput = nullptr;
  GUI* m_lpFrameCenterLogo = nullptr;
  GUI* m_lpFrameBackFill = nullptr;
  GUI* m_lpFrameAlphaFill = nullptr;
  AdWebView m_AdView;
  platform::POINT m_ptAdOffset = {};
  platform::SIZE m_szAdAdjust = {};
  uiTitleBar* m_pTitleBar = nullptr;
  uiTextCtrl* m_pRoomName = nullptr;
  uiButton* m_pFrameButton[kFrameButtonSlots] = {};
  GUI* m_pEmoteBack = nullptr;
  uiButton* m_pNormalButton = nullptr;
  uiButton* m_pDialectButton = nullptr;
  GameViewBase* m_pGameView = nullptr;
  uiUserList* m_pPlayerList = nullptr;
  uiTextCtrl* m_lpChatName = nullptr;
  CaptionButton* m_lpSayButton = nullptr;
  uiRichView* m_lpTextView = nullptr;
  uiEditCtrl* m_lpEditCtrl = nullptr;
  EmoteUI* m_lpEmoteUI = nullptr;
  std::uint32_t m_bForceMaximized = 0;
  std::uint32_t m_nGameId = 0;
  std::uint32_t m_bMaximizeLock = 0;
  std::uint32_t m_nReservedValue = 0;
  uiStyleCtrl* m_lpAD = nullptr;
  uiStyleCtrl* m_lpChatViewFrame = nullptr;
  GUI* m_lpUserListTop = nullptr;
  GUI* m_lpUserListCenter = nullptr;
  GUI* m_lpUserListBottom = nullptr;
  // Windows timer id (game timer id + TIMER_GAME_BASE) -> seconds left.
  std::map<std::uint32_t, std::int32_t> m_mapGameTimers;
  SharedBlock m_SharedBlock;
  LaunchData m_LaunchData;
  std::uint8_t m_TableInfo[16] = {};
  SeatRecord* m_pSeatRecords = nullptr;
  HXFONT m_hRoomFont = 0;
  std::deque<SeatRecord> m_dqUsers;
  std::uint32_t m_bPlaying = 0;
  std::uint8_t m_nSeatCount = 0;
  std::uint32_t m_nReservedFlag = 1;
  std::uint32_t m_nTableState = 0;
  std::uint8_t m_nOwnSeat = 0;
  std::uint32_t m_nTableNo = 0;
  char m_szOwnName[256] = {};
  IniFile* m_pConfig = nullptr;
  LuaHost m_Lua;
  std::string m_strAdUrl;
  std::string m_strShopUrl;
  std::string m_strPayUrl;
  std::string m_strHelpUrl;
  GUI* m_pLogo = nullptr;
  // Second counts (tick count / 1000) are 64-bit: no wrap while the program runs.
  std::uint32_t m_bEmoteReady = 1;
  std::uint64_t m_nEmoteReadyTime = 0;
  uiFlashCtrl* m_pSayFlash = nullptr;
  std::uint32_t m_nPlayerCount = 0;
  platform::POINT m_ptEditOffset = {};
  platform::SIZE m_szEditAdjust = {};
  std::int32_t m_nChatInterval = 0;
  std::int32_t m_nEmoteInterval = 0;
  std::uint32_t m_bChatReady = 1;
  std::uint64_t m_nChatReadyTime = 0;
  LevelRow m_LevelTable[kLevelRows] = {};
  LevelRow m_TitleTable[kLevelRows] = {};
  std::int32_t m_nLevelCount = 0;
  std::int32_t m_nTitleCount = 0;
  std::vector<std::string> m_vecBadWords;
  std::uint32_t m_bEntered = 0;

  // The countdowns' counters and the next keep-alive second, kept with the one frame.
  int m_nAutoCloseCount = kAutoCloseSeconds;
  int m_nShortCloseCount = kShortCloseSeconds;
  std::uint64_t m_nNextKeepAlive = 0;

 private:
  static std::uint8_t RegisteredSeats();
  // The view's own seat modulo the seat count: the server may name a seat outside the table,
  // and the mapping's formula stays within it that way.
  std::uint8_t OwnSeatForMapping() const;
  // The build's steps; each false ends the build (after its log line).
  bool BuildSkinImages();
  bool BuildConfigAndAdView();
  bool BuildSideControls();
  bool BuildFrameButtons();
  bool BuildSayButton();
  bool BuildPlayerList();
  bool BuildGameView();
  bool BuildEmotePopup();
  void LoadVoicePhrases();
  bool BuildSayFlash();
  void SetInitialWindowState();
  static void LogCommandLine();
  // True when sender is a frame button and code its press (run when the button is enabled).
  bool OnFrameButtonNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam);
  void RunFrameButton(FrameButtonId id);
  // The layout's steps (game_frame_layout.cpp).
  void PlaceTitleBand(int width);
  void PlaceSidePanels(int width, int height);
  void PlaceCaptionButtons(int width);
  void PlaceChatControls(int width, int height);
  // The keep-alive, once a minute while entered (game_frame_timers.cpp).
  void KeepAlive();
  // One tick of a countdown: the line, or the quit message at 0.
  void CountDown(int* counter);
  // The handshake's time is up: without an entry the connection is closed, and its close
  // comes as a lost (or failed) connection's does.
  void OnHandshakeTimeout();
  void OnGameTimerTick(std::uint32_t id);
};

// The one frame from its construction to its destruction; null otherwise.
extern GameFrame* g_pGameFrame;

// The chat colour of a system line's kind.
std::uint32_t SystemLineColour(std::uint32_t kind);

// The current second count (tick count / 1000), 64-bit so that it does not wrap.
std::uint64_t FrameSecondCount();

// Room messages the client sends, as game messages through the frame's services.
void SendRoomChat(const std::uint8_t* body);   // RMSG_CHAT, RMSG_CHAT_SIZE bytes
void SendRoomReady(const std::uint8_t* body);  // RMSG_PLAYER_READY, RMSG_PLAYER_READY_SIZE bytes
void SendRoomEmote(const std::uint8_t* body);  // RMSG_EMOTE, RMSG_EMOTE_SIZE bytes
