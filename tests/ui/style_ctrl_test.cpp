// The skinned background: where each part of a 2, 3, 4, 8 and 9 part skin is drawn, against a
// recording painter.
#include "ui/style_ctrl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim_player.h"
#include "tests/engine/resource_test_support.h"
#include "tests/support/bmp_file.h"
#include "tests/ui/gui_test_support.h"

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using namespace guitest;

namespace {

struct Part {
  int frame, x, y, w, h;
  bool operator==(const Part&) const = default;
};

void PrintTo(const Part& p, std::ostream* os) {
  *os << "part " << p.frame << " (" << p.x << "," << p.y << " " << p.w << "x" << p.h << ")";
}

// Skins "s<n>" of n frames where frame i is 2 + i wide and 10 - i high, so that a part placed
// by the wrong neighbour shows; "even9", nine 4 x 4 frames; "one", a single frame.
class StyleCtrlTest : public resource_test::ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    if (HasFatalFailure()) return;
    work_.Write("sheet.bmp", test_support::SolidBmp(20, 20, 0x80, 0x80, 0x80));
    std::string xml = "<resources><texture filename=\"sheet.bmp\" resname=\"sheet\"/>";
    for (int n : {2, 3, 4, 5, 8, 9}) {
      std::string frames;
      for (int i = 0; i < n; ++i) {
        frames +=
            "<aniframe texture=\"sheet\" bounds=\"0,0," + std::to_string(2 + i) + "," + std::to_string(10 - i) + "\"/>";
      }
      const std::string name = "s" + std::to_string(n);
      work_.Write(name + ".xml", "<animation size=\"12,12\">" + frames + "</animation>");
      xml += "<animation filename=\"" + name + ".xml\" resname=\"" + name + "\"/>";
    }
    std::string even;
    for (int i = 0; i < 9; ++i) even += "<aniframe texture=\"sheet\" bounds=\"0,0,4,4\"/>";
    work_.Write("even9.xml", "<animation size=\"12,12\">" + even + "</animation>");
    work_.Write("one.xml", "<animation size=\"6,5\"><aniframe texture=\"sheet\" bounds=\"1,1,6,5\"/></animation>");
    work_.Write("huge.xml",
                "<animation size=\"12,12\"><aniframe texture=\"sheet\" bounds=\"0,0,2147483647,3\"/>"
                "<aniframe texture=\"sheet\" bounds=\"0,0,4,3\"/>"
                "<aniframe texture=\"sheet\" bounds=\"0,0,2147483600,3\"/></animation>");
    xml +=
        "<animation filename=\"even9.xml\" resname=\"even9\"/><animation filename=\"one.xml\" resname=\"one\"/>"
        "<animation filename=\"huge.xml\" resname=\"huge\"/>";
    ASSERT_EQ(LoadXml(xml + "</resources>"), 1);
    ASSERT_EQ(LoadAllResources(nullptr, 0), 1) << log_.Text();
    root.painter = &painter;
  }

  // A control of that skin and size at (5, 7), drawn once; the parts the painter got.
  std::vector<Part> Draw(const char* skin, int width, int height) {
    style = new uiStyleCtrl;
    EXPECT_TRUE(style->CreateFromAnimation("style", skin, width, height, nullptr, 0));
    EXPECT_TRUE(root.AddChild(style, 5, 7));
    painter.images.clear();
    root.Render();
    std::vector<Part> parts;
    for (const RecordingPainter::Image& image : painter.images) {
      int frame = -1;
      for (std::uint32_t i = 0; i < style->GetFrameCount(); ++i) {
        if (image.frame == style->GetFrameInfo(i)) frame = static_cast<int>(i);
      }
      EXPECT_FALSE(image.clipped);
      parts.push_back({frame, image.x, image.y, image.w, image.h});
    }
    return parts;
  }

  RecordingPainter painter;
  TestRoot root;
  uiStyleCtrl* style = nullptr;
};

// A 40 x 30 control at (5, 7): L 5, T 7, R 45, B 37.
TEST_F(StyleCtrlTest, PartsOfEachSkinLayout) {
  struct Case {
    const char* skin;
    std::vector<Part> parts;
  } cases[] = {
      {"s9",
       {{0, 5, 7, 2, 10},
        {1, 7, 7, 34, 9},
        {2, 41, 7, 4, 8},
        {3, 5, 17, 5, 16},
        {4, 10, 16, 28, 18},
        {5, 38, 15, 7, 20},
        {6, 5, 33, 8, 4},
        {7, 13, 34, 22, 3},
        {8, 35, 35, 10, 2}}},
      // The left edge's height takes the bottom edge's (part 6), not the bottom-left corner's.
      {"s8",
       {{0, 5, 7, 2, 10},
        {1, 7, 7, 34, 9},
        {2, 41, 7, 4, 8},
        {3, 5, 17, 5, 16},
        {4, 39, 15, 6, 19},
        {5, 5, 32, 7, 5},
        {6, 12, 33, 24, 4},
        {7, 36, 34, 9, 3}}},
      {"s4", {{0, 5, 7, 2, 10}, {1, 42, 7, 3, 9}, {2, 5, 29, 4, 8}, {3, 40, 30, 5, 7}}},
      {"s3", {{0, 5, 7, 2, 10}, {1, 7, 7, 34, 9}, {2, 41, 7, 4, 8}}},
      // The right end is placed by the left end's width.
      {"s2", {{0, 5, 7, 2, 10}, {1, 43, 7, 3, 9}}},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(Draw(c.skin, 40, 30), ElementsAreArray(c.parts)) << c.skin;
    root.RemoveChild(style, false);
    delete style;
  }
}

TEST_F(StyleCtrlTest, AControlOfTheCornersSizeDrawsOnlyTheCorners) {
  // Edges and centre have no area; the painter would read a size of 0 as the frame's own.
  EXPECT_THAT(Draw("even9", 8, 8), ElementsAreArray(std::vector<Part>{
                                       {0, 5, 7, 4, 4}, {2, 9, 7, 4, 4}, {6, 5, 11, 4, 4}, {8, 9, 11, 4, 4}}));
}

TEST_F(StyleCtrlTest, ASmallerControlLeavesOutThePartsWithoutArea) {
  // 6 x 6 from 4 x 4 corners: the corners overlap and the edges would have negative sizes.
  EXPECT_THAT(Draw("even9", 6, 6),
              ElementsAreArray(std::vector<Part>{{0, 5, 7, 4, 4}, {2, 7, 7, 4, 4}, {6, 5, 9, 4, 4}, {8, 7, 9, 4, 4}}));
}

TEST_F(StyleCtrlTest, PartsBeyondTheCoordinateRangeAreLeftOut) {
  // The left end would reach past the largest coordinate and the bar's width is negative;
  // the right end still fits.
  EXPECT_THAT(Draw("huge", 40, 30), ElementsAreArray(std::vector<Part>{{2, 45 - 2147483600, 7, 2147483600, 3}}));
}

TEST_F(StyleCtrlTest, OtherFrameCountsDrawTheCurrentFrame) {
  EXPECT_THAT(Draw("one", 40, 30), ElementsAreArray(std::vector<Part>{{0, 5, 7, 0, 0}}));
  root.RemoveChild(style, false);
  delete style;
  std::vector<Part> five = Draw("s5", 40, 30);
  ASSERT_EQ(five.size(), 1u);
  EXPECT_EQ(five[0].frame, 0);
}

TEST_F(StyleCtrlTest, NothingIsDrawnOutsideThePainterClipOrWithoutAPainter) {
  painter.SetClip(100, 100, 10, 10);
  EXPECT_THAT(Draw("s9", 40, 30), IsEmpty());
  root.painter = nullptr;
  painter.SetClip(0, 0, 0, 0);
  EXPECT_TRUE(style->OnDraw(5, 7, 40, 30));
  EXPECT_THAT(painter.images, IsEmpty());
}

}  // namespace
