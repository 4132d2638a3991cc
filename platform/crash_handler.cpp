#include "platform/crash_handler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/gbk.h"
#include "platform/helper_process.h"
#include "platform/kept_signals.h"
#include "platform/message_box.h"

namespace platform {
namespace {

struct SignalName {
  int signal;
  const char* name;
};
constexpr SignalName kFatalSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"}, {SIGABRT, "SIGABRT"},
};

constexpr std::size_t kPathSize = 4096;
constexpr std::size_t kTextSize = 2048;
constexpr int kMaxFrames = 64;
constexpr std::size_t kAltStackSize = 64 * 1024;
constexpr std::size_t kDecimalSize = 24;

// Everything the handler reads, filled before the handler is set and never changed after.
struct CrashState {
  char dumpPath[kPathSize];
  char caption[kTextSize];
  char messageHead[kTextSize];  // UTF-8, the message up to its "%d"
  char messageTail[kTextSize];  // UTF-8, the rest after it
  bool hasNumber;
  long utcOffset;  // seconds east of UTC at installation
  // The dialog: the box program in its box mode (platform/message_box.h) with the type, the
  // caption and the message (GBK); no program when no display is available.
  char dialogProgram[kPathSize];
  char dialogOption[sizeof kMessageBoxOption];
  char dialogType[kDecimalSize];
  char dialogCaption[kTextSize];
  char dialogHead[kTextSize];
  char dialogTail[kTextSize];
  char dialogText[2 * kTextSize];  // filled at the crash
};

CrashState g_state;
std::atomic<bool> g_installed{false};
std::atomic<bool> g_crashing{false};
std::atomic<bool> g_exiting{false};  // the process has begun to exit
alignas(16) char g_altStack[kAltStackSize];

const char* NameOf(int signal) {
  for (const SignalName& s : kFatalSignals) {
    if (s.signal == signal) return s.name;
  }
  return "?";
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// value in decimal, with its terminating zero, into out.
void DecimalText(long long value, char (&out)[kDecimalSize]) {
  unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
  char digits[kDecimalSize];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::size_t used = 0;
  if (value < 0) out[used++] = '-';
  while (n > 0) out[used++] = digits[--n];
  out[used] = '\0';
}

// Formats into a fixed buffer and writes it out when full; remembers a failed write.
class SignalWriter {
 public:
  explicit SignalWriter(int fd) : fd_(fd) {}

  void Char(char c) {
    if (used_ == sizeof buffer_) Flush();
    buffer_[used_++] = c;
  }
  void Text(const char* s) {
    while (*s != '\0') Char(*s++);
  }
  void Decimal(long long value) {
    char text[kDecimalSize];
    DecimalText(value, text);
    Text(text);
  }
  void Hex(std::uintptr_t value) {
    Text("0x");
    for (int shift = static_cast<int>(sizeof value * 8) - 4; shift >= 0; shift -= 4) {
      Char("0123456789abcdef"[(value >> shift) & 0xF]);
    }
  }
  void TwoDigits(long value) {
    Char(static_cast<char>('0' + value / 10));
    Char(static_cast<char>('0' + value % 10));
  }
  bool Flush() {
    if (used_ > 0 && !WriteAll(fd_, buffer_, used_)) ok_ = false;
    used_ = 0;
    return ok_;
  }

 private:
  int fd_;
  char buffer_[1024];
  std::size_t used_ = 0;
  bool ok_ = true;
};

struct RegisterName {
  const char* name;
  int index;
};

void WriteRegisters(SignalWriter& out, const void* context) {
  const auto* uc = static_cast<const ucontext_t*>(context);
  if (uc == nullptr) {
    out.Text("unavailable\n");
    return;
  }
#if defined(__x86_64__)
  static constexpr RegisterName kRegisters[] = {
      {"rip", REG_RIP}, {"rsp", REG_RSP}, {"rbp", REG_RBP}, {"rax", REG_RAX}, {"rbx", REG_RBX}, {"rcx", REG_RCX},
      {"rdx", REG_RDX}, {"rsi", REG_RSI}, {"rdi", REG_RDI}, {"r8", REG_R8},   {"r9", REG_R9},   {"r10", REG_R10},
      {"r11", REG_R11}, {"r12", REG_R12}, {"r13", REG_R13}, {"r14", REG_R14}, {"r15", REG_R15}, {"eflags", REG_EFL},
  };
  for (const RegisterName& r : kRegisters) {
    out.Text(r.name);
    out.Char(' ');
    out.Hex(static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[r.index]));
    out.Char('\n');
  }
#elif defined(__aarch64__)
  for (int i = 0; i < 31; ++i) {
    out.Char('x');
    out.Decimal(i);
    out.Char(' ');
    out.Hex(uc->uc_mcontext.regs[i]);
    out.Char('\n');
  }
  out.Text("sp ");
  out.Hex(uc->uc_mcontext.sp);
  out.Text("\npc ");
  out.Hex(uc->uc_mcontext.pc);
  out.Text("\npstate ");
  out.Hex(uc->uc_mcontext.pstate);
  out.Char('\n');
#else
  out.Text("unavailable\n");
#endif
}

// The dump: what happened, where, the registers and the stack. False when the file cannot be
// created or a write fails.
bool WriteDump(int signal, const siginfo_t* info, const void* context, int error) {
  // Registers and stack addresses are for the user alone; an older dump may have other modes.
  const int fd = OpenFreshFile(g_state.dumpPath, 0600);
  if (fd < 0) return false;
  fchmod(fd, 0600);
  SignalWriter out(fd);
  out.Text("signal ");
  out.Decimal(signal);
  out.Text(" (");
  out.Text(NameOf(signal));
  out.Text(")\ncode ");
  out.Decimal(info != nullptr ? info->si_code : 0);
  out.Text("\naddress ");
  out.Hex(reinterpret_cast<std::uintptr_t>(info != nullptr ? info->si_addr : nullptr));
  out.Text("\nerrno ");
  out.Decimal(error);
  out.Text("\nprocess ");
  out.Decimal(getpid());
  out.Text("\nthread ");
  out.Decimal(gettid());
  out.Text("\nregisters\n");
  WriteRegisters(out, context);
  out.Text("backtrace\n");
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  const bool written = out.Flush();
  backtrace_symbols_fd(frames, count, fd);
  return close(fd) == 0 && written;
}

// The crash message in the form of a headless message box: "[hh:mm:ss] caption: text".
void WriteMessage(int error) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long secondOfDay = static_cast<long>(((now.tv_sec + g_state.utcOffset) % 86400 + 86400) % 86400);
  SignalWriter out(STDERR_FILENO);
  out.Char('[');
  out.TwoDigits(secondOfDay / 3600);
  out.Char(':');
  out.TwoDigits(secondOfDay / 60 % 60);
  out.Char(':');
  out.TwoDigits(secondOfDay % 60);
  out.Text("] ");
  out.Text(g_state.caption);
  out.Text(": ");
  out.Text(g_state.messageHead);
  if (g_state.hasNumber) {
    out.Decimal(error);
    out.Text(g_state.messageTail);
  }
  out.Char('\n');
  out.Flush();
}

// Appends text at *at within dialogText, leaving room for the terminating zero.
void AppendDialogText(std::size_t* at, const char* text) {
  while (*text != '\0' && *at + 1 < sizeof g_state.dialogText) g_state.dialogText[(*at)++] = *text++;
  g_state.dialogText[*at] = '\0';
}

// Shows the apology as a box of the program started for it, and waits until the user has
// closed it. False when no box was shown.
bool ShowDialog(int error) {
  // A box would hold up a process that is ending (a sanitizer's leak check ends it this way).
  if (g_state.dialogProgram[0] == '\0' || g_exiting.load()) return false;
  std::size_t at = 0;
  AppendDialogText(&at, g_state.dialogHead);
  if (g_state.hasNumber) {
    char number[kDecimalSize];
    DecimalText(error, number);
    AppendDialogText(&at, number);
    AppendDialogText(&at, g_state.dialogTail);
  }
  char* const argv[] = {g_state.dialogProgram, g_state.dialogOption, g_state.dialogType, g_state.dialogCaption,
                        g_state.dialogText, nullptr};
  const int helper = StartHelperProcess(g_state.dialogProgram, argv);
  return helper > 0 && WaitForHelperProcess(helper) == 0;
}

// The signal's default action takes over: the raised signal stays pending while the handler
// runs (the handler blocks it) and ends the process when it returns; a fault would recur.
void EndBySignal(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  NextSigaction(signal, &action, nullptr);
  raise(signal);
}

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
  const int error = errno;
  if (g_crashing.exchange(true)) {
    // Another thread is writing the dump and will end the process; give it time, then end anyway.
    timespec pause{0, 100 * 1000 * 1000};
    for (int i = 0; i < 50; ++i) nanosleep(&pause, nullptr);
  } else if (WriteDump(signal, info, context, error) && !ShowDialog(error)) {
    WriteMessage(error);
  }
  EndBySignal(signal);
}

bool CopyText(char* out, std::size_t size, const std::string& text) {
  if (text.size() >= size) return false;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

// Splits the format at its one "%d" ('%' is never a GBK trail byte); any other '%' refuses it.
bool SetMessage(std::string_view format) {
  const std::size_t at = format.find('%');
  g_state.hasNumber = at != std::string_view::npos;
  if (!g_state.hasNumber) {
    return CopyText(g_state.messageHead, kTextSize, gbk::ToUtf8(format)) &&
           CopyText(g_state.messageTail, kTextSize, "");
  }
  if (format.substr(at, 2) != "%d" || format.find('%', at + 2) != std::string_view::npos) return false;
  return CopyText(g_state.messageHead, kTextSize, gbk::ToUtf8(format.substr(0, at))) &&
         CopyText(g_state.messageTail, kTextSize, gbk::ToUtf8(format.substr(at + 2)));
}

// The GBK texts for the dialog, split like the message; no dialog without a display.
bool SetDialog(const char* boxProgram, const char* caption, std::string_view format) {
  g_state.dialogProgram[0] = '\0';
  if (boxProgram == nullptr || IsHeadless()) return true;
  const std::size_t at = format.find('%');
  const std::string_view head = format.substr(0, at);
  const std::string_view tail = at == std::string_view::npos ? std::string_view() : format.substr(at + 2);
  std::memcpy(g_state.dialogOption, kMessageBoxOption, sizeof kMessageBoxOption);
  DecimalText(MB_ICONHAND, g_state.dialogType);
  return CopyText(g_state.dialogCaption, kTextSize, caption) &&
         CopyText(g_state.dialogHead, kTextSize, std::string(head)) &&
         CopyText(g_state.dialogTail, kTextSize, std::string(tail)) &&
         CopyText(g_state.dialogProgram, kPathSize, OsPath(boxProgram));
}

bool PrepareState(const char* dumpFile, const char* caption, const char* messageFormat, const char* boxProgram) {
  if (!CopyText(g_state.dumpPath, kPathSize, OsPath(dumpFile)) ||
      !CopyText(g_state.caption, kTextSize, gbk::ToUtf8(caption)) || !SetMessage(messageFormat) ||
      !SetDialog(boxProgram, caption, messageFormat)) {
    return false;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  g_state.utcOffset = localtime_r(&now, &local) != nullptr ? local.tm_gmtoff : 0;
  // The first backtrace loads the unwinder, which the handler could not do safely.
  void* frame[1];
  backtrace(frame, 1);
  return true;
}

bool SetAlternateStack() {
#ifdef _SC_SIGSTKSZ
  const long needed = sysconf(_SC_SIGSTKSZ);
  if (needed > 0 && static_cast<unsigned long>(needed) > kAltStackSize) return false;
#endif
  stack_t stack{};
  stack.ss_sp = g_altStack;
  stack.ss_size = kAltStackSize;
  return sigaltstack(&stack, nullptr) == 0;
}

bool SetHandlers() {
  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const SignalName& s : kFatalSignals) sigaddset(&action.sa_mask, s.signal);

  struct sigaction previous[std::size(kFatalSignals)];
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    if (NextSigaction(kFatalSignals[i].signal, &action, &previous[i]) != 0) {
      while (i-- > 0) NextSigaction(kFatalSignals[i].signal, &previous[i], nullptr);
      return false;
    }
  }
  KeepSignalHandlers(action.sa_mask);
  return true;
}

}  // namespace

bool InstallCrashSignals(const char* dumpFile, const char* caption, const char* messageFormat,
                         const char* boxProgram) {
  if (dumpFile == nullptr || caption == nullptr || messageFormat == nullptr) return false;
  if (g_installed.exchange(true)) return false;
  if (PrepareState(dumpFile, caption, messageFormat, boxProgram) && SetAlternateStack() && SetHandlers()) {
    std::atexit([] { g_exiting.store(true); });
    return true;
  }
  g_installed.store(false);
  return false;
}

}  // namespace platform
