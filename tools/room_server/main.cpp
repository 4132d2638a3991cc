// room_server: the local room server. It loads the network library from its own folder,
// listens, and prints one line per connection event, packet and game (with the game's seed)
// until it is stopped (SIGINT, SIGTERM) or, with --once, until its first connection has
// ended. It seats each player at a table of its own with computer players and plays
// show-hand there; --alone seats the player by themselves (for scripts). Unless --web-url names
// an advertisement page (kind 0), it serves one of its own over HTTP on 127.0.0.1 and names that.
// room_server --help lists its options.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/gbk.h"
#include "platform/module.h"
#include "tools/room_server/ad_page_server.h"
#include "tools/room_server/room_server.h"
#include "tools/tool_options/tool_options.h"

namespace {

// Set by the signal handler and polled by the loop in main.
std::atomic<bool> g_stop{false};

// Does nothing but set the flag, so the shutdown itself happens in main, where returning runs the
// destructors of the servers.
void OnSignal(int) { g_stop = true; }

// Flushes after each line, so that a program reading the output through a pipe sees an event when
// it happens and not when the buffer fills. Also serves as the room server's report callback.
void PrintLine(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// What the command line fills in. The option table keeps pointers into it, so it must outlive the
// parsing.
struct Command {
  RoomServerOptions options;
  bool once = false;
};

// Builds the handler that converts the UTF-8 argument and checks the length after the conversion,
// since the limit counts GBK bytes: 31 Chinese characters take 62 bytes and pass, 32 take 64 and
// are refused. The old name stays when the value is refused.
tool_options::Apply Nickname(std::string* name) {
  return [=](const char* value, std::string* why) {
    std::string gbk = platform::gbk::FromUtf8(value);
    if (gbk.empty() || gbk.size() > 63) {
      *why = "not 1 to 63 bytes long in GBK";
      return false;
    }
    *name = gbk;
    return true;
  };
}

// Each use of the option appends a pair, so several kinds can be given. The split is at the first
// '=', which leaves later ones in the address: "3=/help?a=b" gives kind 3 and "/help?a=b".
tool_options::Apply WebUrl(TableOptions* table) {
  return [=](const char* value, std::string* why) {
    std::string pair = value;
    std::size_t equals = pair.find('=');
    unsigned long long kind = 0;
    // A missing '=' is tested first, so substr never sees npos here. The message set below
    // replaces the one ParseNumber may have left, as it describes the whole form.
    if (equals == std::string::npos || !tool_options::ParseNumber(pair.substr(0, equals).c_str(), 0, 3, &kind, why)) {
      *why = "not KIND=URL with a KIND from 0 to 3";
      return false;
    }
    table->webUrls.emplace_back(static_cast<std::uint32_t>(kind), pair.substr(equals + 1));
    return true;
  };
}

// Fills the key with n random bytes, keeping the low byte of each number drawn. The number is
// checked before the clear, so a refused value leaves the old key, and a repeated option replaces
// the key instead of lengthening it. With 0 the key ends up empty.
tool_options::Apply KeyLength(std::vector<std::uint8_t>* key) {
  return [=](const char* value, std::string* why) {
    unsigned long long n = 0;
    if (!tool_options::ParseNumber(value, 0, 255, &n, why)) return false;
    std::random_device random;
    key->clear();
    for (unsigned long long k = 0; k < n; ++k) key->push_back(static_cast<std::uint8_t>(random()));
    return true;
  };
}

// The script is loaded while the command line is parsed, so a failure to load it is known before
// the server is created.
tool_options::Apply Script(std::vector<ScriptStep>* script) {
  return [=](const char* value, std::string* why) { return LoadRoomScript(value, script, why); };
}

// Builds the option table over *c: the handlers write straight into its fields, and the defaults
// quoted in the help text are read from it now, before any option changes them. The caller must
// keep *c alive and in place until parsing is done.
tool_options::Tool CommandLine(Command* c) {
  using tool_options::Number;
  using tool_options::NumberOption;
  // A lambda that captures o by reference refers to c->options itself, so it still works after
  // this function has returned.
  RoomServerOptions& o = c->options;
  TableOptions& t = o.table;
  return {
      "room_server",
      "[OPTION]...",
      "The local room server. It seats the player who logs in at a table of their own with computer "
      "players and plays show-hand there, one game after another, and prints one line per connection "
      "event, packet and game (with the game's seed) until Ctrl-C or SIGTERM ends it.",
      {
          {"--host", "ADDRESS", "the address to listen on (default " + o.host + ")",
           [&o](const char* v, std::string*) {
             o.host = v;
             return true;
           }},
          NumberOption("--port", "N", "the port to listen on; 0 takes a free one, which the first line names", 0, 65535,
                       &o.port),
          NumberOption("--computers", "N", "computer players beside the player", 2, 3, &t.computers),
          {"--seed", "N",
           "the deck of the first game, 1 to 2147483647; each later game takes the next number (default: a fresh "
           "deck each game; every game's seed is printed)",
           Number(1, 0x7FFFFFFF, &t.seed)},
          NumberOption("--chips", "N", "every player's chips at the start", 100, 1000000000, &t.startingChips),
          NumberOption("--act-delay", "MS", "a computer player's thinking time in milliseconds", 0, 60000,
                       &t.actDelayMs),
          NumberOption("--ready-delay", "MS",
                       "milliseconds within which the computer players get ready; then the start countdown begins", 1,
                       60000, &t.readyDelayMs),
          NumberOption("--turn-seconds", "N", "seconds of a turn's clock", 1, 600, &t.rules.turnSeconds),
          NumberOption("--countdown", "N",
                       "seconds the player has to press start; when they run out the client ends itself", 1, 3600,
                       &t.countdownSeconds),
          NumberOption("--next-game-delay", "MS", "milliseconds from the end of a game to the next ready round", 0,
                       600000, &t.nextGameDelayMs),
          NumberOption("--chat-interval", "N", "seconds the room asks between two chat lines", 0, 3600,
                       &t.chatInterval),
          NumberOption("--emote-interval", "N", "seconds the room asks between two emotes", 0, 3600, &t.emoteInterval),
          {"--web-url", "KIND=URL",
           "an address the room names: KIND 0 the advertisement page, 1 the shop, 2 paying, 3 help; may be given "
           "for each kind (default: the advertisement page the server serves itself on 127.0.0.1, no others)",
           WebUrl(&t)},
          NumberOption("--seat", "N", "the player's seat", 0, 3, &o.seat),
          NumberOption("--table", "N", "the table's number", 0, 65535, &o.tableNumber),
          {"--nickname", "NAME", "the player's nickname, 1 to 63 bytes in GBK (default " + o.nickname + ")",
           Nickname(&o.nickname)},
          {"--alone", nullptr, "seat the player alone: no computer players and no games (for scripts)",
           tool_options::Set(&o.play, false)},
          {"--script", "FILE",
           "after the seating, send the messages of this script (its format is described in "
           "tools/room_server/room_script.h)",
           Script(&o.script)},
          NumberOption("--version-result", "N",
                       "the answer to the client's game version: 0 accepted, 1 accepted with a notice, 2 and 3 "
                       "refused",
                       0, 255, &o.versionResult),
          NumberOption("--server-version", "N", "the server version sent with that answer; 0 sends the client's own", 0,
                       0x7FFFFFFF, &o.serverVersion),
          {"--key-length", "N",
           "send a session key of N random bytes, 0 to 255; a length other than 16, 24 or 32 leaves both sides on "
           "the first key (default 32)",
           KeyLength(&o.sessionKey)},
          NumberOption("--login-error", "N",
                       "answer the login with this error code instead of seating the player; 0 "
                       "lets the login succeed",
                       0, 255, &o.loginError),
          {"--once", nullptr, "end when the first connection has ended", tool_options::Set(&c->once)},
      }};
}

// Loads the network library, runs its startup function and returns its interface function; null
// when the library or either function cannot be found. The library is never unloaded here, as the
// returned pointer leads into it.
ZNLInterfaceProc LoadNetworkLibrary() {
  std::string module = "ZozIrur.dll";
  char self[4096];
  if (platform::InitProgramFile() &&
      platform::GetModuleFileName(platform::GetModuleHandle(nullptr), self, sizeof self) != 0) {
    std::string path = self;
    // Keeps the folder with its slash: for "/opt/room/room_server" rfind gives 9, so the first 10
    // characters, "/opt/room/", go before the module name. Without a slash npos + 1 wraps to 0 and
    // the bare name remains.
    module = path.substr(0, path.rfind('/') + 1) + module;
  }
  platform::HMODULE library = platform::LoadLibrary(module.c_str());
  // Second try by bare name, for when the program's folder is unknown or does not hold the
  // library.
  if (library == nullptr) library = platform::LoadLibrary("ZozIrur.dll");
  if (library == nullptr) return nullptr;
  auto startup = reinterpret_cast<ZNLStartupProc>(platform::GetProcAddress(library, "ZNLStartup"));
  if (startup == nullptr) return nullptr;
  // Startup runs before the interface function is looked up and handed out, so callers never get
  // it from a library that has not been started.
  startup();
  return reinterpret_cast<ZNLInterfaceProc>(platform::GetProcAddress(library, "ZNLInterface"));
}

}  // namespace

int main(int argc, char** argv) {
  Command command;
  // These are set before parsing, so that the options have the last word: --alone turns play off
  // again.
  command.options.report = PrintLine;
  command.options.keepReceived = false;
  command.options.play = true;
  std::vector<std::string> operands;
  // A status from Parse ends the program with that exit code before any socket is opened or
  // library loaded.
  if (std::optional<int> status = tool_options::Parse(CommandLine(&command), argc, argv, &operands)) return *status;
  RoomServerOptions& options = command.options;

  // Without an advertisement address of the caller's, the server names its own page.
  constexpr std::uint32_t kAdvertisement = 0;
  // Declared before the room server and so destroyed after it: the page stays reachable as long as
  // the room can name it. Its HTTP server starts even when the caller gave an address and it goes
  // unused.
  AdPageServer adPage;
  // Only kind 0 counts: with just a shop address given, the server's own page is still added.
  bool ownAd = std::none_of(options.table.webUrls.begin(), options.table.webUrls.end(),
                            [](const auto& web) { return web.first == kAdvertisement; });
  // If the page got no port, the room runs on without an advertisement address.
  if (ownAd && adPage.ok()) options.table.webUrls.emplace_back(kAdvertisement, adPage.PageUrl());

  ZNLInterfaceProc factory = LoadNetworkLibrary();
  if (factory == nullptr) {
    std::fprintf(stderr, "room_server: cannot load the network library ZozIrur.so from the program's folder\n");
    return 1;
  }
  // Installed before Start, so a signal that arrives while the server starts is remembered and the
  // loop below ends at once.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  RoomServer server(factory, options);
  std::string error;
  if (!server.Start(&error)) {
    std::fprintf(stderr, "room_server: %s\n", error.c_str());
    return 1;
  }
  // Asks the server for the port instead of printing the option, since --port 0 leaves the choice
  // open until Start.
  PrintLine("room_server listening on " + options.host + ":" + std::to_string(server.port()));
  // Wakes every 50 ms to look at the flag. The sessions are asked about only with --once, and with
  // a zero wait, so that a signal is still noticed while the first connection lasts.
  while (!g_stop && !(command.once && server.WaitSessionsEnded(1, std::chrono::milliseconds(0)))) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Returning destroys the room server first, then the page server, whose destructor stops and
  // joins its threads.
  return 0;
}
