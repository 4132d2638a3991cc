/*
 * Loads animations from XML text and from packed bytes, and checks the header, the frames and the
 * log lines that come out. The first tests feed the manager's loaders directly; the later ones
 * write files, register them as resources, load them and build players from them by name. Names
 * inside an animation resolve to handles only when frame info is asked for or a player is built,
 * so an animation can load while a texture it names does not exist. The log gathers over a whole
 * test, which lets one check after several loads find the line of an earlier one.
 */
#include "engine/animation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim_player.h"
#include "engine/texture.h"
#include "tests/engine/resource_test_support.h"

namespace {

using resource_test::PackedAnimation;
using resource_test::PackedFrame;
using resource_test::ResourceTest;

// The manager's loaders answer a raw pointer that the caller owns, so both helpers wrap it at
// once. The default name matters: its part up to the point, "PUBLIC.", is what bare texture and
// effect names receive in front.
class AnimationTest : public ResourceTest {
 protected:
  // The length goes along because a length of 0 would make the loader take the text as a script
  // file's name.
  std::unique_ptr<Animation> Xml(const std::string& text, const char* name = "PUBLIC.anim") {
    return std::unique_ptr<Animation>(
        Manager().LoadAnimationXml(name, text.data(), static_cast<std::uint32_t>(text.size())));
  }
  // The bytes may hold zeros, so the length comes from the string's size and not from a
  // terminator.
  std::unique_ptr<Animation> Packed(const std::string& bytes, const char* name = "PUBLIC.anim") {
    return std::unique_ptr<Animation>(
        Manager().LoadAnimationData(name, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  }
};

// Tag and attribute names match in either case here: "Size" and "AniFrame" are read like "size"
// and "aniframe".
TEST_F(AnimationTest, XmlFramesReadEveryAttributeAndItsFallbacks) {
  auto a = Xml(
      "<Animation Size=\"40, 30\" clip=\"7\">"
      "<AniFrame keyword=\"run\" texture=\"UI.tex\" bounds=\"1,2,  3,4\" alpha=\"300\" offset=\"-5,6\" method=\"2\" "
      "sleep=\"3\" waittime=\"9\" effect=\"step\"/>"
      "<aniframe keyword=\"bad.key\" texture=\"\" texresname=\"tex\" texrange=\"5,6,7,8\"/>"
      "<other texture=\"skipped\"/>"
      "<aniframe texture=\"tex\" sleep=\"\" waittime=\"9\"/>"
      "<aniframe texture=\"tex\" waittime=\"4\" bounds=\"" + std::string(29, '0') + "12345,2\"/>"
      "</Animation>");
  ASSERT_NE(a, nullptr);
  const AnimHeader& h = a->GetHeader();
  EXPECT_EQ(h.magic, ANIM_MAGIC);
  EXPECT_EQ(h.version, ANIM_VERSION);
  EXPECT_EQ(h.headerSize, 56u);
  EXPECT_EQ(h.width, 40);
  EXPECT_EQ(h.height, 30);
  // The attribute says 7 and the header holds 1: clip is kept as a flag.
  EXPECT_EQ(h.clip, 1u);
  // Five elements stand inside the animation, but the "other" one is skipped and takes no index.
  ASSERT_EQ(a->GetFrameCount(), 4u);

  const AnimFrame* f = a->GetFrame(0);
  EXPECT_STREQ(f->keyword, "run");
  EXPECT_STREQ(f->texture, "UI.tex");
  EXPECT_EQ(f->x, 1);
  EXPECT_EQ(f->y, 2);
  EXPECT_EQ(f->w, 3);
  EXPECT_EQ(f->h, 4);
  // Only the low byte is kept: 300 is 0x12C, which leaves 0x2C, or 44.
  EXPECT_EQ(f->alpha, 300 & 0xFF);
  EXPECT_EQ(f->offsetX, -5);
  EXPECT_EQ(f->offsetY, 6);
  EXPECT_EQ(f->method, 2u);
  // "sleep" wins over "waittime" when both are given, so this is 3 and not 9.
  EXPECT_EQ(f->wait, 3u);
  // The bare effect name gets the animation's name space, while "UI.tex" above already holds a
  // point and stays as written.
  EXPECT_STREQ(f->effect, "PUBLIC.step");

  f = a->GetFrame(1);
  EXPECT_STREQ(f->keyword, "");  // a keyword holding a point is dropped
  // An empty "texture" counts as missing, so "texresname" supplies the name; the bounds below come
  // from "texrange" in the same way.
  EXPECT_STREQ(f->texture, "PUBLIC.tex");
  EXPECT_EQ(f->x, 5);
  EXPECT_EQ(f->h, 8);
  EXPECT_EQ(f->alpha, 0);
  EXPECT_EQ(f->wait, 0u);
  EXPECT_STREQ(f->effect, "");

  f = a->GetFrame(2);
  EXPECT_EQ(f->wait, 0u);  // "sleep" present but empty: "waittime" is not read
  EXPECT_EQ(f->x, 0);
  EXPECT_EQ(f->w, 0);  // no bounds: zeros

  f = a->GetFrame(3);
  // Without any "sleep" attribute "waittime" is read, unlike in the frame before, where an empty
  // "sleep" hides it.
  EXPECT_EQ(f->wait, 4u);
  // 29 zeros and "12345" make 34 characters; the first 31 end in "12", so the number read is 12.
  EXPECT_EQ(f->x, 12);  // the piece is cut to 31 characters
  EXPECT_EQ(f->y, 2);
  // Bounds with two numbers only fill x and y; the missing width stays 0.
  EXPECT_EQ(f->w, 0);
}

// Width and height fall back separately: a header value of 0 is replaced by the first frame's
// bounds when the getter is asked, and the header itself keeps its 0.
TEST_F(AnimationTest, SizeWithoutACommaGivesAWidthOnly) {
  auto a = Xml("<animation size=\"12\"><aniframe texture=\"t\" bounds=\"3,4,5,6\"/></animation>");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetHeader().width, 12);
  EXPECT_EQ(a->GetHeader().height, 0);
  EXPECT_EQ(a->GetWidth(), 12);
  EXPECT_EQ(a->GetHeight(), 6);  // the first frame's bounds
}

TEST_F(AnimationTest, XmlFailuresAndTheirLogLines) {
  // The frame number in these lines counts from 0, so the second frame is reported as 1. A texture
  // name that is absent or too long with its prefix (7 + 60 = 67 characters) gives the texture
  // line, an effect name that is too long the general script line. The missing frames line also
  // carries the size, as read from the header.
  struct Case {
    std::string xml;
    std::string line;
  } cases[] = {
      {"<animation><aniframe texture=\"a\"/><aniframe bounds=\"1,1,1,1\"/></animation>",
       "创建动画 PUBLIC.anim 的第 1 帧时获取纹理失败!"},
      {"<animation><aniframe texture=\"" + std::string(60, 't') + "\"/></animation>",
       "创建动画 PUBLIC.anim 的第 0 帧时获取纹理失败!"},  // "PUBLIC." and 60 do not fit 64
      {"<animation><aniframe texture=\"t\" effect=\"" + std::string(70, 'e') + "\"/></animation>",
       "加载动画 PUBLIC.anim 时动画脚本异常!"},
      {"<animatio><aniframe texture=\"a\"/></animatio>", "获取动画 PUBLIC.anim 的数据失败!"},
      {"<animation size=\"3,4\"><frame texture=\"a\"/></animation>", "获取动画 PUBLIC.anim 的帧数据失败!(size=3,4)"},
      {"plain text", "动画解析器加载 resname=PUBLIC.anim 失败![memory err]"},
  };
  // The six expected lines all differ, so no case can pass on a line that another one logged.
  for (const Case& c : cases) {
    EXPECT_EQ(Xml(c.xml), nullptr) << c.xml;
    EXPECT_TRUE(log_.Has(c.line)) << c.line << "\n" << log_.Text();
  }
  EXPECT_EQ(Manager().LoadAnimationXml("PUBLIC.anim", nullptr, 0), nullptr);
  EXPECT_TRUE(log_.Has("加载动画 PUBLIC.anim 时动画脚本异常!"));
  // With length 0 the text is a file name, and the log line names the script instead of a memory
  // error.
  EXPECT_EQ(Manager().LoadAnimationXml("PUBLIC.anim", "gone.xml", 0), nullptr);
  EXPECT_TRUE(log_.Has("动画解析器加载 resname=PUBLIC.anim 失败![script=gone.xml]"));
  work_.Write("file.xml", "<animation><aniframe texture=\"t\"/></animation>");
  std::unique_ptr<Animation> fromFile(Manager().LoadAnimationXml("PUBLIC.anim", "file.xml", 0));
  EXPECT_NE(fromFile, nullptr);
}

// The packed reader treats names as the XML reader does: a name with a point is kept, a bare one
// gets "PUBLIC.", and an empty effect stays empty instead of becoming a bare prefix.
TEST_F(AnimationTest, PackedFramesKeepQualifiedNamesAndQualifyBareOnes) {
  PackedFrame a;
  a.keyword = "idle";
  a.texture = "UI.sheet";
  a.x = -1;
  a.y = 2;
  a.w = 30;
  a.h = 40;
  a.alpha = 128;
  a.offsetX = 5;
  a.offsetY = -6;
  a.method = 3;
  a.wait = 9;
  a.effect = "ding";
  PackedFrame b;
  b.texture = "sheet";
  auto anim = Packed(PackedAnimation(64, 48, 1, {a, b}));
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->GetHeader().headerSize, 32u);  // the file's own value
  EXPECT_EQ(anim->GetWidth(), 64);
  ASSERT_EQ(anim->GetFrameCount(), 2u);
  const AnimFrame* f = anim->GetFrame(0);
  EXPECT_STREQ(f->keyword, "idle");
  EXPECT_STREQ(f->texture, "UI.sheet");
  EXPECT_EQ(f->reserved, 7u);
  // Negative positions must survive the reading, so the field has to be taken as signed.
  EXPECT_EQ(f->x, -1);
  EXPECT_EQ(f->h, 40);
  EXPECT_EQ(f->alpha, 128);
  EXPECT_EQ(f->offsetY, -6);
  EXPECT_EQ(f->method, 3u);
  EXPECT_EQ(f->wait, 9u);
  EXPECT_STREQ(f->effect, "PUBLIC.ding");
  EXPECT_STREQ(anim->GetFrame(1)->texture, "PUBLIC.sheet");
  EXPECT_STREQ(anim->GetFrame(1)->effect, "");
}

TEST_F(AnimationTest, PackedDataIsCheckedAgainstItsLength) {
  PackedFrame f;
  f.texture = "t";
  f.effect = "e";
  // Two frames, so that the cuts below fall into the second record as well as the header and the
  // first.
  const std::string whole = PackedAnimation(0, 0, 0, {f, f});
  // The uncut data must load; otherwise the refusals below would prove nothing about the length.
  ASSERT_NE(Packed(whole), nullptr);
  // Every cut short of the whole is refused, none read past its end (the sanitizer build
  // checks the copies).
  for (std::size_t length = 4; length < whole.size(); ++length) {
    // A heap copy of exactly this length puts any read past the end outside the allocation.
    // Passing a shorter length over the whole string would hide such a read, as the bytes behind
    // it are still valid.
    std::unique_ptr<char[]> exact(new char[length]);
    std::memcpy(exact.get(), whole.data(), length);
    EXPECT_EQ(Manager().LoadAnimationData("PUBLIC.cut", exact.get(), static_cast<std::uint32_t>(length)), nullptr)
        << length;
  }
  EXPECT_TRUE(log_.Has("加载动画 PUBLIC.cut 时动画数据异常!"));

  PackedFrame longName;
  longName.texture = std::string(64, 'n');
  EXPECT_EQ(Packed(PackedAnimation(0, 0, 0, {longName})), nullptr);
  longName.texture = std::string(60, 'n');  // fits 64 only without the name space
  EXPECT_EQ(Packed(PackedAnimation(0, 0, 0, {longName})), nullptr);
  EXPECT_EQ(Packed(PackedAnimation(0, 0, 0, {f}, 0xFFFFFFFF)), nullptr);

  // Data that is complete but holds no frames is a failure of its own, with its own log line that
  // gives the size.
  EXPECT_EQ(Packed(PackedAnimation(5, 6, 0, {}), "PUBLIC.none"), nullptr);
  EXPECT_TRUE(log_.Has("获取动画 PUBLIC.none 的帧数据失败!(size=5,6)"));
  EXPECT_EQ(Manager().LoadAnimationData("PUBLIC.null", nullptr, 0), nullptr);
  EXPECT_TRUE(log_.Has("加载动画 PUBLIC.null 时动画数据异常!"));

  std::string notMagic = whole;
  notMagic[0] = 'X';
  // Data with another first byte, or too short to hold the magic, is refused without a log line.
  // The text is taken after the logged failures above and compared as a whole, so any new line
  // would show.
  const std::string before = log_.Text();
  EXPECT_EQ(Packed(notMagic, "PUBLIC.quiet"), nullptr);
  EXPECT_EQ(Packed("\x89\x41", "PUBLIC.quiet"), nullptr);
  EXPECT_EQ(log_.Text(), before);
}

// Each frame costs memory however short its record: both forms hold at most 1024 frames.
TEST_F(AnimationTest, AtMost1024FramesInEitherForm) {
  PackedFrame f;
  f.texture = "t";
  // The two counts stand on either side of the limit: 1024 must load and 1025 must fail, in both
  // forms.
  for (std::uint32_t frames : {kMaxAnimationFrames, kMaxAnimationFrames + 1}) {
    SCOPED_TRACE(frames);
    std::string xml = "<animation>";
    for (std::uint32_t i = 0; i < frames; ++i) xml += "<aniframe texture=\"t\"/>";
    xml += "</animation>";
    const bool taken = frames <= kMaxAnimationFrames;
    EXPECT_EQ(Xml(xml, "PUBLIC.xml") != nullptr, taken);
    EXPECT_EQ(Packed(PackedAnimation(0, 0, 0, std::vector<PackedFrame>(frames, f)), "PUBLIC.packed") != nullptr, taken);
  }
  EXPECT_TRUE(log_.Has("Animation PUBLIC.xml has more than 1024 frames!"));
  EXPECT_TRUE(log_.Has("Animation PUBLIC.packed has more than 1024 frames!"));
}

TEST_F(AnimationTest, TheBytesChooseTheReader) {
  PackedFrame f;
  f.texture = "t";
  const std::string packed = PackedAnimation(0, 0, 0, {f});
  std::unique_ptr<Animation> a(Manager().LoadAnimationBytes("PUBLIC.p", packed.data(), 36));
  EXPECT_EQ(a, nullptr);  // the magic chose the packed reader, which found the data short
  // The same bytes load at their full length, so the failure above came from the length alone.
  a.reset(Manager().LoadAnimationBytes("PUBLIC.p", packed.data(), static_cast<std::uint32_t>(packed.size())));
  EXPECT_NE(a, nullptr);
  const std::string xml = "<animation><aniframe texture=\"t\"/></animation>";
  a.reset(Manager().LoadAnimationBytes("PUBLIC.x", xml.data(), static_cast<std::uint32_t>(xml.size())));
  EXPECT_NE(a, nullptr);
  // Empty data is an error here; unlike LoadAnimationXml, this loader does not take a length of 0
  // as a sign that it was given a file name.
  EXPECT_EQ(Manager().LoadAnimationBytes("PUBLIC.e", "", 0), nullptr);
  EXPECT_TRUE(log_.Has("加载动画 PUBLIC.e 时动画数据异常!"));
}

TEST_F(AnimationTest, FindCountAndFrameInfo) {
  WriteImage("sheet.bmp", 8, 8);
  // Four bytes are enough for the effect to get a handle in this test; nothing plays it.
  work_.Write("ding.wav", "RIFF");
  ASSERT_EQ(LoadXml("<resources><texture filename=\"sheet.bmp\" resname=\"sheet\"/>"
                    "<effect filename=\"ding.wav\" resname=\"ding\"/></resources>"),
            1);
  // The order is fixed: the files must exist and the resource list must be read before the
  // resources load, and only then do names have handles to compare with.
  ASSERT_EQ(LoadAllResources(nullptr, 0), 1);
  auto a = Xml(
      "<animation>"
      "<aniframe keyword=\"walk\" texture=\"sheet\" bounds=\"1,2,3,4\" alpha=\"200\" offset=\"7,8\" method=\"1\" "
      "sleep=\"5\" effect=\"ding\"/>"
      "<aniframe keyword=\"walk\" texture=\"missing\"/>"
      "<aniframe keyword=\"Walk\" texture=\"sheet\" effect=\"nothing\"/>"
      "</animation>");
  ASSERT_NE(a, nullptr);
  // Keywords are compared with their case, and the answer is an index into the whole animation:
  // "Walk" is found at 2, although it is the first frame of that keyword.
  EXPECT_EQ(a->FindFrame("walk", 0), 0);
  EXPECT_EQ(a->FindFrame("walk", 1), 1);
  EXPECT_EQ(a->FindFrame("walk", 2), -1);
  EXPECT_EQ(a->FindFrame("Walk", 0), 2);
  EXPECT_EQ(a->FindFrame("walk", 9), -1);
  EXPECT_EQ(a->CountFrames("walk", 0), 2);
  // A null keyword counts every frame from the given index on: from 1 these are frames 1 and 2,
  // from 3 there are none.
  EXPECT_EQ(a->CountFrames(nullptr, 1), 2);
  EXPECT_EQ(a->CountFrames(nullptr, 3), 0);
  EXPECT_EQ(a->GetFrame(3), nullptr);

  AnimFrameInfo info{};
  ASSERT_EQ(a->GetFrameInfo(0, ANIINFO_BOUNDS, &info, sizeof info), 1);
  EXPECT_EQ(info.texture, GetResource(RES_TEXTURE, "sheet"));
  EXPECT_NE(info.texture, 0u);
  EXPECT_EQ(info.x, 1);
  EXPECT_EQ(info.h, 4);
  EXPECT_EQ(info.alpha, 200);
  // An unknown texture is no failure of the call: it answers 1 with handle 0. The struct still
  // held the sheet's handle from the call before, so the 0 also shows that the field was written.
  ASSERT_EQ(a->GetFrameInfo(1, ANIINFO_BOUNDS, &info, sizeof info), 1);
  EXPECT_EQ(info.texture, 0u);
  std::int32_t offset[2] = {};
  EXPECT_EQ(a->GetFrameInfo(0, ANIINFO_OFFSET, offset, 8), 1);
  EXPECT_EQ(offset[1], 8);
  std::uint32_t value = 0;
  EXPECT_EQ(a->GetFrameInfo(0, ANIINFO_METHOD, &value, 4), 1);
  EXPECT_EQ(value, 1u);
  EXPECT_EQ(a->GetFrameInfo(0, ANIINFO_WAIT, &value, 4), 1);
  EXPECT_EQ(value, 5u);
  EXPECT_EQ(a->GetFrameInfo(0, ANIINFO_EFFECT, &value, 4), 1);
  EXPECT_EQ(value, GetResource(RES_EFFECT, "ding"));
  EXPECT_NE(value, 0u);
  // As with the texture, an unknown effect gives 1 and a 0 that replaces the handle left in the
  // variable.
  EXPECT_EQ(a->GetFrameInfo(2, ANIINFO_EFFECT, &value, 4), 1);
  EXPECT_EQ(value, 0u);

  // Refused are an index past the last frame, kinds outside the known ones, and sizes that do not
  // match the kind exactly: a wait takes 4 bytes, so 8 is refused although the value would fit.
  struct Bad {
    std::uint32_t index;
    int kind;
    std::uint32_t size;
  } bad[] = {{3, ANIINFO_WAIT, 4}, {0, 5, 4}, {0, -1, 4}, {0, ANIINFO_WAIT, 0}, {0, ANIINFO_WAIT, 8},
             {0, ANIINFO_BOUNDS, 21}, {0, ANIINFO_OFFSET, 4}};
  for (const Bad& b : bad) {
    // The buffer is larger than every size in the table, so even a call that wrongly succeeded
    // would have room to write.
    std::uint8_t buffer[32] = {};
    EXPECT_EQ(a->GetFrameInfo(b.index, b.kind, buffer, b.size), 0) << b.index << " " << b.kind << " " << b.size;
  }
  EXPECT_EQ(a->GetFrameInfo(0, ANIINFO_WAIT, nullptr, 4), 0);
}

// A five-frame animation over one texture, frames 1..5 wide, the third with a sound.
class PlayerBuildTest : public ResourceTest {
 protected:
  // Frame index k gets x, width and wait of k + 1, so a value tells which frame an item came from:
  // x 3 means index 2, the only frame with a sound. The three animations differ in one point each:
  // "five" has no size, "sized" has one, and "lost" names a texture that is not registered.
  void SetUp() override {
    ResourceTest::SetUp();
    WriteImage("sheet.bmp", 9, 7);
    work_.Write("ding.wav", "RIFF");
    std::string frames;
    for (int i = 1; i <= 5; ++i) {
      frames += "<aniframe texture=\"sheet\" bounds=\"" + std::to_string(i) + ",0," + std::to_string(i) + ",2\"" +
                " sleep=\"" + std::to_string(i) + "\"" + (i == 3 ? " effect=\"ding\"" : "") + "/>";
    }
    work_.Write("five.xml", "<animation clip=\"1\">" + frames + "</animation>");
    work_.Write("sized.xml", "<animation size=\"50,60\">" + frames + "</animation>");
    work_.Write("lost.xml", "<animation><aniframe texture=\"sheet\"/><aniframe texture=\"lost\"/></animation>");
    ASSERT_EQ(LoadXml("<resources><texture filename=\"sheet.bmp\" resname=\"sheet\"/>"
                      "<animation filename=\"five.xml\" resname=\"five\"/>"
                      "<animation filename=\"sized.xml\" resname=\"sized\"/>"
                      "<animation filename=\"lost.xml\" resname=\"lost\"/>"
                      "<effect filename=\"ding.wav\" resname=\"ding\"/></resources>"),
              1);
    // This succeeds although "lost" names an unknown texture, which comes to light only when a
    // player is built.
    ASSERT_EQ(LoadAllResources(nullptr, 0), 1);
  }
  AnimPlayer player_;
};

TEST_F(PlayerBuildTest, RangesOfFrames) {
  // From frame 0, a count of 0 or one that is too large means all five frames. From a later frame
  // the range must fit exactly: 2 with 3 ends at the last frame, while 2 with 4 reaches past it
  // and 2 with 0 is empty, so both are refused.
  struct Case {
    std::uint32_t first, count;
    int result;
    std::uint32_t items;
    std::int32_t firstX;
  } cases[] = {
      {0, 0, 1, 5, 1}, {2, 3, 1, 3, 3}, {2, 0, 0, 0, 0}, {2, 4, 0, 0, 0},
      {0, 9, 1, 5, 1}, {4, 1, 1, 1, 5}, {5, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Each case gets a new player, so the 0 items of a refused range are not left over from
    // another build.
    AnimPlayer player;
    EXPECT_EQ(Manager().BuildAnimPlayer(&player, "five", c.first, c.count), c.result) << c.first << "," << c.count;
    EXPECT_EQ(player.GetItemCount(), c.items) << c.first << "," << c.count;
    if (c.items > 0) {
      EXPECT_EQ(player.GetItem(0)->x, c.firstX);
    }
  }
}

TEST_F(PlayerBuildTest, ItemsResolveTexturesEffectsAndTheSize) {
  ASSERT_EQ(Manager().BuildAnimPlayer(&player_, "five", 1, 3), 1);
  HTEXTURE sheet = static_cast<HTEXTURE>(GetResource(RES_TEXTURE, "sheet"));
  // The range starts at frame 1, so item 1 is frame 2, the one with the sound, and item 0 is a
  // frame without one.
  const AnimFrameItem* item = player_.GetItem(1);
  EXPECT_EQ(item->texture, sheet);
  EXPECT_EQ(item->w, 3);
  EXPECT_EQ(item->wait, 3u);
  EXPECT_EQ(item->effect, GetResource(RES_EFFECT, "ding"));
  EXPECT_NE(item->effect, 0u);
  EXPECT_EQ(player_.GetItem(0)->effect, 0u);
  EXPECT_EQ(player_.width(), 2);  // the bounds of frame "first"
  EXPECT_EQ(player_.height(), 2);
  EXPECT_EQ(player_.clip(), 1u);

  ASSERT_EQ(Manager().BuildAnimPlayer(&player_, "sized", 0, 0), 1);
  EXPECT_EQ(player_.GetItemCount(), 5u);  // the earlier items went back
  EXPECT_EQ(player_.width(), 50);
  EXPECT_EQ(player_.height(), 60);
  // The player held clip 1 from "five"; "sized" sets none, so a build must reset the flag too.
  EXPECT_EQ(player_.clip(), 0u);

  // A failed build does not empty the player: frame 0 was added before frame 1 failed, and that
  // one item stays. The result has to be checked, not the item count. This log line counts frames
  // from 1, unlike those of the loader.
  EXPECT_EQ(Manager().BuildAnimPlayer(&player_, "lost", 0, 0), 0);
  EXPECT_TRUE(log_.Has("创建动画 lost 第 2 帧时失败,找不到纹理(resname=PUBLIC.lost)!")) << log_.Text();
  EXPECT_EQ(player_.GetItemCount(), 1u);
  EXPECT_EQ(Manager().BuildAnimPlayer(&player_, "nothing", 0, 0), 0);
}

TEST_F(PlayerBuildTest, ASingleTexturePlayer) {
  // Width and height 0 stand for the texture's full 9 by 7. The position is not taken off: x is 1
  // and the width is still 9.
  ASSERT_EQ(Manager().BuildTexturePlayer(&player_, "sheet", 1, 2, 0, 0, 3, 4, 99), 1);
  ASSERT_EQ(player_.GetItemCount(), 1u);
  const AnimFrameItem* item = player_.GetItem(0);
  EXPECT_EQ(item->w, 9);
  EXPECT_EQ(item->h, 7);
  EXPECT_EQ(item->x, 1);
  EXPECT_EQ(item->offsetY, 4);
  EXPECT_EQ(item->alpha, 99);
  EXPECT_EQ(item->method, 0u);
  EXPECT_EQ(item->effect, 0u);
  EXPECT_EQ(player_.width(), 9);
  // A given width and height replace the texture's own, and the player takes its size from them.
  ASSERT_EQ(Manager().BuildTexturePlayer(&player_, "sheet", 0, 0, 4, 5, 0, 0, 255), 1);
  EXPECT_EQ(player_.width(), 4);
  EXPECT_EQ(player_.height(), 5);
  EXPECT_EQ(Manager().BuildTexturePlayer(&player_, "missing", 0, 0, 0, 0, 0, 0, 255), 0);
  EXPECT_TRUE(log_.Has("创建单帧纹理动画时失败,找不到纹理(resname=missing)!"));
}

}  // namespace
