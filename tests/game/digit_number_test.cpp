// The image-digit numbers: digits as child controls in each class's direction, order and
// gap, the value 0 hidden yet laid out, and the digit pools shared by the instances of one
// class only.
#include "game/image_number.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/engine/resource_test_support.h"
#include "tests/support/bmp_file.h"
#include "tests/ui/gui_test_support.h"

using namespace guitest;

namespace {

// A ten-frame digit animation of one cell size over a shared sheet.
std::string DigitAnimation(int width, int height) {
  std::string frames;
  // Frame d holds digit d, so the tests can read a shown digit straight from GetFrame.
  for (int d = 0; d < 10; ++d) {
    frames += "<aniframe texture=\"sheet\" bounds=\"" + std::to_string(d * 4) + ",0,4,4\"/>";
  }
  return "<animation size=\"" + std::to_string(width) + "," + std::to_string(height) + "\">" + frames +
         "</animation>";
}

// The pools are static, one for each class, and would carry digits from one test into the next if
// they were not emptied.
void FreeAllPools() {
  ButtonNumber::FreeDigitPool();
  GameNumber::FreeDigitPool();
  Number3::FreeDigitPool();
  Number2::FreeDigitPool();
  BetNumber::FreeDigitPool();
}

// Cells: buttonnumber 8 x 12, gamenumber 10 x 14, number3 9 x 11, number2 7 x 10.
class DigitNumberTest : public resource_test::ResourceTest {
 protected:
  void SetUp() override {
    // The pools outlive every number by design: a table test before this one may have left
    // digits of its own images in them.
    FreeAllPools();
    ResourceTest::SetUp();
    if (HasFatalFailure()) return;
    work_.Write("sheet.bmp", test_support::SolidBmp(40, 4, 0x40, 0x80, 0xC0));
    std::string xml = "<resources><texture filename=\"sheet.bmp\" resname=\"sheet\"/>";
    if (withDigits_) {
      struct Image {
        const char* name;
        int w, h;
      } images[] = {{"buttonnumber", 8, 12}, {"gamenumber", 10, 14}, {"number3", 9, 11}, {"number2", 7, 10}};
      for (const Image& image : images) {
        work_.Write(std::string(image.name) + ".xml", DigitAnimation(image.w, image.h));
        xml += "<animation filename=\"" + std::string(image.name) + ".xml\" resname=\"" + image.name + "\"/>";
      }
    }
    ASSERT_EQ(LoadXml(xml + "</resources>"), 1);
    ASSERT_EQ(LoadAllResources(nullptr, 0), 1) << log_.Text();
    root_ = std::make_unique<TestRoot>(400, 300);
    root_->painter = &painter_;
  }
  void TearDown() override {
    root_.reset();
    FreeAllPools();
    ResourceTest::TearDown();
  }

  // A created number attached to the root; the root owns it.
  template <class N>
  N* Add(int x = 0, int y = 0) {
    auto* n = new N;
    // Created at 1 x 1; the real size comes with the first SetNumber whose digits can be made.
    EXPECT_TRUE(n->Create("筹码数字", 1, 1, nullptr, 0));
    EXPECT_TRUE(root_->AddChild(n, x, y));
    return n;
  }

  bool withDigits_ = true;
  RecordingPainter painter_;
  std::unique_ptr<TestRoot> root_;
};

// A shown digit and its place inside the number. The defaulted comparison lets whole vectors be
// compared at once.
struct Digit {
  int frame, x, y;
  bool operator==(const Digit&) const = default;
};

std::vector<Digit> Digits(const GUI* n) {
  std::vector<Digit> out;
  for (std::uint32_t i = 0; i < n->GetChildCount(); ++i) {
    const GUI* d = n->GetChild(i);
    out.push_back({d->GetFrame(), d->GetX(), d->GetY()});
  }
  return out;
}

// Returns the controls themselves, not their values, because the pool tests must tell a reused
// digit from a new one showing the same frame.
std::vector<const GUI*> Children(const GUI* n) {
  std::vector<const GUI*> out;
  for (std::uint32_t i = 0; i < n->GetChildCount(); ++i) out.push_back(n->GetChild(i));
  return out;
}

TEST_F(DigitNumberTest, EachClassPlacesItsDigitsInItsDirectionOrderAndGap) {
  // The step is the cell plus the gap, and the gap also follows the last digit. GameNumber steps
  // 10 + 1 = 11, so three digits are 33 wide; BetNumber has the same cell without a gap and gets
  // 30. Number2 runs downwards from the least significant digit, so 123 reads 3, 2, 1.
  struct Case {
    const char* name;
    GUI* number;
    std::vector<Digit> digits;
    int width, height;
  } cases[] = {
      {"ButtonNumber", Add<ButtonNumber>(), {{1, 0, 0}, {2, 8, 0}, {3, 16, 0}}, 24, 12},
      {"GameNumber", Add<GameNumber>(), {{1, 0, 0}, {2, 11, 0}, {3, 22, 0}}, 33, 14},
      {"Number3", Add<Number3>(), {{1, 0, 0}, {2, 0, 12}, {3, 0, 24}}, 9, 36},
      {"Number2", Add<Number2>(), {{3, 0, 0}, {2, 0, 11}, {1, 0, 22}}, 7, 33},
      {"BetNumber", Add<BetNumber>(), {{1, 0, 0}, {2, 10, 0}, {3, 20, 0}}, 30, 14},
  };
  // SetNumber is called on the concrete class, since the case table holds only GUI pointers.
  static_cast<ButtonNumber*>(cases[0].number)->SetNumber(123);
  static_cast<GameNumber*>(cases[1].number)->SetNumber(123);
  static_cast<Number3*>(cases[2].number)->SetNumber(123);
  static_cast<Number2*>(cases[3].number)->SetNumber(123);
  static_cast<BetNumber*>(cases[4].number)->SetNumber(123);
  for (const Case& c : cases) {
    EXPECT_EQ(Digits(c.number), c.digits) << c.name;
    EXPECT_EQ(c.number->GetWidth(), c.width) << c.name;
    EXPECT_EQ(c.number->GetHeight(), c.height) << c.name;
    EXPECT_TRUE(c.number->IsVisible()) << c.name;
    EXPECT_STREQ(c.number->GetChild(0)->GetName(), "游戏数字") << c.name;
    EXPECT_EQ(c.number->GetClassInfo(), &GUI::kClassInfo) << c.name;
  }
}

TEST_F(DigitNumberTest, ValuesAreWrittenInUnsignedDecimalWithoutSignOrSeparators) {
  auto* n = Add<GameNumber>();
  struct Case {
    std::uint32_t value;
    std::vector<int> frames;
    bool visible;
  } cases[] = {
      {0, {0}, false},
      {7, {7}, true},
      {1000000, {1, 0, 0, 0, 0, 0, 0}, true},
      {4294967295u, {4, 2, 9, 4, 9, 6, 7, 2, 9, 5}, true},
      {static_cast<std::uint32_t>(-2), {4, 2, 9, 4, 9, 6, 7, 2, 9, 4}, true},  // a negative amount
      {10, {1, 0}, true},
  };
  // SetNumber returns the value it replaces, and a new number starts at 0. Each case therefore
  // checks the one before it, and their order matters.
  std::uint32_t shown = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(n->SetNumber(c.value), shown) << c.value;
    shown = c.value;
    std::vector<int> frames;
    for (const Digit& d : Digits(n)) frames.push_back(d.frame);
    EXPECT_EQ(frames, c.frames) << c.value;
    EXPECT_EQ(n->IsVisible(), c.visible) << c.value;
    // Zero still counts as one digit, so the hidden number is 11 wide, not 0.
    EXPECT_EQ(n->GetWidth(), 11 * static_cast<int>(c.frames.size())) << c.value;
    EXPECT_EQ(n->GetHeight(), 14) << c.value;
  }
  EXPECT_EQ(n->GetNumber(), 10u);
}

TEST_F(DigitNumberTest, ZeroHidesTheNumberAsOneDigitAndTheWidestColumnHasTenDigits) {
  auto* column = Add<Number2>();
  column->SetNumber(0);
  EXPECT_FALSE(column->IsVisible());
  EXPECT_EQ(Digits(column), (std::vector<Digit>{{0, 0, 0}}));
  EXPECT_EQ(column->GetWidth(), 7);
  EXPECT_EQ(column->GetHeight(), 11);
  column->SetNumber(4294967295u);
  EXPECT_TRUE(column->IsVisible());
  ASSERT_EQ(column->GetChildCount(), 10u);
  EXPECT_EQ(column->GetChild(0)->GetFrame(), 5);  // least significant on top
  EXPECT_EQ(column->GetChild(9)->GetFrame(), 4);
  // The tenth digit sits at 9 * 11 = 99, and the gap below it brings the height to 110.
  EXPECT_EQ(column->GetChild(9)->GetY(), 99);
  EXPECT_EQ(column->GetHeight(), 110);
}

TEST_F(DigitNumberTest, NumbersOfOneClassShareTheirPoolFirstInFirstOut) {
  auto* a = Add<ButtonNumber>();
  auto* b = Add<ButtonNumber>();
  a->SetNumber(123);
  const std::vector<const GUI*> made = Children(a);
  EXPECT_EQ(ButtonNumber::GetPoolSize(), 0u);
  // All three digits go back to the pool in order before one is taken, so the 5 reuses made[0] and
  // made[1] and made[2] are left waiting.
  a->SetNumber(5);
  EXPECT_EQ(Children(a), (std::vector<const GUI*>{made[0]}));
  EXPECT_EQ(ButtonNumber::GetPoolSize(), 2u);
  b->SetNumber(77);
  EXPECT_EQ(Children(b), (std::vector<const GUI*>{made[1], made[2]}));
  EXPECT_EQ(ButtonNumber::GetPoolSize(), 0u);
  EXPECT_EQ(made[1]->GetParent(), b);

  // A number's own digits go to the back, behind those already waiting.
  a->SetNumber(9);
  // b returns made[1] and made[2] and takes made[1] again, which leaves made[2] alone in the pool.
  b->SetNumber(0);
  EXPECT_EQ(Children(b), (std::vector<const GUI*>{made[1]}));
  EXPECT_EQ(ButtonNumber::GetPoolSize(), 1u);
  // made[0] joins behind the waiting made[2], so the first two places get made[2] and then
  // made[0]. The pool is then empty and the third digit is newly made.
  a->SetNumber(999);
  ASSERT_EQ(a->GetChildCount(), 3u);
  EXPECT_EQ(a->GetChild(0), made[2]);
  EXPECT_EQ(a->GetChild(1), made[0]);
  EXPECT_EQ(Digits(a), (std::vector<Digit>{{9, 0, 0}, {9, 8, 0}, {9, 16, 0}}));

  a->SetNumber(1);
  EXPECT_EQ(ButtonNumber::GetPoolSize(), 2u);
  ButtonNumber::FreeDigitPool();
  EXPECT_EQ(ButtonNumber::GetPoolSize(), 0u);
}

TEST_F(DigitNumberTest, ABetNumberNeverTakesAGameNumberDigitOfTheSameImage) {
  auto* game = Add<GameNumber>();
  auto* bet = Add<BetNumber>();
  game->SetNumber(12);
  // The second digit is remembered because the 3 below takes the first one back, which leaves this
  // one in the pool.
  const GUI* pooled = game->GetChild(1);
  game->SetNumber(3);
  ASSERT_EQ(GameNumber::GetPoolSize(), 1u);
  bet->SetNumber(4);
  EXPECT_NE(bet->GetChild(0), pooled);
  EXPECT_EQ(GameNumber::GetPoolSize(), 1u);
  EXPECT_EQ(bet->GetChild(0)->GetFrame(), 4);
  BetNumber::FreeDigitPool();  // the bet number's own digit is not pooled
  EXPECT_EQ(bet->GetChildCount(), 1u);
}

TEST_F(DigitNumberTest, DestroyingANumberTakesItsShownDigitsButLeavesThePool) {
  auto* n = Add<Number3>();
  n->SetNumber(4321);
  // Of the four digits one is shown again and three stay in the pool.
  n->SetNumber(1);
  EXPECT_EQ(Number3::GetPoolSize(), 3u);
  // Deleting the number also takes it off the root, so the root does not delete it a second time.
  delete n;
  EXPECT_EQ(root_->GetChildCount(), 0u);
  EXPECT_EQ(Number3::GetPoolSize(), 3u);
  auto* again = Add<Number3>();
  // 888 needs exactly the three waiting digits, so digits left by a deleted number can serve
  // another.
  again->SetNumber(888);
  EXPECT_EQ(Number3::GetPoolSize(), 0u);
  EXPECT_EQ(again->GetChildCount(), 3u);
}

TEST_F(DigitNumberTest, ShrinkingANumberRedrawsTheAreaOfItsOldDigits) {
  auto* n = Add<GameNumber>(5, 6);
  n->SetNumber(123);
  // Drawn once and the record cleared, so that only the areas invalidated by the change from 123
  // to 4 are collected.
  root_->Render();
  painter_.invalidated.clear();
  n->SetNumber(4);
  root_->Render();
  // Starts inside out, so the first rectangle replaces every edge. With no rectangle at all, left
  // stays at 1000 and the check fails.
  RECT covered = {1000, 1000, -1000, -1000};
  for (const RECT& r : painter_.invalidated) {
    covered = {std::min(covered.left, r.left), std::min(covered.top, r.top), std::max(covered.right, r.right),
               std::max(covered.bottom, r.bottom)};
  }
  EXPECT_LE(covered.left, 5);
  EXPECT_LE(covered.top, 6);
  // The old digits reached from x = 5 to 38, but the single new one ends at 16. Redrawing only the
  // new area would leave 2 and 3 on the screen.
  EXPECT_GE(covered.right, 5 + 33);
  EXPECT_GE(covered.bottom, 6 + 14);
}

// The sheet still loads, so SetUp succeeds and only the digit animations are absent.
class MissingDigitImages : public DigitNumberTest {
 protected:
  void SetUp() override {
    withDigits_ = false;
    DigitNumberTest::SetUp();
  }
};

TEST_F(MissingDigitImages, DigitsThatCannotBeMadeAreSkippedAndTheSizeKept) {
  auto* n = Add<GameNumber>();
  // The value is kept even though no digit can be made, as the 56 returned by the next call shows.
  // The number stays visible, because that depends on the value and not on its children.
  EXPECT_EQ(n->SetNumber(56), 0u);
  EXPECT_EQ(n->GetChildCount(), 0u);
  EXPECT_EQ(n->GetWidth(), 1);
  EXPECT_EQ(n->GetHeight(), 1);
  EXPECT_TRUE(n->IsVisible());
  EXPECT_EQ(n->SetNumber(0), 56u);
  // A digit that could not be made must not end up in the pool either.
  EXPECT_EQ(GameNumber::GetPoolSize(), 0u);
}

}  // namespace
