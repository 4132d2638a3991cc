// The turn clock: two digits of "clocknumber" in a one-cell rectangle, the seconds shown
// modulo 100, and one "snd_clock" tick for each value from 4 down to 0.
#include "game/countdown_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "tests/engine/resource_test_support.h"
#include "tests/support/bmp_file.h"
#include "tests/ui/gui_test_support.h"

using namespace guitest;

namespace {

// FakeNow takes no arguments, so the time it returns lives at namespace scope, where a test can
// move it forward by hand.
std::uint32_t g_now = 0;
std::uint32_t FakeNow() { return g_now; }

// "clocknumber": ten frames of a 16 x 20 cell.
class ClockTest : public resource_test::ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so this one has to stop
    // by itself.
    if (HasFatalFailure()) return;
    work_.Write("sheet.bmp", test_support::SolidBmp(40, 4, 0x40, 0x80, 0xC0));
    work_.Write("clock.wav", "RIFF");
    std::string xml = "<resources><texture filename=\"sheet.bmp\" resname=\"sheet\"/>"
                      "<effect filename=\"clock.wav\" resname=\"snd_clock\"/>";
    if (withDigits_) {
      std::string frames;
      // Frame d starts at x = d * 4, so the tenth covers 36 to 40 and just fills the 40-pixel
      // sheet. A digit's frame index is therefore the digit itself, which Shown relies on.
      for (int d = 0; d < 10; ++d) {
        frames += "<aniframe texture=\"sheet\" bounds=\"" + std::to_string(d * 4) + ",0,4,4\"/>";
      }
      work_.Write("clocknumber.xml", "<animation size=\"16,20\">" + frames + "</animation>");
      xml += "<animation filename=\"clocknumber.xml\" resname=\"clocknumber\"/>";
    }
    ASSERT_EQ(LoadXml(xml + "</resources>"), 1);
    ASSERT_EQ(LoadAllResources(nullptr, 0), 1) << log_.Text();
    root_ = std::make_unique<TestRoot>(400, 300);
    clock_ = new CountdownClock;
    // Created at 1 x 1 on purpose: the 16 x 20 that the layout test expects has to come from the
    // digit cell once the clock is attached.
    ASSERT_TRUE(clock_->Create("时钟", 1, 1, nullptr, 0));
  }
  void TearDown() override {
    platform::SetFakeClock(nullptr);
    root_.reset();
    // The root deletes an attached clock together with itself. One that was never attached, or was
    // refused, still belongs to the fixture.
    if (!attached_) delete clock_;
    ResourceTest::TearDown();
  }
  void Attach() {
    // The result is stored before the assertion, so TearDown knows the owner even when attaching
    // fails.
    attached_ = root_->AddChild(clock_, 30, 40);
    ASSERT_TRUE(attached_);
  }
  std::size_t Ticks() const { return resource_test::Sounds().played.size(); }
  // Needs both digit children, so call it only after a successful Attach.
  std::string Shown() const {
    return std::to_string(clock_->GetChild(0)->GetFrame()) + std::to_string(clock_->GetChild(1)->GetFrame());
  }

  // Read during SetUp, so a derived fixture must change it before calling this class's SetUp.
  bool withDigits_ = true;
  bool attached_ = false;
  std::unique_ptr<TestRoot> root_;
  CountdownClock* clock_ = nullptr;
};

TEST_F(ClockTest, IsOneDigitCellWithTheOnesDigitOutsideItAndNoSeat) {
  EXPECT_EQ(clock_->GetSeat(), 4);
  Attach();
  EXPECT_EQ(clock_->GetWidth(), 16);
  EXPECT_EQ(clock_->GetHeight(), 20);
  ASSERT_EQ(clock_->GetChildCount(), 2u);
  const GUI* tens = clock_->GetChild(0);
  const GUI* ones = clock_->GetChild(1);
  EXPECT_STREQ(tens->GetName(), "数字左");
  EXPECT_STREQ(ones->GetName(), "数字右");
  EXPECT_EQ(tens->GetPos().x, 0);
  // The clock is one cell wide, so x = 16 puts the ones digit just past its right edge.
  EXPECT_EQ(ones->GetPos().x, 16);
  EXPECT_EQ(ones->GetPos().y, 0);
  EXPECT_EQ(ones->GetFrameCount(), 10u);
  EXPECT_EQ(ones->GetWidth(), 16);
  EXPECT_EQ(clock_->GetClassInfo(), &GUI::kClassInfo);
  clock_->SetSeat(2);
  EXPECT_EQ(clock_->GetSeat(), 2);
}

TEST_F(ClockTest, ShowsSecondsModuloAHundredAndTicksBelowFive) {
  Attach();
  const auto sample = static_cast<platform::HSAMPLE>(GetResource(RES_EFFECT, "snd_clock"));
  ASSERT_NE(sample, 0u);
  // The tick follows the value shown, not the raw seconds: 104 shows 04 and ticks, 105 shows 05
  // and does not. The largest 32-bit value, 4294967295, leaves 95.
  struct Case {
    std::uint32_t seconds;
    const char* shown;
    bool ticks;
  } cases[] = {
      {104, "04", true}, {105, "05", false}, {5, "05", false},  {0, "00", true},
      {100, "00", true}, {1, "01", true},    {99, "99", false}, {4294967295u, "95", false},
      {30, "30", false}, {4, "04", true},
  };
  for (const Case& c : cases) {
    const std::size_t before = Ticks();
    clock_->SetSeconds(c.seconds);
    EXPECT_EQ(Shown(), c.shown) << c.seconds;
    EXPECT_EQ(Ticks(), before + (c.ticks ? 1 : 0)) << c.seconds;
    if (c.ticks) {
      ASSERT_FALSE(resource_test::Sounds().played.empty()) << c.seconds;
      EXPECT_EQ(resource_test::Sounds().played.back(), sample) << c.seconds;
    }
  }
  // Each call with such a value ticks again.
  const std::size_t before = Ticks();
  clock_->SetSeconds(3);
  clock_->SetSeconds(3);
  EXPECT_EQ(Ticks(), before + 2);
}

TEST_F(ClockTest, ACountdownByTheSecondTicksForItsLastFiveSeconds) {
  Attach();
  g_now = 50000;
  platform::SetFakeClock(FakeNow);
  const std::uint32_t start = platform::GetTickCount();
  const std::uint32_t total = 15;
  std::string seen;
  // 16 is a value the countdown never yields, so the first pass already sets the clock to 15.
  std::uint32_t last = total + 1;
  // A game timer that asks every 250 ms and sets the clock when a second has passed.
  for (; g_now - start <= total * 1000; g_now += 250) {
    // Whole seconds only: 750 ms elapsed still gives 15, 1000 ms gives 14. The loop ends at 15000
    // ms, so the subtraction stops at 0 and cannot wrap.
    const std::uint32_t left = total - (platform::GetTickCount() - start) / 1000;
    if (left == last) continue;
    last = left;
    const std::size_t before = Ticks();
    clock_->SetSeconds(left);
    seen += Shown() + (Ticks() > before ? "*" : "") + " ";
  }
  EXPECT_EQ(seen, "15 14 13 12 11 10 09 08 07 06 05 04* 03* 02* 01* 00* ");
  EXPECT_EQ(Ticks(), 5u);
}

TEST_F(ClockTest, NoTickWhileTheWindowSoundIsOff) {
  Attach();
  // 2 would tick with sound on, so the digits must change while the tick count stays at 0.
  root_->muted = true;
  clock_->SetSeconds(2);
  EXPECT_EQ(Shown(), "02");
  EXPECT_EQ(Ticks(), 0u);
}

class ClockWithoutDigits : public ClockTest {
 protected:
  void SetUp() override {
    withDigits_ = false;
    ClockTest::SetUp();
  }
};

TEST_F(ClockWithoutDigits, CreationFailsAndSettingSecondsLeavesTheMissingDigitsAlone) {
  EXPECT_FALSE(root_->AddChild(clock_, 0, 0));
  EXPECT_EQ(clock_->GetChildCount(), 0u);
  EXPECT_EQ(clock_->GetParent(), nullptr);
  // 7 and 3 lie on either side of the tick limit, so both paths run without digits.
  clock_->SetSeconds(7);
  clock_->SetSeconds(3);
  EXPECT_EQ(clock_->GetChildCount(), 0u);
}

}  // namespace
