/*
 * Drives AnimPlayer tick by tick and checks the frame shown, the loops left, the changed flag and
 * the sounds. The fixture starts the sound system on a recording loader, so played effects land in
 * the shared Sounds() record, emptied before each test. Fill appends the items, Play or Restart
 * sets the player going, and Run ticks it and collects the index after each tick.
 */
#include "engine/anim_player.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/sound.h"
#include "tests/engine/resource_test_support.h"

namespace {

using resource_test::Sounds;

// A player over n items; item i waits waits[i] ticks and sounds effect i + 1 when sounds[i].
class AnimPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Sounds() = resource_test::SoundRecord{};
    SetSoundModuleLoader(resource_test::RecordingSoundLoader);
    ASSERT_EQ(SoundInit(nullptr, 44100), 1);
  }
  void TearDown() override {
    SoundShutdown();
    SetSoundModuleLoader(nullptr);
  }
  void Fill(int n, std::vector<std::uint32_t> waits = {}, std::vector<bool> sounds = {}) {
    for (int i = 0; i < n; ++i) {
      AnimFrameItem* item = AllocAnimFrameItem();
      *item = AnimFrameItem{};
      item->x = i;
      item->wait = i < static_cast<int>(waits.size()) ? waits[i] : 0;
      // 0 stands for no effect, hence i + 1. Vectors shorter than n leave the remaining items
      // silent and without a wait.
      item->effect = i < static_cast<int>(sounds.size()) && sounds[i] ? static_cast<std::uint32_t>(i + 1) : 0;
      player_.AddFrame(item);
    }
  }
  // The frames shown after each of n ticks.
  std::vector<int> Run(int ticks, int mute = 0) {
    std::vector<int> shown;
    for (int i = 0; i < ticks; ++i) {
      player_.Tick(mute);
      shown.push_back(player_.index());
    }
    return shown;
  }
  AnimPlayer player_;
};

TEST_F(AnimPlayerTest, ANewAndAClearedPlayer) {
  // The second round meets a player that was filled, sized and restarted with step 2 and sound
  // off, so Clear must bring back every default checked here.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(player_.GetItemCount(), 0u);
    EXPECT_EQ(player_.GetCurrentFrame(), nullptr);
    EXPECT_TRUE(player_.soundOn());
    EXPECT_TRUE(player_.stopped());
    EXPECT_FALSE(player_.changed());
    EXPECT_EQ(player_.step(), 1);
    EXPECT_EQ(player_.loopsLeft(), 0);
    EXPECT_EQ(player_.SetFrame(3, 0, 1), 0);
    player_.Play(1, 1, 0);
    EXPECT_EQ(player_.loopsLeft(), 0);
    Fill(3);
    player_.SetSize(4, 5);
    player_.Restart(-1, 2, 1);
    player_.Clear();
  }
}

TEST_F(AnimPlayerTest, SetFrameTakesTheIndexModuloTheCount) {
  Fill(5);
  // The remainder in C++ keeps the sign: -6 % 5 is -1 and needs 5 added to give 4. The lowest int
  // gives -3, so 2; negating it first would overflow.
  struct Case {
    int index, shown;
  } cases[] = {{-1, 4}, {7, 2}, {0, 0}, {-6, 4}, {10, 0}, {2147483647, 2}, {-2147483647 - 1, 2}};
  for (const Case& c : cases) EXPECT_EQ(player_.SetFrame(c.index, 1, 0), c.shown) << c.index;
  EXPECT_EQ(player_.GetCurrentFrame()->x, 2);
  player_.ClearChanged();
  player_.SetFrame(2, 1, 0);
  EXPECT_FALSE(player_.changed());
  // The third argument forces the flag up although frame 2 is already shown.
  player_.SetFrame(2, 1, 1);
  EXPECT_TRUE(player_.changed());
  player_.ClearChanged();
  player_.SetFrame(3, 1, 0);
  EXPECT_TRUE(player_.changed());
}

// The drawer repaints only when the flag is up, so a change must survive every later call
// until it clears the flag.
TEST_F(AnimPlayerTest, AChangeStaysPendingUntilTheDrawerClearsIt) {
  Fill(4);
  struct Case {
    const char* name;
    std::vector<int> frames;  // shown one after another, without force, after a draw at frame 0
    bool changed;
  } cases[] = {
      {"same frame", {0}, false},
      {"another frame, then the same again", {2, 2}, true},
      {"two others, then the last again", {1, 3, 3}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player_.SetFrame(0, 1, 0);
    // Going back to frame 0 can raise the flag itself; clearing it here keeps one case from
    // leaking into the next.
    player_.ClearChanged();
    for (int frame : c.frames) player_.SetFrame(frame, 1, 0);
    EXPECT_EQ(player_.changed(), c.changed);
  }
}

// loopsLeft counts steps, not rounds: 3 loops of 4 items at step -2 give 12 / 2 = 6. Step 5 gives
// 4 / 5 = 0, stopped at once, and step 0 counts like 1. Negative loops become -1, endless, and a
// product too large for an int stays at its maximum.
TEST_F(AnimPlayerTest, LoopCounts) {
  Fill(4);
  struct Case {
    int loops, step, left;
    bool stopped;
  } cases[] = {{0, 1, 0, true},   {-3, 1, -1, false}, {1, 1, 4, false}, {2, 1, 8, false}, {1, 5, 0, true},
               {3, -2, 6, false}, {1, 0, 4, false},   {2147483647, 1, 2147483647, false}};
  for (const Case& c : cases) {
    player_.Play(c.loops, c.step, 0);
    EXPECT_EQ(player_.loopsLeft(), c.left) << c.loops << "," << c.step;
    EXPECT_EQ(player_.stopped(), c.stopped) << c.loops << "," << c.step;
    EXPECT_EQ(player_.step(), c.step);
  }
}

TEST_F(AnimPlayerTest, OneLoopShowsEveryFrameAndEndsOnTheLast) {
  Fill(4, {0, 2, 0, 0});
  player_.Restart(1, 1, 0);
  EXPECT_EQ(player_.index(), 0);
  // A frame waiting W ticks stays for W + 1.
  EXPECT_EQ(Run(7), (std::vector<int>{1, 1, 1, 2, 3, 3, 3}));
  EXPECT_EQ(player_.loopsLeft(), 0);
}

TEST_F(AnimPlayerTest, EndlessBackwardsAndStandingStill) {
  Fill(3);
  player_.Restart(-1, -1, 0);
  EXPECT_EQ(Run(5), (std::vector<int>{2, 1, 0, 2, 1}));
  EXPECT_EQ(player_.loopsLeft(), -1);
  player_.Restart(1, 0, 0);
  // Step 0 still uses up the count, 3 at the start for three items, while frame 0 stays.
  EXPECT_EQ(Run(4), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(player_.loopsLeft(), 0);
  player_.Play(0, 1, 0);
  player_.SetFrame(1, 1, 0);
  EXPECT_EQ(Run(2), (std::vector<int>{1, 1}));  // not playing
}

TEST_F(AnimPlayerTest, FrameSoundsPlayUnlessMutedOrSwitchedOff) {
  Fill(3, {}, {false, true, true});
  player_.Restart(-1, 1, 0);
  Run(3);
  EXPECT_EQ(Sounds().played, (std::vector<platform::HSAMPLE>{2, 3}));
  Sounds().played.clear();
  // These ticks show frames 1, 2 and 0 again, so effects 2 and 3 would be due without the mute.
  Run(3, 1);  // muted ticks
  EXPECT_TRUE(Sounds().played.empty());
  player_.Restart(-1, 1, 1);  // sound off for the player
  Run(3);
  EXPECT_TRUE(Sounds().played.empty());
  EXPECT_FALSE(player_.soundOn());
  player_.Play(-1, 1, 0);
  // Play has switched the sound on again, and an unmuted SetFrame sounds its frame at once,
  // without a tick.
  player_.SetFrame(2, 0, 1);
  EXPECT_EQ(Sounds().played, (std::vector<platform::HSAMPLE>{3}));
}

}  // namespace
