// The check button: its two frames, the toggle on a click and GUIN_CHECK.
#include "ui/push_button.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/resource_test_support.h"
#include "tests/support/bmp_file.h"
#include "tests/ui/gui_test_support.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace guitest;

namespace {

// Logs slot 40 before the button's own.
class LoggingPushButton : public uiPushButton {
 public:
  // The log is only borrowed and has to outlive the button.
  explicit LoggingPushButton(Log* log) : log_(log) {}
  void UpdateFrame() override {
    // The check is read before the base runs, so the line proves that the new state was already
    // set when the frame update began.
    log_->push_back(std::string("frame(") + (IsChecked() ? "1)" : "0)"));
    uiPushButton::UpdateFrame();
  }

 private:
  Log* log_;
};

// A three-frame animation whose frames sound "off", "on" and "extra"; a push button made from
// it at (10, 10) in a root, reporting to a logging owner.
class PushButtonTest : public resource_test::ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    if (HasFatalFailure()) return;
    work_.Write("sheet.bmp", test_support::SolidBmp(30, 10, 0x80, 0x80, 0x80));
    work_.Write("s.wav", "RIFF");
    work_.Write("check.xml",
                "<animation size=\"9,7\">"
                "<aniframe texture=\"sheet\" bounds=\"0,0,9,7\" effect=\"off\"/>"
                "<aniframe texture=\"sheet\" bounds=\"9,0,9,7\" effect=\"on\"/>"
                "<aniframe texture=\"sheet\" bounds=\"18,0,9,7\" effect=\"extra\"/></animation>");
    ASSERT_EQ(LoadXml("<resources><texture filename=\"sheet.bmp\" resname=\"sheet\"/>"
                      "<effect filename=\"s.wav\" resname=\"off\"/><effect filename=\"s.wav\" resname=\"on\"/>"
                      "<effect filename=\"s.wav\" resname=\"extra\"/>"
                      "<animation filename=\"check.xml\" resname=\"check\"/></resources>"),
              1);
    ASSERT_EQ(LoadAllResources(nullptr, 0), 1) << log_.Text();
    owner.log = &log;
    push = new LoggingPushButton(&log);
    ASSERT_TRUE(push->Create("box", "check", &owner));
    ASSERT_TRUE(root.AddChild(push, 10, 10));
    // Creating and adding the button may already have logged lines or played sounds. Both records
    // are emptied so the tests see only their own actions.
    log.clear();
    resource_test::Sounds().played.clear();
  }

  // The button covers x 10 to 18 and y 10 to 16, so (12, 12) lies inside it for both the press and
  // the release.
  void Click() {
    root.Mouse(WM_LBUTTONDOWN, 12, 12);
    root.Mouse(WM_LBUTTONUP, 12, 12);
  }
  // Keeps the frame lines and the owner's notifications with code 0x211, in their original order,
  // and leaves out the plain mouse ones. Searching backwards from position 0 tests for a prefix.
  std::vector<std::string> Checks() const {
    std::vector<std::string> out;
    for (const std::string& line : log) {
      if (line.find(",0x211,") != std::string::npos || line.rfind("frame(", 0) == 0) out.push_back(line);
    }
    return out;
  }

  Log log;
  TestRoot root;
  RecordingControl owner{nullptr, "owner"};
  LoggingPushButton* push = nullptr;
};

TEST_F(PushButtonTest, CreatesFromTwoFramesAtOneFramesSize) {
  // The animation has three frames, but the button takes only the first two.
  EXPECT_EQ(push->GetFrameCount(), 2u);
  EXPECT_EQ(push->GetWidth(), 9);
  EXPECT_EQ(push->GetHeight(), 7);
  EXPECT_FALSE(push->IsChecked());
  EXPECT_EQ(push->GetFrame(), 0);
  // A button that has already been created refuses a second creation, and an unknown animation
  // name fails too.
  EXPECT_FALSE(push->Create("again", "check", nullptr));
  uiPushButton missing;
  EXPECT_FALSE(missing.Create("m", "nothing", nullptr));
}

TEST_F(PushButtonTest, TwoClicksCheckThenUncheck) {
  Click();
  EXPECT_TRUE(push->IsChecked());
  EXPECT_EQ(push->GetFrame(), 1);
  Click();
  EXPECT_FALSE(push->IsChecked());
  EXPECT_EQ(push->GetFrame(), 0);
  // On each click the frame changes first and the owner is told after it, so an owner that asks
  // for the frame sees the new one.
  EXPECT_THAT(Checks(),
              ElementsAre("frame(1)", "owner:notify(box,0x211,1,0x0)", "frame(0)", "owner:notify(box,0x211,0,0x0)"));
  // The check comes before the click's GUIN_LBUTTON.
  EXPECT_THAT(std::vector<std::string>(log.begin(), log.begin() + 5),
              ElementsAre("owner:notify(box,0x103,1,0x20002)", "owner:notify(box,0x103,0,0x20002)", "frame(1)",
                          "owner:notify(box,0x211,1,0x0)", "owner:notify(box,0x103,2,0x20002)"));
  // Each new frame plays its sound.
  const platform::HSAMPLE off = push->GetFrameInfo(0)->effect;
  const platform::HSAMPLE on = push->GetFrameInfo(1)->effect;
  EXPECT_THAT(resource_test::Sounds().played, ElementsAre(on, off));
}

TEST_F(PushButtonTest, APressReleasedOutsideDoesNotToggle) {
  root.Mouse(WM_LBUTTONDOWN, 12, 12);
  root.Mouse(WM_LBUTTONUP, 150, 150);
  root.Mouse(WM_LBUTTONDBLCLK, 12, 12);
  // Neither a release at (150, 150), outside the button, nor a double click message on its own
  // counts as a click.
  EXPECT_FALSE(push->IsChecked());
  EXPECT_THAT(Checks(), IsEmpty());
}

TEST_F(PushButtonTest, SettingTheCheckShowsItsFrameWithoutTellingTheOwner) {
  push->SetCheck(true);
  // Setting the same value again is not skipped: the frame is updated and its sound played a
  // second time. The log holds no line from the owner.
  push->SetCheck(true);
  EXPECT_EQ(push->GetFrame(), 1);
  EXPECT_THAT(log, ElementsAre("frame(1)", "frame(1)"));
  const platform::HSAMPLE on = push->GetFrameInfo(1)->effect;
  EXPECT_THAT(resource_test::Sounds().played, ElementsAre(on, on));
}

}  // namespace
