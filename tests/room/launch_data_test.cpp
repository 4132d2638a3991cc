#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/runtime.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/shared_data/zds_interface.h"
#include "room/launch_data.h"
#include "room/shared_block.h"
#include "tests/support/program_modules.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ProgramDir;
using test_support::SharedDataModulePath;
using test_support::SharedDataStore;

// The size is left unset because the writer stores it. The low id half has its top bit set to
// catch sign extension, and the credential fills its 32 bytes with no terminator, so it must be
// compared with memcmp.
LaunchData Sample() {
  LaunchData d;
  std::strcpy(d.host, "127.0.0.1");
  std::strcpy(d.port, "6010");
  d.loginValue = 0x11223344;
  d.userIdHigh = 7;
  d.userIdLow = 0x80000001;
  std::memcpy(d.credential, "0123456789abcdef0123456789abcdef", 32);
  std::strcpy(d.windowTitle, "梭哈 - 测试");
  std::strcpy(d.roomName, "新手房");
  return d;
}

// Reads four bytes lowest first, so 44 33 22 11 gives 0x11223344 whatever the host's byte order or
// the pointer's alignment. The casts come before the shifts because a top byte of 0x80 or more
// would not fit a signed int.
std::uint32_t U32At(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[3]) << 24;
}

TEST(LaunchDataTest, WireFormHasTheFixedOffsets) {
  std::uint8_t bytes[LaunchData::kSize];
  // The filler makes bytes that the encoder leaves untouched visible; the gaps checked below must
  // come out as zero.
  std::memset(bytes, 0xEE, sizeof bytes);
  LaunchData d = Sample();
  d.size = 660;
  EncodeLaunchData(d, bytes);
  EXPECT_EQ(U32At(bytes), 660u);
  EXPECT_EQ(U32At(bytes + 4), 0u);
  EXPECT_STREQ(reinterpret_cast<char*>(bytes + 8), "127.0.0.1");
  EXPECT_STREQ(reinterpret_cast<char*>(bytes + 40), "6010");
  EXPECT_EQ(U32At(bytes + 72), 0x11223344u);
  EXPECT_EQ(U32At(bytes + 76), 7u);
  EXPECT_EQ(U32At(bytes + 80), 0x80000001u);
  EXPECT_EQ(std::memcmp(bytes + 84, d.credential, 32), 0);
  // The credential ends at 84 + 32 = 116 and the title starts at 404. The title and the room name
  // take 128 bytes each: 404 + 128 = 532, and 532 + 128 = 660.
  for (int i = 116; i < 404; ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_STREQ(reinterpret_cast<char*>(bytes + 404), "梭哈 - 测试");
  EXPECT_STREQ(reinterpret_cast<char*>(bytes + 532), "新手房");

  LaunchData back;
  DecodeLaunchData(bytes, &back);
  EXPECT_EQ(back.size, 660u);
  EXPECT_STREQ(back.host, d.host);
  EXPECT_STREQ(back.port, d.port);
  EXPECT_EQ(back.loginValue, d.loginValue);
  EXPECT_EQ(back.userIdHigh, d.userIdHigh);
  EXPECT_EQ(back.userIdLow, d.userIdLow);
  EXPECT_EQ(std::memcmp(back.credential, d.credential, 32), 0);
  EXPECT_STREQ(back.windowTitle, d.windowTitle);
  EXPECT_STREQ(back.roomName, d.roomName);
}

// A text keeps one byte less than its field, for the terminator: 31 of 32, or 127 of 128. In the
// host field the 31st byte is a lead byte whose partner no longer fits, so both go and 30 letters
// remain.
TEST(LaunchDataTest, TextsAreReadWithinTheirFields) {
  std::uint8_t bytes[LaunchData::kSize];
  std::memset(bytes, 'h', sizeof bytes);  // no terminator anywhere
  // The last byte the host field can keep is the lead byte of a double-byte character.
  bytes[8 + 30] = 0xB0;
  bytes[8 + 31] = 0xA1;
  LaunchData d;
  DecodeLaunchData(bytes, &d);
  EXPECT_EQ(std::string(d.host), std::string(30, 'h'));
  EXPECT_EQ(std::string(d.port), std::string(31, 'h'));
  EXPECT_EQ(std::string(d.windowTitle), std::string(127, 'h'));
  EXPECT_EQ(std::string(d.roomName), std::string(127, 'h'));
  EXPECT_EQ(d.credential[31], 'h') << "the credential is a block, not a text";
}

// Looks at the object's raw bytes and not at its fields, so padding must be zero as well.
TEST(LaunchDataTest, WipeClearsEveryField) {
  LaunchData d = Sample();
  d.Wipe();
  const auto* raw = reinterpret_cast<const std::uint8_t*>(&d);
  for (std::size_t i = 0; i < sizeof d; ++i) ASSERT_EQ(raw[i], 0) << i;
}

class SharedBlockTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(SharedDataStore(), nullptr) << SharedDataModulePath();
    // A random token keeps runs that happen at the same time from meeting in the same block.
    token_ = "sh-launch-test-" + std::to_string(std::random_device{}());
  }
  void TearDown() override { SharedDataStore()->Remove(token_.c_str()); }

  std::string token_;
};

// Writer and reader are separate objects, so the record can only pass between them through the
// named block. After Clear the reader hands out an empty record, and after Unload it can no longer
// read.
TEST_F(SharedBlockTest, LaunchRecordGoesThroughSharedMemory) {
  SharedBlock writer;
  ASSERT_EQ(writer.Load(SharedDataModulePath().c_str()), 1);
  LaunchData d = Sample();
  writer.CopyIn(&d);
  ASSERT_EQ(writer.Write(token_.c_str()), 1);

  SharedBlock reader;
  ASSERT_EQ(reader.Load(SharedDataModulePath().c_str()), 1);
  ASSERT_EQ(reader.Read(token_.c_str()), 1);
  LaunchData got;
  EXPECT_EQ(reader.CopyOut(&got), 1);
  EXPECT_EQ(got.size, 660u) << "the writer stores the size";
  EXPECT_STREQ(got.host, "127.0.0.1");
  EXPECT_EQ(got.userIdLow, 0x80000001u);
  EXPECT_STREQ(got.windowTitle, "梭哈 - 测试");

  EXPECT_EQ(reader.Clear(), 1);
  reader.CopyOut(&got);
  EXPECT_EQ(got.host[0], 0);
  EXPECT_EQ(reader.Unload(), 1);
  EXPECT_EQ(reader.Read(token_.c_str()), 0) << "nothing to read through once unloaded";
}

TEST_F(SharedBlockTest, BlocksOfAnotherSizeAreRefused) {
  // One byte below and one above the right size show that the comparison is exact and not just a
  // minimum.
  for (std::uint32_t size : {659u, 661u, 1u}) {
    SCOPED_TRACE(size);
    std::int32_t h = SharedDataStore()->Create(token_.c_str(), size, 0);
    ASSERT_GE(h, 0);
    // Closing the handle does not remove the block. It stays available under its name until
    // Remove, which also frees the token for the next size.
    SharedDataStore()->Close(h);
    SharedBlock block;
    ASSERT_EQ(block.Load(SharedDataModulePath().c_str()), 1);
    EXPECT_EQ(block.Read(token_.c_str()), 0);
    EXPECT_EQ(block.Write(token_.c_str()), 0);
    SharedDataStore()->Remove(token_.c_str());
  }
}

TEST_F(SharedBlockTest, MissingOrWorldWritableBlockAndBadTokensAreRefused) {
  SharedBlock block;
  ASSERT_EQ(block.Load(SharedDataModulePath().c_str()), 1);
  EXPECT_EQ(block.Read(token_.c_str()), 0);

  std::int32_t h = SharedDataStore()->Create(token_.c_str(), LaunchData::kSize, 0);
  ASSERT_GE(h, 0);
  SharedDataStore()->Close(h);
  // The successful read shows that the block itself is in order, so the refusal below can only
  // come from the changed permission.
  ASSERT_EQ(block.Read(token_.c_str()), 1);
  // On Linux, shared memory objects appear as files in /dev/shm, which lets the test change the
  // permissions of this one.
  std::filesystem::permissions("/dev/shm/" + token_, std::filesystem::perms::others_write,
                               std::filesystem::perm_options::add);
  EXPECT_EQ(block.Read(token_.c_str()), 0);

  const char* bad[] = {"", ".sh", "../shm/x", "a b", "\"quoted\"", "tok/en", "tok~en"};
  for (const char* token : bad) EXPECT_EQ(block.Read(token), 0) << token;
  EXPECT_EQ(block.Read(std::string(201, 'a').c_str()), 0);
  EXPECT_EQ(block.Read(nullptr), 0);
}

// A failed Load leaves the object unloaded but usable: Read answers 0, and a later Load with the
// right path succeeds. libm can be opened as a library, so that case fails only at the interface.
TEST(SharedBlockLoadTest, NeedsTheModuleAndItsInterface) {
  SharedBlock block;
  EXPECT_EQ(block.Load((ProgramDir() + "/../../no-such/Shared.dll").c_str()), 0);
  EXPECT_EQ(block.Load("libm.so.6"), 0) << "a library without ZDSInterface";
  EXPECT_EQ(block.Read("anything"), 0);
  EXPECT_EQ(block.Load(SharedDataModulePath().c_str()), 1);
}

std::vector<std::string> g_boxes;

int RecordBox(const char* text, const char*, platform::UINT) {
  g_boxes.push_back(text);
  return platform::IDOK;
}

// A program folder two levels below a temporary root, with the log open in it.
class ReadLaunchDataTest : public SharedBlockTest {
 protected:
  void SetUp() override {
    SharedBlockTest::SetUp();
    char program[4096] = {};
    // The program path is global to the process. It is kept here so that TearDown can put it back
    // for later tests.
    if (platform::GetModuleFileName(nullptr, program, sizeof program) > 0) savedProgram_ = program;
    std::filesystem::create_directories(dir_.File("a/b"));
    platform::SetProgramFile(dir_.File("a/b/ShowHand").c_str());
    ASSERT_EQ(SetWorkPath(dir_.File("a/b").c_str()), 1);
    ASSERT_EQ(CreateLogger("launch", 0, 0), 1);
    g_boxes.clear();
    platform::SetMessageBoxHook(&RecordBox);
  }
  void TearDown() override {
    platform::SetMessageBoxHook(nullptr);
    EngineShutdown(nullptr);
    SetWorkPath("");
    platform::SetProgramFile(savedProgram_.c_str());
    SharedBlockTest::TearDown();
  }
  // Links the built module into the temporary tree; the path is relative to the temporary root.
  void PlaceModule(const std::string& where) {
    std::filesystem::create_symlink(ProgramDir() + "/Shared.so", dir_.File(where));
  }
  // The writer is gone when this returns, but the block remains under the token for ReadLaunchData
  // to find. An ASSERT failing in here ends only this helper, not the test that called it.
  void MakeBlock() {
    SharedBlock writer;
    ASSERT_EQ(writer.Load(SharedDataModulePath().c_str()), 1);
    LaunchData d = Sample();
    writer.CopyIn(&d);
    ASSERT_EQ(writer.Write(token_.c_str()), 1);
  }
  // The path is quoted, as it may contain spaces, and the token follows as the next argument.
  std::string CommandLine() const { return "\"" + dir_.File("a/b/ShowHand") + "\" " + token_; }

  test_support::TempDir dir_;
  std::string savedProgram_;
};

// Without a token there is nothing to look up. A lone program path and an empty line are treated
// alike, with one box for each call.
TEST_F(ReadLaunchDataTest, ProgramPathAloneIsAnIncompleteCommandLine) {
  SharedBlock shared;
  LaunchData d;
  EXPECT_FALSE(ReadLaunchData(("\"" + dir_.File("a/b/ShowHand") + "\"").c_str(), &shared, &d));
  EXPECT_FALSE(ReadLaunchData("", &shared, &d));
  EXPECT_EQ(g_boxes, (std::vector<std::string>{"错误 : 命令行数据不完整!", "错误 : 命令行数据不完整!"}));
}

// The block exists here, so the missing module is the only cause left for the failure.
TEST_F(ReadLaunchDataTest, MissingModuleIsReported) {
  MakeBlock();
  SharedBlock shared;
  LaunchData d;
  EXPECT_FALSE(ReadLaunchData(CommandLine().c_str(), &shared, &d));
  EXPECT_EQ(g_boxes, (std::vector<std::string>{"错误 : 初始化动态数据失败!"}));
}

// The first pass has the module only in the program folder, a/b. The second adds it at the root,
// two levels up, with the first link still in place. A new SharedBlock in each pass ensures that
// the module is really loaded again.
TEST_F(ReadLaunchDataTest, ModuleIsFoundTwoFoldersUpOrElseInTheProgramFolder) {
  MakeBlock();
  for (const char* where : {"a/b/Shared.so", "Shared.so"}) {
    SCOPED_TRACE(where);
    PlaceModule(where);
    SharedBlock shared;
    LaunchData d;
    ASSERT_TRUE(ReadLaunchData(CommandLine().c_str(), &shared, &d));
    EXPECT_STREQ(d.host, "127.0.0.1");
    EXPECT_STREQ(d.roomName, "新手房");
  }
  EXPECT_TRUE(g_boxes.empty());
}

// A block the reader refuses ends the start with a log line that says why, and no box: the
// block comes from outside. The token itself stays out of the log.
TEST_F(ReadLaunchDataTest, ARefusedBlockIsLoggedWithItsReasonWithoutABox) {
  PlaceModule("a/b/Shared.so");
  const struct {
    const char* name;
    int size;           // of the block made under the token; 0: none
    bool othersWrite;   // the block's mode lets others write it
    bool badToken;
    const char* reason;
  } cases[] = {
      {"no block", 0, false, false, "there is no launch block under the token"},
      {"a token that is no block name", 0, false, true, "the launch token is no block name"},
      {"a block of another size", 659, false, false, "the launch block holds 659 bytes, not 660"},
      {"a block others may write", 660, true, false, "the launch block is another user's or others may write it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.size > 0) {
      std::int32_t h = SharedDataStore()->Create(token_.c_str(), static_cast<std::uint32_t>(c.size), 0);
      ASSERT_GE(h, 0);
      SharedDataStore()->Close(h);
    }
    if (c.othersWrite) {
      std::filesystem::permissions("/dev/shm/" + token_, std::filesystem::perms::others_write,
                                   std::filesystem::perm_options::add);
    }
    SharedBlock shared;
    LaunchData d;
    const std::string commandLine = c.badToken ? "prog \"../../dev/shm/" + token_ + "\"" : CommandLine();
    EXPECT_FALSE(ReadLaunchData(commandLine.c_str(), &shared, &d));
    const std::string log = dir_.Read("a/b/launch~0.log");
    EXPECT_NE(log.find(std::string("] Can't read the launch data: ") + c.reason + "!\r\n\r"), std::string::npos) << log;
    EXPECT_EQ(log.find(token_), std::string::npos) << log;
    SharedDataStore()->Remove(token_.c_str());
  }
  EXPECT_TRUE(g_boxes.empty());
}

}  // namespace
