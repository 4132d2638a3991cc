// launcher --client PATH --port PORT [--host HOST] [--user-id ID] [--login-value N]
//          [--credential-file FILE] [--title TEXT] [--room TEXT] [--module PATH]
//
// Writes the 660-byte launch record as the shared-data block of a fresh token (owner-only),
// starts the client as "PATH TOKEN", waits for it and removes the block. Texts are given in
// UTF-8 and stored as GBK. The credential is read from FILE ("-": standard input), never
// from the command line, where every user's process list shows it; one line ending is
// dropped. The exit status is the client's.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "platform/gbk.h"
#include "platform/module.h"
#include "platform/shared_data/zds_interface.h"
#include "room/launch_data.h"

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

int Usage(const char* why) {
  std::fprintf(stderr,
               "launcher: %s\n"
               "usage: launcher --client PATH --port PORT [--host HOST] [--user-id ID] [--login-value N]\n"
               "                [--credential-file FILE] [--title TEXT] [--room TEXT] [--module PATH]\n",
               why);
  return 2;
}

// value (GBK) into field; false when it does not fit with its terminator.
template <std::size_t N>
bool SetText(char (&field)[N], const std::string& value) {
  if (value.size() >= N || value.find('\0') != std::string::npos) return false;
  std::memset(field, 0, N);
  std::memcpy(field, value.data(), value.size());
  return true;
}

bool ParseUnsigned(const char* text, unsigned long long max, unsigned long long* out) {
  if (text == nullptr || *text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || v > max) return false;
  *out = v;
  return true;
}

// The credential from path ("-": standard input) into field; false when it cannot be read or
// is longer than the field (a terminator is not needed).
bool ReadCredential(const char* path, char (&field)[32]) {
  bool fromInput = std::strcmp(path, "-") == 0;
  std::FILE* in = fromInput ? stdin : std::fopen(path, "rb");
  if (in == nullptr) return false;
  char text[sizeof field + 3] = {};
  std::size_t n = std::fread(text, 1, sizeof text, in);
  if (!fromInput) std::fclose(in);
  if (n > 0 && text[n - 1] == '\n') --n;
  if (n > 0 && text[n - 1] == '\r') --n;
  bool fits = n <= sizeof field && std::memchr(text, '\0', n) == nullptr;
  if (fits) std::memcpy(field, text, n);
  std::memset(text, 0, sizeof text);
  return fits;
}

// The option's value, or null when the option has none; advances i over it.
const char* Value(int argc, char** argv, int& i) { return i + 1 < argc ? argv[++i] : nullptr; }

// Answers 0 when the options are complete, else the usage status.
int Parse(int argc, char** argv, Options* o) {
  bool havePort = false;
  SetText(o->data.host, "127.0.0.1");
  for (int i = 1; i < argc; ++i) {
    std::string_view opt = argv[i];
    const char* v = Value(argc, argv, i);
    if (v == nullptr) return Usage("an option lacks its value");
    unsigned long long n = 0;
    if (opt == "--client") {
      o->client = v;
    } else if (opt == "--module") {
      o->module = v;
    } else if (opt == "--host") {
      if (!SetText(o->data.host, v)) return Usage("host too long");
    } else if (opt == "--port") {
      if (!ParseUnsigned(v, 65535, &n) || !SetText(o->data.port, v)) return Usage("bad port");
      havePort = true;
    } else if (opt == "--user-id") {
      if (!ParseUnsigned(v, ~0ull, &n)) return Usage("bad user id");
      o->data.userIdHigh = static_cast<std::uint32_t>(n >> 32);
      o->data.userIdLow = static_cast<std::uint32_t>(n);
    } else if (opt == "--login-value") {
      if (!ParseUnsigned(v, 0xFFFFFFFFull, &n)) return Usage("bad login value");
      o->data.loginValue = static_cast<std::uint32_t>(n);
    } else if (opt == "--credential") {
      return Usage("the credential is read from a file or standard input (--credential-file), not the command line");
    } else if (opt == "--credential-file") {
      if (!ReadCredential(v, o->data.credential)) return Usage("credential unreadable or longer than 32 bytes");
    } else if (opt == "--title") {
      if (!SetText(o->data.windowTitle, platform::gbk::FromUtf8(v))) return Usage("title too long");
    } else if (opt == "--room") {
      if (!SetText(o->data.roomName, platform::gbk::FromUtf8(v))) return Usage("room name too long");
    } else {
      return Usage("unknown option");
    }
  }
  if (o->client.empty()) return Usage("--client is required");
  if (!havePort) return Usage("--port is required");
  return 0;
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
  if (int status = Parse(argc, argv, &options); status != 0) return status;
  std::string modulePath = options.module.empty() ? DefaultModule() : options.module;
  platform::SharedDataInterface* store = LoadStore(modulePath);
  if (store == nullptr) {
    std::fprintf(stderr, "launcher: cannot load %s\n", modulePath.c_str());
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
