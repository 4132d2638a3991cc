// The program data set that skin_maker writes: the pack opens with the build's password, its
// description names only resources that exist and decode, the skin keeps the frame counts and
// rectangles the controls rely on, and the data files parse as the room frame reads them.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "build_settings.h"
#include "engine/animation.h"
#include "engine/file_data.h"
#include "engine/image/image_formats.h"
#include "engine/ini_file.h"
#include "engine/resource_manager.h"
#include "engine/resource_pack.h"
#include "engine/runtime.h"
#include "engine/texture.h"
#include "platform/audio/audio_decoder.h"
#include "platform/gbk.h"
#include "tests/engine/resource_test_support.h"

namespace {

namespace fs = std::filesystem;

// Finds the tool from the running test binary: the link's target, two levels up, then
// bin/skin_maker. A binary at /b/tests/engine_tests gives /b/bin/skin_maker. With the error_code
// overload a failed read throws nothing; it leaves an empty path, and the answer becomes the
// relative bin/skin_maker.
fs::path SkinMaker() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return self.parent_path().parent_path() / "bin" / "skin_maker";
}

// Copies the buffer with its explicit size, so zero bytes inside the file survive, and frees it
// before returning. A file that could not be loaded and an empty file both come back as an empty
// string, so callers must check for that first.
std::string Load(const char* name) {
  std::uint32_t size = 0;
  void* data = LoadFileData(name, &size);
  if (data == nullptr) return std::string();
  std::string bytes(static_cast<const char*>(data), size);
  FreeFileData(data);
  return bytes;
}

// Looks in the attached packs, so a test calls AttachPack first. An empty string stands for every
// failure; the password test relies on this to see that an entry could not be read.
std::string FromPack(const char* name) {
  std::uint32_t size = 0;
  void* data = FindInPacks(name, &size, nullptr);
  if (data == nullptr) return std::string();
  std::string bytes(static_cast<const char*>(data), size);
  FreeFileData(data);
  return bytes;
}

// Every character survives the trip to UTF-8 and back.
bool IsGbkText(const std::string& text) { return platform::gbk::FromUtf8(platform::gbk::ToUtf8(text)) == text; }

struct Described {
  std::string element;  // "texture", "animation", "effect"
  // Group name, a dot and the resname, such as "PUBLIC.snd_win".
  std::string fullName;
  // The filename attribute as written, which is also the name the entry is looked up by in the
  // pack.
  std::string file;
};

// Every entry of a resource description, as the resource manager reads it.
std::vector<Described> ReadDescription(const std::string& xml) {
  std::vector<Described> entries;
  TiXmlDocument document;
  // With TIXML_ENCODING_UNKNOWN TinyXML settles the encoding from the document itself, by its byte
  // order mark or XML declaration.
  document.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
  // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
  // value. After a parse error the entries that were read are still returned.
  EXPECT_FALSE(document.Error()) << document.ErrorDesc();
  for (const TiXmlElement* group = document.FirstChildElement("resources"); group != nullptr;
       group = group->NextSiblingElement("resources")) {
    const char* space = group->Attribute("name");
    // A group without a name, or with an empty one, counts as PUBLIC: resname "snd_win" there
    // becomes "PUBLIC.snd_win", while "chatview" in a group named "frame" becomes
    // "frame.chatview".
    const std::string prefix = std::string(space != nullptr && *space != 0 ? space : "PUBLIC") + ".";
    for (const TiXmlElement* e = group->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
      const char* file = e->Attribute("filename");
      const char* name = e->Attribute("resname");
      EXPECT_TRUE(file != nullptr && name != nullptr && IsValidResourceName(name)) << e->Value();
      // An entry lacking either attribute fails the check above and is dropped, since a null
      // pointer cannot go into a std::string. One with a malformed name also fails but stays in
      // the list, so later checks still see it.
      if (file != nullptr && name != nullptr) entries.push_back({e->Value(), prefix + name, file});
    }
  }
  return entries;
}

// One run of the tool into a fresh folder, shared by the tests of this file.
class SkinDataTest : public resource_test::ResourceTest {
 protected:
  // Runs the tool once before the first test of the suite. If the tool does not exist made_ stays
  // false, and SetUp tells that case apart from a failed run by looking for the tool again.
  static void SetUpTestSuite() {
    folder_ = new test_support::TempDir;
    const fs::path tool = SkinMaker();
    if (!fs::exists(tool)) return;
    // The quotes keep a path with spaces as one argument, because std::system hands the line to a
    // shell.
    const std::string command = "'" + tool.string() + "' '" + folder_->path() + "'";
    made_ = std::system(command.c_str()) == 0;
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  // A missing tool skips the test, while a tool that ran and failed makes it fail. Both checks
  // come before the base SetUp, so neither the work path nor the sound table is touched in those
  // cases; the inherited TearDown still runs after a skip.
  void SetUp() override {
    if (!fs::exists(SkinMaker())) GTEST_SKIP() << "skin_maker not built";
    ASSERT_TRUE(made_);
    ResourceTest::SetUp();
    // Must follow the base SetUp, which makes its own empty work_ folder the work path. In the
    // opposite order relative names would resolve there and resource.dat would not be found.
    ASSERT_EQ(SetWorkPath(folder_->path().c_str()), 1);
  }

  // Attaches the pack and builds every texture and animation of its description.
  void LoadSkin() {
    // The order matters: the description comes out of the attached pack, and LoadAllResources can
    // build only what that description has registered.
    ASSERT_EQ(AttachPack("resource.dat", build_settings::kPackPassword), 1);
    const std::string xml = FromPack("resource.xml");
    ASSERT_FALSE(xml.empty());
    // The base class helper LoadXml passes no password, so the call is made directly here with the
    // one the pack was opened with.
    ASSERT_EQ(LoadResourceXml(xml.data(), static_cast<std::uint32_t>(xml.size()), build_settings::kPackPassword, 0), 1);
    ASSERT_EQ(LoadAllResources(nullptr, 0), 1);
  }

  // Shared by every test of the suite, so tests should only read from it; a changed file would
  // show up in whichever test runs next.
  static test_support::TempDir* folder_;
  // True only when the tool was found and exited with status 0.
  static bool made_;
};

test_support::TempDir* SkinDataTest::folder_ = nullptr;
bool SkinDataTest::made_ = false;

TEST_F(SkinDataTest, PackOpensOnlyWithTheBuildPassword) {
  // Attaching is expected to succeed even with a wrong password; the mismatch shows when an entry
  // is read.
  ASSERT_EQ(AttachPack("resource.dat", "wrong!"), 1);
  EXPECT_TRUE(FromPack("resource.xml").empty());
  // Without this the pack attached under the wrong password would still be in the list when the
  // next lookup runs.
  DetachAllPacks();
  ASSERT_EQ(AttachPack("resource.dat", build_settings::kPackPassword), 1);
  const std::string packed = FromPack("resource.xml");
  EXPECT_FALSE(packed.empty());
  EXPECT_EQ(packed, folder_->Read("resource.xml")) << "the loose description differs from the packed one";
}

// Works on raw pack entries without building any resource through the manager. Textures and sounds
// are decoded directly; for an animation only the presence of its bytes is checked here, and its
// frames are examined in the next test.
TEST_F(SkinDataTest, EveryDescribedResourceIsPackedAndDecodes) {
  ASSERT_EQ(AttachPack("resource.dat", build_settings::kPackPassword), 1);
  const std::vector<Described> entries = ReadDescription(FromPack("resource.xml"));
  // Guards against a description that parses but holds little or nothing, which would let the loop
  // pass without checking much.
  ASSERT_GT(entries.size(), 100u);
  std::set<std::string> names;
  for (const Described& entry : entries) {
    SCOPED_TRACE(entry.fullName + " " + entry.file);
    // The element is part of the key, so a texture and an animation may share a full name, but two
    // textures may not.
    EXPECT_TRUE(names.insert(entry.element + " " + entry.fullName).second) << "described twice";
    // A loose copy in the output folder could hide an entry missing from the pack, so the file
    // must not exist there.
    EXPECT_TRUE(fs::path(entry.file).is_relative() && !fs::exists(folder_->File(entry.file)))
        << "resources come from the pack";
    const std::string bytes = FromPack(entry.file.c_str());
    ASSERT_FALSE(bytes.empty());
    const auto size = static_cast<std::uint32_t>(bytes.size());
    if (entry.element == "texture") {
      // The first four bytes choose the reader. The escape ends after 89 because Z is no
      // hexadecimal digit, so the literal is four bytes long. Anything without this mark is read
      // as PNG.
      std::unique_ptr<Surface> surface(bytes.compare(0, 4, "\x89ZGF") == 0 ? ReadZGF(bytes.data(), size)
                                                                            : ReadPNG(bytes.data(), size));
      EXPECT_NE(surface, nullptr);
    } else if (entry.element == "effect") {
      std::unique_ptr<platform::SoundDecoder> sound = platform::SoundDecoder::Open(bytes.data(), bytes.size());
      ASSERT_NE(sound, nullptr);
      EXPECT_EQ(sound->Channels(), 1);
      EXPECT_GT(sound->AnnouncedFrames(), 0);
    } else {
      // Reached by every element that is neither texture nor effect, so an unknown kind of entry
      // fails here.
      EXPECT_EQ(entry.element, "animation");
    }
  }
}

TEST_F(SkinDataTest, AnimationFramesCutInsideTheirTexturesAndNameLoadableSounds) {
  LoadSkin();
  const std::vector<Described> entries = ReadDescription(FromPack("resource.xml"));
  int animations = 0;
  for (const Described& entry : entries) {
    if (entry.element != "animation") continue;
    SCOPED_TRACE(entry.fullName);
    ++animations;
    Animation* animation = GetAnimation(entry.fullName.c_str());
    ASSERT_NE(animation, nullptr);
    ASSERT_GT(animation->GetFrameCount(), 0u);
    for (std::uint32_t i = 0; i < animation->GetFrameCount(); ++i) {
      const AnimFrame* frame = animation->GetFrame(i);
      ASSERT_NE(frame, nullptr);
      // A frame names its texture by text, and the lookup answers 0 when nothing of that name is
      // registered. The size checks below need a real handle, hence the ASSERT after it.
      const auto texture = static_cast<HTEXTURE>(GetResource(RES_TEXTURE, frame->texture));
      ASSERT_NE(texture, 0u) << frame->texture;
      EXPECT_GT(frame->alpha, 0);
      // The rectangle must have an area and end within the texture. A frame at x 367 that is 200
      // wide needs a texture at least 567 wide; one exactly 567 wide still passes.
      EXPECT_TRUE(frame->x >= 0 && frame->y >= 0 && frame->w > 0 && frame->h > 0 &&
                  frame->x + frame->w <= GetTextureWidth(texture, 1) && frame->y + frame->h <= GetTextureHeight(texture))
          << "frame " << i;
      // An empty effect name means that the frame plays no sound.
      if (frame->effect[0] != 0) {
        EXPECT_NE(GetResource(RES_EFFECT, frame->effect), 0u) << frame->effect;
      }
    }
  }
  // Keeps the test from passing when the description lists few animations or none and the loop has
  // little to check.
  EXPECT_GT(animations, 50);
}

// What the controls take from each skin key: frames, and a size every frame shares.
struct SkinKey {
  const char* name;
  // Both limits are inclusive. Equal values demand an exact count, as 4 and 4 for a button; 1 and
  // 99 leave the length of an animation open.
  std::uint32_t minFrames;
  std::uint32_t maxFrames;
};

TEST_F(SkinDataTest, SkinKeysHaveTheFramesTheirControlsUse) {
  LoadSkin();
  const SkinKey keys[] = {
      {"frame.backfill", 1, 1},       {"frame.alphafill", 1, 1},        {"frame.centerlogo", 1, 1},
      {"frame.chatinput", 1, 1},      {"frame.titleleft", 1, 1},        {"frame.titlecenter", 1, 1},
      {"frame.titleright", 1, 1},     {"frame.frame9gong", 9, 9},       {"frame.playerlisttop", 1, 1},
      {"frame.playerlistcenter", 1, 1}, {"frame.playerlistbottom", 1, 1}, {"frame.ad", 9, 9},
      {"frame.chatview", 9, 9},       {"frame.buttonclose", 4, 4},      {"frame.buttonrestore", 4, 4},
      {"frame.buttonmax", 4, 4},      {"frame.buttonmin", 4, 4},        {"frame.buttonpay", 4, 4},
      {"frame.buttonshop", 4, 4},     {"frame.buttonhelp", 4, 4},       {"frame.buttonsetup", 4, 4},
      {"frame.buttonsendchat", 4, 4}, {"frame.buttonemote", 4, 4},      {"frame.buttonjoke", 4, 4},
      {"frame.emotefybutton", 4, 4},  {"frame.emotenormalbutton", 4, 4}, {"frame.emoteback", 1, 1},
      {"frame.emotemoveback", 1, 1},  {"frame.emoteupbutton", 4, 4},    {"frame.emotedownbutton", 4, 4},
      {"frame.horzscroll", 12, 13},   {"frame.vertscroll", 12, 13},     {"frame.ListHeaderL", 9, 9},
      {"frame.ListHeaderM", 9, 9},    {"frame.ListHeaderR", 9, 9},    {"cardface", 55, 55},
      {"game_ante", 16, 16},          {"waitstartgame", 1, 99},         {"buttonstartgame", 4, 4},
      {"buttonfollow", 4, 4},         {"buttonallante", 4, 4},          {"buttongiveup", 4, 4},
      {"buttonaddante", 4, 4},        {"buttonnumber", 10, 10},         {"gamenumber", 10, 10},
      {"number3", 10, 10},            {"number2", 10, 10},              {"clocknumber", 10, 10},
      {"game_table", 2, 2},           {"allante", 1, 99},               {"allante2", 1, 99},
      {"dlgendbuttonok", 4, 4},       {"buttonok", 4, 4},               {"buttoncancel", 4, 4},
      {"dlgpushbutton", 2, 2},
  };
  for (const SkinKey& key : keys) {
    SCOPED_TRACE(key.name);
    Animation* animation = GetAnimation(key.name);
    ASSERT_NE(animation, nullptr);
    EXPECT_GE(animation->GetFrameCount(), key.minFrames);
    EXPECT_LE(animation->GetFrameCount(), key.maxFrames);
    // Frame 0 is the reference: every other frame must have its width and height, so a change of
    // frame does not change the size of the picture.
    for (std::uint32_t i = 0; i < animation->GetFrameCount(); ++i) {
      EXPECT_EQ(animation->GetFrame(i)->w, animation->GetFrame(0)->w);
      EXPECT_EQ(animation->GetFrame(i)->h, animation->GetFrame(0)->h);
    }
  }
  // The pot bar carries ten 11 x 13 digits at (width - 38 - 13k, 29).
  Animation* bar = GetAnimation("game_table");
  ASSERT_NE(bar, nullptr);
  // The tenth digit has k = 9 and starts at width - 38 - 117, so the bar must be at least 155 wide
  // for it to start at 0 or later. The digits end at 29 + 13 = 42 downwards.
  EXPECT_GE(bar->GetWidth(), 38 + 13 * 9);
  EXPECT_GE(bar->GetHeight(), 29 + 13);
}

// An animation's size as a control created from it takes it.
struct Extent {
  int w = 0;
  int h = 0;
};

// Reads the animation's own width and height, which are stored apart from its frames' rectangles.
// A missing animation is reported here and answered as 0 x 0, so the caller can go on to its other
// names.
Extent SizeOf(const char* name) {
  Animation* animation = GetAnimation(name);
  EXPECT_NE(animation, nullptr) << name;
  return animation != nullptr ? Extent{animation->GetWidth(), animation->GetHeight()} : Extent{};
}

// The room frame lays its pictures out for a side column 232 wide, a title band 28 high and
// a player list box 150 high; these are the sizes its layout takes for granted.
TEST_F(SkinDataTest, FramePicturesFitTheRoomLayout) {
  LoadSkin();
  struct Fit {
    const char* name;
    // Inclusive limits; a minimum equal to the maximum pins the size, as 28 and 28 do for the
    // height of the title band. Every minimum is at least 1, so the 0 x 0 of a missing animation
    // fails as well.
    int minW, maxW, minH, maxH;
    // Printed through SCOPED_TRACE when a limit fails, to tell which part of the layout the
    // picture would break.
    const char* why;
  } fits[] = {
      {"frame.titleleft", 1, 400, 28, 28, "the title band"},
      {"frame.titlecenter", 1, 1024, 28, 28, "the title band"},
      {"frame.titleright", 1, 400, 28, 28, "the title band"},
      {"frame.buttonclose", 1, 60, 1, 25, "caption buttons stand at y 3 in the band"},
      {"frame.buttonrestore", 1, 60, 1, 25, "caption buttons stand at y 3 in the band"},
      {"frame.buttonmax", 1, 60, 1, 25, "caption buttons stand at y 3 in the band"},
      {"frame.buttonmin", 1, 60, 1, 25, "caption buttons stand at y 3 in the band"},
      {"frame.buttonsetup", 1, 60, 1, 25, "caption buttons stand at y 3 in the band"},
      {"frame.buttonpay", 1, 60, 1, 25, "caption buttons stand at y 3 in the band"},
      {"frame.buttonshop", 1, 60, 1, 25, "caption buttons stand at y 3 in the band"},
      {"frame.buttonhelp", 1, 60, 1, 25, "caption buttons stand at y 3 in the band"},
      {"frame.playerlisttop", 232, 232, 1, 74, "the player list box, right-aligned"},
      {"frame.playerlistcenter", 232, 232, 1, 150, "the player list box, right-aligned"},
      {"frame.playerlistbottom", 232, 232, 1, 74, "the player list box, right-aligned"},
      {"frame.chatinput", 232, 232, 48, 100, "the input line lies 36 below its top, 12 high"},
      {"frame.buttonsendchat", 1, 49, 1, 37, "the table puts it at (width - 49, height - 37)"},
      {"frame.emotefybutton", 1, 90, 1, 25, "two voice tabs over the 180 x 200 panel in a 180 x 225 pop-up"},
      {"frame.emotenormalbutton", 1, 90, 1, 25, "two voice tabs over the 180 x 200 panel in a 180 x 225 pop-up"},
      {"frame.emoteback", 180, 180, 200, 200, "the emote panel"},
      {"frame.emoteupbutton", 1, 80, 1, 20, "below the ninth phrase line (4 + 20 x 8 + 14)"},
      {"frame.emotedownbutton", 1, 80, 1, 20, "below the ninth phrase line (4 + 20 x 8 + 14)"},
      {"frame.buttonjoke", 1, 150, 1, 18, "the quick-phrase bar's own size"},
      {"frame.centerlogo", 1, 792, 1, 740, "inside the game area"},
  };
  for (const Fit& fit : fits) {
    SCOPED_TRACE(std::string(fit.name) + ": " + fit.why);
    const Extent e = SizeOf(fit.name);
    EXPECT_GE(e.w, fit.minW);
    EXPECT_LE(e.w, fit.maxW);
    EXPECT_GE(e.h, fit.minH);
    EXPECT_LE(e.h, fit.maxH);
  }
  // The limits above allow 74 for each, 148 together, which leaves 2 rows for the centre piece.
  EXPECT_LT(SizeOf("frame.playerlisttop").h + SizeOf("frame.playerlistbottom").h, 150) << "room for the centre";
  // Right to left from x 1021 (restore and maximise share a place), clear of the title's left part.
  int captions = 0;
  for (const char* name : {"frame.buttonclose", "frame.buttonrestore", "frame.buttonmin", "frame.buttonsetup",
                           "frame.buttonpay", "frame.buttonshop", "frame.buttonhelp"}) {
    // The maximise button is left out of the sum because it shares the restore button's place; the
    // equality check below is what lets one width stand for both.
    captions += SizeOf(name).w;
  }
  EXPECT_EQ(SizeOf("frame.buttonmax").w, SizeOf("frame.buttonrestore").w);
  // Captions 300 wide in total would reach left to x 721, the widest left title part that could
  // then stand beside them.
  EXPECT_LE(captions, 1021 - SizeOf("frame.titleleft").w);
  // The quick-phrase bar starts 15 into the side column; the emote button ends 25 before its end.
  EXPECT_LE(15 + SizeOf("frame.buttonjoke").w, 232 - 25 - SizeOf("frame.buttonemote").w);
}

// The table's layout at its 792 x 740 with the pictures it puts side by side or on top of
// one another.
TEST_F(SkinDataTest, TablePicturesFitTheTableLayout) {
  LoadSkin();
  struct Fit {
    const char* name;
    // Upper limits only, unlike the table of the frame test, so the loop has to turn down an empty
    // size itself.
    int maxW, maxH;
    const char* why;
  } fits[] = {
      {"buttonfollow", 72, 30, "left column at +9 and 40 apart on the 81 x 122 background"},
      {"buttonallante", 72, 30, "left column at +9 and 40 apart on the 81 x 122 background"},
      {"buttongiveup", 72, 30, "left column at +9, the last at +92 on the 81 x 122 background"},
      {"buttonaddante", 109, 34, "right column at +91, the last at +89 on the 200 x 123 background"},
      {"dlgendbuttonok", 325, 47, "below the last score row (173) and 5 above the panel's bottom"},
      {"buttonok", 110, 39, "at (40, 90) or (40, 100), left of cancel at 150, on a 294 x 139 dialog"},
      {"buttoncancel", 144, 39, "at (150, 90) or (150, 100) on a 294 x 139 dialog"},
      {"dlgpushbutton", 30, 48, "at (30, 52), left of its label at 60 and above the buttons"},
      {"game_ante", 133, 122, "chips inside a seat's pile"},
      {"allante", 792, 740, "centred on the table"},
      {"allante2", 792, 740, "centred on the table"},
      {"waitstartgame", 200, 200, "at a seat's edge"},
  };
  for (const Fit& fit : fits) {
    SCOPED_TRACE(std::string(fit.name) + ": " + fit.why);
    const Extent e = SizeOf(fit.name);
    // Without the two checks for more than 0, a missing animation, answered as 0 x 0, would pass
    // every upper limit.
    EXPECT_GT(e.w, 0);
    EXPECT_GT(e.h, 0);
    EXPECT_LE(e.w, fit.maxW);
    EXPECT_LE(e.h, fit.maxH);
  }
  // A raise amount of four digits on its button.
  const Extent raise = SizeOf("buttonaddante");
  // On a button of the full 109 pixels a digit may be 27 wide, since 4 x 27 = 108; at 28 the four
  // would need 112.
  EXPECT_LE(4 * SizeOf("buttonnumber").w, raise.w);
  EXPECT_LE(SizeOf("buttonnumber").h, raise.h);
  // Ten digits of a chip total, one pixel apart, on a side panel: a row on the 104 x 32
  // panels of the bottom and top seats, a column on the 32 x 104 panels of the side seats.
  EXPECT_LE(10 * (SizeOf("gamenumber").w + 1), 104);
  EXPECT_LE(SizeOf("gamenumber").h, 32);
  // These digits are stacked, so height and width change roles against gamenumber. A digit 9 high
  // takes 10 x 10 = 100 of the 104 pixels; one 10 high would need 110.
  for (const char* column : {"number3", "number2"}) {
    SCOPED_TRACE(column);
    EXPECT_LE(10 * (SizeOf(column).h + 1), 104);
    EXPECT_LE(SizeOf(column).w, 32);
  }
}

// Compares names in the description alone; that each sound has bytes and decodes is covered by the
// test of the described resources.
TEST_F(SkinDataTest, EverySoundTheTablePlaysIsDescribed) {
  ASSERT_EQ(AttachPack("resource.dat", build_settings::kPackPassword), 1);
  std::set<std::string> effects;
  for (const Described& entry : ReadDescription(FromPack("resource.xml"))) {
    if (entry.element == "effect") effects.insert(entry.fullName);
  }
  for (const char* name : {"snd_button", "snd_start", "snd_cards", "snd_pass", "snd_ante", "snd_follow",
                           "snd_m_quanya", "snd_w_quanya", "snd_win", "snd_lost", "snd_clock"}) {
    // ReadDescription puts the group before every name, so the plain sound name needs the PUBLIC
    // prefix to match.
    EXPECT_EQ(effects.count(std::string("PUBLIC.") + name), 1u) << name;
  }
}

TEST_F(SkinDataTest, SheetTexturesHoldTheRectanglesCutFromThem) {
  LoadSkin();
  struct Sheet {
    const char* name;
    int right;   // the largest x + w cut from it
    int bottom;  // the largest y + h
  };
  // The sums are offset plus size of the outermost cuts: game_image must reach 567 x 968, endimage
  // 325 x 280 and game_frame 294 x 546. A larger sheet passes too.
  const Sheet sheets[] = {
      {"game_image", 367 + 200, 846 + 122},  // button areas, side panels, pile, marks
      {"endimage", 325, 261 + 19},           // end panel and the label caps
      {"game_frame", 294, 407 + 139},        // dialogs
      {"ScrollNumber", 11, 143},             // eleven 13-pixel digit cells
  };
  for (const Sheet& sheet : sheets) {
    SCOPED_TRACE(sheet.name);
    const auto texture = static_cast<HTEXTURE>(GetResource(RES_TEXTURE, sheet.name));
    ASSERT_NE(texture, 0u);
    EXPECT_GE(GetTextureWidth(texture, 1), sheet.right);
    EXPECT_GE(GetTextureHeight(texture), sheet.bottom);
  }
}

TEST_F(SkinDataTest, ConfigurationAndWordListReadAsTheFrameReadsThem) {
  // The object comes from a factory and is given back through Release, so the smart pointer calls
  // that instead of delete, also when an ASSERT leaves the test early.
  std::unique_ptr<IniFile, void (*)(IniFile*)> ini(IniFile::Create(), [](IniFile* f) { f->Release(); });
  ASSERT_NE(ini, nullptr);
  ASSERT_EQ(ini->LoadFile(MakePath("Config.ini"), 0), 1);
  // The default is an empty string, so a missing section or key fails in the same way as an empty
  // value.
  EXPECT_STRNE(ini->GetValue("WEB", "ADURL", ""), "");

  const std::string words = Load("Data\\minganci.txt");
  ASSERT_FALSE(words.empty());
  EXPECT_TRUE(IsGbkText(words));
  const bool endsWithComma = words.back() == ',' || words.compare(words.size() - 2, 2, "，") == 0;
  EXPECT_TRUE(endsWithComma) << "the text after the last comma is no entry";
  EXPECT_EQ(words.find(",,"), std::string::npos) << "an empty entry refuses every line";

  const std::string page = folder_->Read("ChatView.html");
  EXPECT_TRUE(IsGbkText(page));
  // The tag is searched without its closing bracket so that a body element with attributes also
  // matches.
  EXPECT_NE(page.find("<body"), std::string::npos);
  EXPECT_EQ(page.find("</body>"), std::string::npos) << "chat lines are appended to the open document";
}

// The rows of a table: the first child named first and every element after it.
std::vector<const TiXmlElement*> TableRows(const TiXmlDocument& document, const char* table, const char* first) {
  // The pointers belong to the document, which must outlive the result and stay unchanged while
  // the rows are in use.
  std::vector<const TiXmlElement*> rows;
  const TiXmlElement* top = document.FirstChildElement(table);
  if (top == nullptr) return rows;
  // Only the start is found by name; after it every sibling counts, whatever it is called.
  // Children a, words, b give words and b. A missing table or first element gives an empty list.
  for (const TiXmlElement* row = top->FirstChildElement(first); row != nullptr; row = row->NextSiblingElement()) {
    rows.push_back(row);
  }
  return rows;
}

TEST_F(SkinDataTest, EveryVoiceSetNamesPackedVoicesAndMovies) {
  ASSERT_EQ(AttachPack("resource.dat", build_settings::kPackPassword), 1);
  std::set<std::string> effects;
  for (const Described& entry : ReadDescription(FromPack("resource.xml"))) {
    if (entry.element == "effect") effects.insert(entry.fullName);
  }
  TiXmlDocument document;
  ASSERT_TRUE(document.LoadFile(folder_->File("Emote.xml").c_str(), TIXML_ENCODING_UNKNOWN));
  for (const char* set : {"fangyan_man", "fangyan_woman", "normal_man", "normal_woman"}) {
    SCOPED_TRACE(set);
    const std::vector<const TiXmlElement*> rows = TableRows(document, set, "words");
    // The emote panel shows nine phrase lines, so the tenth row is the first that needs its page
    // buttons.
    EXPECT_GT(rows.size(), 9u) << "more than one page of the panel";
    EXPECT_LE(rows.size(), 100u);
    for (const TiXmlElement* row : rows) {
      const char* say = row->Attribute("say");
      const char* voice = row->Attribute("ogg_res");
      const char* movie = row->Attribute("ani_res");
      ASSERT_TRUE(say != nullptr && voice != nullptr && movie != nullptr);
      // strlen counts bytes, and a Chinese character takes two in GBK, so 255 bytes hold at most
      // 127 of them.
      EXPECT_TRUE(*say != 0 && std::strlen(say) <= 255 && IsGbkText(say));
      EXPECT_EQ(effects.count(std::string("PUBLIC.") + voice), 1u) << voice;
      std::string file = movie;
      // The table writes movie paths with backslashes, which are no separators on this system, so
      // they are turned before the file is read from the folder.
      for (char& c : file) {
        if (c == '\\') c = '/';
      }
      const std::string swf = folder_->Read(file);
      // Has to stop the test when it fails, because bytes 4 to 7 are indexed below.
      ASSERT_GT(swf.size(), 8u) << movie;
      // FWS marks an uncompressed movie. In a compressed one the header's length is that of the
      // unpacked data, and the comparison with the file size would not hold.
      EXPECT_EQ(swf.compare(0, 3, "FWS"), 0) << movie;
      // Little-endian length from the header: bytes 10 27 00 00 give 0x2710, or 10000. Each byte
      // goes through unsigned char first, as a plain char of 0x80 or more may be negative and
      // would spread its sign bits. The top byte is widened to 32 unsigned bits before the shift,
      // to keep it out of an int's sign bit.
      const std::uint32_t length = static_cast<unsigned char>(swf[4]) | static_cast<unsigned char>(swf[5]) << 8 |
                                   static_cast<unsigned char>(swf[6]) << 16 |
                                   static_cast<std::uint32_t>(static_cast<unsigned char>(swf[7])) << 24;
      EXPECT_EQ(length, swf.size()) << movie;
    }
  }
}

TEST_F(SkinDataTest, SplashIsA24BitPictureOfTheDialogSize) {
  const std::string bmp = folder_->Read("dlg_loading.bmp");
  // 14 bytes of file header and 40 of info header come before the pixels, so a file of 54 bytes
  // would hold no picture. The check also covers the access to byte 28.
  ASSERT_GT(bmp.size(), 54u);
  // Low byte of the bits per pixel field, read from the file itself because the decoded surface is
  // asked only for its size.
  EXPECT_EQ(static_cast<unsigned char>(bmp[28]), 24);
  std::unique_ptr<Surface> surface(ReadBMP(bmp.data(), static_cast<std::uint32_t>(bmp.size())));
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->GetWidth(), 136);
  EXPECT_EQ(surface->GetHeight(), 130);
}

// The build lays the same files out beside the executable.
TEST(ProgramFolder, HoldsTheDataFilesBesideTheProgram) {
  // Uses no fixture, so it depends neither on the tool nor on the temporary folder; the folder to
  // look in comes from the environment alone.
  const char* folder = std::getenv("SH_PROGRAM_DIR");
  if (folder == nullptr) GTEST_SKIP() << "not run by ctest";
  for (const char* name : {"resource.dat", "resource.xml", "Config.ini", "GameLevel.xml", "Emote.xml",
                           "Data/minganci.txt", "ChatView.html", "dlg_loading.bmp"}) {
    // EXPECT lets one run report every absent file, and is_regular_file also turns down a folder
    // that has the right name.
    EXPECT_TRUE(fs::is_regular_file(fs::path(folder) / name)) << name;
  }
}

}  // namespace
