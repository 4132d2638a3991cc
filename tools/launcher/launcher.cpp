// launcher: the platform launcher's stand-in (launcher --help lists its options).
//
// Writes the 660-byte launch record as the shared-data block of a fresh token (owner-only),
// starts the client as "PATH TOKEN", waits for it and removes the block. Texts are given in
// UTF-8 and stored as GBK. The credential is read from a file or standard input, never from
// the command line, where every user's process list shows it. The exit status is the client's.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/gbk.h"
#include "platform/module.h"
#include "platform/shared_data/zds_interface.h"
#include "room/launch_data.h"
#include "tools/tool_options/tool_options.h"

extern char** environ;

namespace {

struct Options {
  std::string client;
  std::string module;
  LaunchData data;
};

volatile sig_atomic_t g_child = 0;

// Ending the launcher ends the client first, so that the block is still removed.
void Forward(int signal) {
  if (g_child > 0) kill(g_child, signal);
}

// value (GBK) into field; false when it does not fit with its terminator.
template <std::size_t N>
bool SetText(char (&field)[N], const std::string& value) {
  if (value.size() >= N || value.find('\0') != std::string::npos) return false;
  std::memset(field, 0, N);
  std::memcpy(field, value.data(), value.size());
  return true;
}

// An Apply that stores the value, converted to GBK when gbk is set, into field.
template <std::size_t N>
tool_options::Apply Text(char (&field)[N], bool gbk) {
  return [&field, gbk](const char* value, std::string* why) {
    if (SetText(field, gbk ? platform::gbk::FromUtf8(value) : std::string(value))) return true;
    *why = "longer than " + std::to_string(N - 1) + " bytes" + (gbk ? " in GBK" : "");
    return false;
  };
}

// The credential from path ("-": standard input) into field; false when it cannot be read or
// is longer than the field (a terminator is not needed).
bool ReadCredential(const char* path, char (&field)[32], std::string* why) {
  bool fromInput = std::strcmp(path, "-") == 0;
  std::FILE* in = fromInput ? stdin : std::fopen(path, "rb");
  if (in == nullptr) {
    *why = std::strerror(errno);
    return false;
  }
  char text[sizeof field + 3] = {};
  std::size_t n = std::fread(text, 1, sizeof text, in);
  if (!fromInput) std::fclose(in);
  if (n > 0 && text[n - 1] == '\n') --n;
  if (n > 0 && text[n - 1] == '\r') --n;
  bool fits = n <= sizeof field && std::memchr(text, '\0', n) == nullptr;
  if (fits) std::memcpy(field, text, n);
  std::memset(text, 0, sizeof text);
  if (!fits) *why = "the credential is longer than 32 bytes or holds a zero byte";
  return fits;
}

tool_options::Tool CommandLine(Options* o, bool* havePort) {
  LaunchData& d = o->data;
  return {"launcher",
          "--client PATH --port PORT [OPTION]...",
          "Starts the client as the platform's launcher does: it leaves the launch record (the room server's "
          "address, the player's identity, the window title and the room's name) under a fresh token in the "
          "shared-data module, starts the client with that token, waits for it and removes the record. Its "
          "exit status is the client's. Texts are given in UTF-8 and stored as GBK.",
          {
              {"--client", "PATH", "the client program to start (required), e.g. build/bin/ShowHand",
               [o](const char* v, std::string*) {
                 o->client = v;
                 return true;
               }},
              {"--host", "HOST", "the room server's host name or address, at most 31 bytes (default 127.0.0.1)",
               Text(d.host, false)},
              {"--port", "PORT", "the room server's port, 1 to 65535 (required)",
               [&d, havePort](const char* v, std::string* why) {
                 unsigned long long n = 0;
                 if (!tool_options::ParseNumber(v, 1, 65535, &n, why)) return false;
                 SetText(d.port, std::to_string(n));
                 *havePort = true;
                 return true;
               }},
              {"--user-id", "ID", "the player's user id, 0 to 18446744073709551615 (default 0)",
               [&d](const char* v, std::string* why) {
                 unsigned long long n = 0;
                 if (!tool_options::ParseNumber(v, 0, ~0ull, &n, why)) return false;
                 d.userIdHigh = static_cast<std::uint32_t>(n >> 32);
                 d.userIdLow = static_cast<std::uint32_t>(n);
                 return true;
               }},
              tool_options::NumberOption("--login-value", "N", "a number the login carries to the server", 0,
                                         0xFFFFFFFFull, &d.loginValue),
              {"--credential-file", "FILE",
               "read the login credential, at most 32 bytes (one line ending is "
               "dropped), from FILE, or from standard input for \"-\"; it is never "
               "taken from the command line, where every user's process list shows it "
               "(default: an empty credential)",
               [&d](const char* v, std::string* why) { return ReadCredential(v, d.credential, why); }},
              {"--title", "TEXT", "the window's title, at most 127 bytes in GBK (default: none)",
               Text(d.windowTitle, true)},
              {"--room", "TEXT", "the room's name the table shows, at most 127 bytes in GBK (default: none)",
               Text(d.roomName, true)},
              {"--module", "PATH",
               "the shared-data module that keeps the record (default: Shared.so beside "
               "the launcher)",
               [o](const char* v, std::string*) {
                 o->module = v;
                 return true;
               }},
          }};
}

// Answers nothing when the options are complete, else the exit status to end with.
std::optional<int> Parse(int argc, char** argv, Options* o) {
  bool havePort = false;
  SetText(o->data.host, "127.0.0.1");
  tool_options::Tool tool = CommandLine(o, &havePort);
  std::vector<std::string> operands;
  if (std::optional<int> status = tool_options::Parse(tool, argc, argv, &operands)) return *status;
  const char* missing = o->client.empty() ? "--client" : !havePort ? "--port" : nullptr;
  if (missing == nullptr) return std::nullopt;
  std::fprintf(stderr, "launcher: %s is required\n(launcher --help lists the options and their meanings)\n", missing);
  return 2;
}

std::string FreshToken() {
  std::random_device random;
  std::string token = "sh-launch-";
  static const char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) token.push_back(kHex[random() & 15]);
  return token;
}

std::string DefaultModule() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string exe(self, n > 0 ? static_cast<std::size_t>(n) : 0);
  return exe.substr(0, exe.rfind('/') + 1) + "Shared.dll";
}

platform::SharedDataInterface* LoadStore(const std::string& path) {
  platform::HMODULE module = platform::LoadLibrary(path.c_str());
  auto getter = module ? reinterpret_cast<ZDSInterfaceProc>(platform::GetProcAddress(module, "ZDSInterface")) : nullptr;
  return getter ? getter() : nullptr;
}

// A fresh token whose block holds the record; empty on failure.
std::string WriteBlock(platform::SharedDataInterface* store, const LaunchData& data) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string token = FreshToken();
    std::int32_t h = store->Create(token.c_str(), LaunchData::kSize, 0);
    if (h < 0) continue;
    std::uint8_t bytes[LaunchData::kSize];
    EncodeLaunchData(data, bytes);
    std::memcpy(store->Data(h), bytes, sizeof bytes);
    std::memset(bytes, 0, sizeof bytes);
    store->Close(h);
    return token;
  }
  return {};
}

int RunClient(const std::string& client, const std::string& token) {
  char* args[] = {const_cast<char*>(client.c_str()), const_cast<char*>(token.c_str()), nullptr};
  struct sigaction forward {};
  forward.sa_handler = Forward;
  sigaction(SIGINT, &forward, nullptr);
  sigaction(SIGTERM, &forward, nullptr);
  pid_t pid = 0;
  int error = posix_spawn(&pid, client.c_str(), nullptr, nullptr, args, environ);
  if (error != 0) {
    std::fprintf(stderr, "launcher: cannot start %s: %s\n", client.c_str(), std::strerror(error));
    return 127;
  }
  g_child = pid;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  g_child = 0;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (std::optional<int> status = Parse(argc, argv, &options)) return *status;
  std::string modulePath = options.module.empty() ? DefaultModule() : options.module;
  platform::SharedDataInterface* store = LoadStore(modulePath);
  if (store == nullptr) {
    std::fprintf(stderr, "launcher: cannot load the shared-data module %s\n", modulePath.c_str());
    return 1;
  }
  options.data.size = LaunchData::kSize;
  std::string token = WriteBlock(store, options.data);
  options.data.Wipe();
  if (token.empty()) {
    std::fprintf(stderr, "launcher: cannot create the launch block\n");
    return 1;
  }
  int status = RunClient(options.client, token);
  store->Remove(token.c_str());
  return status;
}
