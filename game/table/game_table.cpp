// The table's construction from the skin, its layout and the seat mapping.
#include "game/table/game_table.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "game/aligned_label.h"
#include "game/card_hand.h"
#include "game/chip_pile.h"
#include "game/chip_pool.h"
#include "game/chip_pot.h"
#include "game/countdown_clock.h"
#include "game/flash_anim.h"
#include "game/image_number.h"
#include "game/scroll_number.h"
#include "game/table/end_panel.h"
#include "game/table/new_child.h"
#include "game/table/prompt_dialog.h"
#include "game/table/sound_dialog.h"
#include "ui/button.h"
#include "ui/text_ctrl.h"

namespace {

// Signed halves, truncating toward zero, of sizes that may be unsigned.
int Half(std::int64_t value) { return static_cast<int>(value / 2); }

// The child starts at (0, 0) of its parent; the layout functions give it its real place later. The
// Build functions take a null result as failure and stop there.
template <typename T>
T* Plain(GUI* parent, const char* name, int w, int h, GUI* owner = nullptr) {
  return AddNewChild<T>(parent, 0, 0, [&](T* c) { return c->Create(name, w, h, owner, 0); });
}

// Here x, y, w and h are the rectangle cut from the texture, not a place on the table: the child
// starts at (0, 0) like the others.
template <typename T>
T* FromTexture(GUI* parent, const char* name, const char* texture, int x, int y, int w, int h,
               GUI* owner = nullptr) {
  return AddNewChild<T>(parent, 0, 0,
                        [&](T* c) { return c->CreateFromTexture(name, texture, x, y, w, h, owner, 0); });
}

// No size is passed in, so code that places such a control reads its width and height back, as
// OnSize does for the pot bar.
GUI* FromAnimation(GUI* parent, const char* name, const char* animation) {
  return AddNewChild<GUI>(parent, 0, 0,
                          [&](GUI* c) { return c->CreateFromAnimation(name, animation, 0, 0, nullptr, 0); });
}

uiButton* Button(GUI* parent, const char* name, const char* animation, GUI* owner = nullptr) {
  return AddNewChild<uiButton>(parent, 0, 0, [&](uiButton* c) { return c->Create(name, animation, owner); });
}

// Accepts null because OnCreate also passes it a frame button, which may be absent.
void Hide(GUI* control) {
  if (control != nullptr) control->Show(false);
}

// Unlike Hide, this needs a control that exists, so call it only after the null test on the new
// child.
void NoInput(GUI* control) { control->EnableInput(false); }

}  // namespace

// Turns a table seat into a view seat, counted from the player's own seat, which becomes 0. With
// four seats, seat 1 seen from seat 3 gives (1 + 4 - 3) % 4 = 2. An unknown seat on either side
// gives kNoSeat.
std::uint8_t ViewSeatOf(std::uint8_t seat, std::uint8_t own, bool twoPlayer) {
  if (seat >= kNoSeat || own >= kNoSeat) return kNoSeat;
  // Adding kTableSeats first keeps the dividend from going negative: seat 0 seen from seat 1 would
  // otherwise give -1, which becomes 255 in a byte.
  const auto view = static_cast<std::uint8_t>((seat + kTableSeats - own) % kTableSeats);
  // With two players the opponent is shown at view seat 2, opposite the own seat, whichever chair
  // he took.
  return (twoPlayer && view != 0) ? 2 : view;
}

// Answers null instead of throwing when memory runs out. The controls are not made here but in
// OnCreate.
GameViewBase* CreateGameTable() { return new (std::nothrow) GameTable; }

GameTable::GameTable() = default;

// The pooled chips and digits outlive every control that used them; the controls themselves
// go with the tree.
GameTable::~GameTable() {
  FreeChipPools();
  ButtonNumber::FreeDigitPool();
  BetNumber::FreeDigitPool();
}

// Gives kNoSeat for every seat while the own seat is itself kNoSeat or above.
std::uint8_t GameTable::MapSeat(std::uint8_t seat) const { return ViewSeatOf(seat, GetOwnSeat(), twoPlayer_ != 0); }

// Writes the view seats in play and answers how many. With two players only the first two entries
// are written, so read no further than the count.
int GameTable::SeatsInUse(std::uint8_t out[kTableSeats]) const {
  if (twoPlayer_ != 0) {
    out[0] = 0;
    out[1] = 2;
    return 2;
  }
  for (int i = 0; i < kTableSeats; ++i) out[i] = static_cast<std::uint8_t>(i);
  return kTableSeats;
}

// ---- construction ----

bool GameTable::OnCreate(int, int) {
  // The pot comes first in the build, and OnSize sets the same 260 by 260 size again before it
  // centres the pot.
  c_.pot = Plain<ChipPot>(this, "游戏中心背景", 260, 260, this);
  if (c_.pot == nullptr) return false;
  NoInput(c_.pot);
  c_.backgroundLabel = Plain<uiTextCtrl>(this, "TEXTUI", 1, 1);
  if (c_.backgroundLabel == nullptr) return false;
  c_.backgroundLabel->SetColor(0xFFFFFFFFu);
  c_.backgroundLabel->SetText(GetName());
  c_.backgroundLabel->EnableDrag(true);
  Hide(c_.backgroundLabel);
  // The order counts: BuildOverlays comes last and makes showHandMark as its final control, which
  // OnSize takes as proof that all the others exist. The first failure skips the remaining steps.
  if (!BuildSeatControls() || !BuildButtons() || !BuildPotBar() || !BuildOverlays()) return false;
  // With no seat chosen, the next OnSize hides the mark through PlaceShowHandMark.
  showHandSeat_ = kNoSeat;
  SetRole(ROLE_KEYFOCUS);
  Hide(GetFrameButton(4));
  SetGameId(kShowHandGameId);
  return true;
}

bool GameTable::BuildSeatControls() {
  // Side panels in the order 3, 0, 1, 2: the vertical ones sit left and right of the pot.
  const int panelOrder[kTableSeats] = {3, 0, 1, 2};
  for (int v : panelOrder) {
    // View seats 1 and 3 get the upright 32 by 104 picture, seats 0 and 2 the flat 104 by 32 one,
    // to suit the digit columns and rows centred on them.
    const bool vertical = v == 1 || v == 3;
    c_.sidePanels[v] = vertical ? FromTexture<GUI>(this, "game_panel2", "game_image", 388, 729, 32, 104)
                                : FromTexture<GUI>(this, "game_panel", "game_image", 388, 696, 104, 32);
    if (c_.sidePanels[v] == nullptr) return false;
    NoInput(c_.sidePanels[v]);
  }
  // The totals differ by class because of the reading direction: seat 3 has a column with the last
  // digit on top, seat 1 a column with the first digit on top, seats 0 and 2 a row from the left.
  if ((c_.total3 = Plain<Number2>(this, "筹码数字", 1, 1)) == nullptr) return false;
  NoInput(c_.total3);
  if ((c_.total1 = Plain<Number3>(this, "筹码数字", 1, 1)) == nullptr) return false;
  NoInput(c_.total1);
  if ((c_.total0 = Plain<GameNumber>(this, "筹码数字", 1, 1)) == nullptr) return false;
  NoInput(c_.total0);
  if ((c_.total2 = Plain<GameNumber>(this, "筹码数字", 1, 1)) == nullptr) return false;
  NoInput(c_.total2);
  for (int v = 0; v < kTableSeats; ++v) {
    if (!BuildSeat(v)) return false;
  }
  return true;
}

// Makes the controls of one view seat. All of them are made for all four seats even in a game for
// two, so layout code may index any seat without a null test.
bool GameTable::BuildSeat(int v) {
  char name[64];
  if ((c_.nameLabels[v] = Plain<AlignedLabel>(this, "玩家信息", 104, 32)) == nullptr) return false;
  Hide(c_.nameLabels[v]);
  if ((c_.waitingSprites[v] = FromAnimation(this, "等待动画", "waitstartgame")) == nullptr) return false;
  Hide(c_.waitingSprites[v]);
  std::snprintf(name, sizeof name, "玩家%d手牌", v);
  if ((c_.hands[v] = Plain<CardHand>(this, name, 1, 1)) == nullptr) return false;
  // Only the player's own hand, view seat 0, takes input; the other hands are for display.
  c_.hands[v]->EnableInput(v == 0);
  c_.hands[v]->SetMode(HAND_MODE_HOLE);
  std::snprintf(name, sizeof name, "玩家%d的筹码", v);
  if ((c_.piles[v] = FromTexture<ChipPile>(this, name, "game_image", 163, 846, 133, 122)) == nullptr) return false;
  NoInput(c_.piles[v]);
  Hide(c_.piles[v]);
  // The pile must know its seat, since MoveAllToPot sends the chips to the part of the pot that
  // faces it.
  c_.piles[v]->SetSeat(static_cast<std::uint8_t>(v));
  if ((c_.betNumbers[v] = Plain<BetNumber>(this, "玩家的筹码数字", 1, 1)) == nullptr) return false;
  NoInput(c_.betNumbers[v]);
  // A provisional place: the pile has not been laid out yet. LayoutHand later centres the number
  // on the pile, 4 pixels below its top.
  c_.betNumbers[v]->MoveTo(c_.piles[v]->GetX(), c_.piles[v]->GetY());
  if ((c_.readyMarks[v] = FromTexture<GUI>(this, "开始标志", "game_image", 297, 846, 53, 27)) == nullptr) return false;
  Hide(c_.readyMarks[v]);
  NoInput(c_.readyMarks[v]);
  if ((c_.seatAnims[v] = Plain<FlashAnim>(this, "等待动画", 128, 128)) == nullptr) return false;
  NoInput(c_.seatAnims[v]);
  return true;
}

bool GameTable::BuildButtons() {
  if ((c_.wideBackground = FromTexture<GUI>(this, "按钮区背景", "game_image", 367, 467, 200, 123)) == nullptr) {
    return false;
  }
  NoInput(c_.wideBackground);
  Hide(c_.wideBackground);
  if ((c_.narrowBackground = FromTexture<GUI>(this, "按钮区背景", "game_image", 426, 730, 81, 122)) == nullptr) {
    return false;
  }
  NoInput(c_.narrowBackground);
  Hide(c_.narrowBackground);
  if ((c_.centreAnim = Plain<FlashAnim>(this, "等待动画", 400, 300)) == nullptr) return false;
  NoInput(c_.centreAnim);
  // Each row holds the address of the member that receives the button, so one loop can create,
  // store and hide all seven.
  struct Row {
    uiButton** button;
    const char* name;
    const char* animation;
    GUI* owner;
  };
  const Row rows[] = {
      {&c_.startButton, "开始按钮", "buttonstartgame", this}, {&c_.followButton, "跟注按钮", "buttonfollow", nullptr},
      {&c_.allInButton, "全压按钮", "buttonallante", nullptr}, {&c_.giveUpButton, "放弃按钮", "buttongiveup", nullptr},
      {&c_.raiseButtons[0], "加注按钮", "buttonaddante", nullptr},
      {&c_.raiseButtons[1], "加注按钮", "buttonaddante", nullptr},
      {&c_.raiseButtons[2], "加注按钮", "buttonaddante", nullptr},
  };
  for (const Row& row : rows) {
    if ((*row.button = Button(this, row.name, row.animation, row.owner)) == nullptr) return false;
    Hide(*row.button);
  }
  for (int k = 0; k < kRaiseLevels; ++k) {
    uiButton* raise = c_.raiseButtons[k];
    // The number is a child of its raise button, so it moves along with the button and
    // LayoutActionArea need not place it.
    c_.raiseNumbers[k] = Plain<ButtonNumber>(raise, "加注数字", raise->GetWidth(), raise->GetHeight(), raise);
    if (c_.raiseNumbers[k] == nullptr) return false;
    NoInput(c_.raiseNumbers[k]);
    // SetNumber sizes the control to its digits, so it has to come before the centring; the other
    // way round, the number would be centred by its old size.
    c_.raiseNumbers[k]->SetNumber(9999);
    c_.raiseNumbers[k]->CenterOn(raise, 0, 0);
  }
  return true;
}

bool GameTable::BuildPotBar() {
  if ((c_.potBar = FromAnimation(this, "滚动数字条", "game_table")) == nullptr) return false;
  NoInput(c_.potBar);
  for (ScrollNumber*& digit : c_.potDigits) {
    // The digits are children of the bar, so OnSize places them in the bar's coordinates. The
    // height of 13 is ScrollNumber::kCellHeight, which makes the window show exactly one cell of
    // the strip.
    if ((digit = Plain<ScrollNumber>(c_.potBar, "滚动数字", 11, 13)) == nullptr) return false;
    // Digits stay hidden until ShowPotDigits shows as many as the total needs.
    Hide(digit);
    NoInput(digit);
  }
  return true;
}

bool GameTable::BuildOverlays() {
  // The size of 1 by 1 is only a start value: layout reads the clock's width as that of one digit
  // cell.
  if ((c_.clock = Plain<CountdownClock>(this, "时钟", 1, 1)) == nullptr) return false;
  Hide(c_.clock);
  c_.clock->CenterOn(this, 0, 0);
  const char* allIn[2] = {"allante", "allante2"};
  for (int i = 0; i < 2; ++i) {
    if ((c_.allInAnims[i] = FromAnimation(this, "梭哈动画", allIn[i])) == nullptr) return false;
    Hide(c_.allInAnims[i]);
    c_.allInAnims[i]->CenterOn(this, 0, 0);
    NoInput(c_.allInAnims[i]);
  }
  // The three dialogs share one background, the 294 by 139 piece of "game_frame".
  c_.soundDialog = FromTexture<SoundDialog>(this, "设置对话框", "game_frame", 0, 407, 294, 139, this);
  if (c_.soundDialog == nullptr) return false;
  Hide(c_.soundDialog);
  c_.confirmDialog = FromTexture<ConfirmDialog>(this, "退出对话框", "game_frame", 0, 407, 294, 139, this);
  if (c_.confirmDialog == nullptr) return false;
  Hide(c_.confirmDialog);
  c_.noticeDialog = FromTexture<NoticeDialog>(this, "退出对话框", "game_frame", 0, 407, 294, 139, this);
  if (c_.noticeDialog == nullptr) return false;
  Hide(c_.noticeDialog);
  if ((c_.endPanel = FromTexture<EndPanel>(this, "结束面板", "endimage", 0, 1, 325, 225)) == nullptr) return false;
  Hide(c_.endPanel);
  // Dragging passes through OnChildDragging, which keeps the panel within the table's bounds.
  c_.endPanel->EnableDrag(true);
  // Keep this the last control created. OnSize tests this pointer alone before it uses the whole
  // set.
  if ((c_.showHandMark = FromTexture<GUI>(this, "梭哈标志", "game_image", 274, 396, 62, 23)) == nullptr) return false;
  Hide(c_.showHandMark);
  return true;
}

// ---- layout ----

void GameTable::OnSize(int width, int height) {
  // The base runs even when the controls do not exist yet; the table's own layout starts only
  // after the test below.
  GUI::OnSize(width, height);
  if (c_.showHandMark == nullptr) return;  // not built
  // The pot goes first because the side panels are placed from its edges. In a table of 1024 by
  // 768 it lands at (382, 254).
  c_.pot->SetSize(260, 260);
  c_.pot->MoveTo(Half(width - c_.pot->GetWidth()), Half(height - c_.pot->GetHeight()));
  GUI* bar = c_.potBar;
  bar->MoveTo(Half(width - bar->GetWidth()), Half(height - bar->GetHeight()) - 65);
  // Digit 0 is the ones digit and stands rightmost; each further digit is 13 pixels to the left.
  for (int k = 0; k < kPotDigits; ++k) c_.potDigits[k]->MoveTo(bar->GetWidth() - 38 - 13 * k, 29);
  // The value is limited before it is narrowed to a byte, since 256 would otherwise turn into seat
  // 0 and show the mark there.
  PlaceShowHandMark(static_cast<std::uint8_t>(std::min<std::uint32_t>(showHandSeat_, kNoSeat)));
  if (twoPlayer_ != 0) {
    LayoutTwoPlayers(width, height);
  } else {
    LayoutFourSeats(width, height);
  }
  const AlignedLabel* own = c_.nameLabels[0];
  // From here on, code reads the places of the own name label and the hands, so the seat layout
  // above has to be finished.
  c_.startButton->MoveTo(Half(width - c_.startButton->GetWidth()), own->GetY() - 2 * c_.startButton->GetHeight());
  LayoutActionArea();
  if (c_.clock->GetSeat() < kNoSeat) {
    const platform::POINT at = GetClockPos(c_.clock->GetSeat());
    c_.clock->MoveTo(at.x, at.y);
  } else {
    c_.clock->CenterOn(this, 0, 0);
  }
  LayoutFrame();
  for (GUI* dialog : {static_cast<GUI*>(c_.confirmDialog), static_cast<GUI*>(c_.noticeDialog)}) {
    dialog->MoveTo(Half(width - dialog->GetWidth()), Half(height - dialog->GetHeight()));
  }
  for (GUI* centred : {c_.allInAnims[0], c_.allInAnims[1], static_cast<GUI*>(c_.centreAnim),
                       static_cast<GUI*>(c_.endPanel)}) {
    centred->CenterOn(this, 0, 0);
  }
}

// Runs the whole layout again at the present size. Needed after a number changes, since its width
// or height follows its digits and centred controls would sit off centre.
void GameTable::Relayout() { OnSize(GetWidth(), GetHeight()); }

// The name label, side panel, chip total and hand of one seat.
void GameTable::LayoutSeatSide(int v, int width, int height) {
  AlignedLabel* label = c_.nameLabels[v];
  GUI* panel = c_.sidePanels[v];
  GUI* totals[kTableSeats] = {c_.total0, c_.total1, c_.total2, c_.total3};
  // The sums below are done in 64 bits, so that differences of sizes can go negative without
  // wrapping even where a size is unsigned.
  const ChipPot* pot = c_.pot;
  const std::int64_t px = pot->GetX(), py = pot->GetY(), pw = pot->GetWidth(), ph = pot->GetHeight();
  const std::int64_t lw = label->GetWidth(), lh = label->GetHeight();
  const std::int64_t aw = panel->GetWidth(), ah = panel->GetHeight();
  switch (v) {
    case 3:
      // The label stands 60 pixels above the place where a vertically centred pile would begin.
      // With a table height of 768, a pile of 122 and a label of 32, y is 323 - 60 - 32 = 231.
      label->MoveTo(static_cast<int>(width - lw - 10), Half(height - c_.piles[3]->GetHeight()) - 60 - static_cast<int>(lh));
      // Each side panel keeps 25 pixels from its edge of the pot and is centred along that edge.
      panel->MoveTo(static_cast<int>(px + pw + 25), static_cast<int>(py + Half(ph - ah)));
      break;
    case 0:
      label->MoveTo(Half(width - lw), static_cast<int>(height - lh - 10));
      panel->MoveTo(static_cast<int>(px + Half(pw - aw)), static_cast<int>(py + ph + 25));
      break;
    case 1:
      label->MoveTo(10, Half(height - c_.piles[1]->GetHeight()) - 60 - static_cast<int>(lh));
      panel->MoveTo(static_cast<int>(px - aw - 25), static_cast<int>(py + Half(ph - ah)));
      break;
    default:
      label->MoveTo(Half(width - lw), 10);
      panel->MoveTo(static_cast<int>(px + Half(pw - aw)), static_cast<int>(py - ah - 25));
      break;
  }
  totals[v]->CenterOn(panel, 0, 0);
  // Must follow the label's move, because LayoutHand places the hand from the label, the pile from
  // the hand and the bet from the pile.
  LayoutHand(width, height, static_cast<std::uint8_t>(v));
}

// The waiting sprite and the Flash animation of a seat share one spot: the middle of the seat's
// table edge, 10 pixels in.
void GameTable::LayoutEdgeSprites(int width, int height) {
  for (int v = 0; v < kTableSeats; ++v) {
    for (GUI* sprite : {c_.waitingSprites[v], static_cast<GUI*>(c_.seatAnims[v])}) {
      const std::int64_t w = sprite->GetWidth(), h = sprite->GetHeight();
      switch (v) {
        case 0:
          sprite->MoveTo(Half(width - w), static_cast<int>(height - h - 10));
          break;
        case 1:
          sprite->MoveTo(10, Half(height - h));
          break;
        case 2:
          sprite->MoveTo(Half(width - w), 10);
          break;
        default:
          sprite->MoveTo(static_cast<int>(width - w - 10), Half(height - h));
          break;
      }
    }
  }
}

// The mark sits 5 pixels from the name label on the side toward the table's middle: below it for
// seat 2 at the top, above it for the others. A 27 pixel high mark over a label at y 100 gets y
// 68.
void GameTable::PlaceReadyMark(int v) {
  const AlignedLabel* label = c_.nameLabels[v];
  GUI* mark = c_.readyMarks[v];
  const int x = label->GetX() + Half(static_cast<std::int64_t>(label->GetWidth()) - mark->GetWidth());
  const int y = v == 2 ? label->GetY() + label->GetHeight() + 5 : label->GetY() - mark->GetHeight() - 5;
  mark->MoveTo(x, y);
}

// The ready marks come last, since PlaceReadyMark reads the labels that LayoutSeatSide has just
// moved.
void GameTable::LayoutFourSeats(int width, int height) {
  for (int v : {3, 0, 1, 2}) LayoutSeatSide(v, width, height);
  LayoutEdgeSprites(width, height);
  for (int v = 0; v < kTableSeats; ++v) PlaceReadyMark(v);
}

// Handles just view seats 0 and 2, the only ones ViewSeatOf answers for valid seats in a game for
// two.
void GameTable::LayoutTwoPlayers(int width, int height) {
  LayoutSeatSide(0, width, height);
  PlaceReadyMark(0);
  LayoutSeatSide(2, width, height);
  PlaceReadyMark(2);
}

// Everything hangs on the own name label, so the whole group follows it when the table is resized.
void GameTable::LayoutActionArea() {
  const int x0 = c_.nameLabels[0]->GetX() + 130;
  const int y0 = c_.nameLabels[0]->GetY() - 120;
  // Both backgrounds share one place. The wide one, 200 pixels, reaches under the raise buttons
  // that start at x0 + 91; the narrow one, 81 pixels, ends before them.
  c_.wideBackground->MoveTo(x0, y0 + 15);
  c_.narrowBackground->MoveTo(x0, y0 + 15);
  c_.followButton->MoveTo(x0 + 9, y0 + 25);
  c_.allInButton->MoveTo(x0 + 9, y0 + 65);
  c_.giveUpButton->MoveTo(x0 + 9, y0 + 107);
  const int raiseY[kRaiseLevels] = {y0 + 25, y0 + 65, y0 + 104};
  for (int k = 0; k < kRaiseLevels; ++k) c_.raiseButtons[k]->MoveTo(x0 + 91, raiseY[k]);
}

// The chat controls are placed from the lower right corner of the parent frame, not of the table.
// Without a parent they are left alone, and each of them may also be absent.
void GameTable::LayoutFrame() {
  const GUI* frame = GetParent();
  if (frame != nullptr) {
    const int fw = frame->GetWidth(), fh = frame->GetHeight();
    if (GUI* chat = GetFrameButton(6)) chat->MoveTo(fw - 49, fh - 37);
    if (GUI* edit = GetChatEdit()) edit->MoveTo(fw - 217, fh - 33);
  }
  SetUserListListOffset(0, -3);
  SetUserListListInset(18, 0);
  SetUserListVScrollOffset(0, 21);
  SetUserListVScrollInset(0, -17);
  SetUserListHScrollInset(9, 0);
}

// Chain of placement for one seat: hand from label, pile from hand, bet from pile. With two
// players every seat but the own one is treated as seat 2.
void GameTable::LayoutHand(int width, int, std::uint8_t v) {
  if (v != 0 && twoPlayer_ != 0) v = 2;
  CardHand* hand = c_.hands[v];
  ChipPile* pile = c_.piles[v];
  const AlignedLabel* label = c_.nameLabels[v];
  // The hands of seats 1 to 3 start 20 pixels above the lower edge of the name label, so they
  // overlap it slightly.
  const std::int64_t below = static_cast<std::int64_t>(label->GetY()) + label->GetHeight() - 20;
  // Cards per row from the table width: signed, so that a table narrower than a card gets one.
  const auto fitRow = [&] {
    const std::int64_t n = (static_cast<std::int64_t>(width) - hand->GetCardWidth()) / CardHand::kCardStep;
    hand->SetCardsPerRow(static_cast<std::uint32_t>(std::max<std::int64_t>(n, 0)));
  };
  const std::int64_t pw = pile->GetWidth();
  if (v == 0) {
    // The row length is set before the hand's width and height are read for placing it.
    fitRow();
    hand->MoveTo(Half(width - static_cast<std::int64_t>(hand->GetWidth())), label->GetY() - hand->GetHeight());
    pile->MoveTo(static_cast<int>(hand->GetX() - pw - 15), hand->GetY() + 20);
  } else if (v == 1) {
    hand->MoveTo(10, static_cast<int>(below));
    pile->MoveTo(hand->GetX(), hand->GetY() + hand->GetHeight() + 5);
  } else if (v == 2) {
    if (twoPlayer_ != 0) fitRow();
    hand->MoveTo(Half(width - static_cast<std::int64_t>(hand->GetWidth())), static_cast<int>(below));
    pile->MoveTo(hand->GetX() + hand->GetWidth() + 10, hand->GetY() - 10);
  } else {
    hand->MoveTo(static_cast<int>(width - static_cast<std::int64_t>(hand->GetWidth()) - 10), static_cast<int>(below));
    pile->MoveTo(static_cast<int>(width - pw - 15), hand->GetY() + hand->GetHeight() + 5);
  }
  BetNumber* bet = c_.betNumbers[v];
  // Pile and bet number both count in the centring, so the bet must be laid out again when either
  // changes width; ShowSeatBet calls Relayout for that.
  bet->MoveTo(pile->GetX() + Half(pw - bet->GetWidth()), pile->GetY() + 4);
}

// Answers where the clock's tens cell goes; the ones digit extends to the right of that. At seat 0
// it is above the hand, at seat 1 to the right, at the others to the left, where the 25 pixel gap
// leaves room for the ones digit.
platform::POINT GameTable::GetClockPos(std::uint8_t v) const {
  if (v != 0 && twoPlayer_ != 0) v = 2;
  // Values past the last seat fall back to the last hand, so the index stays in range; OnSize asks
  // only for seats below kNoSeat.
  const CardHand* hand = c_.hands[std::min<std::uint8_t>(v, kTableSeats - 1)];
  const std::int64_t hx = hand->GetX(), hy = hand->GetY(), hw = hand->GetWidth(), cw = c_.clock->GetWidth();
  if (v == 0) return {static_cast<int>(hx + Half(hw - cw) - 15), static_cast<int>(hy - 15)};
  if (v == 1) return {static_cast<int>(hx + hw + 20 - cw), static_cast<int>(hy + 10)};
  return {static_cast<int>(hx - 25 - cw), static_cast<int>(hy + 10)};
}

void GameTable::PlaceShowHandMark(std::uint8_t v) {
  GUI* mark = c_.showHandMark;
  // No seat means no mark, which is also the state OnCreate sets up.
  if (v >= kNoSeat) {
    mark->Show(false);
    return;
  }
  mark->Show(true);
  if (twoPlayer_ != 0 && v != 0 && v != 2) return;
  // The offset from the label's centre is 80 for seat 1 and -80 for the others, which keeps the
  // mark beside the name.
  mark->CenterOn(c_.nameLabels[v], v == 1 ? 80 : -80, 0);
}

// An amount of 0 hides the bets of all seats, whatever show and v say; any other amount concerns
// seat v alone.
void GameTable::ShowSeatBet(bool show, std::uint8_t v, std::uint32_t amount) {
  if (amount == 0) {
    for (BetNumber* bet : c_.betNumbers) bet->Show(false);
  } else if (v < kTableSeats) {
    c_.betNumbers[v]->SetNumber(amount);
    c_.betNumbers[v]->Show(show);
  }
  Relayout();
}

// The totals of seats 1 and 3 are left unchanged in a game for two, whose layout does not place
// them.
void GameTable::SetSeatChipTotal(std::uint32_t amount, std::uint8_t v) {
  if (v == 0) c_.total0->SetNumber(amount);
  if (v == 2) c_.total2->SetNumber(amount);
  if (twoPlayer_ == 0 && v == 1) c_.total1->SetNumber(amount);
  if (twoPlayer_ == 0 && v == 3) c_.total3->SetNumber(amount);
  // The number now has another size, and the layout has to centre it on its side panel again.
  Relayout();
}

// Spreads the decimal digits over the counter from the right. A total of 1250 gives digit 0 the 0,
// digit 1 the 5, digit 2 the 2 and digit 3 the 1; the rest stay hidden, so no leading zeros show.
void GameTable::ShowPotDigits(std::uint32_t total, bool roll) {
  char text[16];
  const int n = std::snprintf(text, sizeof text, "%u", total);
  for (ScrollNumber* digit : c_.potDigits) digit->Show(false);
  // A total with more than kPotDigits digits loses its highest ones.
  for (int k = 0; k < n && k < kPotDigits; ++k) {
    ScrollNumber* digit = c_.potDigits[k];
    const auto value = static_cast<std::uint32_t>(text[n - 1 - k] - '0');
    digit->Show(true);
    if (roll) {
      digit->RollTo(value);
    } else {
      digit->SetDigit(value);
    }
  }
}

void GameTable::SetPotTotal(std::uint32_t total) { ShowPotDigits(total, false); }

void GameTable::RollPotTotal(std::uint32_t total) { ShowPotDigits(total, true); }

// Brings the seat totals and the counter in line with the shares held by the pot, which is the
// source of these numbers.
void GameTable::RefreshPot() {
  std::uint32_t sum = 0;
  for (std::uint8_t v = 0; v < kTableSeats; ++v) {
    const std::uint32_t share = c_.pot->GetShare(v);
    sum += share;
    SetSeatChipTotal(share, v);
  }
  // Rolls only when the sum has changed, because RollTo turns a digit a full round even when its
  // value stays the same.
  if (sum != lastPotTotal_) {
    RollPotTotal(sum);
  } else {
    SetPotTotal(sum);
  }
  lastPotTotal_ = sum;
}

// Hides the buttons for a player's turn and both backgrounds. The start button is not among them
// and keeps its state.
void GameTable::HideActionControls() {
  for (GUI* control : {static_cast<GUI*>(c_.followButton), static_cast<GUI*>(c_.allInButton),
                       static_cast<GUI*>(c_.giveUpButton), static_cast<GUI*>(c_.raiseButtons[0]),
                       static_cast<GUI*>(c_.raiseButtons[1]), static_cast<GUI*>(c_.raiseButtons[2]),
                       c_.wideBackground, c_.narrowBackground}) {
    control->Show(false);
  }
}

// ---- input ----

void GameTable::OnLButton(int, int, MouseState) {}

// Acts on any state of the right button, anywhere on the table. The test covers a table whose
// hands have not been built.
void GameTable::OnRButton(int, int, MouseState) {
  if (c_.hands[0] != nullptr) c_.hands[0]->LowerAll();
}

// Corrects the proposed position in place. The end panel and the sound dialog are limited; other
// children are left as they are, and the answer is 0 in every case.
std::uint32_t GameTable::OnChildDragging(GUI* child, platform::POINT* position) {
  if (child == nullptr || position == nullptr) return 0;
  if (child != c_.endPanel && child != c_.soundDialog) return 0;
  // The position is the window's; the bounds come from the table's size, the upper first.
  const std::int64_t right = static_cast<std::int64_t>(GetWidth()) - child->GetWidth();
  // The vertical range is shifted down by 30. For a table 768 high and a child of 139, y may run
  // from 30 to 659: 700 becomes 659, and 10 becomes 30.
  const std::int64_t bottom = static_cast<std::int64_t>(GetHeight()) + 30 - child->GetHeight();
  // The lower bound is applied last, so a child wider than the table ends up at 0 instead of at a
  // negative x.
  position->x = static_cast<int>(std::max<std::int64_t>(std::min<std::int64_t>(position->x, right), 0));
  position->y = static_cast<int>(std::max<std::int64_t>(std::min<std::int64_t>(position->y, bottom), 30));
  return 0;
}
