// room_server: the local room server. It loads the network library from its own folder,
// listens, and prints one line per connection event, packet and game (with the game's seed)
// until it is stopped (SIGINT, SIGTERM) or, with --once, until its first connection has
// ended. It seats each player at a table of its own with computer players and plays
// show-hand there; --alone seats the player by themselves (for scripts).
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "platform/gbk.h"
#include "platform/module.h"
#include "tools/room_server/room_server.h"

namespace {

// Set by the signal handler and polled by main's wait loop, so the handler does nothing more than
// one atomic store.
std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

// Flushes after each line: stdout into a pipe or a file is block buffered, and a script waiting
// for a line would otherwise not see it until the buffer filled.
void PrintLine(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Answers the exit code for a bad command line, so main can return the call itself; 1 is kept for
// a library that does not load or a server that does not start.
int Usage() {
  std::fprintf(stderr,
               "usage: room_server [--host H] [--port N] [--script FILE] [--version-result N]\n"
               "                   [--server-version N] [--key-length N] [--seat N] [--table N]\n"
               "                   [--nickname NAME] [--login-error N] [--alone] [--once]\n"
               "                   [--computers 2|3] [--seed N] [--chips N] [--act-delay MS] [--ready-delay MS]\n"
               "                   [--turn-seconds N] [--countdown N] [--next-game-delay MS]\n"
               "                   [--chat-interval N] [--emote-interval N] [--web-url KIND=URL]\n");
  return 2;
}

// Accepts a decimal number only if it fills the text to its end and lies in min to max, both
// included. "12x" stops at the x and is refused, and an empty text leaves end at its start. *out
// is untouched on failure.
bool ParseInt(const char* text, long min, long max, long* out) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < min || value > max) return false;
  *out = value;
  return true;
}

// Flags of the playing table; false when flag is not one of them or its value is bad.
bool ParseTableFlag(const std::string& flag, const char* value, TableOptions* table) {
  long n = 0;
  // Each branch tests the name and the range together, so a known flag with a bad value matches
  // nothing and ends in the final else. "--computers 5" fails here, then in ParseSessionFlag too,
  // and main prints the usage.
  if (flag == "--computers" && ParseInt(value, 2, 3, &n)) {
    table->computers = static_cast<int>(n);
  } else if (flag == "--seed" && ParseInt(value, 1, 0x7FFFFFFF, &n)) {
    table->seed = static_cast<std::uint64_t>(n);
  } else if (flag == "--chips" && ParseInt(value, 100, 1000000000, &n)) {
    table->startingChips = n;
  } else if (flag == "--act-delay" && ParseInt(value, 0, 60000, &n)) {
    table->actDelayMs = static_cast<int>(n);
  } else if (flag == "--ready-delay" && ParseInt(value, 1, 60000, &n)) {
    table->readyDelayMs = static_cast<int>(n);
  } else if (flag == "--turn-seconds" && ParseInt(value, 1, 600, &n)) {
    table->rules.turnSeconds = static_cast<std::uint32_t>(n);
  } else if (flag == "--countdown" && ParseInt(value, 1, 3600, &n)) {
    table->countdownSeconds = static_cast<int>(n);
  } else if (flag == "--next-game-delay" && ParseInt(value, 0, 600000, &n)) {
    table->nextGameDelayMs = static_cast<int>(n);
  } else if (flag == "--chat-interval" && ParseInt(value, 0, 3600, &n)) {
    table->chatInterval = static_cast<std::int32_t>(n);
  } else if (flag == "--emote-interval" && ParseInt(value, 0, 3600, &n)) {
    table->emoteInterval = static_cast<std::int32_t>(n);
  } else {
    return false;
  }
  return true;
}

// Flags of the connection; false when flag is not one of them or its value is bad.
bool ParseSessionFlag(const std::string& flag, const char* value, RoomServerOptions* options) {
  long n = 0;
  if (flag == "--host") {
    options->host = value;
  } else if (flag == "--script") {
    std::string error;
    // The script is parsed while the flags are read, so a bad line is reported, followed by the
    // usage, before the server listens.
    if (!LoadRoomScript(value, &options->script, &error)) {
      std::fprintf(stderr, "room_server: %s\n", error.c_str());
      return false;
    }
  } else if (flag == "--port" && ParseInt(value, 0, 65535, &n)) {
    options->port = static_cast<std::int32_t>(n);
  } else if (flag == "--version-result" && ParseInt(value, 0, 255, &n)) {
    options->versionResult = static_cast<std::uint8_t>(n);
  } else if (flag == "--login-error" && ParseInt(value, 0, 255, &n)) {
    options->loginError = static_cast<std::uint8_t>(n);
  } else if (flag == "--server-version" && ParseInt(value, 0, 0x7FFFFFFF, &n)) {
    options->serverVersion = static_cast<std::uint32_t>(n);
  } else if (flag == "--key-length" && ParseInt(value, 0, 255, &n)) {
    std::random_device random;
    // Cleared first, so that a repeated flag replaces the key instead of lengthening it. Length 0
    // leaves the key empty, which the options take as 32 fresh random bytes per session; any other
    // length gives one key for the whole run.
    options->sessionKey.clear();
    for (long k = 0; k < n; ++k) options->sessionKey.push_back(static_cast<std::uint8_t>(random()));
  } else if (flag == "--seat" && ParseInt(value, 0, 3, &n)) {
    options->seat = static_cast<std::int16_t>(n);
  } else if (flag == "--table" && ParseInt(value, 0, 65535, &n)) {
    options->tableNumber = static_cast<std::uint16_t>(n);
  } else {
    return false;
  }
  return true;
}

// Loads the library and answers its interface function, or null when the library or one of its two
// functions is not found. The library is not unloaded, since the returned pointer leads into it.
ZNLInterfaceProc LoadNetworkLibrary() {
  std::string module = "ZozIrur.dll";
  char self[4096];
  if (platform::InitProgramFile() &&
      platform::GetModuleFileName(platform::GetModuleHandle(nullptr), self, sizeof self) != 0) {
    std::string path = self;
    // Keeps the folder with its slash: for "/opt/room/room_server" the last slash is at 9, so the
    // first 10 characters, "/opt/room/", go before the library's name. Without a slash npos + 1
    // wraps to 0 and the bare name remains.
    module = path.substr(0, path.rfind('/') + 1) + module;
  }
  platform::HMODULE library = platform::LoadLibrary(module.c_str());
  // Second try under the bare name, which leaves the search to the platform's loader.
  if (library == nullptr) library = platform::LoadLibrary("ZozIrur.dll");
  if (library == nullptr) return nullptr;
  auto startup = reinterpret_cast<ZNLStartupProc>(platform::GetProcAddress(library, "ZNLStartup"));
  if (startup == nullptr) return nullptr;
  // Called before the interface function is handed out, so main can use the factory at once.
  startup();
  return reinterpret_cast<ZNLInterfaceProc>(platform::GetProcAddress(library, "ZNLInterface"));
}

}  // namespace

int main(int argc, char** argv) {
  RoomServerOptions options;
  options.report = PrintLine;
  // Nothing here calls Received or WaitForPacket, so keeping the packets would only let memory
  // grow for as long as the server runs.
  options.keepReceived = false;
  options.play = true;
  bool once = false;
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    if (flag == "--once") {
      once = true;
      continue;
    }
    if (flag == "--alone") {
      options.play = false;
      continue;
    }
    // From here on a flag needs a value; the next argument is taken as that value whatever it
    // looks like.
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    long number = 0;
    if (flag == "--nickname") {
      options.nickname = platform::gbk::FromUtf8(value);
      // Measured after the conversion, because the 64-byte name field holds GBK and needs room for
      // a terminator. Thirty Chinese characters of three UTF-8 bytes each are 90 bytes as typed
      // but 60 in GBK, and pass.
      if (options.nickname.empty() || options.nickname.size() > 63) return Usage();
    } else if (flag == "--web-url") {
      std::string pair = value;
      std::size_t equals = pair.find('=');
      // Only the first equals sign divides, so the address may contain more of them: "1=page?a=b"
      // gives kind 1 and "page?a=b". The flag can be repeated, and each use adds a pair.
      if (equals == std::string::npos || !ParseInt(pair.substr(0, equals).c_str(), 0, 3, &number)) return Usage();
      options.table.webUrls.emplace_back(static_cast<std::uint32_t>(number), pair.substr(equals + 1));
    } else if (!ParseTableFlag(flag, value, &options.table) && !ParseSessionFlag(flag, value, &options)) {
      return Usage();
    }
  }

  ZNLInterfaceProc factory = LoadNetworkLibrary();
  if (factory == nullptr) {
    std::fprintf(stderr, "room_server: cannot load the network library ZozIrur\n");
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  RoomServer server(factory, options);
  if (!server.Start()) return 1;
  // The server's port is printed, not the option's, because with port 0 the real one is known only
  // after Start.
  PrintLine("room_server listening on " + options.host + ":" + std::to_string(server.port()));
  // The zero time-out turns WaitSessionsEnded into a plain check. The loop polls every 50 ms
  // because a signal handler cannot safely notify a condition variable; leaving it returns from
  // main, and the server's destructor then closes the sessions.
  while (!g_stop && !(once && server.WaitSessionsEnded(1, std::chrono::milliseconds(0)))) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}
