// The show's movie clock: headers of plain and compressed movie files (hostile ones
// included), frames by a fake clock, looping, stopping, pausing, the command queue, the
// variables, the show's own picture and the show handles.
#include "engine/show.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/flash_module.h"
#include "engine/show_handle.h"
#include "engine/surface.h"
#include "platform/clock.h"
#include "tests/engine/file_test_log.h"
#include "tests/support/temp_dir.h"

namespace {

// Milliseconds as the show sees them. It is a global because FakeNow is a plain function with no
// fixture to reach.
std::uint32_t g_now = 0;
std::uint32_t FakeNow() { return g_now; }

// The frame rectangle (n bits a field, in twips), the rate (8.8) and the frame count.
std::string HeaderBody(int n, std::int32_t xMin, std::int32_t xMax, std::int32_t yMin, std::int32_t yMax,
                       std::uint16_t rate, std::uint16_t count) {
  // The fields do not end on byte boundaries, so they are collected as single bits and packed
  // afterwards.
  std::vector<bool> bits;
  // Appends the low bits of a value, highest first. A negative side converted to unsigned keeps
  // its two's complement pattern, so its low n bits are the signed field.
  auto push = [&bits](std::uint32_t value, int width) {
    for (int i = width - 1; i >= 0; --i) bits.push_back(((value >> i) & 1u) != 0);
  };
  push(static_cast<std::uint32_t>(n), 5);
  for (std::int32_t v : {xMin, xMax, yMin, yMax}) push(static_cast<std::uint32_t>(v), n);
  // Rounded up to whole bytes with zero bits as padding. With n = 31 there are 5 + 4 x 31 = 129
  // bits, so 17 bytes.
  std::string out((bits.size() + 7) / 8, '\0');
  for (std::size_t i = 0; i < bits.size(); ++i) {
    if (bits[i]) out[i / 8] = static_cast<char>(out[i / 8] | (0x80 >> (i % 8)));
  }
  // Rate and count start on a fresh byte, low byte first. A rate of 12 << 8 | 128, which is 12.5
  // frames a second, is written as 80 0C.
  for (std::uint16_t v : {rate, count}) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
  }
  return out;
}

std::string Le32(std::uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
  return out;
}

// The length is given because a plain literal would end at its first zero byte and leave the
// string empty.
const std::string kEndTag("\0\0", 2);

// A length of 0 stands for the true one: the 8 bytes of signature, version and length plus
// everything behind them.
std::string Fws(const std::string& body, std::uint32_t length = 0) {
  std::string tail = body + kEndTag;
  return "FWS" + std::string(1, '\x06') + Le32(length != 0 ? length : 8 + tail.size()) + tail;
}

std::string Compress(const std::string& data) {
  // compress needs the room available in size and puts the bytes used back into it, so the string
  // is trimmed afterwards. The check is an EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                     data.size()),
            Z_OK);
  out.resize(size);
  return out;
}

// The first 8 bytes stay uncompressed, and the length they announce counts the body before
// compression. The rest argument lets a test put a large amount of data behind the header.
std::string Cws(const std::string& body, const std::string& rest = kEndTag) {
  return "CWS" + std::string(1, '\x0A') + Le32(static_cast<std::uint32_t>(8 + body.size() + rest.size())) +
         Compress(body + rest);
}

// There are 20 twips to a pixel. Signed fields of 20 bits reach 524287 twips, so sides up to 26214
// pixels fit.
std::string Movie(int w, int h, std::uint16_t rate, std::uint16_t count) {
  return Fws(HeaderBody(20, 0, w * 20, 0, h * 20, rate, count));
}

bool Read(const std::string& bytes, SwfHeader* out) {
  return ReadSwfHeader(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out);
}

TEST(SwfHeader, PlainAndCompressedHeadersGiveSizeRateAndFrames) {
  // 11000 and 8000 twips are 550 by 400 pixels, and 15 signed bits hold up to 16383. Both file
  // kinds must give the same values apart from version and the compressed flag.
  const std::string body = HeaderBody(15, 0, 11000, 0, 8000, 12 << 8 | 128, 24);
  for (const std::string& file : {Fws(body), Cws(body)}) {
    SwfHeader h{};
    ASSERT_TRUE(Read(file, &h)) << file.substr(0, 3);
    EXPECT_EQ(h.compressed, file[0] == 'C');
    EXPECT_EQ(h.version, file[0] == 'C' ? 10 : 6);
    EXPECT_EQ(h.fileLength, 8 + body.size() + 2);
    EXPECT_EQ(h.width, 550);
    EXPECT_EQ(h.height, 400);
    EXPECT_EQ(h.frameRate, 12 << 8 | 128);
    EXPECT_EQ(h.frameCount, 24);
  }
}

TEST(SwfHeader, SidesAreMeasuredFromTheRectangleAndCut) {
  // A side is the difference of its two edges divided by 20: (2200 - 200) / 20 = 100 and (600 +
  // 400) / 20 = 50. The absurd rectangle would be over 100 million pixels wide and is cut to 8192.
  // Inverted edges give 0, not a negative side, and 15 twips round down to 0.
  struct Case {
    int n;
    std::int32_t xMin, xMax, yMin, yMax;
    std::int32_t width, height;
  } cases[] = {
      {16, 200, 2200, -400, 600, 100, 50},                          // offset origin
      {31, -0x40000000, 0x3FFFFFFF, 0, 0x3FFFFFFF, 8192, 8192},     // absurd, cut
      {20, 4000, 2000, 300000, 100, 0, 0},                          // inverted
      {0, 0, 0, 0, 0, 0, 0},                                        // no field bits
      {5, 0, 15, 0, 15, 0, 0},                                      // below a pixel
  };
  for (const Case& c : cases) {
    SwfHeader h{};
    ASSERT_TRUE(Read(Fws(HeaderBody(c.n, c.xMin, c.xMax, c.yMin, c.yMax, 1 << 8, 1)), &h)) << c.n;
    EXPECT_EQ(h.width, c.width) << c.n << " " << c.xMin;
    EXPECT_EQ(h.height, c.height) << c.n << " " << c.yMin;
  }
}

TEST(SwfHeader, TruncatedAndForeignFilesAreRefused) {
  const std::string body = HeaderBody(31, 0, 20, 0, 20, 1 << 8, 1);  // the longest header: 21 bytes
  const std::string plain = Fws(body);
  const std::string packed = Cws(body);
  SwfHeader h{};
  // Each length short of the header's last byte is refused. The check after the loop accepts
  // exactly 29 bytes, without the end tag and although the file announces 31, so just the header
  // has to be present.
  for (std::size_t size = 0; size < 8 + body.size(); ++size) {
    EXPECT_FALSE(Read(plain.substr(0, size), &h)) << size;
  }
  EXPECT_TRUE(Read(plain.substr(0, 8 + body.size()), &h));
  // A compressed file cut anywhere before the header's last byte came out.
  for (std::size_t size = 0; size < 12; ++size) EXPECT_FALSE(Read(packed.substr(0, size), &h)) << size;
  std::string wrong = plain;
  for (const char* signature : {"ZWS", "FWX", "fws", "GWS"}) {
    wrong.replace(0, 3, signature);
    EXPECT_FALSE(Read(wrong, &h)) << signature;
  }
  std::string notZlib = packed;
  // Byte 8 is the first of the zlib stream. Its low four bits name the compression method, and 2
  // is not deflate, so inflating fails at once.
  notZlib[8] = '\x12';
  EXPECT_FALSE(Read(notZlib, &h));
  EXPECT_FALSE(ReadSwfHeader(nullptr, 40, &h));
}

TEST(SwfHeader, ACompressedBodyIsInflatedOnlyAsFarAsTheHeader) {
  // 16 MiB of body compressed into a few kilobytes, and 4 GiB announced: only the header comes out.
  const std::string body = HeaderBody(16, 0, 4000, 0, 2000, 24 << 8, 65535);
  std::string bomb = Cws(body, std::string(16u << 20, '\0'));
  // Overwrites the announced length in bytes 4 to 7. It is reported as written and not compared
  // with the data.
  bomb.replace(4, 4, Le32(0xFFFFFFFFu));
  SwfHeader h{};
  ASSERT_TRUE(Read(bomb, &h));
  EXPECT_EQ(h.fileLength, 0xFFFFFFFFu);
  EXPECT_EQ(h.width, 200);
  EXPECT_EQ(h.frameCount, 65535);

  // Empty stored blocks in front of the header: within the read limit it is found, beyond
  // it the file is refused.
  auto padded = [&body](int emptyBlocks) {
    // Builds the zlib stream by hand: the two header bytes, the empty blocks of 5 bytes each, then
    // a final stored block holding the header. Such a block gives its length and the complement of
    // it, low byte first; the body is 13 bytes, so the high bytes are 0 and FF. No checksum
    // follows, since the header is out before one would be read.
    std::string z = "\x78\x01";
    for (int i = 0; i < emptyBlocks; ++i) z += std::string("\x00\x00\x00\xFF\xFF", 5);
    z += '\x01';
    z += static_cast<char>(body.size());
    z += '\0';
    z += static_cast<char>(~body.size());
    z += '\xFF';
    return "CWS\x0A" + Le32(100) + z + body;
  };
  EXPECT_TRUE(Read(padded(10), &h));
  // This many 5-byte blocks use up the limit to within 4 bytes, so the header behind them lies out
  // of reach.
  EXPECT_FALSE(Read(padded(static_cast<int>(kSwfHeaderReadLimit / 5)), &h));
}

// Runs a show on a clock the test moves by hand: nothing advances until g_now changes and the show
// is asked something. Each test starts at 5000 with an initialised show that has no movie.
class ShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 5000;
    platform::SetFakeClock(FakeNow);
    ASSERT_EQ(show_.Init(nullptr), 1);
  }
  // Goes back to the real clock, or later tests in the same process would read g_now.
  void TearDown() override { platform::SetFakeClock(nullptr); }

  std::string Write(const std::string& name, const std::string& bytes) {
    dir_.Write(name, bytes);
    return dir_.File(name);
  }
  // A 24-frame movie at 12 frames a second: 2 s to play.
  int OpenMovie(bool loop, int w = 200, int h = 100) {
    show_.SetLoop(loop);
    return show_.Open(Write("m.swf", Movie(w, h, 12 << 8, 24)), w, h, nullptr, 0, 0);
  }

  test_support::TempDir dir_;
  Show show_;
};

TEST_F(ShowTest, FramesAdvanceByTheClockAndAMovieThatDoesNotLoopStopsOnItsLast) {
  EXPECT_EQ(show_.GetState(), 1u);  // before Open
  ASSERT_EQ(OpenMovie(false), 1);
  EXPECT_EQ(show_.GetTotalFrames(), 24);
  EXPECT_EQ(show_.GetPercentLoaded(), 100);
  EXPECT_EQ(show_.GetMovie()->frameRate, 12 << 8);
  EXPECT_TRUE(show_.IsPlaying());
  // At 12 frames a second the frame is milliseconds x 12 / 1000, rounded down: 83 gives 0.996 and
  // 84 gives 1.008. At 2000 the count reaches 24, past the last frame, so the movie holds frame 23
  // and stops.
  struct Step {
    std::uint32_t at;
    long frame;
    bool playing;
  } steps[] = {{0, 0, true}, {83, 0, true}, {84, 1, true}, {1000, 12, true}, {1999, 23, true}, {2000, 23, false},
               {9000, 23, false}};
  for (const Step& s : steps) {
    g_now = 5000 + s.at;
    EXPECT_EQ(show_.GetCurrentFrame(), s.frame) << s.at;
    EXPECT_EQ(show_.GetFrameNum(), s.frame) << s.at;
    EXPECT_EQ(show_.IsPlaying(), s.playing) << s.at;
  }
  // Finished: 0 exactly once, then 1; a later Open plays again.
  EXPECT_EQ(show_.GetState(), 0u);
  EXPECT_EQ(show_.GetState(), 1u);
  EXPECT_EQ(show_.GetState(), 1u);
  ASSERT_EQ(OpenMovie(false), 1);
  EXPECT_EQ(show_.GetCurrentFrame(), 0);
  EXPECT_EQ(show_.GetState(), 1u);
  g_now += 2000;
  EXPECT_EQ(show_.GetState(), 0u);
}

TEST_F(ShowTest, ALoopingMovieWrapsAndKeepsPlaying) {
  ASSERT_EQ(OpenMovie(true), 1);
  EXPECT_TRUE(show_.GetLoop());
  for (std::uint32_t at : {1000u, 2000u, 2100u, 50000u}) {
    g_now = 5000 + at;
    // 50000 ms are 600 frames, an exact multiple of 24, so the last step lands on frame 0 with no
    // fraction left over.
    EXPECT_EQ(show_.GetCurrentFrame(), static_cast<long>(at * 12 / 1000 % 24)) << at;
    EXPECT_EQ(show_.GetState(), 1u) << at;
  }
  // Looked at rarely, the clock keeps its fraction of a frame.
  g_now = 5000 + 50000 + 41;
  // 41 ms are 0.492 of a frame. Had this look restarted the frame's time, the 43 ms that follow
  // would not be enough to reach frame 1.
  EXPECT_EQ(show_.GetCurrentFrame(), 0);
  g_now += 43;  // 84 ms: one frame at 12 a second
  EXPECT_EQ(show_.GetCurrentFrame(), 1);
  // Stop holds the frame; a tick count that wraps around 2^32 keeps counting.
  show_.Stop();
  EXPECT_FALSE(show_.IsPlaying());
  g_now += 5000;
  EXPECT_EQ(show_.GetCurrentFrame(), 1);
  EXPECT_EQ(show_.GetState(), 0u);

  // 256 ms before the tick count wraps. After 1000 ms it reads 744, and the unsigned difference is
  // still 1000, which is 12 frames.
  g_now = 0xFFFFFF00u;
  ASSERT_EQ(OpenMovie(true), 1);
  g_now += 1000;
  EXPECT_EQ(show_.GetCurrentFrame(), 12);
}

TEST_F(ShowTest, AbsurdRatesAndCountsArePlayedWithinBounds) {
  // The time in after counts from the Open of the same case; g_now keeps growing from one case to
  // the next.
  struct Case {
    std::uint16_t rate, count;
    std::uint32_t after;
    long frame;
  } cases[] = {
      {0, 10, 255999, 0},         // a rate of 0 plays at 1/256 frame a second
      {0, 10, 256000, 1},
      {0xFFFF, 1000, 1000, 120},  // at most 120 a second
      {30 << 8, 0, 10000, 0},     // no frames: one
  };
  for (const Case& c : cases) {
    show_.SetLoop(true);
    ASSERT_EQ(show_.Open(Write("r.swf", Movie(10, 10, c.rate, c.count)), 10, 10, nullptr, 0, 0), 1);
    g_now += c.after;
    EXPECT_EQ(show_.GetCurrentFrame(), c.frame) << c.rate << " " << c.count;
    EXPECT_EQ(show_.GetTotalFrames(), c.count == 0 ? 1 : c.count);
  }
}

TEST_F(ShowTest, PausesNestAndTheLastResumePlaysOn) {
  ASSERT_EQ(OpenMovie(false), 1);
  show_.Pause();
  show_.Pause();
  EXPECT_FALSE(show_.IsPlaying());
  // Paused time does not count. If it did, these 5 seconds would run past the end of the 2 second
  // movie; instead the 1000 ms after the last Resume give frame 12.
  g_now += 5000;
  EXPECT_EQ(show_.GetCurrentFrame(), 0);
  EXPECT_EQ(show_.GetState(), 1u);  // paused: not opened and playing
  show_.Resume();
  EXPECT_FALSE(show_.IsPlaying());
  show_.Resume();
  EXPECT_TRUE(show_.IsPlaying());
  // The pause count must not drop below zero here, or the single Pause further down would fail to
  // hold the movie opened after it.
  show_.Resume();  // one too many changes nothing
  g_now += 1000;
  EXPECT_EQ(show_.GetCurrentFrame(), 12);

  // Opened while paused: loaded and not playing. The state asked then finds it stopped:
  // finished, answering 1 while paused, and the resume does not start it again.
  show_.Pause();
  ASSERT_EQ(OpenMovie(false), 1);
  EXPECT_FALSE(show_.IsPlaying());
  // Asking for the state is not a plain read: it settles a movie that is not playing as finished,
  // which is why the Resume below has no effect.
  EXPECT_EQ(show_.GetState(), 1u);
  show_.Resume();
  EXPECT_FALSE(show_.IsPlaying());
  // Without that look, the resume plays it.
  show_.Pause();
  ASSERT_EQ(OpenMovie(false), 1);
  show_.Resume();
  EXPECT_TRUE(show_.IsPlaying());
}

TEST_F(ShowTest, FrameMovesGoThroughTheMovieThenPlay) {
  ASSERT_EQ(OpenMovie(false), 1);
  show_.Stop();
  // Beyond the end, the move is cut to the last frame, 23, and it also starts a stopped movie
  // again.
  show_.GotoFrame(30);
  EXPECT_EQ(show_.GetCurrentFrame(), 23);
  EXPECT_TRUE(show_.IsPlaying());
  show_.Back();
  EXPECT_EQ(show_.GetCurrentFrame(), 22);
  show_.Forward();
  show_.Forward();
  EXPECT_EQ(show_.GetCurrentFrame(), 23);
  // A negative frame is ignored and not cut to 0, so the show stays on 23.
  show_.GotoFrame(-5);
  EXPECT_EQ(show_.GetCurrentFrame(), 23);
  show_.Rewind();
  EXPECT_EQ(show_.GetCurrentFrame(), 0);
  show_.Back();
  EXPECT_EQ(show_.GetCurrentFrame(), 0);
  // A move starts the frame's time afresh.
  g_now += 80;
  // The 80 ms waited on the old frame are discarded. Carried over, they would add up to 160 ms and
  // frame 6 would already show at the next check; it comes at 84 ms after the move.
  show_.GotoFrame(5);
  g_now += 80;
  EXPECT_EQ(show_.GetCurrentFrame(), 5);
  g_now += 4;
  EXPECT_EQ(show_.GetCurrentFrame(), 6);
}

// The answer is true once after Open and once after a frame change, and asking uses it up. 50 ms
// are 0.6 of a frame and change nothing; 100 ms are 1.2 and do.
TEST_F(ShowTest, DirtyRectIsTheWholeMovieAndTellsOfFrameChanges) {
  RECT r{};
  EXPECT_FALSE(show_.GetDirtyRect(&r));
  ASSERT_EQ(OpenMovie(false, 64, 48), 1);
  EXPECT_TRUE(show_.GetDirtyRect(&r));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 64);
  EXPECT_EQ(r.bottom, 48);
  EXPECT_FALSE(show_.GetDirtyRect(&r));
  g_now += 50;
  EXPECT_FALSE(show_.GetDirtyRect(&r));
  g_now += 50;
  EXPECT_TRUE(show_.GetDirtyRect(&r));
  EXPECT_EQ(r.right, 64);
  EXPECT_FALSE(show_.GetDirtyRect(&r));
}

TEST_F(ShowTest, CommandsComeOutInArrivalOrderAndOpenDropsThem) {
  std::string command = "keep", args = "keep";
  // An empty queue leaves both outputs as they were.
  EXPECT_EQ(show_.PopCommand(&command, &args), 0);
  EXPECT_EQ(command, "keep");
  EXPECT_EQ(args, "keep");
  show_.PushCommand("one", "a");
  show_.PushCommand("two", "b");
  ASSERT_EQ(show_.PopCommand(&command, &args), 1);
  EXPECT_EQ(command + args, "onea");
  ASSERT_EQ(show_.PopCommand(&command, &args), 1);
  EXPECT_EQ(command + args, "twob");
  EXPECT_EQ(show_.PopCommand(&command, &args), 0);

  show_.PushCommand("old", "");
  EXPECT_EQ(show_.Open(dir_.File("missing.swf"), 10, 10, nullptr, 0, 0), 0);  // a failed open keeps them
  ASSERT_EQ(OpenMovie(false), 1);
  EXPECT_EQ(show_.PopCommand(&command, &args), 0);

  // Five more than the queue holds. The surplus is dropped on arrival, so the oldest commands
  // survive and the last one taken is number kMaxShowCommands - 1.
  for (std::size_t i = 0; i < kMaxShowCommands + 5; ++i) show_.PushCommand(std::to_string(i), "");
  std::size_t taken = 0;
  while (show_.PopCommand(&command, &args) != 0) ++taken;
  EXPECT_EQ(taken, kMaxShowCommands);
  EXPECT_EQ(command, std::to_string(kMaxShowCommands - 1));
}

TEST_F(ShowTest, VariablesAreKeptForTheMovie) {
  ASSERT_EQ(OpenMovie(false), 1);
  EXPECT_EQ(show_.GetVariable("score"), "");
  show_.SetVariable("score", "10");
  show_.SetVariable("name", "玩家");
  show_.SetVariable("score", "20");
  EXPECT_EQ(show_.GetVariable("score"), "20");
  EXPECT_EQ(show_.GetVariable("name"), "玩家");
  // Two names are kept already, so v0 up to v(kMaxShowVariables - 3) fit and the last two are
  // refused. A refused name reads as empty, like one that was never set.
  for (std::size_t i = 0; i < kMaxShowVariables; ++i) show_.SetVariable("v" + std::to_string(i), "x");
  EXPECT_EQ(show_.GetVariable("v" + std::to_string(kMaxShowVariables - 3)), "x");
  EXPECT_EQ(show_.GetVariable("v" + std::to_string(kMaxShowVariables - 1)), "");  // full
  show_.SetVariable("score", "30");  // a kept name still changes
  EXPECT_EQ(show_.GetVariable("score"), "30");
  // Variables belong to the movie, so a successful Open starts with none.
  ASSERT_EQ(OpenMovie(false), 1);
  EXPECT_EQ(show_.GetVariable("score"), "");
}

TEST_F(ShowTest, AMovieThatCannotBePlayedFailsTheOpenAndLeavesTheShow) {
  ASSERT_EQ(OpenMovie(false, 30, 20), 1);
  RECT r{};
  // Takes the change reported by the Open above, so the false answers in the loop are not hidden
  // by it.
  show_.GetDirtyRect(&r);
  const std::string notMovie = Write("bad.swf", "GIF89a..........................");
  const std::string truncated = Write("cut.swf", Movie(10, 10, 256, 5).substr(0, 12));
  // A missing file, a wrong signature, a header cut after 12 bytes, a folder and an empty name.
  // The movie loaded before is gone after the failure, yet the show keeps its width of 30 and does
  // not take on the 99 asked for.
  for (const std::string& url : {dir_.File("missing.swf"), notMovie, truncated, dir_.path(), std::string()}) {
    EXPECT_EQ(show_.Open(url, 99, 99, nullptr, 0, 0), 0) << url;
    EXPECT_EQ(show_.GetTotalFrames(), 0);
    EXPECT_EQ(show_.GetPercentLoaded(), 0);
    EXPECT_EQ(show_.GetMovie(), nullptr);
    EXPECT_FALSE(show_.GetDirtyRect(&r));
    EXPECT_EQ(r.right, 30);  // the size it had
  }
  // Compressed movies play as plain ones do.
  const std::string packed = Write("p.swf", Cws(HeaderBody(20, 0, 400, 0, 400, 10 << 8, 3)));
  ASSERT_EQ(show_.Open(packed, 20, 20, nullptr, 0, 0), 1);
  EXPECT_TRUE(show_.GetMovie()->compressed);
  g_now += 200;
  // 200 ms at 10 frames a second.
  EXPECT_EQ(show_.GetCurrentFrame(), 2);
}

TEST_F(ShowTest, QualityLoopAndBackground) {
  EXPECT_STREQ(show_.GetQuality(), "High");
  struct Case {
    int value;
    const char* name;
  } cases[] = {{0, "Low"}, {1, "Medium"}, {2, "High"}, {3, "High"}, {-1, "High"}, {1, "Medium"}, {7, "Medium"}};
  for (const Case& c : cases) {
    show_.SetQuality(c.value);
    EXPECT_STREQ(show_.GetQuality(), c.name) << c.value;
  }
  EXPECT_TRUE(show_.GetLoop());
  show_.SetLoop(false);
  EXPECT_FALSE(show_.GetLoop());
  // -1 means that no background colour has been set.
  EXPECT_EQ(show_.GetBackgroundColor(), -1);
  show_.SetBackgroundColor(0x336699);
  EXPECT_EQ(show_.GetBackgroundColor(), 0x336699);
  EXPECT_EQ(show_.GetCurrentLabel("/"), "");
  EXPECT_EQ(show_.SendMessage(platform::WM_MOUSEMOVE, 0, 0), 0);
}

TEST_F(ShowTest, WithoutAPlayerEveryOperationAnswersItsEmptyValue) {
  // Init is not called, so there is no player, and Open fails even with a good file. The counts
  // answer -1 here, whereas a show with a player but no movie answers 0.
  Show bare;
  EXPECT_EQ(bare.Open(Write("m.swf", Movie(10, 10, 256, 2)), 10, 10, nullptr, 0, 0), 0);
  EXPECT_FALSE(bare.IsPlaying());
  EXPECT_EQ(bare.GetCurrentFrame(), -1);
  EXPECT_EQ(bare.GetTotalFrames(), -1);
  EXPECT_EQ(bare.GetFrameNum(), -1);
  EXPECT_EQ(bare.GetPercentLoaded(), -1);
  EXPECT_EQ(bare.GetBackgroundColor(), 0);
  EXPECT_FALSE(bare.GetLoop());
  bare.SetVariable("a", "b");
  EXPECT_EQ(bare.GetVariable("a"), "");
  EXPECT_EQ(bare.GetState(), 1u);
  EXPECT_STREQ(bare.GetQuality(), "");
  // These calls have nothing to act on and just have to return.
  bare.GotoFrame(3);
  bare.Forward();
  bare.Pause();
  bare.Resume();
  bare.Stop();
  // The queue belongs to the show, not to the player.
  bare.PushCommand("c", "d");
  std::string c, d;
  EXPECT_EQ(bare.PopCommand(&c, &d), 1);
  // Shutdown twice is harmless; the show is then without a player.
  show_.Shutdown();
  show_.Shutdown();
  EXPECT_EQ(show_.GetTotalFrames(), -1);
}

TEST_F(ShowTest, OnlyAPlayingShowPaintsAndANullTargetNeedsItsOwnPicture) {
  Surface back(40, 30, 0xFF000000u);
  // Draw answers 1 whether or not it painted, so the pixels have to be checked as well.
  EXPECT_EQ(show_.Draw(&back, 0, 0, 0, 0, 1), 1);  // never opened
  EXPECT_EQ(back.GetPixels()[0], 0xFF000000u);
  ASSERT_EQ(OpenMovie(false, 8, 6), 1);
  EXPECT_EQ(show_.Draw(&back, 2, 3, 0, 0, 0), 1);  // no movie picture to paint
  EXPECT_EQ(back.GetPixels()[3 * back.GetStride() + 2], 0xFF000000u);
  EXPECT_EQ(show_.Draw(&back, 2, 3, 0, 0, 1), 1);
  EXPECT_EQ(back.GetPixels()[3 * back.GetStride() + 2], 0xFFFFFFFFu);
  // The 8x6 movie drawn at (2,3) ends at pixel (9,8); (10,9) is the first one diagonally outside.
  EXPECT_EQ(back.GetPixels()[8 * back.GetStride() + 9], 0xFFFFFFFFu);
  EXPECT_EQ(back.GetPixels()[9 * back.GetStride() + 10], 0xFF000000u);  // 8 x 6 only
  EXPECT_EQ(show_.Draw(nullptr, 0, 0, 0, 0, 1), 1);                      // no picture of its own
  EXPECT_EQ(show_.GetBuffer(), nullptr);
  // Without a picture of its own the show writes no file at all.
  show_.SaveBitmap(dir_.File("none.bmp").c_str());
  EXPECT_FALSE(dir_.Exists("none.bmp"));

  // With a window the show keeps a picture of its own (the handle is only tested for null).
  int windowStandIn = 0;
  auto window = reinterpret_cast<platform::HWND>(&windowStandIn);
  // 8x6 is the size of the movie, and 5x4 the size of the picture the show keeps for itself.
  ASSERT_EQ(show_.Open(Write("m2.swf", Movie(8, 6, 12 << 8, 24)), 8, 6, window, 5, 4), 1);
  ASSERT_NE(show_.GetBuffer(), nullptr);
  EXPECT_EQ(show_.GetBuffer()->GetWidth(), 5);
  EXPECT_EQ(show_.GetBuffer()->GetHeight(), 4);
  EXPECT_EQ(show_.Draw(nullptr, 30, 30, 0, 0, 1), 1);  // at (0, 0), cut to the picture
  EXPECT_EQ(show_.GetBuffer()->GetPixels()[3 * show_.GetBuffer()->GetStride() + 4], 0xFFFFFFFFu);
  show_.SaveBitmap(dir_.File("own.bmp").c_str());
  const std::string bmp = dir_.Read("own.bmp");
  // The BMP headers take 14 + 40 bytes, and 5x4 pixels of 4 bytes follow. The checks below read
  // the file size at offset 2, the start of the pixels at 10, width and height at 18, the bits per
  // pixel at 28 and the horizontal pixels per metre at 38.
  ASSERT_EQ(bmp.size(), 54u + 5 * 4 * 4);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(bmp.substr(2, 4), Le32(54 + 80));
  EXPECT_EQ(bmp.substr(10, 4), Le32(54));
  EXPECT_EQ(bmp.substr(18, 8), Le32(5) + Le32(4));
  EXPECT_EQ(bmp[28], 32);
  EXPECT_EQ(bmp.substr(38, 4), Le32(3780));
  EXPECT_EQ(bmp.substr(54, 4), "\xFF\xFF\xFF\xFF");

  ASSERT_EQ(show_.Open(dir_.File("m2.swf"), 3, 2, window, 0, 0), 1);  // the movie size when none is given
  EXPECT_EQ(show_.GetBuffer()->GetWidth(), 3);
  // An oversized picture does not fail the Open: the movie is loaded and the show simply has no
  // buffer, so callers must test GetBuffer for null.
  EXPECT_EQ(show_.Open(dir_.File("m2.swf"), 3, 2, window, 100000, 100000), 1);  // too large: none
  EXPECT_EQ(show_.GetBuffer(), nullptr);
  // Finished shows paint nothing.
  show_.Stop();
  // Called for its effect: after Stop, this is the look that turns the show into a finished one.
  show_.GetState();
  Surface again(4, 4, 0);
  show_.Draw(&again, 0, 0, 0, 0, 1);
  EXPECT_EQ(again.GetPixels()[0], 0u);
}

class ShowHandleTest : public ::testing::Test {
 protected:
  void SetUp() override { InitHandlePools(); }
  // The loaded module is shared by the whole process, so it is released to keep it from reaching
  // later tests.
  void TearDown() override { UnloadFlashModule(); }
};

TEST_F(ShowHandleTest, ShowsNeedSupportAndLiveInTheirPool) {
  file_test::LogCapture log;
  // An earlier test may have left a module loaded, and the refusal below needs none.
  UnloadFlashModule();
  EXPECT_EQ(CreateShow(), 0u);
  EXPECT_TRUE(log.Has("Can't support show!"));

  LoadFlashModule(nullptr);  // no module on this system: the clock is built in
  HSHOW first = CreateShow();
  ASSERT_NE(first, 0u);
  Show* show = GetShow(first);
  ASSERT_NE(show, nullptr);
  EXPECT_EQ(show->GetTotalFrames(), 0);  // initialised: a player without a movie
  std::vector<HSHOW> shows = {first};
  // Creates shows until the pool is full, 255 together with the first. Running out answers 0
  // without logging the create or init failure.
  for (HSHOW h = CreateShow(); h != 0; h = CreateShow()) shows.push_back(h);
  EXPECT_EQ(shows.size(), 255u);
  EXPECT_FALSE(log.Has("Can't create or init show!"));
  DestroyShow(first);
  EXPECT_EQ(GetShow(first), nullptr);
  // A handle already freed, 0 and a number beyond the pool are all ignored.
  DestroyShow(first);
  DestroyShow(0);
  DestroyShow(100000);
  EXPECT_EQ(GetShow(100000), nullptr);
  EXPECT_EQ(CreateShow(), first);  // the freed handle comes back first
  // The list still holds first, which the line above has just brought back to life, so this loop
  // frees the whole pool and the count must return to 0.
  for (HSHOW h : shows) DestroyShow(h);
  EXPECT_EQ(GetHandlePool(POOL_HSHOW).count(), 0u);
}

}  // namespace
