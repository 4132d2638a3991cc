// Movement paths taken one step per update, and the end of an image's animation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/gui_test_support.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace guitest;

namespace {

struct Mover : ::testing::Test {
  // The owner writes to a log of its own, so Run and the tests can look for its notifications
  // without the lines of g in between.
  Mover() {
    g = new RecordingControl(&log, "g", 5, 5, &owner);
    parent.AddChild(g, 0, 0);
  }
  // Updates until the path ends (at most limit times): the x after each update, and the
  // update on which GUIN_PATHEND came (1-based, 0 = none).
  std::vector<int> Run(int limit, int* endedAt) {
    std::vector<int> xs;
    *endedAt = 0;
    for (int i = 1; i <= limit && *endedAt == 0; ++i) {
      // Emptied before each update, so that an end found below belongs to this update and not to
      // an earlier one.
      owner.log->clear();
      parent.UpdateTree(0.03f);
      xs.push_back(g->GetX());
      for (const std::string& line : *owner.log) {
        if (line == "owner:notify(g,0x112,0,0x0)") *endedAt = i;
      }
    }
    return xs;
  }
  Log log;
  Log heard;
  RecordingControl owner{&heard, "owner"};
  RecordingControl parent{nullptr, "parent", 500, 500};
  RecordingControl* g;
};

TEST_F(Mover, LinearStepsAndRemainderEndOnTheUpdateAfterArrival) {
  // Ten pixels in 3 steps are 3 each with 1 left over, which takes an update of its own: 3, 6, 9,
  // 10. The end is reported one update later, with the position unchanged.
  ASSERT_TRUE(g->MoveLinear(10, 0, 3, false));
  int ended = 0;
  EXPECT_THAT(Run(10, &ended), ElementsAre(3, 6, 9, 10, 10));
  EXPECT_EQ(ended, 5);
  EXPECT_FALSE(g->IsMoving());

  ASSERT_TRUE(g->MoveLinear(0, 0, 3, false));  // from 10 to 0: -3, -3, -3, -1
  EXPECT_THAT(Run(10, &ended), ElementsAre(7, 4, 1, 0, 0));
}

TEST_F(Mover, DecelerationTakesTheLargestStepFirstAndEndsExactly) {
  ASSERT_TRUE(g->MoveDecelerate(100, 0, 10, false));
  int ended = 0;
  std::vector<int> xs = Run(20, &ended);
  std::vector<int> steps;
  int last = 0;
  for (int x : xs) {
    steps.push_back(x - last);
    last = x;
  }
  // The steps fall by 2 from 18 to 2 and add up to 90. The missing 10 is put in front, so the path
  // ends on 100 exactly, and the last update only reports the end.
  EXPECT_THAT(steps, ElementsAreArray({10, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0}));
  EXPECT_EQ(ended, 11);
  EXPECT_EQ(g->GetX(), 100);
}

TEST_F(Mover, AMoveToWhereItStandsOnlyMarksTheEnd) {
  g->MoveTo(4, 0);
  ASSERT_TRUE(g->MoveLinear(50, 0, 5, false));
  ASSERT_TRUE(g->MoveLinear(4, 0, 5, false));  // the current position: the path stays
  EXPECT_TRUE(g->IsMoving());
  g->ClearPath();
  EXPECT_FALSE(g->IsMoving());
  // With no path left, a move to the current position still counts as a path: it ends on the first
  // update without changing x.
  ASSERT_TRUE(g->MoveLinear(4, 0, 5, false));
  int ended = 0;
  EXPECT_THAT(Run(5, &ended), ElementsAre(4));
  EXPECT_EQ(ended, 1);
}

TEST_F(Mover, AppendedMovesFollowOnAndEndOnce) {
  ASSERT_TRUE(g->MoveLinear(4, 0, 2, false));
  ASSERT_TRUE(g->MoveLinear(4, 6, 3, true));  // starts where the first ends
  int ended = 0;
  EXPECT_THAT(Run(10, &ended), ElementsAre(2, 4, 4, 4, 4, 4, 4));
  EXPECT_EQ(ended, 7);
  // x stays at 4 throughout the second move, so only y shows that it was carried out.
  EXPECT_EQ(g->GetY(), 6);
}

TEST_F(Mover, RefusedPathsLeaveThePathAsItWas) {
  ASSERT_TRUE(g->MoveLinear(9, 0, 3, false));
  // Zero steps, a negative count, and an append that would take the path past its limit are all
  // refused. The first path must then run as if nothing had been asked: 3, 6, 9 and the end on
  // update 4.
  EXPECT_FALSE(g->MoveLinear(20, 0, 0, false));
  EXPECT_FALSE(g->MoveDecelerate(20, 0, -2, false));
  EXPECT_FALSE(g->MoveLinear(20, 0, GUI::kMaxPathSteps, true));
  int ended = 0;
  EXPECT_THAT(Run(10, &ended), ElementsAre(3, 6, 9, 9));
  EXPECT_EQ(ended, 4);
}

TEST_F(Mover, AnInactiveControlDoesNotMove) {
  ASSERT_TRUE(g->MoveLinear(9, 0, 3, false));
  // Deactivating stops the path at once, and the next update leaves x at 0.
  g->SetActive(false);
  EXPECT_FALSE(g->IsMoving());
  parent.UpdateTree(0.03f);
  EXPECT_EQ(g->GetX(), 0);
}

TEST_F(Mover, AnAnimationThatRunsOutOfLoopsTellsTheOwner) {
  AnimPlayer* player = g->GetAnimPlayer();
  for (int i = 0; i < 2; ++i) {
    AnimFrameItem* item = AllocAnimFrameItem();
    *item = {};
    player->AddFrame(item);
  }
  player->Restart(1, 1, 1);  // one pass over two frames
  parent.UpdateTree(0.03f);
  EXPECT_THAT(heard, ::testing::Not(::testing::Contains("owner:notify(g,0x111,0,0x0)")));
  parent.UpdateTree(0.03f);
  EXPECT_THAT(heard, ::testing::Contains("owner:notify(g,0x111,0,0x0)"));
  heard.clear();
  // The end is told once: further updates of a finished animation stay silent.
  parent.UpdateTree(0.03f);
  EXPECT_THAT(heard, ::testing::IsEmpty());
}

}  // namespace
