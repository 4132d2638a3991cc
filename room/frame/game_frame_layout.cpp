// The room frame's layout, its per-frame update and the window state.
#include "room/frame/game_frame.h"

#include "room/frame/emote_ui.h"
#include "room/frame/flood_gate.h"
#include "room/frame/title_bar.h"
#include "room/frame/user_list.h"
#include "room/game_registration.h"
#include "room/game_view_base.h"
#include "ui/button.h"
#include "ui/edit_ctrl.h"
#include "ui/rich_view.h"
#include "ui/style_ctrl.h"
#include "ui/text_ctrl.h"

namespace {

// The three sizes are read from the registration at every layout. As signed ints they keep
// differences such as width - R signed when the window is smaller than the side column.
int TitleHeight() { return static_cast<int>(g_GameRegistration.titleHeight); }
int SideWidth() { return static_cast<int>(g_GameRegistration.sideWidth); }
int AdHeight() { return static_cast<int>(g_GameRegistration.adHeight); }
// The player list box is this high.
constexpr int kListBoxHeight = 150;

// The layout accepts a frame whose controls are only partly built, so a missing one is skipped.
void Place(GUI* c, int x, int y) {
  if (c != nullptr) c->MoveTo(x, y);
}

// Placed and sized, its image tiled over the size.
void Stretch(GUI* c, int x, int y, int width, int height) {
  if (c == nullptr) return;
  c->MoveTo(x, y);
  c->SetSize(width, height);
  c->SetFixedSize(true);
}

}  // namespace

void GameFrame::OnParentSize(int width, int height) { SetSize(width, height); }

// T is the title band's height, R the right column's width and A the ad's height. For a 1000 by
// 700 frame with T 30, R 200 and A 150, the view gets 800 by 670 at (0, 30), the ad frame starts
// at (800, 30), the list box at y 180 and the chat view at y 330.
void GameFrame::OnSize(int width, int height) {
  const int T = TitleHeight();
  const int R = SideWidth();
  const int A = AdHeight();
  // The page sits inside the ad frame with 5 pixels free at each side and 6 above and below, hence
  // R - 10 and A - 12. The game's own offset and size adjustment are added on top.
  m_AdView.Move(width - R + 5 + m_ptAdOffset.x, T + 6 + m_ptAdOffset.y, R - 10 + m_szAdAdjust.cx,
                A - 12 + m_szAdAdjust.cy, 1);
  if (m_pTitleBar != nullptr) {
    m_pTitleBar->MoveTo(0, 0);
    m_pTitleBar->SetSize(width, m_pTitleBar->GetHeight());
    m_pTitleBar->SetFixedSize(false);
  }
  if (m_lpAD != nullptr) {
    m_lpAD->MoveTo(width - R, T);
    m_lpAD->SetSize(R, A);
  }
  PlaceTitleBand(width);
  if (m_lpFrameBack9G != nullptr) {
    m_lpFrameBack9G->MoveTo(0, T);
    m_lpFrameBack9G->SetSize(width - R, height - T);
  }
  Stretch(m_lpFrameBackFill, 0, 0, width, height);
  Stretch(m_lpFrameAlphaFill, 0, 0, width, height);
  if (m_lpFrameCenterLogo != nullptr) {
    // Centred in the game area, not the window: with height 700, T 30 and a logo 100 high, y is
    // (700 - 30 - 100) / 2 + 30 = 315.
    m_lpFrameCenterLogo->MoveTo((width - R - m_lpFrameCenterLogo->GetWidth()) / 2,
                                (height - T - m_lpFrameCenterLogo->GetHeight()) / 2 + T);
  }
  PlaceSidePanels(width, height);
  PlaceCaptionButtons(width);
  PlaceChatControls(width, height);
  // The view covers the same rectangle as m_lpFrameBack9G above, so the two must change together.
  Stretch(m_pGameView, 0, T, width - R, height - T);
  if (m_pLogo != nullptr) m_pLogo->MoveTo(0, (T - m_pLogo->GetHeight()) / 2);
}

// The end pieces keep their widths and the centre fills the gap: at width 1000 with ends of 100
// and 150 it is 750 wide from x 100. A missing end counts as 0, so the centre then reaches that
// edge.
void GameFrame::PlaceTitleBand(int width) {
  int left = m_lpFrameTitleLeft != nullptr ? m_lpFrameTitleLeft->GetWidth() : 0;
  int right = m_lpFrameTitleRight != nullptr ? m_lpFrameTitleRight->GetWidth() : 0;
  Place(m_lpFrameTitleLeft, 0, 0);
  if (m_lpFrameTitleCenter != nullptr) {
    m_lpFrameTitleCenter->MoveTo(left, 0);
    m_lpFrameTitleCenter->SetSize(width - left - right, m_lpFrameTitleCenter->GetHeight());
    m_lpFrameTitleCenter->SetFixedSize(true);
  }
  Place(m_lpFrameTitleRight, width - right, 0);
}

// The player list box under the ad frame, and the list in it.
void GameFrame::PlaceSidePanels(int width, int) {
  const int T = TitleHeight();
  const int R = SideWidth();
  const int A = AdHeight();
  // Fallback corner of the list box, used to place the list when there is no top piece.
  platform::POINT top = {width - R, T + A};
  int topHeight = 0;
  if (m_lpUserListTop != nullptr) {
    m_lpUserListTop->MoveTo(width - m_lpUserListTop->GetWidth(), T + A);
    top = m_lpUserListTop->GetPos();
    topHeight = m_lpUserListTop->GetHeight();
  }
  int bottomHeight = m_lpUserListBottom != nullptr ? m_lpUserListBottom->GetHeight() : 0;
  // The centre takes what the end pieces leave of the fixed box height: with a top of 20 and a
  // bottom of 10 it is 150 - 20 - 10 = 120 high.
  if (m_lpUserListCenter != nullptr) {
    Stretch(m_lpUserListCenter, width - m_lpUserListCenter->GetWidth(), top.y + topHeight, R,
            kListBoxHeight - topHeight - bottomHeight);
  }
  if (m_lpUserListBottom != nullptr) {
    m_lpUserListBottom->MoveTo(width - m_lpUserListBottom->GetWidth(), T + A + kListBoxHeight - bottomHeight);
  }
  if (m_pPlayerList != nullptr) {
    // The list starts 8 below the box's top and is 137 high, so it ends at 145 and leaves 5 of the
    // 150 pixels free.
    m_pPlayerList->MoveTo(top.x + 5, top.y + 8);
    m_pPlayerList->SetSize(R - 15, 137);
  }
}

// Right to left from x = width - 3, all at y = 3; the maximise and restore buttons share a place.
void GameFrame::PlaceCaptionButtons(int width) {
  // RestoreButton must stand directly before MaxButton, because the latter reuses the x just
  // computed. With width 1000 and buttons 30 wide, close is at 967, restore and maximise at 937,
  // minimise at 907.
  static constexpr FrameButtonId kOrder[] = {CloseButton, RestoreButton, MaxButton, MinButton,
                                             SetUpButton, PayButton,     ShopButton, HelpButton};
  int x = width - 3;
  for (FrameButtonId id : kOrder) {
    uiButton* b = m_pFrameButton[id];
    // A missing button takes no room; the later ones move right to close the gap.
    if (b == nullptr) continue;
    if (id != MaxButton) x -= b->GetWidth();
    b->MoveTo(x, 3);
  }
}

void GameFrame::PlaceChatControls(int width, int height) {
  const int T = TitleHeight();
  const int R = SideWidth();
  const int A = AdHeight();
  int inputHeight = 0;
  int inputY = 0;
  if (m_lpFrameChatInput != nullptr) {
    m_lpFrameChatInput->MoveTo(width - m_lpFrameChatInput->GetWidth(), height - m_lpFrameChatInput->GetHeight());
    inputHeight = m_lpFrameChatInput->GetHeight();
    inputY = m_lpFrameChatInput->GetY();
  }
  // The chat view gets the height left over by the title, ad, list box and input panel: 700 - 30 -
  // 150 - 150 - 100 = 270.
  const int chatHeight = height - T - A - kListBoxHeight - inputHeight;
  if (m_lpChatViewFrame != nullptr) {
    m_lpChatViewFrame->MoveTo(width - R, T + A + kListBoxHeight);
    m_lpChatViewFrame->SetSize(R, chatHeight);
  }
  if (m_lpTextView != nullptr) {
    m_lpTextView->MoveTo(width - R + 5, T + A + kListBoxHeight + 5);
    m_lpTextView->SetSize(R - 10, chatHeight - 10);
  }
  Place(m_lpChatName, width - 199, height - 43);
  // Tied to the input panel's top, so the edit line follows the panel when its image height
  // differs; the game's offset is added last.
  Place(m_lpEditCtrl, width - R + 15 + m_ptEditOffset.x, inputY + 36 + m_ptEditOffset.y);
  uiButton* chat = m_pFrameButton[ChatButton];
  uiButton* emote = m_pFrameButton[EmoteButton];
  int chatImageHeight = chat != nullptr ? chat->GetImageHeight() : 0;
  if (chat != nullptr) chat->MoveTo(width - chat->GetImageWidth() - 25, height - chatImageHeight - 8);
  // The popup and the say button take their y from the emote button, so without it they are not
  // moved.
  if (emote == nullptr) return;
  // Subtracting the chat button's image height stacks this button directly on top of it: its lower
  // edge is the chat button's y.
  emote->MoveTo(width - emote->GetImageWidth() - 25, height - emote->GetImageHeight() - chatImageHeight - 8);
  if (m_pEmoteBack != nullptr && m_lpEmoteUI != nullptr) {
    // The popup's lower edge meets the emote button's top, and it stands 20 pixels left of the
    // side column, over the game area.
    m_pEmoteBack->MoveTo(width - R - m_lpEmoteUI->GetWidth() - 20, emote->GetY() - m_lpEmoteUI->GetHeight());
  }
  Place(m_lpSayButton, width - R + 15, emote->GetY() + 1);
}

// Messages are taken singly, so a burst is spread over several frames. KeepAlive is called every
// frame and limits its own rate.
bool GameFrame::OnUpdate(float seconds) {
  PumpRoomMessage();
  KeepAlive();
  // One reading serves both gates, so they are judged against the same second.
  std::uint64_t now = FrameSecondCount();
  ReopenFloodGate(m_bEmoteReady, m_nEmoteReadyTime, now);
  ReopenFloodGate(m_bChatReady, m_nChatReadyTime, now);
  if (m_pGameView != nullptr) m_pGameView->DispatchOne();
  return GUI::OnUpdate(seconds);
}

// Does nothing while the game holds the maximise lock or before the title bar exists.
void GameFrame::ToggleMaximize() {
  if (m_bMaximizeLock != 0 || m_pTitleBar == nullptr) return;
  m_pTitleBar->SetWindowState(m_pTitleBar->IsRestored() == 0 ? 1 : 0);
  // The state is read back from the title bar after the change, so the buttons follow what it
  // holds. The two share one place, and only the one for the opposite action is shown.
  bool restored = m_pTitleBar->IsRestored() != 0;
  if (m_pFrameButton[MaxButton] != nullptr) m_pFrameButton[MaxButton]->Show(restored);
  if (m_pFrameButton[RestoreButton] != nullptr) m_pFrameButton[RestoreButton]->Show(!restored);
}
