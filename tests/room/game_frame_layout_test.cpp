// The frame's layout with the card game's values (title 28, side 232, ad 165) and the
// program's skin: where each member lands at the registered size and on a larger window, and
// the adjustments the game may make to the ad page and the chat input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "room/frame/emote_ui.h"
#include "room/frame/title_bar.h"
#include "room/frame/user_list.h"
#include "tests/room/game_frame_fixture.h"
#include "ui/button.h"
#include "ui/edit_ctrl.h"
#include "engine/web_view.h"
#include "platform/html/html_view.h"
#include "ui/rich_view.h"
#include "ui/style_ctrl.h"
#include "ui/text_ctrl.h"

namespace {

// A rectangle as left, top, width and height rather than four edges, so a move and a resize show
// up as different numbers in a failed check.
struct Box {
  int x, y, w, h;
  // The defaulted comparison covers all four fields, so one EXPECT_EQ checks position and size
  // together.
  bool operator==(const Box&) const = default;
};

// GoogleTest finds this through argument-dependent lookup and prints a mismatch as, for example,
// "(792, 28) 232 x 165"; without it the failure would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(" << b.x << ", " << b.y << ") " << b.w << " x " << b.h;
}

// Reads through the pointer without a check, so c must not be null.
Box BoxOf(const GUI* c) { return {c->GetX(), c->GetY(), c->GetWidth(), c->GetHeight()}; }

class GameFrameLayoutTest : public frametest::FrameTest {
 protected:
  // A fatal assertion in the base SetUp only returns from that function. The check after it keeps
  // the frame from being built when the skin or the work folder is not ready.
  void SetUp() override {
    FrameTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Build());
  }
  // The ad page's window in the frame window's client coordinates.
  Box AdPage() {
    // GetWindowRect answers in screen coordinates, so the screen position of the client area's
    // corner (0, 0) is subtracted. The result then does not depend on where the host window lies.
    platform::RECT r{};
    platform::POINT origin{0, 0};
    platform::ClientToScreen(root_.hwnd, &origin);
    EXPECT_TRUE(platform::GetWindowRect(frame_->m_AdView.GetHWND(), &r));
    return {r.left - origin.x, r.top - origin.y, r.right - r.left, r.bottom - r.top};
  }
};

// One expected row per member. The larger window adds 256 in both directions: members tied to the
// right edge gain 256 in x (the ad goes from 792 to 1048), those tied to the bottom gain 256 in y
// (the chat input from 708 to 964). The user list keeps its height, and the chat view frame takes
// up the extra, 365 to 621.
struct Placement {
  // Must match a name in Member() letter for letter, since the lookup compares strings.
  const char* member;
  // The centre logo is centred in the game view, not in the window: x = (792 - 440) / 2 = 176 and
  // y = 28 + (740 - 300) / 2 = 248.
  Box at1024x768;
  Box at1280x1024;
};

// The skin: title parts 240 x 28 (centre 8 wide), list box parts 232 x 10, chat input image
// 232 x 60, centre logo 440 x 300, caption buttons 24 x 20, chat and emote buttons 44 x 22,
// quick-phrase bar 146 x 18, emote panel 180 x 200.
const std::vector<Placement> kPlacements = {
    {"m_pGameView", {0, 28, 792, 740}, {0, 28, 1048, 996}},
    {"m_lpFrameBack9G", {0, 28, 792, 740}, {0, 28, 1048, 996}},
    {"m_lpFrameBackFill", {0, 0, 1024, 768}, {0, 0, 1280, 1024}},
    {"m_lpFrameAlphaFill", {0, 0, 1024, 768}, {0, 0, 1280, 1024}},
    {"m_lpFrameTitleLeft", {0, 0, 240, 28}, {0, 0, 240, 28}},
    {"m_lpFrameTitleCenter", {240, 0, 544, 28}, {240, 0, 800, 28}},
    {"m_lpFrameTitleRight", {784, 0, 240, 28}, {1040, 0, 240, 28}},
    {"m_pTitleBar", {0, 0, 1024, 28}, {0, 0, 1280, 28}},
    {"m_lpFrameCenterLogo", {176, 248, 440, 300}, {304, 376, 440, 300}},
    {"m_lpAD", {792, 28, 232, 165}, {1048, 28, 232, 165}},
    {"m_lpUserListTop", {792, 193, 232, 10}, {1048, 193, 232, 10}},
    {"m_lpUserListCenter", {792, 203, 232, 130}, {1048, 203, 232, 130}},
    {"m_lpUserListBottom", {792, 333, 232, 10}, {1048, 333, 232, 10}},
    {"m_pPlayerList", {797, 201, 217, 137}, {1053, 201, 217, 137}},
    {"m_lpChatViewFrame", {792, 343, 232, 365}, {1048, 343, 232, 621}},
    {"m_lpTextView", {797, 348, 222, 355}, {1053, 348, 222, 611}},
    {"m_lpFrameChatInput", {792, 708, 232, 60}, {1048, 964, 232, 60}},
    {"m_lpChatName", {825, 725, 75, 12}, {1081, 981, 75, 12}},
    {"m_lpEditCtrl", {807, 744, 144, 12}, {1063, 1000, 144, 12}},
    {"ChatButton", {955, 738, 44, 22}, {1211, 994, 44, 22}},
    {"EmoteButton", {955, 716, 44, 22}, {1211, 972, 44, 22}},
    {"m_pEmoteBack", {592, 516, 180, 225}, {848, 772, 180, 225}},
    {"m_lpSayButton", {807, 717, 146, 18}, {1063, 973, 146, 18}},
    {"CloseButton", {997, 3, 24, 20}, {1253, 3, 24, 20}},
    {"RestoreButton", {973, 3, 24, 20}, {1229, 3, 24, 20}},
    {"MaxButton", {973, 3, 24, 20}, {1229, 3, 24, 20}},
    {"MinButton", {949, 3, 24, 20}, {1205, 3, 24, 20}},
    {"SetUpButton", {925, 3, 24, 20}, {1181, 3, 24, 20}},
    {"PayButton", {901, 3, 24, 20}, {1157, 3, 24, 20}},
    {"ShopButton", {877, 3, 24, 20}, {1133, 3, 24, 20}},
    {"HelpButton", {853, 3, 24, 20}, {1109, 3, 24, 20}},
};

// Looks a control up by the name used in the table. The list is rebuilt on each call, so it holds
// the frame's pointers as they are at that moment.
const GUI* Member(const GameFrame& f, const std::string& name) {
  const std::vector<std::pair<std::string, const GUI*>> members = {
      {"m_pGameView", f.m_pGameView},
      {"m_lpFrameBack9G", f.m_lpFrameBack9G},
      {"m_lpFrameBackFill", f.m_lpFrameBackFill},
      {"m_lpFrameAlphaFill", f.m_lpFrameAlphaFill},
      {"m_lpFrameTitleLeft", f.m_lpFrameTitleLeft},
      {"m_lpFrameTitleCenter", f.m_lpFrameTitleCenter},
      {"m_lpFrameTitleRight", f.m_lpFrameTitleRight},
      {"m_pTitleBar", f.m_pTitleBar},
      {"m_lpFrameCenterLogo", f.m_lpFrameCenterLogo},
      {"m_lpAD", f.m_lpAD},
      {"m_lpUserListTop", f.m_lpUserListTop},
      {"m_lpUserListCenter", f.m_lpUserListCenter},
      {"m_lpUserListBottom", f.m_lpUserListBottom},
      {"m_pPlayerList", f.m_pPlayerList},
      {"m_lpChatViewFrame", f.m_lpChatViewFrame},
      {"m_lpTextView", f.m_lpTextView},
      {"m_lpFrameChatInput", f.m_lpFrameChatInput},
      {"m_lpChatName", f.m_lpChatName},
      {"m_lpEditCtrl", f.m_lpEditCtrl},
      {"ChatButton", f.m_pFrameButton[ChatButton]},
      {"EmoteButton", f.m_pFrameButton[EmoteButton]},
      {"m_pEmoteBack", f.m_pEmoteBack},
      {"m_lpSayButton", f.m_lpSayButton},
      {"CloseButton", f.m_pFrameButton[CloseButton]},
      {"RestoreButton", f.m_pFrameButton[RestoreButton]},
      {"MaxButton", f.m_pFrameButton[MaxButton]},
      {"MinButton", f.m_pFrameButton[MinButton]},
      {"SetUpButton", f.m_pFrameButton[SetUpButton]},
      {"PayButton", f.m_pFrameButton[PayButton]},
      {"ShopButton", f.m_pFrameButton[ShopButton]},
      {"HelpButton", f.m_pFrameButton[HelpButton]},
  };
  for (const auto& [n, c] : members) {
    if (n == name) return c;
  }
  // Null stands for an unknown name; a listed member that is itself null gives the same answer.
  return nullptr;
}

TEST_F(GameFrameLayoutTest, PlacesEveryMemberAtTheRegisteredSize) {
  for (const Placement& p : kPlacements) {
    const GUI* c = Member(*frame_, p.member);
    // Fatal, because BoxOf on the next line would read through a null pointer.
    ASSERT_NE(c, nullptr) << p.member;
    EXPECT_EQ(BoxOf(c), p.at1024x768) << p.member;
  }
  // The page sits inside the ad control at (792, 28), 232 x 165, with 5 pixels free at the left
  // and right and 6 at the top and bottom.
  EXPECT_EQ(AdPage(), (Box{797, 34, 222, 153}));
}

TEST_F(GameFrameLayoutTest, FollowsALargerWindow) {
  root_.SetSize(1280, 1024);
  root_.OnSize(1280, 1024);
  // Fatal, because if the new size never reached the frame, nearly every row below would fail for
  // that one reason.
  ASSERT_EQ(frame_->GetWidth(), 1280) << "the frame fills its root";
  for (const Placement& p : kPlacements) {
    EXPECT_EQ(BoxOf(Member(*frame_, p.member)), p.at1280x1024) << p.member;
  }
  EXPECT_EQ(AdPage(), (Box{1053, 34, 222, 153}));
}

// An image stored row by row without padding: with width 222, pixel (0, 1) is argb[222]. At()
// checks no bounds, so x and y must lie inside the image.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
  std::uint32_t At(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
};

// What the chat page draws at the size of its window.
Pixels ChatPixels(const GameFrame& frame) {
  platform::HtmlView* page = frame.m_lpTextView->GetView()->GetBrowser();
  // The size comes from the page's own window, so a page window that did not grow with the frame
  // yields an image of the old height.
  platform::RECT r{};
  EXPECT_TRUE(platform::GetWindowRect(page->GetWindow(), &r));
  Pixels p{r.right - r.left, r.bottom - r.top, {}};
  p.argb.assign(static_cast<std::size_t>(p.width) * p.height, 0);
  // The stride is given in bytes, four for each 32-bit pixel, while the width is in pixels.
  EXPECT_TRUE(page->Render(p.argb.data(), p.width * 4, p.width, p.height));
  return p;
}

TEST_F(GameFrameLayoutTest, TheChatPagesBackgroundFillsTheChatViewAfterTheWindowGrows) {
  const Pixels before = ChatPixels(*frame_);
  root_.SetSize(1280, 1024);
  root_.OnSize(1280, 1024);
  const Pixels after = ChatPixels(*frame_);
  // Fatal, because without growth the bottom row would lie in the area already filled before, and
  // the last check would prove nothing.
  ASSERT_GT(after.height, before.height);
  // The top left pixel serves as the sample of the background colour that the bottom row is
  // compared with.
  const std::uint32_t background = after.At(0, 0);
  EXPECT_NE(background, 0xFFFFFFFFu) << "the page's own background, not the view's";
  EXPECT_EQ(after.At(0, after.height - 1), background) << "the bottom row of the grown view";
}

TEST_F(GameFrameLayoutTest, TheGamesAdjustmentsMoveTheAdPageAndTheChatInputAtTheNextLayout) {
  frame_->SetAdViewOffset(-4, 2);
  frame_->SetAdViewSizeAdjust(6, -10);
  frame_->SetChatEditOffset(3, -5);
  EXPECT_EQ(AdPage(), (Box{797, 34, 222, 153})) << "nothing moves before the layout";
  // The size is unchanged; the call is there to run the layout again, which is when the stored
  // adjustments take effect.
  frame_->OnSize(1024, 768);
  // Offset and size adjustment add up independently: 797 - 4 = 793, 34 + 2 = 36, 222 + 6 = 228,
  // 153 - 10 = 143. The size change does not shift the corner.
  EXPECT_EQ(AdPage(), (Box{793, 36, 228, 143}));
  // From (807, 744) the input moves by (3, -5) and keeps its 144 x 12 size.
  EXPECT_EQ(BoxOf(frame_->m_lpEditCtrl), (Box{810, 739, 144, 12}));
}

}  // namespace
