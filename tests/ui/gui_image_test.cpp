// A control's image from animation and texture resources, its frames and playback, and its
// sound effects with the window's sound off.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/resource_test_support.h"
#include "tests/support/bmp_file.h"
#include "tests/ui/gui_test_support.h"

using namespace guitest;

namespace {

// A sheet texture and a four-frame animation over it, frame i at x = i, i + 1 pixels wide.
class GuiImage : public resource_test::ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the lines below would run on a half-made fixture.
    if (HasFatalFailure()) return;
    work_.Write("sheet.bmp", test_support::SolidBmp(12, 8, 0x80, 0x80, 0x80));
    work_.Write("ding.wav", "RIFF");
    std::string frames;
    for (int i = 0; i < 4; ++i) {
      // The bounds are x, y, width and height: i = 2 writes "2,0,3,3". No two frames share an x,
      // so a test can tell from a frame's x which one it was given.
      frames += "<aniframe texture=\"sheet\" bounds=\"" + std::to_string(i) + ",0," + std::to_string(i + 1) + ",3\"/>";
    }
    work_.Write("four.xml", "<animation size=\"20,30\">" + frames + "</animation>");
    std::string ringing;
    // Each of the four frames names the effect, so the number of sounds played shows how many
    // frames were stepped to.
    for (int i = 0; i < 4; ++i) ringing += "<aniframe texture=\"sheet\" bounds=\"0,0,1,1\" effect=\"ding\"/>";
    work_.Write("ring.xml", "<animation size=\"4,4\">" + ringing + "</animation>");
    std::string xml =
        "<resources><texture filename=\"sheet.bmp\" resname=\"sheet\"/>"
        "<animation filename=\"four.xml\" resname=\"four\"/>"
        "<animation filename=\"ring.xml\" resname=\"ring\"/>"
        "<effect filename=\"ding.wav\" resname=\"ding\"/></resources>";
    ASSERT_EQ(LoadXml(xml), 1);
    // The resource list names the files written above, so they must exist before this call; the
    // log is printed if loading fails.
    ASSERT_EQ(LoadAllResources(nullptr, 0), 1) << log_.Text();
  }
};

TEST_F(GuiImage, CreatingFromAnAnimationTakesItsSizeAndOnlyOnce) {
  GUI g;
  // Width and height of 0 mean that the control takes the animation's own 20 x 30.
  EXPECT_TRUE(g.CreateFromAnimation("g", "four", 0, 0, nullptr, 0));
  EXPECT_EQ(g.GetWidth(), 20);
  EXPECT_EQ(g.GetHeight(), 30);
  EXPECT_EQ(g.GetFrameCount(), 4u);
  // A control that has been created once refuses a second creation, whichever kind of image it
  // asks for.
  EXPECT_FALSE(g.CreateFromAnimation("again", "four", 0, 0, nullptr, 0));
  EXPECT_FALSE(g.CreateFromTexture("again", "sheet", 0, 0, 0, 0, nullptr, 0));

  GUI h;
  // Takes two frames starting at frame 1. The width of 7 is kept, while the height of 0 is filled
  // in from the animation as 30.
  EXPECT_TRUE(h.CreateWithAnimation("h", "four", 1, 2, 7, 0, nullptr, 0));
  EXPECT_EQ(h.GetWidth(), 7);
  EXPECT_EQ(h.GetHeight(), 30);
  EXPECT_EQ(h.GetFrameCount(), 2u);
  EXPECT_EQ(h.GetFrameInfo(0)->x, 1);
  EXPECT_EQ(h.GetFrameInfo(2), nullptr);

  GUI missing;
  EXPECT_FALSE(missing.CreateFromAnimation("m", "nothing", 0, 0, nullptr, 0));
  EXPECT_FALSE(missing.SetAnimation("four", 2, 0, false));  // count 0 works only from frame 0
  // Frames 3 and 4 are asked for, but the last of the four is frame 3, so the range is refused
  // instead of shortened.
  EXPECT_FALSE(missing.SetAnimation("four", 3, 2, false));
  EXPECT_FALSE(missing.SetAnimation("four", -1, 1, false));
  // A count of -1 takes all the frames from the start, and this works even on a control whose
  // creation failed.
  EXPECT_TRUE(missing.SetAnimation("four", 0, -1, true));
  EXPECT_EQ(missing.GetFrameCount(), 4u);
  EXPECT_EQ(missing.GetWidth(), 20);
  GUI blank;
  EXPECT_EQ(blank.GetFrameCount(), 0u);
  EXPECT_EQ(blank.GetImageWidth(), 0);
  EXPECT_EQ(blank.GetFrame(), 0);
  EXPECT_EQ(blank.GetFrameInfo(0), nullptr);
}

TEST_F(GuiImage, ATextureImageIsOneFrameOfTheRectangleOrTheWholeTexture) {
  GUI g;
  ASSERT_TRUE(g.CreateFromTexture("g", "sheet", 2, 1, 5, 4, nullptr, 0));
  EXPECT_EQ(g.GetWidth(), 5);
  EXPECT_EQ(g.GetHeight(), 4);
  ASSERT_EQ(g.GetFrameCount(), 1u);
  EXPECT_EQ(g.GetFrameInfo(0)->alpha, 255);

  // An empty rectangle stands for the whole 12 x 8 texture. The control grows from 5 x 4 to that
  // size, and the new image replaces the old one.
  ASSERT_TRUE(g.SetTextureImage("sheet", 0, 0, 0, 0, 3, 4, 99, true));
  EXPECT_EQ(g.GetWidth(), 12);
  EXPECT_EQ(g.GetHeight(), 8);
  EXPECT_EQ(g.GetFrameInfo(0)->offsetY, 4);
  EXPECT_FALSE(g.SetTextureImage("nothing", 0, 0, 0, 0, 0, 0, 255, true));
}

TEST_F(GuiImage, FramesWrapAndPlaybackRestartsFromTheFirst) {
  GUI g;
  ASSERT_TRUE(g.CreateFromAnimation("g", "four", 0, 0, nullptr, 0));
  struct Case {
    int index, want;
  } cases[] = {{-1, 3}, {5, 1}, {2, 2}, {-4, 0}};
  // An index wraps modulo the four frames in both directions: -1 becomes 3, 5 becomes 1 and -4
  // becomes 0.
  for (const Case& c : cases) {
    g.SetFrame(c.index, true, false);
    EXPECT_EQ(g.GetFrame(), c.want) << c.index;
  }
  g.SetFrame(2, true, false);
  // Changing the loop settings keeps the current frame, whereas PlayAnimation below goes back to
  // frame 0, from which one update leads to frame 1.
  g.SetAnimationLoop(1, 1, true);
  EXPECT_EQ(g.GetFrame(), 2);
  g.PlayAnimation(-1, 1, true);
  EXPECT_EQ(g.GetFrame(), 0);
  g.UpdateTree(0.03f);
  EXPECT_EQ(g.GetFrame(), 1);
}

TEST_F(GuiImage, NoSoundWhileTheWindowIsMutedOrTheEffectIsMissing) {
  TestRoot root;
  auto* g = new GUI;
  ASSERT_TRUE(g->Create("g", 1, 1, nullptr, 0));
  ASSERT_TRUE(root.AddChild(g, 0, 0));
  EXPECT_EQ(g->PlaySound("nothing", 100, 0, 1.0f, false), 0u);
  EXPECT_NE(g->PlaySound("ding", 100, 0, 1.0f, false), 0u);
  // Two calls but one sound: the unknown effect answered 0 and never reached the player.
  EXPECT_EQ(resource_test::Sounds().played.size(), 1u);
  root.muted = true;
  EXPECT_EQ(g->PlaySound("ding", 100, 0, 1.0f, false), 0u);
  EXPECT_EQ(resource_test::Sounds().played.size(), 1u);
}

// A muted window still plays its animations, only without their frames' sounds.
TEST_F(GuiImage, AnAnimationTicksInAMutedWindowWithoutItsSounds) {
  struct Case {
    bool muted;
    std::size_t sounds;
  } cases[] = {{false, 3}, {true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.muted ? "muted" : "with sound");
    TestRoot root;
    root.muted = c.muted;
    auto* g = new GUI;
    ASSERT_TRUE(g->CreateFromAnimation("g", "ring", 0, 0, nullptr, 0));
    ASSERT_TRUE(root.AddChild(g, 0, 0));
    g->PlayAnimation(-1, 1, false);
    // Cleared after playback has started, so that only sounds from the three updates below are
    // counted.
    resource_test::Sounds().played.clear();
    // Three updates step from frame 0 to frame 3, one sound each when not muted; the frame reached
    // must be the same in both cases.
    for (int i = 0; i < 3; ++i) root.UpdateTree(0.03f);
    EXPECT_EQ(g->GetFrame(), 3);
    EXPECT_EQ(resource_test::Sounds().played.size(), c.sounds);
  }
}

}  // namespace
