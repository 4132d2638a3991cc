/*
 * Runs the real launcher program through the shell and checks the shared memory block it hands to
 * a client. A shell script stands in for the client: it gets the block's name as its argument and
 * copies the block into a temporary directory, because the block is gone once the launcher
 * returns. The tests then read fields out of that copy at fixed offsets. Leftovers are found by
 * comparing the launcher blocks under /dev/shm with a set taken before the first launch.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <thread>

#include "platform/shared_data/zds_interface.h"
#include "tests/support/program_modules.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ProgramDir;

// Runs the launcher with args and answers its exit status.
int Launch(const std::string& args) {
  // Standard error is dropped, so the refusals the tests provoke do not clutter the output. A
  // shell that does not exit normally gives -1, which no expected status equals.
  int status = std::system((ProgramDir() + "/launcher " + args + " 2>/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The launcher's blocks: "sh-launch-" and 32 hexadecimal digits.
std::set<std::string> LaunchBlocks() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm")) {
    const std::string name = entry.path().filename().string();
    // The prefix is 10 characters long, so a whole name has 10 + 32 = 42 and the digit check
    // starts at index 10.
    const bool hex = name.size() == 42 && name.find_first_not_of("0123456789abcdef", 10) == std::string::npos;
    if (name.rfind("sh-launch-", 0) == 0 && hex) names.insert(name);
  }
  return names;
}

// True when every launcher block there is now was there before. Tests run side by side, so
// the blocks of launchers that other tests run come and go meanwhile: they get time to go,
// a block left behind stays.
bool NoBlockLeftSince(const std::set<std::string>& before) {
  // 50 looks, 100 ms apart, give the blocks of other tests about 5 seconds to go.
  for (int attempt = 0; attempt < 50; ++attempt) {
    const std::set<std::string> now = LaunchBlocks();
    // std::includes needs sorted ranges, which std::set gives. Blocks that were there before and
    // have gone since do no harm; one new name makes it false.
    if (std::includes(before.begin(), before.end(), now.begin(), now.end())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// Reads four bytes as a little-endian number, highest byte first: 94 02 00 00 gives 0x294 = 660.
// The cast to unsigned char keeps bytes from 0x80 up from being sign-extended. The caller makes
// sure that at + 3 lies within the string.
std::uint32_t U32At(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

TEST(LauncherTest, ClientFindsTheBlockUnderItsTokenAndTheBlockGoesAfterwards) {
  test_support::TempDir dir;
  // The client stand-in records what it was given and what it found.
  dir.Write("client.sh",
            "#!/bin/sh\n"
            "printf '%s\\n' \"$#\" \"$1\" > " + dir.File("args") + "\n"
            "cat \"/dev/shm/$1\" > " + dir.File("block") + "\n"
            "stat -c %a \"/dev/shm/$1\" > " + dir.File("mode") + "\n"
            "exit 7\n");
  std::filesystem::permissions(dir.File("client.sh"), std::filesystem::perms::owner_all);
  dir.Write("credential", "s3cret\n");
  const std::set<std::string> before = LaunchBlocks();
  // The user id is 2^32 + 2, too large for 32 bits, so that both halves show up in the block: 1 at
  // offset 76 and 2 at offset 80, the high half first.
  int status = Launch("--client " + dir.File("client.sh") +
                      " --port 6010 --user-id 4294967298 --login-value 99 --credential-file " + dir.File("credential") +
                      " --title '\xE6\xA2\xAD\xE5\x93\x88' --room R1");
  EXPECT_EQ(status, 7) << "the client's status";

  std::istringstream args(dir.Read("args"));
  std::string count, token;
  args >> count >> token;
  EXPECT_EQ(count, "1") << "the client gets exactly the token";
  EXPECT_EQ(token.rfind("sh-launch-", 0), 0u);
  EXPECT_TRUE(platform::IsValidBlockName(token.c_str()));
  EXPECT_EQ(dir.Read("mode"), "600\n");

  std::string block = dir.Read("block");
  // Stops the test on a wrong size, since the checks below read at offsets up to 532.
  ASSERT_EQ(block.size(), 660u);
  EXPECT_EQ(U32At(block, 0), 660u);
  // No --host was given, so this is the launcher's default.
  EXPECT_STREQ(block.c_str() + 8, "127.0.0.1");
  EXPECT_STREQ(block.c_str() + 40, "6010");
  EXPECT_EQ(U32At(block, 72), 99u);
  EXPECT_EQ(U32At(block, 76), 1u);
  EXPECT_EQ(U32At(block, 80), 2u);
  EXPECT_STREQ(block.c_str() + 84, "s3cret");
  EXPECT_STREQ(block.c_str() + 404, "梭哈") << "the title is stored as GBK";
  EXPECT_STREQ(block.c_str() + 532, "R1");

  // The script could still read the block, yet it is gone here: the launcher removes it after the
  // client has run, not before.
  EXPECT_FALSE(std::filesystem::exists("/dev/shm/" + token));
  EXPECT_TRUE(NoBlockLeftSince(before));
}

TEST(LauncherTest, RefusesIncompleteOrOverlongOptionsAndCleansUpAfterAFailedStart) {
  const std::set<std::string> before = LaunchBlocks();
  EXPECT_EQ(Launch("--port 1"), 2);
  EXPECT_EQ(Launch("--client /bin/true"), 2);
  EXPECT_EQ(Launch("--client /bin/true --port 70000"), 2);
  // The host field runs from offset 8 to the port at 40, which is 32 bytes, so 32 characters would
  // leave no room for the ending zero.
  EXPECT_EQ(Launch("--client /bin/true --port 1 --host " + std::string(32, 'h')), 2);
  EXPECT_EQ(Launch("--client /bin/true --port 1 --credential s3cret"), 2) << "never on the command line";
  EXPECT_EQ(Launch("--client /bin/true --port 1 --credential-file /no/such/file"), 2);
  EXPECT_EQ(Launch("--client /bin/true --port 1 --bogus x"), 2);
  // Here the options are good and only the start of the client fails, which has its own status,
  // 127, apart from the 2 for bad options.
  EXPECT_EQ(Launch("--client /no/such/client --port 1"), 127);
  EXPECT_EQ(Launch("--client /bin/true --port 1"), 0);
  EXPECT_TRUE(NoBlockLeftSince(before));
}

TEST(LauncherTest, ReadsTheCredentialFromStandardInputWithinItsField) {
  test_support::TempDir dir;
  dir.Write("client.sh", "#!/bin/sh\ncat \"/dev/shm/$1\" > " + dir.File("block") + "\n");
  std::filesystem::permissions(dir.File("client.sh"), std::filesystem::perms::owner_all);
  // One line ending is cut off before the length is checked: 32 characters and a newline still
  // fit, 33 characters are refused.
  struct Case {
    std::string input;
    int status;
    std::string stored;
  } cases[] = {
      {"printf 'pass word\\r\\n'", 0, "pass word"},
      {"printf " + std::string(32, 'c'), 0, std::string(32, 'c')},
      {"printf " + std::string(32, 'c') + "'\\n'", 0, std::string(32, 'c')},
      {"printf " + std::string(33, 'c'), 2, ""},
      {"printf ''", 0, ""},
  };
  for (const Case& c : cases) {
    // Without this, a run whose client never wrote the file would be compared with the block of
    // the case before.
    std::filesystem::remove(dir.File("block"));
    // A pipeline answers with the status of its last command, so this is the launcher's status and
    // not printf's.
    int status = std::system((c.input + " | " + ProgramDir() + "/launcher --client " + dir.File("client.sh") +
                              " --port 1 --credential-file - 2>/dev/null")
                                 .c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.input;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.input;
    if (c.status != 0) continue;
    std::string block = dir.Read("block");
    ASSERT_EQ(block.size(), 660u) << c.input;
    // Compares the whole field, padding included: "pass word" is 9 characters and must be followed
    // by 23 zero bytes. A credential of 32 characters fills the field with no ending zero, so
    // reading it as a C string would run on.
    EXPECT_EQ(block.substr(84, 32), c.stored + std::string(32 - c.stored.size(), '\0')) << c.input;
  }
}

}  // namespace
