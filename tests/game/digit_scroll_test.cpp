// The rolling pot digit: a strip of 13-pixel cells that only moves down, two path steps per
// cell, a roll past 9 going on through the upper 0 and jumping to the lower one, cut-short
// rolls restarting from 0, and drawing cut to the one visible cell.
#include "game/scroll_number.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/resource_test_support.h"
#include "tests/support/bmp_file.h"
#include "tests/ui/gui_test_support.h"

using namespace guitest;

namespace {

// The digit 0 sits at both ends of the strip, hence eleven cells for ten digits. CellY(0) is 13 -
// 143 = -130, CellY(7) is -39 and CellY(10) is 0, so a higher digit means a strip standing further
// down.
constexpr int kStripHeight = 143;  // eleven cells

// The strip's y for cell c (0 the lower 0, 10 the upper 0).
constexpr int CellY(int c) { return (c + 1) * 13 - kStripHeight; }

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Keeps the painter's clip at every image drawn.
class ClipPainter : public RecordingPainter {
 public:
  // The clip is copied before the call is passed on, because it is back at zero once Render
  // returns. clipsAtDraw[i] belongs to images[i] as long as a test clears both lists together.
  int DrawImage(const RECT* c, int x, int y, int w, int h, ARGB colour, const AnimFrameInfo* frame) override {
    clipsAtDraw.push_back(clip);
    return RecordingPainter::DrawImage(c, x, y, w, h, colour, frame);
  }
  std::vector<RECT> clipsAtDraw;
};

class ScrollNumberTest : public resource_test::ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be asked for
    // here.
    if (HasFatalFailure()) return;
    std::string xml = "<resources>";
    if (withStrip_) {
      work_.Write("scroll.bmp", test_support::SolidBmp(11, kStripHeight, 0x20, 0x40, 0x60));
      xml += "<texture filename=\"scroll.bmp\" resname=\"ScrollNumber\"/>";
    }
    ASSERT_EQ(LoadXml(xml + "</resources>"), 1);
    ASSERT_EQ(LoadAllResources(nullptr, 0), 1) << log_.Text();
    root_ = std::make_unique<TestRoot>(200, 100);
    root_->painter = &painter_;
    digit_ = new ScrollNumber;
    ASSERT_TRUE(digit_->Create("滚动数字", 11, 13, nullptr, 0));
    // The result is kept instead of asserted: the fixture without a strip expects a refusal, and
    // TearDown needs it to know who owns the digit.
    attached_ = root_->AddChild(digit_, 20, 30);
  }
  void TearDown() override {
    // The tree goes first and takes an attached digit with it. A refused digit still belongs to
    // the test and is deleted next; after an early return from SetUp the pointer is null and the
    // delete does nothing.
    root_.reset();
    if (!attached_) delete digit_;
    ResourceTest::TearDown();
  }

  GUI* Strip() const { return digit_->GetStrip(); }
  // A queued leg counts as rolling even if the strip itself is at rest. The strip must exist, so
  // tests assert attached_ first.
  bool Rolling() const { return Strip()->IsMoving() || digit_->GetQueuedMoves() > 0; }

  struct Roll {
    int updates = 0;
    std::vector<std::pair<int, int>> upward;  // every move up: (from y, to y)
    // y grows downward, so the lowest point is the greatest y. CellY(0) is the smallest of the
    // cell positions and thus a fitting start for std::max.
    int lowest = CellY(0);
  };
  // Updates until the strip rests (at most 200 times).
  Roll RunRoll() {
    Roll roll;
    int y = Strip()->GetY();
    // The limit ends the loop for a strip that does not come to rest; the longest roll expected
    // below takes 24 updates.
    while (Rolling() && roll.updates < 200) {
      root_->UpdateTree(0.02f);
      ++roll.updates;
      const int now = Strip()->GetY();
      if (now < y) roll.upward.emplace_back(y, now);
      roll.lowest = std::max(roll.lowest, now);
      y = now;
    }
    return roll;
  }

  bool withStrip_ = true;
  bool attached_ = false;
  ClipPainter painter_;
  std::unique_ptr<TestRoot> root_;
  ScrollNumber* digit_ = nullptr;
};

TEST_F(ScrollNumberTest, StartsOnTheLowerZeroWithAStripThatTakesNoInput) {
  ASSERT_TRUE(attached_);
  ASSERT_NE(Strip(), nullptr);
  EXPECT_EQ(digit_->GetChildCount(), 1u);
  EXPECT_STREQ(Strip()->GetName(), "数字");
  EXPECT_EQ(Strip()->GetX(), 0);
  EXPECT_EQ(Strip()->GetY(), CellY(0));
  EXPECT_EQ(Strip()->GetHeight(), kStripHeight);
  EXPECT_EQ(digit_->GetDigit(), 0u);
  EXPECT_EQ(digit_->GetWidth(), 11);
  EXPECT_EQ(digit_->GetHeight(), 13);
  EXPECT_EQ(digit_->GetClassInfo(), &GUI::kClassInfo);
  POINT inside = {25, 35};
  EXPECT_EQ(root_->HitTest(&inside), digit_);
}

TEST_F(ScrollNumberTest, SetDigitShowsTheValueModuloTenAtOnce) {
  ASSERT_TRUE(attached_);
  // Each case starts from the digit the one before it left, so previous is the earlier value
  // modulo ten: 13 is reported as 3 and 4294967295 leaves a 5.
  struct Case {
    std::uint32_t value, previous;
    int y;
  } cases[] = {{7, 0, CellY(7)}, {13, 7, CellY(3)}, {0, 3, CellY(0)}, {4294967295u, 0, CellY(5)}, {9, 5, CellY(9)}};
  for (const Case& c : cases) {
    EXPECT_EQ(digit_->SetDigit(c.value), c.previous) << c.value;
    EXPECT_EQ(Strip()->GetY(), c.y) << c.value;
    EXPECT_FALSE(Rolling()) << c.value;
  }
}

TEST_F(ScrollNumberTest, RollsOnlyDownwardTwoStepsACellWrappingThroughTheUpperZero) {
  ASSERT_TRUE(attached_);
  // A leg of n cells takes 2n + 2 updates. From 7 to 2 that is 3 cells (8) and 2 cells (6),
  // together 14. From 0 to 0 it is 10 cells (22), and the queued leg adds no update.
  struct Case {
    std::uint32_t from, to;
    std::size_t queued;  // the wrapping leg
    int updates;         // 2n steps, a remainder and a closing step per leg
  } cases[] = {
      {3, 7, 0, 10},  // four cells
      {7, 2, 1, 14},  // three cells to the upper 0, then two from the lower 0
      {4, 4, 1, 24},  // a full turn
      {0, 0, 1, 22},  // a full turn that stays on the lower 0
      {9, 12, 1, 10},
  };
  for (const Case& c : cases) {
    digit_->SetDigit(c.from);
    EXPECT_EQ(digit_->RollTo(c.to), c.from) << c.from << "->" << c.to;
    // The digit reports its target as soon as the roll begins, while the strip still stands on the
    // old cell.
    EXPECT_EQ(digit_->GetDigit(), c.to % 10) << c.from << "->" << c.to;
    EXPECT_EQ(digit_->GetQueuedMoves(), c.queued) << c.from << "->" << c.to;
    const Roll roll = RunRoll();
    EXPECT_EQ(roll.updates, c.updates) << c.from << "->" << c.to;
    EXPECT_EQ(Strip()->GetY(), CellY(static_cast<int>(c.to % 10))) << c.from << "->" << c.to;
    EXPECT_EQ(roll.lowest, c.queued != 0 ? CellY(10) : CellY(static_cast<int>(c.to))) << c.from << "->" << c.to;
    using Moves = std::vector<std::pair<int, int>>;
    // The one move up a wrapping roll may make is from y 0 to y -130, where both cells show a 0
    // and the jump can't be seen.
    const Moves jump = c.queued != 0 ? Moves{{CellY(10), CellY(0)}} : Moves{};
    EXPECT_EQ(roll.upward, jump) << c.from << "->" << c.to;
  }
}

TEST_F(ScrollNumberTest, ARollUnderWayIsCutShortAndRestartsFromZero) {
  ASSERT_TRUE(attached_);
  digit_->SetDigit(3);
  digit_->RollTo(7);
  for (int i = 0; i < 3; ++i) root_->UpdateTree(0.02f);
  // The cut roll is given up for 0, so neither its start 3 nor its target 7 is returned. Five
  // cells from there make the 2 * 5 + 2 = 12 updates below.
  EXPECT_EQ(digit_->RollTo(5), 0u);
  EXPECT_EQ(Strip()->GetY(), CellY(0));
  Roll roll = RunRoll();
  EXPECT_EQ(roll.updates, 12);
  EXPECT_EQ(Strip()->GetY(), CellY(5));

  // Cut short during the first leg of a wrap: the queued leg goes too.
  digit_->SetDigit(7);
  digit_->RollTo(2);
  root_->UpdateTree(0.02f);
  EXPECT_EQ(digit_->RollTo(1), 0u);
  EXPECT_EQ(digit_->GetQueuedMoves(), 0u);
  roll = RunRoll();
  // RunRoll takes its first y after the snap back to 0, so that snap does not count as a move up.
  EXPECT_TRUE(roll.upward.empty());
  EXPECT_EQ(Strip()->GetY(), CellY(1));
}

TEST_F(ScrollNumberTest, SetDigitDuringARollStopsItOnTheNewDigit) {
  ASSERT_TRUE(attached_);
  digit_->SetDigit(7);
  digit_->RollTo(2);
  for (int i = 0; i < 3; ++i) root_->UpdateTree(0.02f);
  // Unlike RollTo, SetDigit returns the target of the roll it stops, here 2.
  EXPECT_EQ(digit_->SetDigit(5), 2u);
  EXPECT_FALSE(Rolling());
  // The stopped roll had 11 of its 14 updates left; 30 more would bring out any path or queued leg
  // that was still alive.
  for (int i = 0; i < 30; ++i) root_->UpdateTree(0.02f);
  EXPECT_EQ(Strip()->GetY(), CellY(5));
}

TEST_F(ScrollNumberTest, OnlyTheStripsPathEndTakesTheQueuedLeg) {
  ASSERT_TRUE(attached_);
  // A roll from 0 to 0 leaves one leg queued, which gives the notifications below something to
  // take.
  digit_->RollTo(0);
  GUI other;
  EXPECT_EQ(digit_->OnNotify(&other, GUIN_PATHEND, 0, 0), 0u);
  EXPECT_EQ(digit_->OnNotify(Strip(), GUIN_ANIMATIONEND, 0, 0), 0u);
  EXPECT_EQ(digit_->GetQueuedMoves(), 1u);
  // With the right sender and code the leg is taken at once, without an update, and the strip
  // stands on the lower 0.
  EXPECT_EQ(digit_->OnNotify(Strip(), GUIN_PATHEND, 0, 0), 0u);
  EXPECT_EQ(digit_->GetQueuedMoves(), 0u);
  EXPECT_EQ(Strip()->GetY(), CellY(0));
}

TEST_F(ScrollNumberTest, DrawsTheStripOnceCutToItsCellAndIsRedrawnEveryFrame) {
  ASSERT_TRUE(attached_);
  digit_->SetDigit(6);
  const RECT cell = {20, 30, 31, 43};
  for (int frame = 0; frame < 3; ++frame) {
    painter_.images.clear();
    painter_.clipsAtDraw.clear();
    painter_.invalidated.clear();
    root_->Render();
    ASSERT_EQ(painter_.images.size(), 1u) << frame;
    // CellY(6) is 91 - 143 = -52, so the image starts at y -22, far above the cell. The clip alone
    // limits it to the visible 13 pixels.
    EXPECT_EQ(painter_.images[0].y, 30 + CellY(6)) << frame;
    EXPECT_TRUE(Same(painter_.clipsAtDraw[0], cell)) << frame;
    EXPECT_TRUE(Same(painter_.clip, RECT{0, 0, 0, 0})) << frame;
    if (frame > 0) {
      bool redrawn = false;
      for (const RECT& r : painter_.invalidated) redrawn = redrawn || Same(r, cell);
      EXPECT_TRUE(redrawn) << frame;
    }
  }
}

class ScrollNumberWithoutStrip : public ScrollNumberTest {
 protected:
  void SetUp() override {
    // The flag must be set before the base SetUp, which reads it while it writes the resource
    // list.
    withStrip_ = false;
    ScrollNumberTest::SetUp();
  }
};

TEST_F(ScrollNumberWithoutStrip, CreationFailsAndTheDigitStaysPut) {
  EXPECT_FALSE(attached_);
  EXPECT_EQ(digit_->GetStrip(), nullptr);
  // Without a strip both calls return 0 and store nothing, so the digit stays 0. Rolling() can't
  // be used here, as it goes through the null strip.
  EXPECT_EQ(digit_->SetDigit(5), 0u);
  EXPECT_EQ(digit_->RollTo(3), 0u);
  EXPECT_EQ(digit_->GetDigit(), 0u);
}

}  // namespace
