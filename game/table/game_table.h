// The show-hand table: the card game's view for up to four seats. It builds its controls from
// the skin, lays them out for four seats or for two players, shows the game messages of the
// server, sends the local player's actions, and answers the room frame's requests about
// players, the start countdown and closing.
//
// Seats: the server numbers them 0 to 3 (absolute seats); every per-seat control sits at a
// view seat, 0 the local player at the bottom, 1 left, 2 top, 3 right. At a two-player table
// the opponent always sits at the top.
//
// UI thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "room/game_view_base.h"

class AlignedLabel;
class BetNumber;
class ButtonNumber;
class CardHand;
class ChipPile;
class ChipPot;
class ConfirmDialog;
class CountdownClock;
class EndPanel;
class FlashAnim;
class GameNumber;
class NoticeDialog;
class Number2;
class Number3;
class ScrollNumber;
class SoundDialog;
class uiButton;
class uiTextCtrl;

// Game message ids.
inline constexpr std::uint16_t GMSG_TABLE_INFO = 1025;
inline constexpr std::uint16_t GMSG_INIT_GAME = 1026;
inline constexpr std::uint16_t GMSG_END_GAME = 1027;
inline constexpr std::uint16_t GMSG_CAN_START = 1028;
inline constexpr std::uint16_t GMSG_RAISE_OPTIONS = 1029;
inline constexpr std::uint16_t GMSG_ROUND_END = 1030;
inline constexpr std::uint16_t GMSG_DEAL = 1031;
inline constexpr std::uint16_t GMSG_PEEK = 1032;
inline constexpr std::uint16_t GMSG_TURN = 1033;
inline constexpr std::uint16_t GMSG_CARDS = 1034;
inline constexpr std::uint16_t GMSG_ACTION = 1035;
inline constexpr std::uint16_t GMSG_PLAYER_QUIT = 1036;
inline constexpr std::uint16_t GMSG_RELINK_REQUEST = 1041;

// ActionMsg actions.
inline constexpr std::uint8_t ACT_GIVE_UP = 0;
inline constexpr std::uint8_t ACT_FOLLOW = 1;
inline constexpr std::uint8_t ACT_RAISE = 2;
inline constexpr std::uint8_t ACT_ALL_IN = 3;
inline constexpr std::uint8_t ACT_TO_POT = 4;

// TurnMsg allowed actions.
inline constexpr std::uint32_t TURN_CAN_GIVE_UP = 1;
inline constexpr std::uint32_t TURN_CAN_FOLLOW = 2;
inline constexpr std::uint32_t TURN_CAN_RAISE = 4;
inline constexpr std::uint32_t TURN_CAN_ALL_IN = 8;

// CardsMsg kinds.
inline constexpr std::uint8_t CARDS_DEAL = 0;
inline constexpr std::uint8_t CARDS_REMOVE = 1;
inline constexpr std::uint8_t CARDS_UPDATE = 2;
inline constexpr std::uint8_t CARDS_RELINK = 3;

// The table's game timers.
inline constexpr std::uint32_t GAME_TIMER_CLOCK = 1;
inline constexpr std::uint32_t GAME_TIMER_END_PANEL = 101;

// The game id the room client announces to the server.
inline constexpr std::uint32_t kShowHandGameId = 120081117;

inline constexpr int kTableSeats = 4;
// A view seat or absolute seat of this value or more is none.
inline constexpr std::uint8_t kNoSeat = 4;
// The card slots of one seat in a deal or a cards message.
inline constexpr std::uint32_t kSeatCardSlots = 3;

// The view seat of an absolute seat for the own seat: (seat - own) modulo 4, every seat but
// the own one at the top of a two-player table; kNoSeat when either seat is 4 or more.
std::uint8_t ViewSeatOf(std::uint8_t seat, std::uint8_t own, bool twoPlayer);

// Allocates and constructs a table; null when memory runs out. The game's view factory.
GameViewBase* CreateGameTable();

class GameTable : public GameViewBase {
 public:
  static constexpr std::size_t kNameSize = 32;
  // A card log holds this many bytes at most; a longer one keeps its start.
  static constexpr std::size_t kCardLogSize = 2048;
  static constexpr int kPotDigits = 10;
  static constexpr int kRaiseLevels = 3;

  // The controls, null until Build made them.
  struct Controls {
    ChipPot* pot = nullptr;
    uiTextCtrl* backgroundLabel = nullptr;
    GUI* sidePanels[kTableSeats] = {};
    GameNumber* total0 = nullptr;
    Number3* total1 = nullptr;
    GameNumber* total2 = nullptr;
    Number2* total3 = nullptr;
    AlignedLabel* nameLabels[kTableSeats] = {};
    GUI* waitingSprites[kTableSeats] = {};
    CardHand* hands[kTableSeats] = {};
    ChipPile* piles[kTableSeats] = {};
    BetNumber* betNumbers[kTableSeats] = {};
    GUI* readyMarks[kTableSeats] = {};
    FlashAnim* seatAnims[kTableSeats] = {};
    GUI* wideBackground = nullptr;
    GUI* narrowBackground = nullptr;
    FlashAnim* centreAnim = nullptr;
    uiButton* startButton = nullptr;
    uiButton* followButton = nullptr;
    uiButton* allInButton = nullptr;
    uiButton* giveUpButton = nullptr;
    uiButton* raiseButtons[kRaiseLevels] = {};
    ButtonNumber* raiseNumbers[kRaiseLevels] = {};
    GUI* potBar = nullptr;
    ScrollNumber* potDigits[kPotDigits] = {};
    CountdownClock* clock = nullptr;
    GUI* allInAnims[2] = {};
    SoundDialog* soundDialog = nullptr;
    ConfirmDialog* confirmDialog = nullptr;
    NoticeDialog* noticeDialog = nullptr;
    EndPanel* endPanel = nullptr;
    GUI* showHandMark = nullptr;
  };

  GameTable();

  // ---- GUI slots ----
  // slot 1: frees the pooled chips and digits.
  ~GameTable() override;
  // slot 4: every control from the skin; false on the first one that cannot be made.
  bool OnCreate(int width, int height) override;
  // slot 11: the layout for four seats or two players.
  void OnSize(int width, int height) override;
  // slot 17: nothing, and no notification.
  void OnLButton(int x, int y, MouseState state) override;
  // slot 18: lowers every raised card of the own hand.
  void OnRButton(int x, int y, MouseState state) override;
  // slot 31: keeps a dragged end panel or sound dialog within the window, below its title band.
  std::uint32_t OnChildDragging(GUI* child, platform::POINT* position) override;
  // slot 35: dialog results, animation ends, card moves, peeks and the action buttons.
  std::uint32_t OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam, platform::LPARAM lParam) override;

  // ---- GameViewBase slots ----
  // slot 40: 1 when handled; 0 for an unknown id, null data or a length not the id's own.
  std::int32_t OnGameMessage(std::uint16_t id, const std::uint8_t* data, std::uint16_t length) override;
  void SetStartCountdownSeat(std::uint8_t localSeat, std::uint32_t seconds) override;
  void OnGameTimer(std::uint32_t id, std::uint32_t secondsLeft) override;
  std::int32_t OnFrameInit() override;
  std::int32_t CanQuit() override;
  void OnSetup() override;
  void OpenUrl(const char* url) override;
  void OnGameStarted() override;
  void OnClearDeskUI() override;
  void OnPlayerEnter(SeatRecord record, std::uint32_t isSelf) override;
  void OnPlayerLeave(SeatRecord record, std::uint32_t isSelf) override;
  void OnPlayerUpdate(SeatRecord record) override;
  void OnPlayerState(SeatRecord record) override;
  void OnNotice(const char* caption, const char* text) override;
  void OnWebUrl(std::string url, std::uint32_t kind) override;
  void ShowStartButton(std::uint32_t show) override;
  void ResetSeats() override;

  // ---- layout operations ----
  void LayoutHand(int width, int height, std::uint8_t viewSeat);
  platform::POINT GetClockPos(std::uint8_t viewSeat) const;
  void PlaceShowHandMark(std::uint8_t viewSeat);
  void ShowSeatBet(bool show, std::uint8_t viewSeat, std::uint32_t amount);
  void SetSeatChipTotal(std::uint32_t amount, std::uint8_t viewSeat);
  void SetPotTotal(std::uint32_t total);
  void RollPotTotal(std::uint32_t total);
  void RefreshPot();
  void HideActionControls();

  // ---- actions the local player sends ----
  void SendFollow();
  void SendAllIn();
  void SendGiveUp();
  // Levels 0 to 2; any other sends nothing.
  void SendRaise(std::uint8_t level);
  void OnStartClicked();
  std::int32_t OnButtonStartGame();

  // The view seat of an absolute seat at this table; kNoSeat for none.
  std::uint8_t MapSeat(std::uint8_t seat) const;

  const Controls& GetControls() const { return c_; }
  std::uint8_t GetCountdownSeat() const { return countdownSeat_; }
  bool IsTwoPlayer() const { return twoPlayer_ != 0; }
  std::uint32_t GetShowHandSeat() const { return showHandSeat_; }
  bool IsSoundOn() const { return soundOn_ != 0; }
  bool HasGivenUp() const { return givenUp_ != 0; }
  std::uint8_t GetReadyCount() const { return readyCount_; }
  const char* GetSeatedName(std::uint8_t viewSeat) const { return seatedNames_[viewSeat]; }
  const char* GetLeftName(std::uint8_t viewSeat) const { return leftNames_[viewSeat]; }
  std::uint8_t GetRaiseMultiplier(int level) const { return raiseMultipliers_[level]; }
  std::uint32_t GetLastPotTotal() const { return lastPotTotal_; }
  std::uint32_t GetTableBet(std::uint8_t viewSeat) const { return tableBets_[viewSeat]; }
  const char* GetCardLog(std::uint8_t viewSeat) const { return cardLogs_[viewSeat]; }

 private:
  struct MessageHandler;
  static const MessageHandler kHandlers[];

  // Build steps, each false when a control cannot be made.
  bool BuildSeatControls();
  bool BuildSeat(int viewSeat);
  bool BuildButtons();
  bool BuildPotBar();
  bool BuildOverlays();

  // Layout steps.
  void LayoutFourSeats(int width, int height);
  void LayoutTwoPlayers(int width, int height);
  void LayoutSeatSide(int viewSeat, int width, int height);
  void LayoutEdgeSprites(int width, int height);
  void PlaceReadyMark(int viewSeat);
  void LayoutActionArea();
  void LayoutFrame();
  void Relayout();
  void ShowPotDigits(std::uint32_t total, bool roll);
  // The view seats in use: 0 and 2 at a two-player table, else all four.
  int SeatsInUse(std::uint8_t out[kTableSeats]) const;

  // Message handlers; data holds exactly the id's body.
  std::int32_t OnMsgTableInfo(const std::uint8_t* data);
  std::int32_t OnMsgInitGame(const std::uint8_t* data);
  std::int32_t OnMsgEndGame(const std::uint8_t* data);
  std::int32_t OnMsgCanStart(const std::uint8_t* data);
  std::int32_t OnMsgRaiseOptions(const std::uint8_t* data);
  std::int32_t OnMsgRoundEnd(const std::uint8_t* data);
  std::int32_t OnMsgDeal(const std::uint8_t* data);
  std::int32_t OnMsgPeek(const std::uint8_t* data);
  std::int32_t OnMsgTurn(const std::uint8_t* data);
  std::int32_t OnMsgCards(const std::uint8_t* data);
  std::int32_t OnMsgAction(const std::uint8_t* data);
  std::int32_t OnMsgPlayerQuit(const std::uint8_t* data);

  void DealSeat(std::uint8_t seat, const std::uint8_t* counts, std::uint8_t cards[][kSeatCardSlots],
                const std::uint8_t* data, std::uint32_t* potTotal);
  void ApplyCards(std::uint8_t kind, std::uint8_t viewSeat, const std::uint8_t* cards, std::uint32_t count);
  void AppendCardLog(std::uint8_t viewSeat, std::uint8_t card, std::uint8_t kind);
  void ApplyBet(std::uint8_t viewSeat, std::uint32_t amount);
  void StartAllInAnimation(std::uint8_t viewSeat);
  void ShowTurnButtons(bool own, std::uint32_t flags);
  void SettleSeat(std::uint8_t seat, const std::uint8_t* data, char names[][kNameSize], std::int32_t* scores);
  void WriteCardLogs();
  void EndCountdown();

  void SendAction(std::uint8_t action, std::uint32_t amount);
  void SendPeek(std::uint8_t kind);
  void SendRelinkRequest();
  void PlayTableSound(const char* effect);
  void SystemLine(const char* text, std::uint32_t kind);

  void SeatPlayer(std::uint8_t viewSeat, const char* name);
  void MoveSideSeatToTop(std::uint8_t viewSeat);
  void LeaveSeat(std::uint8_t viewSeat);
  void ShowCentred(GUI* dialog);

  Controls c_;
  std::uint8_t countdownSeat_ = kNoSeat;
  std::uint32_t twoPlayer_ = 0;
  std::uint32_t showHandSeat_ = kNoSeat;
  std::uint32_t soundOn_ = 1;
  char seatedNames_[kTableSeats][kNameSize] = {};
  char leftNames_[kTableSeats][kNameSize] = {};
  std::uint32_t givenUp_ = 0;
  std::uint8_t readyCount_ = 0;
  std::uint8_t raiseMultipliers_[kRaiseLevels] = {1, 2, 3};
  std::uint32_t lastPotTotal_ = 0;
  std::uint32_t tableBets_[kTableSeats] = {};
  char cardLogs_[kTableSeats][kCardLogSize] = {};
  std::size_t cardLogLengths_[kTableSeats] = {};
};
