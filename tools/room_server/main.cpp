// room_server: the local room server. It loads the network library from its own folder,
// listens, and prints one line per connection event and packet until it is stopped (SIGINT,
// SIGTERM) or, with --once, until its first connection has ended.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "platform/module.h"
#include "tools/room_server/room_server.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

void PrintLine(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

int Usage() {
  std::fprintf(stderr,
               "usage: room_server [--host H] [--port N] [--script FILE] [--version-result N]\n"
               "                   [--server-version N] [--key-length N] [--seat N] [--table N]\n"
               "                   [--nickname NAME] [--once]\n");
  return 2;
}

bool ParseInt(const char* text, long min, long max, long* out) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < min || value > max) return false;
  *out = value;
  return true;
}

ZNLInterfaceProc LoadNetworkLibrary() {
  std::string module = "ZozIrur.dll";
  char self[4096];
  if (platform::InitProgramFile() &&
      platform::GetModuleFileName(platform::GetModuleHandle(nullptr), self, sizeof self) != 0) {
    std::string path = self;
    module = path.substr(0, path.rfind('/') + 1) + module;
  }
  platform::HMODULE library = platform::LoadLibrary(module.c_str());
  if (library == nullptr) library = platform::LoadLibrary("ZozIrur.dll");
  if (library == nullptr) return nullptr;
  auto startup = reinterpret_cast<ZNLStartupProc>(platform::GetProcAddress(library, "ZNLStartup"));
  if (startup == nullptr) return nullptr;
  startup();
  return reinterpret_cast<ZNLInterfaceProc>(platform::GetProcAddress(library, "ZNLInterface"));
}

}  // namespace

int main(int argc, char** argv) {
  RoomServerOptions options;
  options.report = PrintLine;
  options.keepReceived = false;
  bool once = false;
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    if (flag == "--once") {
      once = true;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    long number = 0;
    if (flag == "--host") {
      options.host = value;
    } else if (flag == "--nickname") {
      options.nickname = value;
    } else if (flag == "--script") {
      std::string error;
      if (!LoadRoomScript(value, &options.script, &error)) {
        std::fprintf(stderr, "room_server: %s\n", error.c_str());
        return 2;
      }
    } else if (flag == "--port" && ParseInt(value, 0, 65535, &number)) {
      options.port = static_cast<std::int32_t>(number);
    } else if (flag == "--version-result" && ParseInt(value, 0, 255, &number)) {
      options.versionResult = static_cast<std::uint8_t>(number);
    } else if (flag == "--server-version" && ParseInt(value, 0, 0x7FFFFFFF, &number)) {
      options.serverVersion = static_cast<std::uint32_t>(number);
    } else if (flag == "--key-length" && ParseInt(value, 0, 255, &number)) {
      std::random_device random;
      options.sessionKey.clear();
      for (long k = 0; k < number; ++k) options.sessionKey.push_back(static_cast<std::uint8_t>(random()));
    } else if (flag == "--seat" && ParseInt(value, 0, 32767, &number)) {
      options.seat = static_cast<std::int16_t>(number);
    } else if (flag == "--table" && ParseInt(value, 0, 65535, &number)) {
      options.tableNumber = static_cast<std::uint16_t>(number);
    } else {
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
  PrintLine("room_server listening on " + options.host + ":" + std::to_string(server.port()));
  while (!g_stop && !(once && server.WaitSessionsEnded(1, std::chrono::milliseconds(0)))) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}
