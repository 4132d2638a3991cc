// Chip sprites in the seat piles and the pot: an amount laid out as chips, recycling through
// the two pools, drawing order, flights between pile and pot, the pot's shares and resize.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime.h"
#include "game/chip_breakdown.h"
#include "game/chip_pile.h"
#include "game/chip_pool.h"
#include "game/chip_pot.h"
#include "tests/engine/resource_test_support.h"
#include "tests/support/bmp_file.h"
#include "tests/ui/gui_test_support.h"

namespace {

using guitest::RecordingPainter;
using platform::POINT;

constexpr std::uint32_t kMost = std::numeric_limits<std::uint32_t>::max();
constexpr int kMostChips = 111;  // 85 of the largest denomination and 26 smaller ones
// The chip size must match the size="20,10" that SetUp writes into ante.xml; the expected ranges
// below subtract it from the width and height of a pile or pot.
constexpr int kChipW = 20;
constexpr int kChipH = 10;

// A window root that hands out a recording painter; it holds no roles.
class PaintRoot : public GUI, public GUIRootLink {
 public:
  // The root links to itself, so that controls added below it can reach the recording painter
  // through their root.
  PaintRoot() {
    Create("root", 1024, 768, nullptr, 0);
    SetRoot(this);
  }
  GUI* GetRootControl() override { return this; }
  Painter* GetPainter() override { return &painter; }
  platform::HWND GetWindowHandle() override { return nullptr; }
  bool IsInputBlocked() override { return false; }
  bool IsMuted() override { return true; }
  bool EnableSound(bool on) override { return on; }
  platform::BOOL MoveWindow(int, int, int, int, bool, bool) override { return 1; }
  void DetachControl(GUI*) override {}
  GUI* SetFocusCtrl(GUI*) override { return nullptr; }
  GUI* SetMainCtrl(GUI*) override { return nullptr; }
  GUI* SetModalCtrl(GUI*) override { return nullptr; }
  GUI* SetModalPopupCtrl(GUI*) override { return nullptr; }
  GUI* SetPopupCtrl(GUI*) override { return nullptr; }
  GUI* SetActiveWatchCtrl(GUI*) override { return nullptr; }
  GUI* SetMouseWatchCtrl(GUI*) override { return nullptr; }
  GUI* SetKeyFocusCtrl(GUI*) override { return nullptr; }
  GUI* GetRoleHolder(GUIRole) override { return nullptr; }
  GUI* SetHoverCtrl(GUI*) override { return nullptr; }
  GUI* SetLButtonCtrl(GUI*) override { return nullptr; }
  GUI* SetRButtonCtrl(GUI*) override { return nullptr; }
  GUI* SetMButtonCtrl(GUI*) override { return nullptr; }
  GUI* GetHoverCtrl() override { return nullptr; }
  GUI* GetButtonCtrl(GUIButton) override { return nullptr; }
  GUI* TakeButtonCtrl(GUIButton) override { return nullptr; }
  const GUIMouseMessage& GetMouseMessage() override { return message; }
  POINT GetLastMousePos() override { return {0, 0}; }
  platform::HCURSOR GetDefaultCursor() override { return nullptr; }

  RecordingPainter painter;
  GUIMouseMessage message = {};
};

// Returns a copy of the child pointers in child order, so a test can still compare them after the
// chips have moved to another parent or into a pool. The pointers own nothing.
std::vector<GUI*> Children(const GUI* g) {
  std::vector<GUI*> out;
  for (std::uint32_t i = 0; i < g->GetChildCount(); ++i) out.push_back(g->GetChild(i));
  return out;
}

// A chip's frame number is the index of its denomination, so this list reads as the chips in
// laying order.
std::vector<int> Frames(const GUI* g) {
  std::vector<int> out;
  for (GUI* c : Children(g)) out.push_back(c->GetFrame());
  return out;
}

// Positions are absolute because a chip changes its parent when it takes off, which changes its
// relative position but must not move it on the screen.
std::vector<POINT> AbsPositions(const GUI* g) {
  std::vector<POINT> out;
  for (GUI* c : Children(g)) out.push_back(c->GetAbsPos());
  return out;
}

// The frames of the chips of amount, smallest denomination first.
std::vector<int> FramesOf(std::uint32_t amount) {
  std::uint32_t counts[kChipDenomCount];
  ChipBreakdown(amount, counts);
  std::vector<int> out;
  // Appends counts[i] copies of i: 1234 gives 0, 0, 0, 0, 2, 2, 2, 4, 4, 6.
  for (int i = 0; i < kChipDenomCount; ++i) out.insert(out.end(), counts[i], i);
  return out;
}

int IndexIn(const GUI* parent, const GUI* child) {
  for (std::uint32_t i = 0; i < parent->GetChildCount(); ++i) {
    if (parent->GetChild(i) == child) return static_cast<int>(i);
  }
  return -1;
}

// A 16-frame "game_ante" of 20 x 10: denomination i is cut from x = i of the sheet and drawn
// offset by (i, 2i), so a drawn image names its chip and shows where the chip lies.
class ChipTest : public resource_test::ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // here before work_ and the loader are used.
    if (HasFatalFailure()) return;
    work_.Write("chips.bmp", test_support::SolidBmp(16, 1, 0xC0, 0x20, 0x20));
    std::string frames;
    for (int i = 0; i < kChipDenomCount; ++i) {
      frames += "<aniframe texture=\"chips\" bounds=\"" + std::to_string(i) + ",0,1,1\" offset=\"" +
                std::to_string(i) + "," + std::to_string(2 * i) + "\"/>";
    }
    work_.Write("ante.xml", "<animation size=\"20,10\">" + frames + "</animation>");
    ASSERT_EQ(LoadXml("<resources><texture filename=\"chips.bmp\" resname=\"chips\"/>"
                      "<animation filename=\"ante.xml\" resname=\"game_ante\"/></resources>"),
              1);
    ASSERT_EQ(LoadAllResources(nullptr, 0), 1) << log_.Text();
    // The pools are reached through global functions and outlive a test. Emptying them here lets
    // the tests count on exact pool sizes and on which chip is reused.
    FreeChipPools();
    // Chip places are random; a fixed seed makes each run lay them out alike, so a failure can be
    // repeated.
    SeedRandom(20261219);
    root_ = std::make_unique<PaintRoot>();
  }
  // The controls and their chips go first, then the pooled chips, and the base teardown comes
  // last, so that no chip is left over when it runs.
  void TearDown() override {
    root_.reset();
    FreeChipPools();
    ResourceTest::TearDown();
  }

  // The helper returns a value, so it has to use EXPECT: the ASSERT macros compile only in
  // functions returning void. A failed step is therefore reported, but the test carries on.
  ChipPile* AddPile(std::uint8_t seat = 0, int x = 300, int y = 560, int w = 133, int h = 122) {
    auto* pile = new ChipPile;
    EXPECT_TRUE(pile->Create("玩家0的筹码", w, h, nullptr, 0));
    pile->SetSeat(seat);
    EXPECT_TRUE(root_->AddChild(pile, x, y));
    return pile;
  }
  // By default the pot sits in the middle of the 1024 x 768 root: 382 + 130 = 512 and 254 + 130 =
  // 384.
  ChipPot* AddPot(int w = 260, int h = 260, int x = 382, int y = 254) {
    auto* pot = new ChipPot;
    EXPECT_TRUE(pot->Create("游戏中心背景", w, h, nullptr, 0));
    EXPECT_TRUE(root_->AddChild(pot, x, y));
    return pot;
  }
  // Flights advance by one step per update, so the tests count updates, not seconds.
  void Update(int frames) {
    for (int i = 0; i < frames; ++i) root_->UpdateTree(0.016f);
  }
  // Every chip of g at a place (relative to g) inside x0..x1, y0..y1.
  static void ExpectChipsWithin(const GUI* g, int x0, int x1, int y0, int y1) {
    for (GUI* c : Children(g)) {
      EXPECT_GE(c->GetX(), x0);
      EXPECT_LE(c->GetX(), x1);
      EXPECT_GE(c->GetY(), y0);
      EXPECT_LE(c->GetY(), y1);
    }
  }

  std::unique_ptr<PaintRoot> root_;
};

// ---- piles ----

TEST_F(ChipTest, APileLaysOutItsAmountSmallestChipsFirstBelowItsTopMargin) {
  ChipPile* pile = AddPile();
  // 1234 is 4 x 1, 3 x 10, 2 x 100 and 1 x 1000, ten chips in all.
  pile->SetAmount(1234);
  EXPECT_EQ(pile->GetAmount(), 1234u);
  EXPECT_THAT(Frames(pile), ::testing::ElementsAre(0, 0, 0, 0, 2, 2, 2, 4, 4, 6));
  for (GUI* c : Children(pile)) {
    EXPECT_STREQ(c->GetName(), "筹码");
    EXPECT_TRUE(c->IsVisible());
    EXPECT_EQ(c->GetWidth(), kChipW);
    EXPECT_EQ(c->GetHeight(), kChipH);
    EXPECT_EQ(c->GetFrameCount(), 16u);
  }
  ExpectChipsWithin(pile, 0, 133 - kChipW, ChipPile::kTopMargin, 122 - kChipH);

  pile->SetAmount(kMost);
  EXPECT_EQ(Frames(pile), FramesOf(kMost));
  ASSERT_EQ(pile->GetChildCount(), static_cast<std::uint32_t>(kMostChips));
  ExpectChipsWithin(pile, 0, 133 - kChipW, ChipPile::kTopMargin, 122 - kChipH);

  pile->SetAmount(0);
  EXPECT_EQ(pile->GetChildCount(), 0u);
}

TEST_F(ChipTest, AddingToAPileRebuildsItForTheSumWithTheSameChips) {
  ChipPile* pile = AddPile();
  pile->SetAmount(5);
  ASSERT_EQ(pile->GetChildCount(), 1u);
  GUI* five = pile->GetChild(0);
  EXPECT_EQ(five->GetFrame(), 1);

  pile->AddAmount(5);  // one 10 chip, not two 5 chips
  EXPECT_EQ(pile->GetAmount(), 10u);
  ASSERT_EQ(pile->GetChildCount(), 1u);
  // The rebuild first gives the old chip to the pool and then takes it out again with a new frame,
  // so the object is the same and the pool ends up empty.
  EXPECT_EQ(pile->GetChild(0), five);
  EXPECT_EQ(five->GetFrame(), 2);
  EXPECT_EQ(PileChipPool().Size(), 0u);

  pile->SetAmount(kMost);
  EXPECT_EQ(pile->GetChild(0), five);  // the pooled chip comes first
  std::vector<GUI*> made = Children(pile);
  pile->SetAmount(1234);
  // All 111 chips went into the pool and the ten for 1234 came out again, which leaves 101.
  EXPECT_EQ(PileChipPool().Size(), static_cast<std::size_t>(kMostChips - 10));
  for (GUI* c : Children(pile)) EXPECT_THAT(made, ::testing::Contains(c));

  pile->AddAmount(kMost - 1234 + 2);  // wraps at 32 bits
  EXPECT_EQ(pile->GetAmount(), 1u);
  EXPECT_THAT(Frames(pile), ::testing::ElementsAre(0));

  // The pot keeps a pool of its own.
  ChipPot* pot = AddPot();
  // The pile now holds one chip and its pool is full of spares, so a shared pool would shrink here
  // and hand the pot one of the chips in made.
  std::size_t pilePool = PileChipPool().Size();
  pot->SetChips(5);
  EXPECT_EQ(PileChipPool().Size(), pilePool);
  ASSERT_EQ(pot->GetChildCount(), 1u);
  EXPECT_THAT(made, ::testing::Not(::testing::Contains(pot->GetChild(0))));
}

TEST_F(ChipTest, APileDrawsItsChipsInLayingOrderAtTheirFrameOffsets) {
  ChipPile* pile = AddPile();
  pile->SetAmount(1234);
  // Drops whatever was recorded earlier, so the images are those of this one Render, one for each
  // chip.
  root_->painter.images.clear();
  root_->Render();
  std::vector<GUI*> chips = Children(pile);
  const auto& images = root_->painter.images;
  ASSERT_EQ(images.size(), chips.size());
  std::vector<int> drawn;
  for (std::size_t k = 0; k < images.size(); ++k) {
    int denom = images[k].frame->x;  // the sheet column names the denomination
    drawn.push_back(denom);
    EXPECT_EQ(denom, chips[k]->GetFrame());
    // A chip of frame 6 lies at its own position but is drawn 6 to the right and 12 down. Its
    // place alone, without this offset, has to respect the top margin.
    EXPECT_EQ(images[k].x, chips[k]->GetAbsX() + denom) << k;
    EXPECT_EQ(images[k].y, chips[k]->GetAbsY() + 2 * denom) << k;
    EXPECT_GE(chips[k]->GetAbsY(), pile->GetAbsY() + ChipPile::kTopMargin);
  }
  EXPECT_THAT(drawn, ::testing::ElementsAre(0, 0, 0, 0, 2, 2, 2, 4, 4, 6));
}

TEST_F(ChipTest, AChipThatCannotBeHadIsLeftOut) {
  ChipPile* pile = AddPile();
  // 6 is a 1 and a 5, so setting the amount back to 0 puts two chips into the pool.
  pile->SetAmount(6);
  pile->SetAmount(0);
  ASSERT_EQ(PileChipPool().Size(), 2u);
  ResourceManager::Destroy();  // no chip animation: no new chips
  // A pooled chip can still be acquired without the animation. Once acquired it belongs to the
  // caller, so the test deletes it, leaving one in the pool.
  GUI* pooled = ChipPile::AcquireChip();
  ASSERT_NE(pooled, nullptr);
  delete pooled;
  EXPECT_EQ(PileChipPool().Size(), 1u);
  // Ten chips are wanted and one is there. It becomes the first 1, the other nine are skipped, and
  // the amount still reads 1234 in full.
  pile->SetAmount(1234);
  EXPECT_EQ(pile->GetAmount(), 1234u);
  EXPECT_THAT(Frames(pile), ::testing::ElementsAre(0));  // the one pooled chip, the rest left out
  EXPECT_EQ(PileChipPool().Size(), 0u);
  EXPECT_EQ(ChipPot::AcquireChip(), nullptr);
}

TEST_F(ChipTest, ClearingAPileDeletesItsChipsAfterTheNextPassAndPoolsNone) {
  ChipPile* pile = AddPile();
  pile->SetAmount(1234);
  std::vector<std::unique_ptr<GUIWatch>> watches;
  for (GUI* c : Children(pile)) watches.push_back(std::make_unique<GUIWatch>(c));
  // Unlike SetAmount(0), Clear discards the chips instead of pooling them. They leave the pile at
  // once but stay alive until the next update, which is what the watches show.
  pile->Clear();
  EXPECT_EQ(pile->GetAmount(), 0u);
  EXPECT_EQ(pile->GetChildCount(), 0u);
  EXPECT_EQ(PileChipPool().Size(), 0u);
  for (const auto& w : watches) EXPECT_TRUE(*w);

  pile->SetAmount(1);  // a new chip, since none was pooled
  ASSERT_EQ(pile->GetChildCount(), 1u);
  // The old chips have not been deleted yet, so their memory cannot have been reused and a
  // different address proves a new object.
  for (const auto& w : watches) EXPECT_NE(w->get(), pile->GetChild(0));
  Update(1);
  for (const auto& w : watches) EXPECT_FALSE(*w);
  EXPECT_EQ(pile->GetChildCount(), 1u);
}

// A seat out of range is ignored and the last accepted one stays, rather than being clamped or
// reset to 0.
TEST_F(ChipTest, APileOnlyAcceptsSeatsZeroToThree) {
  ChipPile* pile = AddPile(2);
  EXPECT_EQ(pile->GetSeat(), 2);
  pile->SetSeat(4);
  EXPECT_EQ(pile->GetSeat(), 2);
  pile->SetSeat(255);
  EXPECT_EQ(pile->GetSeat(), 2);
  pile->SetSeat(3);
  EXPECT_EQ(pile->GetSeat(), 3);
}

// ---- flights ----

TEST_F(ChipTest, APileFliesIntoThePartOfThePotThatFacesItsSeat) {
  // Seats 0 to 3 face the bottom, left, top and right half of the pot. Along the other axis the
  // chips keep between one sixth and five sixths: for 260 that is 43 to 216, less the chip size at
  // the far end.
  struct Case {
    std::uint8_t seat;
    int potW, potH;
    int x0, x1, y0, y1;  // where the chips' top-left corners may land
  } cases[] = {
      {0, 260, 260, 43, 216 - kChipW, 130, 260 - kChipH},
      {1, 260, 260, 0, 130 - kChipW, 43, 216 - kChipH},
      {2, 260, 260, 43, 216 - kChipW, 0, 130 - kChipH},
      {3, 260, 260, 130, 260 - kChipW, 43, 216 - kChipH},
      // Sizes where each range shrinks to one point.
      {0, 30, 20, 5, 5, 10, 10},
      {1, 40, 15, 0, 0, 2, 2},
      {2, 30, 20, 5, 5, 0, 0},
      {3, 40, 15, 20, 20, 2, 2},
      // Sixths of the largest width are taken without overflow.
      {0, std::numeric_limits<int>::max(), 260, 357913941, 1789569705 - kChipW, 130, 260 - kChipH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.seat));
    // The order of creation gives the pot index 0, other 1 and pile 2. When the pile is moved to
    // index 0 the others shift up by one, which puts other at 2.
    ChipPot* pot = AddPot(c.potW, c.potH, 0, 0);
    ChipPile* other = AddPile(0, 0, 0);
    ChipPile* pile = AddPile(c.seat);
    pile->SetAmount(kMost);
    std::vector<GUI*> chips = Children(pile);
    std::vector<POINT> places = AbsPositions(pile);

    pile->MoveAllToPot(pot);
    EXPECT_EQ(pile->GetAmount(), 0u);
    EXPECT_EQ(pile->GetChildCount(), 0u);
    // The chips become children of the pot at takeoff, not on arrival, and keep their absolute
    // places so that the change of parent is not visible.
    EXPECT_EQ(Children(pot), chips);
    EXPECT_EQ(IndexIn(root_.get(), pile), 0);  // beneath the other controls
    EXPECT_EQ(IndexIn(root_.get(), other), 2);
    std::vector<POINT> start = AbsPositions(pot);
    for (std::size_t i = 0; i < chips.size(); ++i) {
      EXPECT_EQ(start[i].x, places[i].x);
      EXPECT_EQ(start[i].y, places[i].y);
      EXPECT_TRUE(chips[i]->IsMoving());
    }
    // A flight takes 30 moving steps, and the 31st update is enough to end it for each chip.
    Update(31);
    EXPECT_EQ(Children(pot), chips);  // chips that reach the pot stay there
    for (GUI* chip : chips) EXPECT_FALSE(chip->IsMoving());
    ExpectChipsWithin(pot, c.x0, c.x1, c.y0, c.y1);
    // Each case needs an empty root, otherwise the child indices checked above would be shifted by
    // earlier controls.
    delete pot;
    delete other;
    delete pile;
  }
}

TEST_F(ChipTest, AFlyingChipTakesOneStepPerUpdateUntilItArrives) {
  ChipPot* pot = AddPot();
  // The pile starts at x 900 and the chip can land no further right than 382 + 260 - 20 = 622, so
  // the flight covers at least 278 pixels and its first step is sure to show.
  ChipPile* pile = AddPile(3, 900, 600);
  pile->SetAmount(1);
  GUI* chip = pile->GetChild(0);
  POINT start = chip->GetAbsPos();
  pile->MoveAllToPot(pot);
  // track[k] is the position after k updates; track[0] is taken after takeoff but before the first
  // step.
  std::vector<POINT> track = {chip->GetAbsPos()};
  for (int i = 0; i < 31; ++i) {
    Update(1);
    track.push_back(chip->GetAbsPos());
    // At i == 28 the chip has had 29 updates and must still be in flight.
    if (i == 28) {
      EXPECT_TRUE(chip->IsMoving());
    }
  }
  EXPECT_FALSE(chip->IsMoving());
  EXPECT_EQ(track.front().x, start.x);
  EXPECT_EQ(track.front().y, start.y);
  POINT end = track.back();
  EXPECT_EQ(track[30].x, end.x);
  EXPECT_EQ(track[30].y, end.y);
  EXPECT_NE(track[1].x, start.x);  // the first update already moves it, the longest step
  // The distance to the end may never grow on either axis, so the chip neither overshoots nor
  // turns back. It may stay equal, as pixel positions are whole numbers.
  for (std::size_t k = 1; k < track.size(); ++k) {
    EXPECT_LE(std::abs(end.x - track[k].x), std::abs(end.x - track[k - 1].x)) << k;
    EXPECT_LE(std::abs(end.y - track[k].y), std::abs(end.y - track[k - 1].y)) << k;
  }
  EXPECT_GE(std::abs(track[1].x - track[0].x), std::abs(track[29].x - track[28].x));
}

TEST_F(ChipTest, PotChipsFlyToAPileAndVanishOnArrival) {
  ChipPile* pile = AddPile(1, 20, 300);
  ChipPot* pot = AddPot();
  pot->SetChips(1234);
  std::vector<GUI*> chips = Children(pot);
  std::vector<POINT> places = AbsPositions(pot);

  pot->MoveChipsToPile(pile);
  EXPECT_EQ(pot->GetChildCount(), 0u);
  EXPECT_EQ(Children(pile), chips);
  EXPECT_EQ(IndexIn(root_.get(), pot), 0);
  EXPECT_EQ(AbsPositions(pile).front().x, places.front().x);
  EXPECT_EQ(AbsPositions(pile).front().y, places.front().y);
  // Chips flying in are only for show: they do not add to the pile's amount, which has to be set
  // separately.
  EXPECT_EQ(pile->GetAmount(), 0u);

  // After 29 updates no chip may have arrived yet; two more complete the 31 and the pile must be
  // empty.
  Update(29);
  EXPECT_EQ(pile->GetChildCount(), chips.size());
  ExpectChipsWithin(pile, -1000, 1000, -1000, 1000);
  Update(2);
  EXPECT_EQ(pile->GetChildCount(), 0u);
  EXPECT_EQ(pot->GetChildCount(), 0u);
  // Arrival hides a chip and takes it off the pile without deleting it, so these pointers stay
  // valid.
  for (GUI* c : chips) {
    EXPECT_FALSE(c->IsVisible());
    EXPECT_EQ(c->GetParent(), nullptr);
  }
  // Arrived chips are recycled by the pile.
  EXPECT_EQ(PileChipPool().Size(), chips.size());
  // Taking a chip out of the pool has to make it visible again, since its arrival had hidden it.
  pile->SetAmount(5);
  ASSERT_EQ(pile->GetChildCount(), 1u);
  EXPECT_EQ(pile->GetChild(0), chips.front());
  EXPECT_TRUE(chips.front()->IsVisible());
}

TEST_F(ChipTest, PotChipsLandInsideThePile) {
  // In a pile of 40 x 30 a 20 x 10 chip fits with its corner at 0 to 20 on both axes.
  ChipPile* pile = AddPile(0, 100, 100, 40, 30);
  ChipPot* pot = AddPot();
  pot->SetChips(kMost);
  std::vector<GUI*> chips = Children(pot);
  pot->MoveChipsToPile(pile);
  Update(30);  // every chip has taken its last moving step, and only some their end mark
  for (GUI* c : chips) {
    // Chips whose flight has already ended are in the pool and have no place in the pile to check.
    if (c->GetParent() != pile) continue;
    EXPECT_GE(c->GetX(), 0);
    EXPECT_LE(c->GetX(), 40 - kChipW);
    EXPECT_GE(c->GetY(), 0);
    EXPECT_LE(c->GetY(), 30 - kChipH);
  }
  Update(1);
  EXPECT_EQ(pile->GetChildCount(), 0u);
}

TEST_F(ChipTest, ChipsKeepToTheNearEdgeOfPlacesNarrowerThanAChip) {
  // A pile lower than its top margin plus a chip, and narrower than a chip.
  ChipPile* small = AddPile(0, 300, 560, kChipW / 2, ChipPile::kTopMargin + kChipH / 2);
  small->SetAmount(1234);
  // The range check loops over the chips and would pass on an empty pile.
  ASSERT_GT(small->GetChildCount(), 0u);
  ExpectChipsWithin(small, 0, 0, ChipPile::kTopMargin, ChipPile::kTopMargin);
  // A pot whose part facing the seat is narrower than a chip.
  ChipPot* pot = AddPot(kChipW, kChipH, 0, 0);
  ChipPile* pile = AddPile(3);
  pile->SetAmount(1234);
  pile->MoveAllToPot(pot);
  Update(31);
  ExpectChipsWithin(pot, kChipW / 2, kChipW / 2, 1, 1);
}

// A control rebuilt while chips still fly into it gets them back through its pool; reused,
// they must lie where the rebuild put them instead of finishing the old flight (which would
// make a pile drop them on arrival, or move the pot's chips away from their new places).
TEST_F(ChipTest, AControlRebuiltWhileChipsFlyIntoItKeepsItsNewChipsInPlace) {
  struct Case {
    const char* name;
    bool intoPile;
  } cases[] = {
      {"pot chips flying to a pile that is rebuilt", true},
      {"pile chips flying to a pot that is rebuilt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChipPile* pile = AddPile(1, 20, 300);
    ChipPot* pot = AddPot();
    GUI* target = c.intoPile ? static_cast<GUI*>(pile) : pot;
    if (c.intoPile) {
      pot->SetChips(1234);
      pot->MoveChipsToPile(pile);
    } else {
      pile->SetAmount(kMost);
      pile->MoveAllToPot(pot);
    }
    // Ten of the 31 updates leave the chips in mid-flight when the target is rebuilt.
    Update(10);
    if (c.intoPile) {
      pile->SetAmount(1234);
    } else {
      pot->SetChips(1234);
    }
    const std::vector<GUI*> rebuilt = Children(target);
    const std::vector<POINT> places = AbsPositions(target);
    ASSERT_FALSE(rebuilt.empty());
    // Forty updates are more than the rest of the old flight needs, so a path left running on a
    // reused chip would have moved or dropped it by now.
    Update(40);
    EXPECT_EQ(Children(target), rebuilt);
    const std::vector<POINT> after = AbsPositions(target);
    // EXPECT_EQ above does not stop the test, so the loop also guards against a shorter list.
    for (std::size_t i = 0; i < rebuilt.size() && i < after.size(); ++i) {
      EXPECT_FALSE(rebuilt[i]->IsMoving()) << i;
      EXPECT_TRUE(rebuilt[i]->IsVisible()) << i;
      EXPECT_EQ(after[i].x, places[i].x) << i;
      EXPECT_EQ(after[i].y, places[i].y) << i;
    }
    delete pot;
    delete pile;
    // Empties both pools so that the second case does not start with chips recycled from the
    // first.
    FreeChipPools();
  }
}

// Only the end of a path, reported by one of the pile's own children, removes a chip. The return
// value is 0 in each case, so the effect on the chip is the only difference.
TEST_F(ChipTest, APileIgnoresOtherNotificationsAndStrangers) {
  ChipPile* pile = AddPile();
  pile->SetAmount(1);
  GUI* chip = pile->GetChild(0);
  GUI stranger;
  EXPECT_EQ(pile->OnNotify(chip, GUIN_CLICK, 0, 0), 0u);
  EXPECT_EQ(pile->OnNotify(&stranger, GUIN_PATHEND, 0, 0), 0u);
  EXPECT_EQ(pile->OnNotify(nullptr, GUIN_PATHEND, 0, 0), 0u);
  EXPECT_EQ(pile->GetChildCount(), 1u);
  EXPECT_TRUE(chip->IsVisible());
  EXPECT_EQ(pile->OnNotify(chip, GUIN_PATHEND, 0, 0), 0u);
  EXPECT_EQ(pile->GetChildCount(), 0u);
  EXPECT_FALSE(chip->IsVisible());
}

// ---- the pot ----

TEST_F(ChipTest, PotSharesArePerSeatAndIgnoreSeatsFromFour) {
  // The pot is never created as a control here; the shares work without a size, a parent or chips.
  ChipPot pot;
  for (std::uint8_t seat = 0; seat < 6; ++seat) EXPECT_EQ(pot.GetShare(seat), 0u);
  pot.SetShare(100, 0);
  pot.AddShare(50, 0);
  pot.SetShare(2, 1);
  pot.AddShare(kMost, 1);  // wraps at 32 bits
  pot.AddShare(7, 3);
  // Ignored means that no other seat changes either: a seat number cut down to two bits would turn
  // 4 into 0 and 255 into 3, and the table below would show it.
  pot.SetShare(900, 4);
  pot.AddShare(900, 255);
  struct Case {
    std::uint8_t seat;
    std::uint32_t share;
  } cases[] = {{0, 150}, {1, 1}, {2, 0}, {3, 7}, {4, 0}, {255, 0}};
  for (const Case& c : cases) EXPECT_EQ(pot.GetShare(c.seat), c.share) << static_cast<int>(c.seat);
  pot.SetShare(0, 0);
  EXPECT_EQ(pot.GetShare(0), 0u);
}

TEST_F(ChipTest, ThePotScattersItsChipsOverItsWholeArea) {
  ChipPot* pot = AddPot();
  pot->SetChips(kMost);
  EXPECT_EQ(Frames(pot), FramesOf(kMost));
  ExpectChipsWithin(pot, 0, 260 - kChipW, 0, 260 - kChipH);
  bool nearTop = false;
  // One chip above the pile's margin is enough as proof; with 111 chips spread over the height,
  // some land there.
  for (GUI* c : Children(pot)) nearTop = nearTop || c->GetY() < ChipPile::kTopMargin;
  EXPECT_TRUE(nearTop);  // no top margin in the pot
  pot->SetChips(5);
  EXPECT_THAT(Frames(pot), ::testing::ElementsAre(1));
  EXPECT_EQ(PotChipPool().Size(), static_cast<std::size_t>(kMostChips - 1));
}

TEST_F(ChipTest, RestackingDrawsTheLargestChipsOnTopKeepingTheirOrder) {
  ChipPot* pot = AddPot();
  ChipPile* pile = AddPile(0);
  pot->SetChips(1234);
  // The pot has three 10 chips of its own and gets a fourth from the pile, so the sort has equal
  // frames whose order can be checked.
  pile->SetAmount(5565);  // 5000, 500, 50, 10, 5: lands after the pot's own chips
  pile->MoveAllToPot(pot);
  std::vector<GUI*> before = Children(pot);
  ASSERT_THAT(Frames(pot), ::testing::ElementsAre(0, 0, 0, 0, 2, 2, 2, 4, 4, 6, 1, 2, 3, 5, 7));
  std::vector<GUI*> want = before;
  // A stable sort keeps chips of equal frame in their former order, which is what Restack has to
  // match. It runs right after takeoff, so the chips are still in flight.
  std::stable_sort(want.begin(), want.end(), [](GUI* a, GUI* b) { return a->GetFrame() < b->GetFrame(); });
  pot->Restack();
  EXPECT_EQ(Children(pot), want);

  root_->painter.images.clear();
  root_->Render();
  std::vector<int> drawn;
  for (const auto& image : root_->painter.images) drawn.push_back(image.frame->x);
  // Later images cover earlier ones, so the 5000 chip, drawn last, lies on top.
  EXPECT_THAT(drawn, ::testing::ElementsAre(0, 0, 0, 0, 1, 2, 2, 2, 2, 3, 4, 4, 5, 6, 7));
}

TEST_F(ChipTest, AResizedPotMovesItsChipsByHalfTheChange) {
  ChipPot* pot = AddPot();  // its first resize, 260 x 260, found no chips
  pot->SetChips(1234);
  // Each change is taken from the size before it, not from the first size: 255 - 300 = -45 gives
  // -22, and 281 - 280 = 1 gives 0. The last row may push chips past the pot's edge, as nothing
  // clamps them.
  struct Case {
    int w, h;
    int dx, dy;
  } cases[] = {
      {300, 280, 20, 10},
      {300, 280, 0, 0},
      {255, 281, -22, 0},  // halves truncate toward zero
      {256, 282, 0, 0},
      {100, 100, -78, -91},
  };
  for (const Case& c : cases) {
    std::vector<GUI*> chips = Children(pot);
    std::vector<POINT> before;
    for (GUI* chip : chips) before.push_back(chip->GetPos());
    ASSERT_TRUE(pot->SetSize(c.w, c.h));
    for (std::size_t i = 0; i < chips.size(); ++i) {
      EXPECT_EQ(chips[i]->GetX(), before[i].x + c.dx) << c.w;
      EXPECT_EQ(chips[i]->GetY(), before[i].y + c.dy) << c.h;
    }
  }
}

TEST_F(ChipTest, APotResizedBeforeItHasChipsOnlyRecordsTheSize) {
  ChipPot* pot = AddPot(300, 280);
  // With no chips to move, this resize must still be remembered. If the pot kept 300 x 280 as its
  // last size, the next resize would see no change and leave the chips where they are instead of
  // moving them by (20, 10).
  ASSERT_TRUE(pot->SetSize(260, 260));
  pot->SetChips(1234);
  std::vector<POINT> before;
  for (GUI* chip : Children(pot)) before.push_back(chip->GetPos());
  ASSERT_TRUE(pot->SetSize(300, 280));
  std::vector<GUI*> chips = Children(pot);
  for (std::size_t i = 0; i < chips.size(); ++i) {
    EXPECT_EQ(chips[i]->GetX(), before[i].x + 20);
    EXPECT_EQ(chips[i]->GetY(), before[i].y + 10);
  }
}

}  // namespace
