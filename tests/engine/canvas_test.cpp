// The canvas part of a scene: the one dirty rectangle, clips, blend modes, and the picture
// written in each image format and read back.
#include "engine/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/image/image_formats.h"
#include "engine/scene.h"
#include "tests/support/temp_dir.h"

namespace {

// Compares the four edges exactly, so two rectangles that both cover nothing still differ unless
// their numbers match: {5, 5, 5, 9} is not the same as RECT{}.
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class CanvasTest : public testing::Test {
 protected:
  // A fatal assertion in SetUp keeps the test body from running, so the tests can count on a
  // picture of 200 x 150. The base SetUp has to run before a derived fixture touches the back
  // buffer.
  void SetUp() override {
    InitHandlePools();
    ASSERT_EQ(scene_.Resize(200, 150), 1);
    scene_.Present();  // nothing dirty
  }
  RECT Dirty() const {
    RECT r;
    scene_.GetDirtyRect(&r);
    return r;
  }
  Scene scene_{nullptr};
};

TEST_F(CanvasTest, InvalidatedRectanglesGrowOneDirtyRectangle) {
  struct Case {
    const char* what;
    std::vector<RECT> added;
    RECT dirty;
  };
  // The union takes the smallest left and top and the largest right and bottom. {-20, 140, 30,
  // 400} is cut to 0 on the left and 150 at the bottom before it counts. An expected {} is the
  // all-zero rectangle, which is how "nothing dirty" reads back.
  const Case cases[] = {
      {"two apart", {{0, 0, 10, 10}, {100, 100, 110, 110}}, {0, 0, 110, 110}},
      {"cut to the picture", {{-20, 140, 30, 400}}, {0, 140, 30, 150}},
      {"outside the picture", {{300, 0, 310, 10}}, {}},
      {"an empty one adds nothing", {{5, 5, 20, 20}, {50, 50, 50, 90}}, {5, 5, 20, 20}},
      {"negative size adds nothing", {{60, 60, 40, 80}}, {}},
      {"inside the dirty one", {{0, 0, 50, 50}, {10, 10, 20, 20}}, {0, 0, 50, 50}},
  };
  for (const Case& c : cases) {
    // Empties what the previous case left; otherwise the rectangles would add up from case to
    // case.
    scene_.Present();
    for (const RECT& r : c.added) scene_.Invalidate(&r);
    EXPECT_TRUE(Same(Dirty(), c.dirty)) << c.what;
  }
  // A null rectangle stands for the whole picture, so the result is its full size whatever the
  // last case left dirty.
  scene_.Invalidate(nullptr);
  EXPECT_TRUE(Same(Dirty(), RECT{0, 0, 200, 150}));
}

// What a present copies out: the invalidated rectangles themselves, joined only where that
// adds few pixels, at most eight of them.
TEST_F(CanvasTest, InvalidatedPartsStayApartUnlessJoiningThemAddsFewPixels) {
  struct Case {
    const char* what;
    std::vector<RECT> added;
    std::vector<RECT> parts;
  };
  std::vector<RECT> columns, joinedColumns;
  // Columns are 4 wide and start 20 apart, so closing one gap adds 16 x 100 = 1600 pixels and they
  // stay apart until the limit of eight forces a join.
  for (int i = 0; i < 9; ++i) columns.push_back(RECT{i * 20, 0, i * 20 + 4, 100});
  // The ninth column joins its nearest neighbour: that adds the fewest pixels.
  joinedColumns.assign(columns.begin(), columns.begin() + 7);
  // Column 7 spans 140 to 144 and column 8 spans 160 to 164; joined they span 140 to 164.
  joinedColumns.push_back(RECT{140, 0, 164, 100});
  // What decides is the number of pixels in the joined rectangle that neither part covers. The
  // small gap adds 4 x 40 = 160 and is joined. The overlapping pair covers 2500 + 2500 - 100 =
  // 4900 of a 90 x 90 = 8100 box, so joining would add 3200 and they stay apart.
  const Case cases[] = {
      {"two apart", {{0, 0, 10, 10}, {100, 100, 110, 110}}, {{0, 0, 10, 10}, {100, 100, 110, 110}}},
      {"side by side", {{0, 0, 10, 13}, {10, 0, 20, 13}}, {{0, 0, 20, 13}}},
      {"overlapping", {{0, 0, 50, 50}, {40, 40, 90, 90}}, {{0, 0, 50, 50}, {40, 40, 90, 90}}},
      {"a small gap", {{0, 0, 40, 40}, {44, 0, 84, 40}}, {{0, 0, 84, 40}}},
      {"inside another", {{0, 0, 50, 50}, {10, 10, 20, 20}}, {{0, 0, 50, 50}}},
      {"a joined part takes in what it then meets", {{0, 0, 10, 10}, {30, 0, 40, 10}, {10, 0, 30, 10}},
       {{0, 0, 40, 10}}},
      {"nine apart", columns, joinedColumns},
  };
  for (const Case& c : cases) {
    scene_.Present();
    for (const RECT& r : c.added) scene_.Invalidate(&r);
    std::vector<RECT> parts(scene_.GetDirtyParts().begin(), scene_.GetDirtyParts().end());
    // The order of the parts is not under test, so both lists are sorted by left, then top, before
    // they are compared pair by pair.
    auto byCorner = [](const RECT& a, const RECT& b) { return std::pair(a.left, a.top) < std::pair(b.left, b.top); };
    std::sort(parts.begin(), parts.end(), byCorner);
    std::vector<RECT> expected = c.parts;
    std::sort(expected.begin(), expected.end(), byCorner);
    // Must be fatal: the loop below indexes expected by the size of parts.
    ASSERT_EQ(parts.size(), expected.size()) << c.what;
    for (std::size_t i = 0; i < parts.size(); ++i) EXPECT_TRUE(Same(parts[i], expected[i])) << c.what << " " << i;
  }
  scene_.Invalidate(nullptr);
  ASSERT_EQ(scene_.GetDirtyParts().size(), 1u);
  EXPECT_TRUE(Same(scene_.GetDirtyParts()[0], RECT{0, 0, 200, 150}));
  scene_.Present();
  EXPECT_TRUE(scene_.GetDirtyParts().empty());
}

TEST_F(CanvasTest, ClipAndBlendModeSetters) {
  // A zero width (left and right both 1) reads back as RECT{}, just like no clip at all, while a
  // width of -1 gives kNowhereClip. The two must not be mixed up.
  const RECT clip{1, 2, 30, 40}, flat{1, 2, 1, 40}, negative{1, 2, 0, 40};
  RECT got;
  scene_.SetClip(&clip);
  scene_.GetClip(&got);
  EXPECT_TRUE(Same(got, clip));
  scene_.SetClip(&flat);
  scene_.GetClip(&got);
  EXPECT_TRUE(Same(got, RECT{}));
  scene_.SetClip(&negative);
  scene_.GetClip(&got);
  EXPECT_TRUE(Same(got, kNowhereClip));
  scene_.SetClip(nullptr);
  scene_.GetClip(&got);
  EXPECT_TRUE(Same(got, RECT{}));

  // Pairs of the mode passed in and the mode expected to be stored. The values 4 and 0xFFFFFFFF
  // fall back to BLEND_NORMAL.
  const std::uint32_t modes[][2] = {{BLEND_ADD, BLEND_ADD}, {BLEND_GRAY, BLEND_GRAY}, {4, BLEND_NORMAL},
                                    {0xFFFFFFFF, BLEND_NORMAL}, {BLEND_SUB, BLEND_SUB}};
  std::uint32_t previous = scene_.GetBlendMode();
  for (const auto& m : modes) {
    EXPECT_EQ(scene_.SetBlendMode(m[0]), previous);
    EXPECT_EQ(scene_.GetBlendMode(), m[1]);
    // Carries the stored mode, not the one passed: after setting 4, the next call has to return
    // BLEND_NORMAL.
    previous = m[1];
  }
}

TEST_F(CanvasTest, PresentWithoutWindowEmptiesTheDirtyRectangle) {
  const RECT part{10, 10, 20, 20};
  scene_.Invalidate(&part);
  // Present reports false without a window but still clears the dirty state, which the other tests
  // use as their reset.
  EXPECT_FALSE(scene_.Present());
  EXPECT_TRUE(Same(Dirty(), RECT{}));
  EXPECT_EQ(scene_.PresentTo(nullptr, nullptr, nullptr), 0);
}

// A picture of distinct pixels, written in each format and read back.
class CanvasSaveTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    Paint(&scene_);
  }
  // Fills the whole back buffer, which can be larger than the scene's picture. Rows are found
  // through the stride, counted in pixels.
  static void Paint(Scene* scene) {
    Surface* s = scene->GetBackBuffer();
    for (int y = 0; y < s->GetHeight(); ++y) {
      for (int x = 0; x < s->GetWidth(); ++x) {
        // Smooth in every channel, so that JPEG keeps it closely.
        s->GetPixels()[y * s->GetStride() + x] = 0xFF000000u | x << 16 | y << 8 | (x + y) / 2;
      }
    }
  }
  using Reader = Surface* (*)(const void*, std::uint32_t);
  std::unique_ptr<Surface> SaveAndRead(const Scene& scene, std::uint8_t format, Reader read) {
    const std::string name = dir_.File("picture");
    // A failed save and a failed read both come back as null, so one check in the caller covers
    // both.
    if (scene.SaveImage(name.c_str(), format) != 1) return nullptr;
    const std::string bytes = dir_.Read("picture");
    return std::unique_ptr<Surface>(read(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  }
  // Largest difference of one colour channel over the picture.
  static int Difference(const Surface& a, const Scene& scene) {
    const Surface& b = *scene.GetBackBuffer();
    int worst = 0;
    // Runs over the scene's size rather than the buffer's, and each surface uses its own stride.
    // The surface read back must be at least as large as the scene.
    for (int y = 0; y < scene.GetHeight(); ++y) {
      for (int x = 0; x < scene.GetWidth(); ++x) {
        const ARGB pa = a.GetPixels()[y * a.GetStride() + x], pb = b.GetPixels()[y * b.GetStride() + x];
        for (int shift = 0; shift < 32; shift += 8) {
          const int ca = static_cast<int>((pa >> shift) & 0xFF), cb = static_cast<int>((pb >> shift) & 0xFF);
          worst = std::max(worst, std::abs(ca - cb));
        }
      }
    }
    return worst;
  }
  test_support::TempDir dir_;
};

TEST_F(CanvasSaveTest, EveryFormatReadsBackAsThePicture) {
  struct Case {
    std::uint8_t format;
    Reader read;
    int tolerance;
  };
  // The lossless formats must match exactly; JPEG may be off by 8 in a channel. The unknown format
  // 99 is written as ZGF, so the ZGF reader has to accept it.
  const Case cases[] = {
      {IMGFMT_BMP, ReadBMP, 0}, {IMGFMT_PNG, ReadPNG, 0}, {IMGFMT_TGA, ReadTGA, 0},
      {IMGFMT_ZGF, ReadZGF, 0}, {99, ReadZGF, 0},         {IMGFMT_JPG, ReadJPEG, 8},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Surface> read = SaveAndRead(scene_, c.format, c.read);
    // int{} makes the stream print a number; a std::uint8_t would come out as a character.
    ASSERT_NE(read, nullptr) << int{c.format};
    EXPECT_EQ(read->GetWidth(), 200);
    EXPECT_EQ(read->GetHeight(), 150);
    EXPECT_LE(Difference(*read, scene_), c.tolerance) << int{c.format};
  }
}

TEST_F(CanvasSaveTest, APictureSmallerThanItsBufferIsWrittenAtItsOwnSize) {
  ASSERT_EQ(scene_.Resize(120, 90), 1);
  // Guards the premise of this test: shrinking the scene keeps the 200-wide buffer, so a writer
  // that took the buffer's size or ignored the stride would be caught.
  ASSERT_EQ(scene_.GetBackBuffer()->GetWidth(), 200);
  for (std::uint8_t format : {IMGFMT_ZGF, IMGFMT_PNG}) {
    std::unique_ptr<Surface> read = SaveAndRead(scene_, format, format == IMGFMT_PNG ? ReadPNG : ReadZGF);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetWidth(), 120);
    EXPECT_EQ(read->GetHeight(), 90);
    EXPECT_EQ(Difference(*read, scene_), 0);
  }
}

TEST_F(CanvasSaveTest, UnwritableFilesAndMissingPicturesFail) {
  EXPECT_EQ(scene_.SaveImage(dir_.File("no/such/folder.png").c_str(), IMGFMT_PNG), 0);
  EXPECT_EQ(scene_.SaveImage(nullptr, IMGFMT_PNG), 0);
  // This scene was never resized, so it has no picture to write.
  Scene empty(nullptr);
  EXPECT_EQ(empty.SaveImage(dir_.File("empty.bmp").c_str(), IMGFMT_BMP), 0);
}

}  // namespace
