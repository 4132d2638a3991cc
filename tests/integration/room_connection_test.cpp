// The real program, started by the launcher as the platform starts it, against the local
// room server on 127.0.0.1: the start of a connection byte by byte, the keep-alive, and what
// the program does when the server cannot be reached or drops the connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/program_modules.h"
#include "tests/support/temp_dir.h"
#include "tools/room_server/room_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using test_support::ChildOptions;
using test_support::ChildResult;

// Packet types as the server records them. The hello, its acknowledgement, the game id and the
// login must arrive in that order.
constexpr std::uint16_t kHello = 1, kKeepAlive = 2, kHelloAck = 11, kGameId = 113, kLogin = 11100;
constexpr std::uint32_t kGameVersion = 120081117;
// The high half is 3 and the low half has its top bit set, so a client that treats the low half as
// signed and extends it would spoil the high half. In the login the two travel as separate words,
// 3 and 0x80000009.
constexpr std::uint64_t kUserId = (std::uint64_t{3} << 32) | 0x80000009u;
constexpr std::uint32_t kLoginValue = 4242;
const char kCredential[] = "integration-credential";

// Lowest byte first: 4242 is 0x1092 and becomes {0x92, 0x10, 0, 0}.
Bytes U32(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }

// A program folder of its own for each test (the program writes its log there): the
// executable linked in, everything else the build laid out linked to.
class RoomConnection : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(test_support::NetLibraryFactory(), nullptr) << "network library not found";
    std::string from = test_support::ProgramDir() + "/";
    for (const auto& entry : fs::directory_iterator(from)) {
      std::string name = entry.path().filename().string();
      // Logs in the build's folder are left out: a link to one would make Log() read another run's
      // lines, and the program write into that folder.
      if (name.find(".log") != std::string::npos) continue;
      std::error_code error;
      // A symbolic link would resolve back to the build's folder; a hard link gives the executable
      // a real path inside dir_. Hard links cannot cross file systems, so a failure falls back to
      // a copy.
      if (name == "ShowHand") {
        fs::create_hard_link(entry.path(), dir_.File(name), error);
        if (error) fs::copy_file(entry.path(), dir_.File(name));
      } else {
        fs::create_symlink(entry.path(), dir_.File(name));
      }
    }
    dir_.Write("credential", kCredential);
  }

  // Starts the program through the launcher against port; the options bound its time and
  // may replace the headless environment.
  ChildResult Run(std::int32_t port, ChildOptions options) {
    for (std::string entry : {"SH_HEADLESS=1", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "LD_LIBRARY_PATH="}) {
      // The name keeps its '=', so only an entry for exactly that variable counts as given. An
      // entry with an empty value counts too, which lets a test switch a default off.
      const std::string name = entry.substr(0, entry.find('=') + 1);
      const bool given = std::any_of(options.env.begin(), options.env.end(),
                                     [&](const std::string& e) { return e.rfind(name, 0) == 0; });
      if (!given) options.env.push_back(entry);
    }
    std::string bin = test_support::ProgramDir() + "/";
    return test_support::RunChild({bin + "launcher", "--client", dir_.File("ShowHand"), "--host", "127.0.0.1",
                                   "--port", std::to_string(port), "--user-id", std::to_string(kUserId),
                                   "--login-value", std::to_string(kLoginValue), "--credential-file",
                                   dir_.File("credential"), "--room", "R"},
                                  options);
  }

  std::string Log() const { return dir_.Read("ShowHand~0.log"); }

  test_support::TempDir dir_;
};

// The login's 44 bytes: the 22 characters of the credential padded with zeros to 32, then three
// words, the user id's high half, its low half and the login value. The high half goes first
// although the bytes within each word run lowest first.
Bytes ExpectedLogin() {
  Bytes login(32, 0);
  std::memcpy(login.data(), kCredential, std::strlen(kCredential));
  for (std::uint32_t word : {std::uint32_t(kUserId >> 32), std::uint32_t(kUserId), kLoginValue}) {
    Bytes w = U32(word);
    login.insert(login.end(), w.begin(), w.end());
  }
  return login;
}

TEST_F(RoomConnection, StartsWithHelloKeyGameIdAndLoginUnderEachKeyLength) {
  for (std::size_t keyLength : {16u, 24u, 32u}) {
    RoomServerOptions options;
    options.sessionKey.resize(keyLength);
    // The last byte of the longest key is 0xA0 + 31 * 3 = 253, so no value wraps and all bytes of
    // a key differ.
    for (std::size_t i = 0; i < keyLength; ++i) options.sessionKey[i] = std::uint8_t(0xA0 + i * 3);
    RoomServer server(test_support::NetLibraryFactory(), options);
    ASSERT_TRUE(server.Start());
    ChildOptions child;
    child.timeoutMs = 30000;
    // Polled while the program runs, hence the zero wait. The keep-alive follows the login, so
    // once it is there the packets checked below have arrived and the program can be stopped.
    child.terminateWhen = [&] { return server.WaitForPacket(kKeepAlive, 1, 0ms); };
    ChildResult result = Run(server.port(), child);
    ASSERT_TRUE(server.WaitForPacket(kLogin, 1, 0ms)) << keyLength << "\n" << result.output << Log();

    std::vector<ReceivedPacket> got = server.Received();
    // At least four, since the keep-alive may be recorded as well; the check also guards the
    // indexing below.
    ASSERT_GE(got.size(), 4u) << keyLength;
    EXPECT_EQ(got[0].type, kHello);
    EXPECT_EQ(got[0].payload, U32(1));
    EXPECT_EQ(got[1].type, kHelloAck);
    EXPECT_TRUE(got[1].payload.empty());
    EXPECT_EQ(got[2].type, kGameId);
    EXPECT_EQ(got[2].payload, U32(kGameVersion)) << keyLength << ": read under the new key";
    EXPECT_EQ(got[3].type, kLogin);
    EXPECT_EQ(got[3].payload, ExpectedLogin()) << keyLength;
    EXPECT_EQ(Log().find(kCredential), std::string::npos) << "the credential is never logged";
  }
}

TEST_F(RoomConnection, SendsTheFirstKeepAliveAsSoonAsThePlayerHasEntered) {
  RoomServer server(test_support::NetLibraryFactory(), {});
  ASSERT_TRUE(server.Start());
  ChildOptions child;
  child.timeoutMs = 30000;
  child.terminateWhen = [&] { return server.WaitForPacket(kKeepAlive, 1, 0ms); };
  ChildResult result = Run(server.port(), child);
  ReceivedPacket login, keepAlive;
  ASSERT_TRUE(server.WaitForPacket(kLogin, 1, 0ms, &login)) << result.output;
  ASSERT_TRUE(server.WaitForPacket(kKeepAlive, 1, 0ms, &keepAlive)) << result.output;
  EXPECT_EQ(keepAlive.payload, (Bytes{1, 0}));
  // Both times are taken from the received packets, so the program's start does not count.
  EXPECT_LT(keepAlive.at - login.at, 5s) << "not a minute later";
}

// The auto-close countdown of ten seconds (its lines go to the chat view), then a clean end
// with the program's release in its log.
void ExpectCountdownAndCleanEnd(const ChildResult& result, std::chrono::steady_clock::duration took,
                                const std::string& log) {
  ASSERT_TRUE(result.exited) << result.output;
  EXPECT_EQ(result.exitCode, 0) << result.output;
  // Both callers start the clock before the countdown begins, so the upper bound leaves room for
  // what comes ahead of it.
  EXPECT_GE(took, 9s);
  EXPECT_LT(took, 20s);
  EXPECT_NE(log.find("] Successful release."), std::string::npos) << log;
}

TEST_F(RoomConnection, ARefusedConnectionEndsTheProgramAfterTenSeconds) {
  std::int32_t port;
  {
    // The server lives only in this block: it obtains a port that was free, and its end leaves
    // nobody listening there.
    RoomServer gone(test_support::NetLibraryFactory(), {});
    ASSERT_TRUE(gone.Start());
    port = gone.port();
  }
  ChildOptions child;
  // Twice the longest time accepted, so a late end still shows up as a measured time. Without
  // terminateWhen the program has to end by itself.
  child.timeoutMs = 40000;
  auto start = std::chrono::steady_clock::now();
  ChildResult result = Run(port, child);
  ExpectCountdownAndCleanEnd(result, std::chrono::steady_clock::now() - start, Log());
}

TEST_F(RoomConnection, AConnectionTheServerDropsEndsTheProgramAfterTenSeconds) {
  RoomServerOptions options;
  std::string error;
  ASSERT_TRUE(ParseRoomScript("200 close\n", &options.script, &error)) << error;
  RoomServer server(test_support::NetLibraryFactory(), options);
  ASSERT_TRUE(server.Start());
  ChildOptions child;
  child.timeoutMs = 40000;
  ChildResult result = Run(server.port(), child);
  // Taken before the server is questioned, so only the program's own time is measured, from its
  // login on.
  auto ended = std::chrono::steady_clock::now();
  ASSERT_TRUE(server.WaitSessionsEnded(1, 0ms));
  ReceivedPacket login;
  ASSERT_TRUE(server.WaitForPacket(kLogin, 1, 0ms, &login)) << result.output;
  ExpectCountdownAndCleanEnd(result, ended - login.at, Log());
}

// A display number no X server holds now: neither its lock file nor its socket exists.
std::string StaleDisplay() {
  for (int n = 90;; ++n) {
    const std::string number = std::to_string(n);
    // Either trace is enough to pass a number over; with both absent for 90 the answer is ":90".
    if (!fs::exists("/tmp/.X" + number + "-lock") && !fs::exists("/tmp/.X11-unix/X" + number)) return ":" + number;
  }
}

TEST_F(RoomConnection, AClientWhoseDisplayCannotBeOpenedFailsWithoutJoiningTheRoom) {
  RoomServer server(test_support::NetLibraryFactory(), {});
  ASSERT_TRUE(server.Start());
  const std::string display = StaleDisplay();
  ChildOptions child;
  child.timeoutMs = 30000;
  // The hello is the first packet of a connection, so its arrival alone already decides against
  // the client.
  child.terminateWhen = [&] { return server.WaitForPacket(kHello, 1, 0ms); };
  // No driver asked for: the client must not fall back to a window nobody sees.
  child.env = {"DISPLAY=" + display, "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
  // The empty SDL_VIDEODRIVER counts as given in Run, which therefore does not add the offscreen
  // driver.
  ChildResult result = Run(server.port(), child);
  ASSERT_TRUE(result.exited) << result.output;
  const std::string log = Log();
  const std::size_t named = log.find("] Can't open display " + display + "!\r\n\r");
  const std::size_t window = log.find("] Can't create window ");
  ASSERT_NE(named, std::string::npos) << log;
  EXPECT_LT(named, window) << log;
  EXPECT_NE(log.find("] Can't create framework interfaces!\r\n\r"), std::string::npos) << log;
  EXPECT_EQ(log.find("CommandLine:"), std::string::npos) << "the room frame was never built\n" << log;
  // The program has ended by now, so no later hello can come and a zero wait is enough.
  EXPECT_FALSE(server.WaitForPacket(kHello, 1, 0ms)) << "never joins the room";
}

}  // namespace
