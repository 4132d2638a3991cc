#include "engine/resource_manager.h"

#include <png.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/animation.h"
#include "engine/texture.h"
#include "tests/engine/resource_test_support.h"
#include "tests/platform/window_test_support.h"
#include "tools/pack_maker/pack_writer.h"

namespace {

using resource_test::PackedAnimation;
using resource_test::PackedFrame;
using resource_test::ResourceTest;
using resource_test::Sounds;

// Logged both for an entry without a file name and for a resource name too long to qualify, so
// tests that need to tell the cases apart count its occurrences.
constexpr char kInvalidEntry[] = "加载资源信息时遇到无效文件名或无效资源名!";

// The size passed in includes the terminator: "PUBLIC.abc" is 10 characters and just fits in 11
// bytes, while "UI.abcdefgh" is already 11 characters and is refused. A name that contains a dot
// is kept as it is, even when nothing stands before the dot.
TEST(ResourceNames, QualifyValidateAndTypeNames) {
  struct Case {
    const char* name;
    std::size_t size;
    int result;
    const char* qualified;
  } cases[] = {
      {"btn", 260, 1, "PUBLIC.btn"},
      {"UI.btn", 260, 1, "UI.btn"},
      {".x", 260, 1, ".x"},
      {"", 260, 0, ""},
      {nullptr, 260, 0, ""},
      {"abc", 11, 1, "PUBLIC.abc"},
      {"abcd", 11, 0, ""},  // "PUBLIC.abcd" needs 12 bytes
      {"UI.abcdefgh", 11, 0, ""},
  };
  for (const Case& c : cases) {
    char out[260];
    // Filled with a non-zero byte so that the empty result expected on a refusal must have been
    // written by the call, not left over in the buffer.
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(QualifyResourceName(out, c.size, c.name), c.result) << (c.name ? c.name : "null");
    EXPECT_STREQ(out, c.qualified);
  }
  EXPECT_EQ(QualifyResourceName(nullptr, 260, "a"), 0);

  for (const char* good : {"a", "btn_ok-1", "按钮"}) EXPECT_TRUE(IsValidResourceName(good)) << good;
  for (const char* bad : {"", "a.b", "a/b", "a\\b"}) EXPECT_FALSE(IsValidResourceName(bad)) << bad;
  EXPECT_FALSE(IsValidResourceName(nullptr));
  // 0x5C is a trail byte here, not a backslash.
  EXPECT_TRUE(IsValidResourceName("\xB1\x5C"));

  // The values 5 and -1 lie just outside the known types 0 to 4, one on each side, and both must
  // answer "invalid" rather than index past a table.
  const char* names[] = {"unknown", "texture", "animation", "effect", "stream", "invalid", "invalid"};
  int types[] = {0, 1, 2, 3, 4, 5, -1};
  for (int i = 0; i < 7; ++i) EXPECT_STREQ(ResourceTypeName(types[i]), names[i]);
}

// "skin/resource.xml" with every element kind, two name spaces and a pack.
class DescriptionTest : public ResourceTest {
 protected:
  // The description names its files relative to its own folder, so "packed.bmp" there must be
  // stored in the pack as "skin/packed.bmp". The images differ in size, which lets a test tell by
  // width or height which one a name led to.
  void SetUp() override {
    ResourceTest::SetUp();
    pack_maker::PackWriter pack("secret");
    auto packed = image_fixtures::MakeBmp(24, 7, 2, image_fixtures::OpaquePattern);
    ASSERT_TRUE(pack.Add("skin/packed.bmp", packed));
    ASSERT_TRUE(pack.WriteTo(work_.File("skin.dat")));
    // The explicit length keeps the zero byte and what follows it; built from the literal alone,
    // the string would end after "raw".
    work_.Write("skin/data.bin", std::string("raw\0data", 8));
    WriteImage("skin/a.bmp", 5, 3);
    WriteImage("skin/b.bmp", 4, 4);
    work_.Write("skin/walk.xml",
                "<animation size=\"20,10\"><aniframe texture=\"a\" bounds=\"0,0,5,3\" effect=\"click\"/>"
                "<aniframe texture=\"packed\" bounds=\"1,1,2,2\"/></animation>");
    PackedFrame frame;
    // Qualified, because a bare "b" would mean "PUBLIC.b" and this texture is registered in the UI
    // name space.
    frame.texture = "UI.b";
    frame.w = 4;
    frame.h = 4;
    work_.Write("skin/jump.ani", PackedAnimation(0, 0, 1, {frame}));
    work_.Write("skin/click.wav", "RIFF....WAVE");
    work_.Write("skin/music.ogg", "OggS....");
    work_.Write("skin/resource.xml",
                "<?xml version=\"1.0\" encoding=\"GBK\"?>\n"
                "<Resources>\n"
                "  <packet filename=\"skin.dat\" resname=\"unused\"/>\n"
                "  <resource filename=\"data.bin\" resname=\"data\"/>\n"
                "  <texture filename=\"a.bmp\" resname=\"a\"/>\n"
                "  <texture filename=\"packed.bmp\" resname=\"packed\"/>\n"
                "  <animation filename=\"walk.xml\" resname=\"walk\"/>\n"
                "  <effect filename=\"click.wav\" resname=\"click\"/>\n"
                "  <stream filename=\"music.ogg\" resname=\"music\"/>\n"
                "</Resources>\n"
                "<resources name=\"UI\">\n"
                "  <TEXTURE FileName=\"b.bmp\" ResName=\"b\"/>\n"
                "  <Animation filename=\"jump.ani\" resname=\"jump\"/>\n"
                "</resources>\n");
  }
};

TEST_F(DescriptionTest, ReadsEveryKindBuildsTexturesAndAnimationsAndLoadsSoundsOnFirstUse) {
  // A size of 0 makes the first argument a file name; with a size, as in LoadXml, it is the XML
  // text itself. The last argument, 0, leaves the building to a later call.
  ASSERT_EQ(LoadResourceXml("skin/resource.xml", 0, "secret", 0), 1);
  ResourceManager& manager = Manager();
  // Three textures and two animations. The raw data, the effect and the stream are not counted,
  // since they wait for their first lookup instead.
  EXPECT_EQ(manager.GetPendingCount(), 5u);
  // Pending resources are registered but not found.
  EXPECT_EQ(manager.Exists(RES_TEXTURE, "PUBLIC.a"), 1);
  EXPECT_EQ(GetResource(RES_TEXTURE, "a"), 0u);
  EXPECT_EQ(manager.Exists(RES_EFFECT, "PUBLIC.click"), 1);
  EXPECT_EQ(Sounds().effectsLoaded, 0);

  ASSERT_EQ(LoadAllResources(nullptr, 0), 1);
  EXPECT_EQ(manager.GetPendingCount(), 0u);
  EXPECT_EQ(GetTextureWidth(static_cast<HTEXTURE>(GetResource(RES_TEXTURE, "a")), 1), 5);
  EXPECT_EQ(GetTextureWidth(static_cast<HTEXTURE>(GetResource(RES_TEXTURE, "PUBLIC.packed")), 1), 7);
  EXPECT_EQ(GetTextureHeight(static_cast<HTEXTURE>(GetResource(RES_TEXTURE, "UI.b"))), 4);
  EXPECT_EQ(GetResource(RES_TEXTURE, "b"), 0u);  // another name space
  // The sounds were not touched by LoadAll.
  EXPECT_EQ(Sounds().effectsLoaded, 0);

  // Its first frame names the effect "click", yet building the animation loaded no sound, as the
  // counter above still stood at 0.
  Animation* walk = GetAnimation("walk");
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->GetFrameCount(), 2u);
  EXPECT_EQ(walk->GetWidth(), 20);
  Animation* jump = GetAnimation("UI.jump");
  ASSERT_NE(jump, nullptr);
  EXPECT_STREQ(jump->GetFrame(0)->texture, "UI.b");
  EXPECT_EQ(jump->GetHeader().clip, 1u);

  // For a raw resource the returned value is the address of its bytes, so it can be compared
  // directly, zero byte included.
  const char* data = reinterpret_cast<const char*>(GetResource(RES_UNKNOWN, "data"));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::memcmp(data, "raw\0data", 8), 0);

  std::uintptr_t effect = GetResource(RES_EFFECT, "click");
  EXPECT_NE(effect, 0u);
  EXPECT_EQ(Sounds().effectsLoaded, 1);
  // The second lookup must return the same handle without loading again, hence the unchanged
  // counter below.
  EXPECT_EQ(GetResource(RES_EFFECT, "click"), effect);
  EXPECT_EQ(Sounds().effectsLoaded, 1);
  EXPECT_NE(GetResource(RES_STREAM, "music"), 0u);
  EXPECT_EQ(Sounds().streamsMade, 1);
}

// Lookup compares exactly, but the entry found last is also tried without regard to case. So "A"
// misses at first, "public.A" hits once "a" has been found, and "A" misses again as soon as
// "packed" has become the last hit.
TEST_F(DescriptionTest, LastHitFindsANameDifferingInCaseOnlyAfterAnExactHit) {
  ASSERT_EQ(LoadResourceXml("skin/resource.xml", 0, "secret", 0), 1);
  ASSERT_EQ(LoadAllResources(nullptr, 0), 1);
  EXPECT_EQ(GetResource(RES_TEXTURE, "A"), 0u);
  std::uintptr_t a = GetResource(RES_TEXTURE, "a");
  ASSERT_NE(a, 0u);
  EXPECT_EQ(GetResource(RES_TEXTURE, "public.A"), a);
  EXPECT_NE(GetResource(RES_TEXTURE, "packed"), 0u);
  EXPECT_EQ(GetResource(RES_TEXTURE, "A"), 0u);
}

// A wrong password does not fail the description, only the build that needs the packed data.
// Textures are built as PUBLIC.a, PUBLIC.packed, UI.b: the first succeeds, the second fails, and
// the failure removes the rest of the textures from the pending five, leaving two.
TEST_F(DescriptionTest, AWrongPackPasswordLeavesThePackedTextureUnbuilt) {
  ASSERT_EQ(LoadResourceXml("skin/resource.xml", 0, "wrong!", 0), 1);
  EXPECT_EQ(LoadAllResources(nullptr, 0), 0);
  EXPECT_NE(GetResource(RES_TEXTURE, "a"), 0u);  // built before the failure, in name order
  EXPECT_EQ(GetResource(RES_TEXTURE, "packed"), 0u);
  EXPECT_EQ(GetResource(RES_TEXTURE, "UI.b"), 0u);  // dropped with the failed kind
  EXPECT_EQ(Manager().GetPendingCount(), 2u);     // the animations are untouched
}

// Two degrees of failure are mixed here. A duplicate or illegal resource name costs only that
// entry, so "ok2" is still registered; a missing or empty file name ends the reading of its kind,
// so "skipped" and "e2" are lost while animations go on. Packets differ: after one without a file
// name the next is still tried, as the line about missing.dat shows.
TEST_F(ResourceTest, BadEntriesAreLoggedAndSkipped) {
  WriteImage("ok.bmp", 2, 2);
  const std::string xml =
      "<resources>"
      "<packet resname=\"nofile\"/>"
      "<packet filename=\"missing.dat\"/>"
      "<texture filename=\"ok.bmp\" resname=\"ok\"/>"
      "<texture filename=\"other.bmp\" resname=\"ok\"/>"
      "<texture filename=\"dot.bmp\" resname=\"a.b\"/>"
      "<texture filename=\"ok.bmp\" resname=\"ok2\"/>"
      "<texture resname=\"nofile\"/>"
      "<texture filename=\"ok.bmp\" resname=\"skipped\"/>"
      "<animation filename=\"x.xml\" resname=\"still\"/>"
      "<effect filename=\"\" resname=\"e\"/>"
      "<effect filename=\"e.wav\" resname=\"e2\"/>"
      "</resources>";
  ASSERT_EQ(LoadXml(xml), 1);
  ResourceManager& m = Manager();
  EXPECT_EQ(m.Exists(RES_TEXTURE, "PUBLIC.ok"), 1);
  EXPECT_EQ(m.Exists(RES_TEXTURE, "PUBLIC.ok2"), 1);
  EXPECT_EQ(m.Exists(RES_TEXTURE, "PUBLIC.skipped"), 0);
  EXPECT_EQ(m.Exists(RES_ANIMATION, "PUBLIC.still"), 1);
  EXPECT_EQ(m.Exists(RES_EFFECT, "PUBLIC.e2"), 0);  // the empty file name stopped the effects
  // The textures "ok" and "ok2" and the animation "still", whose file does not exist; registration
  // does not check for it.
  EXPECT_EQ(m.GetPendingCount(), 3u);

  for (const std::string& line : {
           std::string(kInvalidEntry),
           std::string("Can't attach pack from 'missing.dat'!"),
           std::string("资源管理器中存在相同名称的texture类型资源! Resname = \"PUBLIC.ok\", Filename = \"other.bmp\""),
           std::string("Resources in the name contains illegal characters '\"\\\",\"/\",\".\"'! Resname = \"a.b\", "
                       "Filename = \"dot.bmp\""),
       }) {
    EXPECT_TRUE(log_.Has(line)) << line << "\n" << log_.Text();
  }
  // A packet, a texture and an effect without a file name.
  std::string text = log_.Text();
  int invalid = 0;
  // Resuming at the next byte after each hit counts repeated lines, which Has cannot do as it only
  // tells whether a line is present.
  for (std::size_t at = text.find(kInvalidEntry); at != std::string::npos; at = text.find(kInvalidEntry, at + 1)) {
    ++invalid;
  }
  EXPECT_EQ(invalid, 3);
}

// These errors reject the description as a whole. An overlong file name belongs here, unlike an
// overlong resource name, which is logged and skipped while the load still answers 1.
TEST_F(ResourceTest, DescriptionsThatCannotBeReadAnswerZero) {
  struct Case {
    std::string xml;
    std::string line;
  } cases[] = {
      {"<resourcez/>", "XML Loading document parser failure![resources note error]"},
      {"<resources name=\"a.b\"><texture filename=\"x\" resname=\"y\"/></resources>",
       "Resources in the name contains illegal characters '\"\\\",\"/\",\".\"'! Resource Name Space = \"a.b\""},
      {"no xml at all", "XML Loading string parser failure![13]"},
      {"<resources><texture filename=\"" + std::string(300, 'f') + "\" resname=\"long\"/></resources>",
       "资源管理器构建源信息失败! Resname = \"PUBLIC.long\", Filename = \"" + std::string(300, 'f') + "\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadXml(c.xml), 0) << c.xml;
    EXPECT_TRUE(log_.Has(c.line)) << c.line << "\n" << log_.Text();
  }
  EXPECT_EQ(Manager().Exists(RES_TEXTURE, "y.y"), 0);

  // From disk: a missing file, and an empty name, which is never taken for a file.
  EXPECT_EQ(LoadResourceXml("nowhere.xml", 0, nullptr, 0), 0);
  EXPECT_TRUE(log_.Has("XML Loading document parser failure![" + work_.path() + "nowhere.xml]")) << log_.Text();
  EXPECT_EQ(LoadResourceXml("", 0, nullptr, 0), 0);
  // An existing file with no content fails just as a missing one does.
  work_.Write("empty.xml", "");
  EXPECT_EQ(LoadResourceXml("empty.xml", 0, nullptr, 0), 0);
}

// Every entry costs memory, every texture entry an image of its own however small the file:
// a description of more than 1024 packs and resources, counted over its groups, is refused
// before anything of it is registered.
TEST_F(ResourceTest, ADescriptionOfMoreThan1024EntriesIsRefusedWhole) {
  struct Case {
    std::size_t effects;
    bool fromFile;
    int result;
  } const cases[] = {{1022, true, 1}, {1023, true, 0}, {1023, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effects);
    std::string xml = "<resources><packet filename=\"none.dat\"/>";
    for (std::size_t i = 0; i < c.effects; ++i) {
      if (i == c.effects / 2) xml += "</resources><resources name=\"B\">";
      xml += "<effect filename=\"e.wav\" resname=\"e" + std::to_string(i) + "\"/>";
    }
    xml += "<texture filename=\"t.bmp\" resname=\"t\"/></resources>";
    work_.Write("big.xml", xml);
    EXPECT_EQ(c.fromFile ? LoadResourceXml("big.xml", 0, nullptr, 0) : LoadXml(xml), c.result);
    EXPECT_EQ(Manager().Exists(RES_TEXTURE, "B.t"), c.result);
    ResourceManager::Destroy();
  }
  // Only the description that was read tried its pack.
  const std::string text = log_.Text();
  EXPECT_EQ(text.find("Can't attach pack"), text.rfind("Can't attach pack"));
  EXPECT_TRUE(log_.Has("Resource description 'big.xml' lists more than 1024 packs and resources!"));
  EXPECT_TRUE(log_.Has("Resource description '[MEMORYRESOURCE]' lists more than 1024 packs and resources!"));
}

// A skin file that fails to build is named in the log, whatever the reader said.
TEST_F(ResourceTest, ATextureOrAnimationThatCannotBeBuiltNamesItsFile) {
  const auto black = [](int, int) -> ARGB { return 0xFF000000; };
  const image_fixtures::Bytes huge = image_fixtures::MakePng(2049, 2048, {PNG_COLOR_TYPE_GRAY}, black);
  work_.Write("huge.png", std::string(huge.begin(), huge.end()));
  work_.Write("empty.xml", "");
  ASSERT_EQ(LoadXml("<resources><texture filename=\"huge.png\" resname=\"huge\"/>"
                    "<texture filename=\"gone.bmp\" resname=\"gone\"/>"
                    "<animation filename=\"empty.xml\" resname=\"empty\"/></resources>",
                    1),
            1);
  EXPECT_EQ(GetResource(RES_TEXTURE, "huge"), 0u);
  EXPECT_EQ(GetResource(RES_TEXTURE, "gone"), 0u);
  EXPECT_EQ(GetResource(RES_ANIMATION, "empty"), 0u);
  for (const char* line : {
           "Can't create texture PUBLIC.huge from 'huge.png'! (missing, not an image, or more than 4194304 pixels)",
           "Can't create texture PUBLIC.gone from 'gone.bmp'!",
           "Can't create animation PUBLIC.empty from 'empty.xml'!",
       }) {
    EXPECT_TRUE(log_.Has(line)) << line << "\n" << log_.Text();
  }
}

// Groups with the same name share one name space, so the second "e" collides with the first as
// "A.e". The unrelated element between the groups is passed over and does not end the reading.
TEST_F(ResourceTest, ALaterGroupAddsToAnEarlierAndANameTooLongIsRefused) {
  const std::string xml = "<resources name=\"A\"><effect filename=\"e.wav\" resname=\"e\"/></resources>"
                          "<other/>"
                          "<resources name=\"A\"><effect filename=\"f.wav\" resname=\"e\"/>"
                          "<effect filename=\"f.wav\" resname=\"" + std::string(300, 'n') + "\"/></resources>";
  ASSERT_EQ(LoadXml(xml), 1);
  EXPECT_TRUE(log_.Has("资源管理器中存在相同名称的effect类型资源! Resname = \"A.e\", Filename = \"f.wav\""));
  EXPECT_TRUE(log_.Has(kInvalidEntry));
}

TEST_F(ResourceTest, AddRefusesDuplicatesAndUnknownTypes) {
  ResourceManager& m = Manager();
  WriteImage("t.bmp", 2, 2);
  auto first = ResourceEntry::Create("t.bmp");
  ASSERT_EQ(m.Add(RES_TEXTURE, "PUBLIC.t", first.get(), 1), 1);
  // After a successful Add the manager holds the entry, so the unique_ptr must let go or the entry
  // would be deleted twice. A refused entry stays with its unique_ptr, which is why the later ones
  // are not released.
  first.release();
  auto second = ResourceEntry::Create("t.bmp");
  EXPECT_EQ(m.Add(RES_TEXTURE, "PUBLIC.t", second.get(), 1), 0);
  EXPECT_TRUE(log_.Has("添加资源错误,资源管理器中已存在名为[PUBLIC.t]的资源!"));
  EXPECT_NE(GetResource(RES_TEXTURE, "t"), 0u);  // loaded by Add's lookup

  auto odd = ResourceEntry::Create("x.bin");
  EXPECT_EQ(m.Add(static_cast<ResourceType>(7), "PUBLIC.x", odd.get(), 1), 0);
  EXPECT_TRUE(log_.Has("Resource type error! -> {PUBLIC.x}{x.bin}"));
  EXPECT_EQ(m.Add(RES_TEXTURE, "PUBLIC.n", nullptr, 0), 0);
  EXPECT_EQ(m.Exists(static_cast<ResourceType>(7), "PUBLIC.x"), 0);
  EXPECT_EQ(ResourceEntry::Create(std::string(260, 'x').c_str()), nullptr);
}

// A failed lookup must not remove the entry or remember the failure: once the file appears, the
// same name succeeds without being registered again.
TEST_F(ResourceTest, AnEntryWhoseLoadFailsStaysAndIsTriedAgain) {
  ASSERT_EQ(LoadXml("<resources><resource filename=\"later.bin\" resname=\"later\"/></resources>"), 1);
  EXPECT_EQ(GetResource(RES_UNKNOWN, "later"), 0u);
  EXPECT_TRUE(log_.Has("Can't find 'later.bin' from all packs."));
  work_.Write("later.bin", "now");
  EXPECT_NE(GetResource(RES_UNKNOWN, "later"), 0u);
}

TEST_F(ResourceTest, EntriesLoadFromMemoryAndKeepTheMarker) {
  auto bmp = image_fixtures::MakeBmp(24, 3, 2, image_fixtures::OpaquePattern);
  auto entry = ResourceEntry::Create("unused.bmp");
  // With a size the pointer is image data, and the entry's file name is replaced by the memory
  // marker; "unused.bmp" is never opened.
  ASSERT_EQ(entry->Load(RES_TEXTURE, "PUBLIC.m", bmp.data(), static_cast<std::uint32_t>(bmp.size())), 1);
  EXPECT_STREQ(entry->filename(), kMemoryResource);
  EXPECT_EQ(GetTextureWidth(static_cast<HTEXTURE>(entry->object()), 1), 3);
  // This entry was never added to the manager, so the test itself has to release each object it
  // loads.
  entry->ReleaseObject(RES_TEXTURE);
  // Without data a memory entry has nothing to load from.
  EXPECT_EQ(entry->Load(RES_TEXTURE, "PUBLIC.m", nullptr, 0), 0);
  WriteImage("named.bmp", 6, 1);
  // A pointer with size 0 is a file name, which is stored in place of the marker and gives the
  // entry a source to load from again.
  EXPECT_EQ(entry->Load(RES_TEXTURE, "PUBLIC.m", "named.bmp", 0), 1);
  EXPECT_STREQ(entry->filename(), "named.bmp");
  entry->ReleaseObject(RES_TEXTURE);
}

// LoadNext answers how many are still pending after the build, -1 on a failure and 0 when nothing
// is left. With four entries the calls give 3, 2, -1 and 0.
TEST_F(ResourceTest, LoadNextBuildsOnePerCallTexturesFirstAndDropsAFailedKind) {
  WriteImage("t1.bmp", 1, 1);
  WriteImage("t2.bmp", 1, 1);
  work_.Write("good.xml", "<animation><aniframe texture=\"t1\"/></animation>");
  ASSERT_EQ(LoadXml("<resources><texture filename=\"t2.bmp\" resname=\"t2\"/><texture filename=\"t1.bmp\" "
                    "resname=\"t1\"/><animation filename=\"empty.xml\" resname=\"a1\"/><animation "
                    "filename=\"good.xml\" resname=\"a2\"/></resources>"),
            1);
  // Written only after the description was read, which works because registering "a1" did not open
  // it.
  work_.Write("empty.xml", "");
  ResourceManager& m = Manager();
  EXPECT_EQ(m.LoadNext(), 3);
  EXPECT_NE(GetResource(RES_TEXTURE, "t1"), 0u);  // byte order: "PUBLIC.t1" first
  EXPECT_EQ(GetResource(RES_TEXTURE, "t2"), 0u);
  EXPECT_EQ(m.LoadNext(), 2);
  EXPECT_EQ(m.LoadNext(), -1);  // "PUBLIC.a1": an empty file is no animation
  EXPECT_TRUE(log_.Has("加载动画 PUBLIC.a1 时动画数据异常!")) << log_.Text();
  EXPECT_EQ(m.GetPendingCount(), 0u);
  // Its own file is good, but it was dropped together with "a1" when that failed.
  EXPECT_EQ(GetAnimation("a2"), nullptr);
  EXPECT_EQ(m.LoadNext(), 0);
}

// LoadAll's messages: a window of the loading thread sees the ones the loop did not take.
class LoadAllMessages : public ResourceTest {
 protected:
  // Leaves three textures and two animations pending, the total of 5 that the progress messages
  // carry.
  void SetUp() override {
    ResourceTest::SetUp();
    std::string xml = "<resources>";
    for (const char* t : {"t1", "t2", "t3"}) {
      WriteImage(std::string(t) + ".bmp", 1, 1);
      xml += std::string("<texture filename=\"") + t + ".bmp\" resname=\"" + t + "\"/>";
    }
    for (const char* a : {"a1", "a2"}) {
      work_.Write(std::string(a) + ".xml", "<animation><aniframe texture=\"t1\"/></animation>");
      xml += std::string("<animation filename=\"") + a + ".xml\" resname=\"" + a + "\"/>";
    }
    ASSERT_EQ(LoadXml(xml + "</resources>"), 1);
    // Discards messages recorded so far, so that a test sees only those of its own load.
    window_test::Log().Take();
  }

  static std::vector<std::pair<platform::WPARAM, platform::LPARAM>> Seen(platform::UINT message) {
    std::vector<std::pair<platform::WPARAM, platform::LPARAM>> seen;
    for (const window_test::Received& r : window_test::Log().Take({message})) seen.emplace_back(r.wParam, r.lParam);
    return seen;
  }
};

// The window's queue belongs to the owner thread, so the loading loop cannot take messages from it
// and posts at each step. Phase 1 says the window exists, phase 2 that loading has ended; the
// owner dispatches nothing until then, and the messages wait in posting order.
TEST_F(LoadAllMessages, AWindowOfAnotherThreadGetsEveryProgressStep) {
  constexpr platform::UINT kMessage = 1124;
  platform::HWND window = nullptr;
  std::atomic<int> phase{0};
  std::thread owner([&] {
    window = window_test::MakeMessageWindow();
    phase = 1;
    while (phase != 2) std::this_thread::yield();
    window_test::DrainQueue();
    platform::DestroyWindow(window);
  });
  while (phase != 1) std::this_thread::yield();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(LoadAllResources(window, kMessage), 1);
  phase = 2;
  owner.join();
  using P = std::pair<platform::WPARAM, platform::LPARAM>;
  std::vector<P> expected = {{RESLOAD_START, 0}};
  // The low word is the total and the high word the number built before the step, so it runs from
  // 0 to 4. There is no 5 of 5; DONE marks the end.
  for (unsigned built = 0; built < 5; ++built) expected.emplace_back(RESLOAD_PROGRESS, platform::MAKELPARAM(5, built));
  expected.emplace_back(RESLOAD_DONE, 0);
  EXPECT_EQ(Seen(kMessage), expected);
}

// Here the loading thread owns the window, so each step first takes one waiting message and posts
// progress only if there was none. Of the five steps only 1 and 3 post, and step 4 takes the last
// progress message.
TEST_F(LoadAllMessages, AStepThatDispatchesAWaitingMessagePostsNothing) {
  constexpr platform::UINT kMessage = platform::WM_USER + 1;
  platform::HWND window = window_test::MakeMessageWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(LoadAllResources(window, kMessage), 1);
  // DONE is posted after the last step and is still queued, so it has to be dispatched before the
  // window goes away or it would not be recorded.
  window_test::DrainQueue();
  platform::DestroyWindow(window);
  // Step 0 takes START, step 1 posts, step 2 takes that, and so on.
  using P = std::pair<platform::WPARAM, platform::LPARAM>;
  std::vector<P> expected = {{RESLOAD_START, 0},
                             {RESLOAD_PROGRESS, platform::MAKELPARAM(5, 1)},
                             {RESLOAD_PROGRESS, platform::MAKELPARAM(5, 3)},
                             {RESLOAD_DONE, 0}};
  EXPECT_EQ(Seen(kMessage), expected);
}

TEST_F(LoadAllMessages, NothingIsPostedWithoutAWindowOrWithAnIdOfWmUserOrBelow) {
  platform::HWND window = window_test::MakeMessageWindow();
  ASSERT_NE(window, nullptr);
  ResourceManager& m = Manager();
  // Builds one of the five, leaving four for the LoadAll without a window, which must do the same
  // work silently.
  EXPECT_EQ(m.LoadNext(), 4);
  EXPECT_EQ(m.LoadAll(nullptr, 1124), 1);
  EXPECT_EQ(window_test::DrainQueue(), 0);
  EXPECT_NE(GetAnimation("a2"), nullptr);
  // Nothing is pending now; START and DONE would still be posted to a window that may have them.
  EXPECT_EQ(m.LoadAll(window, platform::WM_USER), 1);
  EXPECT_EQ(window_test::DrainQueue(), 0);
  EXPECT_EQ(m.LoadAll(window, platform::WM_USER + 1), 1);
  EXPECT_EQ(window_test::DrainQueue(), 2);
  platform::DestroyWindow(window);
}

TEST_F(LoadAllMessages, AFailingTextureEndsTheLoadAfterRESLOAD_FAILED) {
  // Replaces a file already registered with a bare GIF signature and no image behind it, so the
  // failure comes in the build, after t1 and before t3.
  work_.Write("t2.bmp", "GIF89a");
  platform::HWND window = window_test::MakeMessageWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(LoadAllResources(window, 2000), 0);
  window_test::DrainQueue();
  platform::DestroyWindow(window);
  std::vector<std::pair<platform::WPARAM, platform::LPARAM>> seen = Seen(2000);
  // Guards the call to back() below, which is undefined on an empty vector.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().first, RESLOAD_FAILED);
  EXPECT_NE(GetResource(RES_TEXTURE, "t1"), 0u);
  EXPECT_EQ(GetResource(RES_TEXTURE, "t3"), 0u);
  // The failed t2 and the unbuilt t3 are gone from the pending entries; the two animations remain.
  EXPECT_EQ(Manager().GetPendingCount(), 2u);
}

}  // namespace
