// The display list: what each adder queues, and a replay cut to the dirty rectangle, seen
// through a recording drawer and in the back buffer's pixels.
#include "engine/scene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/xfont.h"
#include "engine/xfont_handle.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The same size SetUp gives scene_, so a replay with it cuts nothing that lies on the picture.
// Right and bottom are exclusive: the last pixel is (199,99).
constexpr RECT kAll{0, 0, 200, 100};
constexpr RECT kNothing{0, 0, 0, 0};

// Writes a rectangle in the form the expected strings use. Four 32-bit numbers of up to 11
// characters, five marks and the terminator make 50, so 64 bytes are enough.
std::string Str(const RECT& r) {
  char s[64];
  std::snprintf(s, sizeof s, "(%d,%d,%d,%d)", r.left, r.top, r.right, r.bottom);
  return s;
}

// Logs each call of a replay as one line.
class RecordingReplay : public SceneReplay {
 public:
  void Clear(ARGB colour) override { Log("clear %08X", colour); }
  void Blit(const SceneBlit& b) override {
    Log("blit %d,%d from %d,%d %dx%d mode %u tint %08X alpha %u", b.x, b.y, b.srcX, b.srcY, b.w, b.h, b.blendMode,
        b.tint, b.alpha);
  }
  // A tile arrives with its whole area and a separate cut, whereas a blit or a fill arrives
  // already cut to size. The log keeps both so a test can tell that the area itself was not
  // trimmed.
  void Tile(const SceneTile& t) override {
    Log("tile %d,%d %dx%d frame %d,%d %dx%d alpha %u cut %s", t.x, t.y, t.w, t.h, t.srcX, t.srcY, t.srcW, t.srcH,
        t.alpha, Str(t.cut).c_str());
  }
  void Text(const SceneTextDraw& t) override {
    Log("text '%s' %d,%d colour %08X mode %u cut %s", t.text, t.x, t.y, t.colour, t.blendMode, Str(t.cut).c_str());
  }
  void Fill(const RECT& area, ARGB colour) override { Log("fill %s %08X", Str(area).c_str(), colour); }
  // The outline keeps its full size next to the cut; trimming the size instead would draw edges
  // where the outline has none.
  void Rect(int x, int y, int w, int h, ARGB colour, const RECT& cut) override {
    Log("rect %d,%d %dx%d %08X cut %s", x, y, w, h, colour, Str(cut).c_str());
  }
  void Line(int x1, int y1, int x2, int y2, ARGB colour, const RECT& cut) override {
    Log("line %d,%d-%d,%d %08X cut %s", x1, y1, x2, y2, colour, Str(cut).c_str());
  }

  std::vector<std::string> calls;

 private:
  // The format is passed as a variable, so arguments must be matched to it by hand. Lines longer
  // than 255 characters are cut, which the long text test allows for. The c_str() of a temporary
  // Str() stays valid because the temporary lives until the whole call statement ends.
  template <typename... Args>
  void Log(const char* format, Args... args) {
    char s[256];
    std::snprintf(s, sizeof s, format, args...);
    calls.emplace_back(s);
  }
};

// A texture in POOL_HTEXTURE for the test's lifetime.
class PoolTexture {
 public:
  // The pool is handed the address of surface_, so the object must stay where it was built: tests
  // hold it as a fixture member or behind a unique_ptr, never by copy.
  PoolTexture(int w, int h, ARGB fill) : surface_(w, h, fill) {
    handle_ = static_cast<HTEXTURE>(GetHandlePool(POOL_HTEXTURE).Alloc(&surface_));
  }
  // The handle goes before surface_ is destroyed, so the pool does not keep an address of a dead
  // surface. The dead handle test relies on this.
  ~PoolTexture() { GetHandlePool(POOL_HTEXTURE).Free(handle_); }
  HTEXTURE handle() const { return handle_; }
  Surface& surface() { return surface_; }

 private:
  Surface surface_;
  HTEXTURE handle_ = 0;
};

// Shared ground for the scene tests: a 200x100 scene and one registered texture. Tests queue
// commands through the adders, then call Replay and compare the logged lines.
class SceneTest : public testing::Test {
 protected:
  // The pools must exist before the fixture object does, because the constructor of texture_
  // already allocates a handle. SetUp would be too late for that.
  static void SetUpTestSuite() { InitHandlePools(); }

  void SetUp() override {
    ASSERT_EQ(scene_.Resize(200, 100), 1);
    ASSERT_NE(texture_.handle(), 0u);
  }

  // Replays with dirty as the dirty rectangle; kNothing leaves nothing dirty.
  std::vector<std::string> Replay(const RECT& dirty) {
    scene_.Present();  // empties the dirty rectangle
    // Resize leaves the whole picture dirty, so without the Present above the first replay of a
    // test would cover everything instead of just this rectangle.
    scene_.Invalidate(&dirty);
    RecordingReplay r;
    // No Present follows, so a test can still ask GetDirtyRect what this replay covered.
    scene_.Render(&r);
    return r.calls;
  }

  // The rectangle is the part of the 64x64 texture to draw, and alpha is the opacity of the frame
  // as a whole.
  AnimFrameInfo Frame(int x, int y, int w, int h, std::uint8_t alpha = 255) {
    return AnimFrameInfo{texture_.handle(), x, y, w, h, alpha};
  }

  Scene scene_{nullptr};
  PoolTexture texture_{64, 64, 0xFF112233};
};

TEST_F(SceneTest, ReplayCutsEveryCommandToTheDirtyRectangle) {
  const AnimFrameInfo frame = Frame(4, 8, 40, 30);
  // A width and height of 0 draw the frame once at its own size; a real area, as in the next call,
  // is tiled with it.
  ASSERT_EQ(scene_.AddImage(nullptr, 30, 10, 0, 0, 0, &frame), 1);        // (30,10)-(70,40)
  ASSERT_EQ(scene_.AddImage(nullptr, 0, 0, 200, 100, 0, &frame), 1);      // tiled over all
  ASSERT_EQ(scene_.AddFill(nullptr, 0, 0, 200, 100, 0xFF00FF00), 1);
  ASSERT_EQ(scene_.AddRect(nullptr, 10, 10, 100, 50, 0xFFFF0000), 1);
  ASSERT_EQ(scene_.AddLine(nullptr, 0, 0, 199, 99, 0xFF0000FF), 1);
  ASSERT_EQ(scene_.AddFill(nullptr, 150, 60, 20, 20, 0xFFFFFFFF), 1);     // misses the dirty part
  ASSERT_EQ(scene_.AddImage(nullptr, 120, 0, 0, 0, 0, &frame), 1);        // misses it too
  // The first image covers (30,10)-(70,40) and meets this in (50,20)-(70,40), hence 20x20. Its
  // left edge moves by 20 and its top by 10, so the source moves from (4,8) to (24,18). The last
  // two commands were queued with answer 1 but are dropped in the replay.
  const RECT dirty{50, 20, 80, 45};
  EXPECT_THAT(Replay(dirty),
              ElementsAre("blit 50,20 from 24,18 20x20 mode 0 tint 00000000 alpha 255",
                          "tile 0,0 200x100 frame 4,8 40x30 alpha 255 cut (50,20,80,45)",
                          "fill (50,20,80,45) FF00FF00",
                          "rect 10,10 100x50 FFFF0000 cut (50,20,80,45)",
                          "line 0,0-199,99 FF0000FF cut (50,20,80,45)"));
}

// Each command remembers its own clip, and the replay intersects it with the dirty rectangle:
// (0,0,60,100) with (40,10,120,20) gives (40,10,60,20). The line keeps its end points and gets the
// intersection as its cut.
TEST_F(SceneTest, CommandClipMeetsTheDirtyRectangle) {
  const RECT left{0, 0, 60, 100}, right{100, 0, 200, 100};
  ASSERT_EQ(scene_.AddFill(&left, 0, 0, 200, 100, 0xFF000001), 1);
  ASSERT_EQ(scene_.AddFill(&right, 0, 0, 200, 100, 0xFF000002), 1);
  ASSERT_EQ(scene_.AddLine(&right, 0, 50, 199, 50, 0xFF000003), 1);
  const RECT dirty{40, 10, 120, 20};
  EXPECT_THAT(Replay(dirty), ElementsAre("fill (40,10,60,20) FF000001", "fill (100,10,120,20) FF000002",
                                          "line 0,50-199,50 FF000003 cut (100,10,120,20)"));
}

// Queued commands alone do not cause drawing; something has to be dirty or a fill pending.
TEST_F(SceneTest, IdleFrameReplaysNothingAndPendingFillRepaintsAll) {
  ASSERT_EQ(scene_.AddFill(nullptr, 0, 0, 10, 10, 0xFF000001), 1);
  EXPECT_THAT(Replay(kNothing), IsEmpty());
  RECT dirty;
  scene_.GetDirtyRect(&dirty);
  EXPECT_EQ(Str(dirty), "(0,0,0,0)");

  // A pending fill overrides the empty dirty rectangle: the clear comes first, the queued commands
  // follow uncut, and the dirty rectangle becomes the whole picture.
  scene_.SetFill(0xFF123456);
  EXPECT_THAT(Replay(kNothing), ElementsAre("clear FF123456", "fill (0,0,10,10) FF000001"));
  scene_.GetDirtyRect(&dirty);
  EXPECT_EQ(Str(dirty), "(0,0,200,100)");
  EXPECT_THAT(Replay(kNothing), IsEmpty()) << "the fill is used once";
}

TEST_F(SceneTest, FrozenSceneDropsTheDirtyRectangle) {
  ASSERT_EQ(scene_.AddFill(nullptr, 0, 0, 10, 10, 0xFF000001), 1);
  // Freezing takes effect in two steps. The next Render still draws, using the area left dirty by
  // Resize, and the Present after it moves the mode to REDRAW_FROZEN.
  scene_.EnableRedraw(0);
  RecordingReplay last;
  scene_.Render(&last);
  EXPECT_EQ(last.calls.size(), 1u) << "the last frame still replays";
  scene_.Present();
  EXPECT_EQ(scene_.GetRedrawMode(), REDRAW_FROZEN);
  scene_.Invalidate(nullptr);
  RecordingReplay frozen;
  scene_.Render(&frozen);
  EXPECT_THAT(frozen.calls, IsEmpty());
  RECT dirty;
  scene_.GetDirtyRect(&dirty);
  EXPECT_EQ(Str(dirty), "(0,0,0,0)");
  // Thawing needs no Present. Areas invalidated while frozen were dropped, so the whole picture is
  // marked dirty to make up for them.
  scene_.EnableRedraw(1);
  EXPECT_EQ(scene_.GetRedrawMode(), REDRAW_NORMAL);
  scene_.GetDirtyRect(&dirty);
  EXPECT_EQ(Str(dirty), "(0,0,200,100)");
}

TEST_F(SceneTest, ImageArgumentsThatQueueNothing) {
  struct Case {
    const char* what;
    AnimFrameInfo frame;
    int x, y, w, h;
    int answer;
  };
  const HTEXTURE t = texture_.handle();
  // The first six cases spoil one field of a usable frame. The last two miss the 200x100 picture:
  // x 200 is one column past the right edge, and a 40 wide area at -50 ends at -10.
  const Case cases[] = {
      {"texture 0", {0, 0, 0, 8, 8, 255}, 0, 0, 0, 0, 0},
      {"alpha 0", {t, 0, 0, 8, 8, 0}, 0, 0, 0, 0, 0},
      {"negative frame x", {t, -1, 0, 8, 8, 255}, 0, 0, 0, 0, 0},
      {"negative frame y", {t, 0, -1, 8, 8, 255}, 0, 0, 0, 0, 0},
      {"frame width 0", {t, 0, 0, 0, 8, 255}, 0, 0, 0, 0, 0},
      {"frame height 0", {t, 0, 0, 8, 0, 255}, 0, 0, 0, 0, 0},
      {"off the picture", {t, 0, 0, 8, 8, 255}, 200, 0, 0, 0, 0},
      {"tiled area off the picture", {t, 0, 0, 8, 8, 255}, -50, 0, 40, 40, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scene_.AddImage(nullptr, c.x, c.y, c.w, c.h, 0, &c.frame), c.answer) << c.what;
  }
  EXPECT_EQ(scene_.AddImage(nullptr, 0, 0, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(scene_.GetCommandCount(), 0u);
}

// Answer 1 with nothing queued means the arguments were fine but the clip left nothing to draw.
// Unusable arguments, in the test above, answer 0.
TEST_F(SceneTest, ClipsThatLeaveNothingAnswerOneAndQueueNothing) {
  const AnimFrameInfo frame = Frame(0, 0, 8, 8);
  const RECT canvasClip{0, 0, 50, 50}, disjoint{60, 60, 90, 90}, negative{30, 30, 20, 40};
  scene_.SetClip(&canvasClip);
  EXPECT_EQ(scene_.AddImage(&disjoint, 0, 0, 0, 0, 0, &frame), 1);
  EXPECT_EQ(scene_.AddFill(&disjoint, 0, 0, 10, 10, 1), 1);
  EXPECT_EQ(scene_.AddLine(&negative, 0, 0, 10, 10, 1), 1);
  EXPECT_EQ(scene_.GetCommandCount(), 0u);

  // A negative size on the canvas clip is not "no clip" either.
  scene_.SetClip(&negative);
  RECT clip;
  scene_.GetClip(&clip);
  // The canvas clip is stored as kNowhereClip, which lets nothing through. An all-zero clip could
  // not serve here, because that is what GetClip reports when no clip is set.
  EXPECT_EQ(Str(clip), Str(kNowhereClip));
  EXPECT_EQ(scene_.AddFill(nullptr, 0, 0, 200, 100, 1), 1);
  EXPECT_EQ(scene_.AddRect(nullptr, 0, 0, 200, 100, 1), 1);
  EXPECT_THAT(Replay(kAll), IsEmpty());
}

// Without a canvas clip the argument stands alone; with one the two are intersected,
// (40,40,100,100) and (0,0,50,50) giving (40,40,50,50). An argument of zero width counts as not
// given, so the third fill gets the canvas clip, unlike a negative width, which blocks everything.
TEST_F(SceneTest, ClipArgumentReplacesOrNarrowsTheCanvasClip) {
  const RECT canvasClip{0, 0, 50, 50}, arg{40, 40, 100, 100}, empty{5, 5, 5, 9};
  ASSERT_EQ(scene_.AddFill(&arg, 0, 0, 200, 100, 0xFF000001), 1);
  scene_.SetClip(&canvasClip);
  ASSERT_EQ(scene_.AddFill(&arg, 0, 0, 200, 100, 0xFF000002), 1);
  ASSERT_EQ(scene_.AddFill(&empty, 0, 0, 200, 100, 0xFF000003), 1);
  EXPECT_THAT(Replay(kAll), ElementsAre("fill (40,40,100,100) FF000001", "fill (40,40,50,50) FF000002",
                                        "fill (0,0,50,50) FF000003"));
  // Reset drops the canvas clip together with the commands.
  scene_.Reset();
  EXPECT_EQ(scene_.GetCommandCount(), 0u);
  RECT clip;
  scene_.GetClip(&clip);
  EXPECT_EQ(Str(clip), "(0,0,0,0)");
}

TEST_F(SceneTest, TintAlphaIsWeightedByTheFrameAlphaAndBlendModeIsStamped) {
  const AnimFrameInfo opaque = Frame(0, 0, 8, 8), faded = Frame(0, 0, 8, 8, 128);
  ASSERT_EQ(scene_.AddImage(nullptr, 0, 0, 0, 0, 0x80FF0000, &opaque), 1);
  // The tint alpha is scaled by the frame alpha when queued: 255 x 128 / 255 is 128, or 80 in hex.
  // The frame alpha is still passed on as 128.
  ASSERT_EQ(scene_.AddImage(nullptr, 0, 0, 0, 0, 0xFFFF0000, &faded), 1);
  EXPECT_EQ(scene_.SetBlendMode(BLEND_ADD), BLEND_NORMAL);
  ASSERT_EQ(scene_.AddImage(nullptr, 0, 0, 0, 0, 0, &faded), 1);
  // SetBlendMode answers the mode it replaces, and an unknown mode such as 7 selects BLEND_NORMAL.
  // Commands already queued keep the mode they were queued with.
  EXPECT_EQ(scene_.SetBlendMode(7), BLEND_ADD);
  EXPECT_EQ(scene_.GetBlendMode(), BLEND_NORMAL);
  const RECT dirty{0, 0, 4, 4};
  EXPECT_THAT(Replay(dirty), ElementsAre("blit 0,0 from 0,0 4x4 mode 0 tint 80FF0000 alpha 255",
                                          "blit 0,0 from 0,0 4x4 mode 0 tint 80FF0000 alpha 128",
                                          "blit 0,0 from 0,0 4x4 mode 1 tint 00000000 alpha 128"));
}

TEST_F(SceneTest, DeadHandlesAreSkippedOnReplay) {
  auto gone = std::make_unique<PoolTexture>(8, 8, 0xFFFFFFFF);
  const AnimFrameInfo frame{gone->handle(), 0, 0, 8, 8, 255};
  ASSERT_EQ(scene_.AddImage(nullptr, 0, 0, 0, 0, 0, &frame), 1);
  ASSERT_EQ(scene_.AddFill(nullptr, 0, 0, 8, 8, 0xFF000001), 1);
  // The texture dies between queueing and replay. Handles are looked up during the replay, so the
  // image is skipped and the fill behind it still comes out.
  gone.reset();
  EXPECT_THAT(Replay(RECT{0, 0, 8, 8}), ElementsAre("fill (0,0,8,8) FF000001"));
}

// 40000 commands hold 80000 points: past the first blocks, and past what a 16-bit point
// index could name.
TEST_F(SceneTest, ListsGrowPastTheirFirstBlocksAndReplayInOrder) {
  constexpr int kCount = 40000;
  // The colour carries the index, so a lost or swapped command shows. Command 1024 sits at (24,24)
  // with 400 in hex, and command 39999 at (199,99) with 9C3F.
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(scene_.AddFill(nullptr, i % 200, i % 100, 1, 1, 0xFF000000u + i), 1);
  EXPECT_EQ(scene_.GetCommandCount(), std::uint32_t{kCount});
  const std::vector<std::string> calls = Replay(kAll);
  ASSERT_EQ(calls.size(), std::size_t{kCount});
  EXPECT_EQ(calls[1024], "fill (24,24,25,25) FF000400");
  EXPECT_EQ(calls[kCount - 1], "fill (199,99,200,100) FF009C3F");
  scene_.Reset();
  EXPECT_EQ(scene_.GetCommandCount(), 0u);
}

TEST_F(SceneTest, ResizeKeepsALargerBufferAndReregistersIt) {
  Scene scene(nullptr);
  ASSERT_EQ(scene.Resize(800, 600), 1);
  ASSERT_EQ(scene.Resize(1024, 768), 1);
  const Surface* grown = scene.GetBackBuffer();
  // The stride is wider than the 1024 pixels asked for, so pixels must be addressed through
  // GetStride and not through the width.
  EXPECT_EQ(grown->GetStride(), 1028);
  ASSERT_EQ(scene.Resize(800, 600), 1);
  // Shrinking keeps the same buffer object while width and height report the new size, so the two
  // must not be assumed equal.
  EXPECT_EQ(scene.GetBackBuffer(), grown);
  EXPECT_EQ(scene.GetWidth(), 800);
  EXPECT_EQ(scene.GetHeight(), 600);
  RECT dirty;
  scene.GetDirtyRect(&dirty);
  EXPECT_EQ(Str(dirty), "(0,0,800,600)");
  EXPECT_EQ(GetHandlePool(POOL_HTEXTURE).Get(scene.GetTexture()), grown);
  EXPECT_EQ(scene.Resize(0, 10), 0);
  EXPECT_EQ(scene.Resize(-5, 10), 0);
  EXPECT_EQ(scene.Resize(kMaxSurfaceSide + 1, 10), 0);
  EXPECT_EQ(scene.GetWidth(), 800);
  EXPECT_EQ(scene.GetBackBuffer(), grown) << "a refused resize keeps the buffer";
  EXPECT_EQ(GetHandlePool(POOL_HTEXTURE).Get(scene.GetTexture()), grown);


  auto gone = std::make_unique<Scene>(nullptr);
  ASSERT_EQ(gone->Resize(10, 10), 1);
  const HTEXTURE handle = gone->GetTexture();
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(GetHandlePool(POOL_HTEXTURE).Get(handle), gone->GetBackBuffer());
  gone.reset();
  EXPECT_EQ(GetHandlePool(POOL_HTEXTURE).Get(handle), nullptr) << "the destructor unregisters the buffer";
}

TEST_F(SceneTest, DrawIntoQueuesThePictureOfOneSceneIntoAnother) {
  Scene source(nullptr);
  ASSERT_EQ(source.Resize(40, 40), 1);
  // The arguments are target position, source position and size. The command names the source by
  // its texture handle, so the source has to live until the replay; a null target is ignored.
  source.DrawInto(&scene_, 10, 20, 5, 6, 30, 20);
  source.DrawInto(nullptr, 0, 0, 0, 0, 10, 10);
  ASSERT_EQ(scene_.GetCommandCount(), 1u);
  EXPECT_THAT(Replay(kAll), ElementsAre("blit 10,20 from 5,6 30x20 mode 0 tint 00000000 alpha 255"));
}

// Pixels: a replay cut to the dirty rectangle draws there exactly what a whole replay draws,
// and nothing elsewhere, outlines and lines included.
TEST_F(SceneTest, CutReplayMatchesAWholeReplayInsideTheDirtyRectangle) {
  // The translucent frame, outline, line and last fill make the result depend on what lies
  // beneath, so a pixel drawn twice or in the wrong order shows.
  const AnimFrameInfo frame = Frame(0, 0, 64, 64, 200);
  const auto draw = [&](Scene* s) {
    s->Reset();
    s->AddImage(nullptr, 20, 10, 0, 0, 0, &frame);
    s->AddRect(nullptr, 15, 5, 120, 70, 0x80FF0000);
    s->AddRect(nullptr, 150, 50, 0, 0, 0xFF00FF00);  // zero size: reaches to the buffer's edges
    s->AddLine(nullptr, -30, 95, 230, 3, 0xC00000FF);
    s->AddFill(nullptr, 60, 30, 30, 30, 0x40FFFFFF);
  };
  Surface& t = texture_.surface();
  for (int y = 0; y < 64; ++y) {
    // Red follows x and blue follows y, at most 63 x 4 = 252, so each texel has its own colour and
    // a source offset wrong by one pixel is noticed.
    for (int x = 0; x < 64; ++x) t.GetPixels()[y * t.GetStride() + x] = 0xFF000000u | (x * 4) << 16 | (y * 4);
  }
  constexpr ARGB kUntouched = 0xFF5A5A5A;
  Scene whole(nullptr);
  ASSERT_EQ(whole.Resize(200, 100), 1);
  whole.SetFill(kUntouched);
  draw(&whole);
  whole.Render();

  // This first round paints the grey everywhere and uses up the fill. The second Render then has
  // no clear to do and touches just the dirty rectangle.
  scene_.SetFill(kUntouched);
  scene_.Render();
  scene_.Present();
  draw(&scene_);
  const RECT dirty{33, 12, 142, 61};
  scene_.Invalidate(&dirty);
  scene_.Render();

  const Surface& a = *whole.GetBackBuffer();
  const Surface& b = *scene_.GetBackBuffer();
  int inside = 0, changedOutside = 0, different = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      const ARGB pa = a.GetPixels()[y * a.GetStride() + x], pb = b.GetPixels()[y * b.GetStride() + x];
      if (platform::PtInRect(dirty, POINT{x, y})) {
        ++inside;
        if (pa != pb) ++different;
      } else if (pb != kUntouched) {
        ++changedOutside;
      }
    }
  }
  // 142 - 33 columns by 61 - 12 rows, which proves that the comparison really ran over the whole
  // rectangle.
  EXPECT_EQ(inside, 109 * 49);
  EXPECT_EQ(different, 0);
  EXPECT_EQ(changedOutside, 0);
}

class SceneTextTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    font_ = CreateXFont("宋体", 12, 0, 0);
    ASSERT_NE(font_, 0u);
  }
  void TearDown() override { DestroyXFont(font_); }
  HXFONT font_ = 0;
};

TEST_F(SceneTextTest, TextStoresItsMeasuredExtent) {
  const SIZE extent = MeasureXFontText(font_, "ab中");
  ASSERT_GT(extent.cx, 0);
  // The 500x500 passed here does not reach the replay: the cut is the text position plus the
  // measured extent.
  ASSERT_EQ(scene_.AddText(nullptr, 10, 20, 500, 500, 0xFFFFFFFF, "ab中", font_), 1);
  char expected[128];
  std::snprintf(expected, sizeof expected, "text 'ab中' 10,20 colour FFFFFFFF mode 0 cut (10,20,%d,%d)",
                10 + extent.cx, 20 + extent.cy);
  EXPECT_THAT(Replay(kAll), ElementsAre(expected));
}

// Each call spoils one argument: a colour of 0, font 0, an empty text, a null text, an unknown
// font, and x 300 on a picture 200 wide.
TEST_F(SceneTextTest, TextArgumentsThatQueueNothing) {
  EXPECT_EQ(scene_.AddText(nullptr, 0, 0, 0, 0, 0, "a", font_), 0);
  EXPECT_EQ(scene_.AddText(nullptr, 0, 0, 0, 0, 0xFFFFFFFF, "a", 0), 0);
  EXPECT_EQ(scene_.AddText(nullptr, 0, 0, 0, 0, 0xFFFFFFFF, "", font_), 0);
  EXPECT_EQ(scene_.AddText(nullptr, 0, 0, 0, 0, 0xFFFFFFFF, nullptr, font_), 0);
  EXPECT_EQ(scene_.AddText(nullptr, 0, 0, 0, 0, 0xFFFFFFFF, "a", 255), 0);  // no such font
  EXPECT_EQ(scene_.AddText(nullptr, 300, 0, 0, 0, 0xFFFFFFFF, "a", font_), 0);
  EXPECT_EQ(scene_.GetCommandCount(), 0u);
}

TEST_F(SceneTextTest, LongTextsGrowTheStringBytes) {
  // The second text is stored after 15000 bytes of the first, so reading it back correctly shows
  // that growing kept both. Log cuts the first line, hence the look at its start alone.
  const std::string first(15000, 'x'), second = "yz";
  ASSERT_EQ(scene_.AddText(nullptr, 0, 0, 0, 0, 0xFFFFFFFF, first.c_str(), font_), 1);
  ASSERT_EQ(scene_.AddText(nullptr, 0, 40, 0, 0, 0xFF00FF00, second.c_str(), font_), 1);
  const std::vector<std::string> calls = Replay(kAll);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].substr(0, 12), "text 'xxxxxx");
  EXPECT_THAT(calls[1], testing::StartsWith("text 'yz' 0,40 colour FF00FF00"));
}

}  // namespace
