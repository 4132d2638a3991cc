/*
 * Collects time-stamped lines in one of two buffers and writes them out on a flush, which swaps
 * the buffers. Init sets the buffer pointers; while start_ is null, Write drops the line and shows
 * no box. A flush count shared by the whole process decides when the next numbered file is opened.
 * Write holds the lock across Flush and OpenFile, which take no lock themselves.
 */
#include "engine/logger.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/module.h"

namespace {

// Counts flushes for the whole process, as the rotation rule is per process, not per logger.
std::uint32_t g_flushCounter = 0;

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// Accepts both kinds of separator; null when the path has none.
const char* LastSeparator(const char* path) {
  const char* last = nullptr;
  for (const char* p = path; *p; ++p) {
    if (*p == '\\' || *p == '/') last = p;
  }
  return last;
}

// The log is a text file: each LF is stored as CR LF, so a line's "\n\r" ends CR LF CR.
void WriteText(std::FILE* file, const char* text, std::size_t size) {
  const char* end = text + size;
  while (text < end) {
    const char* lf = static_cast<const char*>(std::memchr(text, '\n', static_cast<std::size_t>(end - text)));
    const char* stop = lf ? lf : end;
    std::fwrite(text, 1, static_cast<std::size_t>(stop - text), file);
    if (lf == nullptr) break;
    std::fwrite("\r\n", 1, 2, file);
    text = lf + 1;
  }
}

void WriteTextLine(std::FILE* file, const char* format, const char* name) {
  char line[2 * MAX_PATH];
  int n = std::snprintf(line, sizeof line, format, name);
  // snprintf returns the length the full text would have had, so a cut line is capped at what the
  // array holds.
  if (n > 0) WriteText(file, line, std::min(static_cast<std::size_t>(n), sizeof line - 1));
}

[[noreturn]] void FatalBox(platform::HWND owner, const char* text, const char* caption) {
  platform::MessageBox(owner, text, caption, platform::MB_OK);
  std::exit(-1);
}

}  // namespace

Logger::Logger() {
  buffers_[0] = std::make_unique<char[]>(kBufferSize);
  buffers_[1] = std::make_unique<char[]>(kBufferSize);
}

Logger::~Logger() { Close(); }

void Logger::ResetFlushCounter() { g_flushCounter = 0; }

// Returns 1 once the first file is open, 0 when the program's path cannot be read or OpenFile
// fails. The log goes into the folder of the module, or of the program when module is null.
int Logger::Init(HINSTANCE module, const char* baseName, std::uint32_t timeStampedNames, std::uint32_t consoleOn,
                 std::uint32_t flushEveryLine) {
  timeStampedNames_ = timeStampedNames;
  consoleOn_ = consoleOn;
  flushEveryLine_ = flushEveryLine;

  char program[MAX_PATH] = {};
  if (platform::GetModuleFileName(module ? module : platform::GetModuleHandle(nullptr), program, sizeof program) == 0) {
    return 0;
  }
  const char* slash = LastSeparator(program);
  const char* file = slash ? slash + 1 : program;
  if (baseName != nullptr && *baseName != '\0') {
    std::snprintf(baseName_, sizeof baseName_, "%s", baseName);
  } else {
    std::snprintf(baseName_, sizeof baseName_, "%s", file);
    if (char* dot = std::strrchr(baseName_, '.')) *dot = '\0';
  }
  // The folder keeps its last separator, so OpenFile can append the name directly:
  // /opt/game/client.exe gives the folder /opt/game/ and, without a baseName, the name client.
  std::size_t folderLength = static_cast<std::size_t>(file - program);
  std::memcpy(folder_, program, folderLength);
  folder_[folderLength] = '\0';

  std::snprintf(timeText_, sizeof timeText_, "%s", "Initializing");
  start_ = write_ = buffers_[0].get();
  spare_ = buffers_[1].get();
  return OpenFile() >= 0 ? 1 : 0;
}

// Without time stamps the names run client~0.log, client~1.log and so on. With them, the two-digit
// year comes from tm_year, which counts from 1900: 124 gives 24. The time uses dots because
// Windows file names cannot hold a colon.
void Logger::MakeFileName(char* name, std::size_t size) const {
  if (timeStampedNames_) {
    std::tm t = LocalNow();
    char date[32];
    char time[32];
    std::snprintf(date, sizeof date, "%02d-%02d-%02d", t.tm_year % 100, t.tm_mon + 1, t.tm_mday);
    std::snprintf(time, sizeof time, "%02d.%02d.%02d", t.tm_hour, t.tm_min, t.tm_sec);
    std::snprintf(name, size, "[%s %s]%s~%u.log", date, time, baseName_, fileIndex_);
  } else {
    std::snprintf(name, size, "%s~%u.log", baseName_, fileIndex_);
  }
}

int Logger::OpenFile() {
  char name[MAX_PATH];
  MakeFileName(name, sizeof name);
  char path[2 * MAX_PATH];
  std::snprintf(path, sizeof path, "%s%s", folder_, name);

  // An index above 0 means a change of file: the old file gets a last line naming its successor
  // before it is closed. Failure here ends the process, while failure on the first file is
  // returned to Init.
  if (fileIndex_ > 0) {
    if (file_ != nullptr) {
      WriteTextLine(file_, "日志文件已满,创建新文件 %s!\n\r", name);
      std::fclose(file_);
    }
    file_ = platform::CreateFreshFile(path);
    if (file_ == nullptr) FatalBox(owner_, "无法创建日志文件！程序结束！", "日志系统");
    WriteTextLine(file_, "创建新文件 %s,上一日志文件已满！\n\r", name);
  } else {
    file_ = platform::CreateFreshFile(path);
    if (file_ == nullptr) {
      platform::MessageBox(owner_, "无法创建日志文件！程序结束！", "日志系统", platform::MB_OK);
      return -1;
    }
    if (consoleOn_ && !OpenConsole()) return -1;
  }
  ++fileIndex_;
  return 0;
}

// The console is the process's standard output.
bool Logger::OpenConsole() {
  consoleOpen_ = true;
  return true;
}

void Logger::Write(int level, const char* text) {
  if (text == nullptr) text = "";
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (start_ == nullptr) return;
    std::size_t length = std::strlen(text);
    // Besides the text, a line needs 11 characters for the bracketed time and its space, 2 for the
    // ending and 1 for the terminator: 14, within the 20 allowed. Flushing first gives the line an
    // empty buffer.
    if (length + static_cast<std::size_t>(write_ - start_) + 20 >= kBufferSize) Flush();

    std::tm t = LocalNow();
    std::snprintf(timeText_, sizeof timeText_, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    std::size_t room = kBufferSize - static_cast<std::size_t>(write_ - start_);
    int n = std::snprintf(write_, room, "[%s] %s\n\r", timeText_, text);
    // A text too long even for an empty buffer is cut, losing its line ending. write_ then stops
    // on the terminator, which the next line overwrites.
    if (n > 0) write_ += static_cast<std::size_t>(n) < room ? static_cast<std::size_t>(n) : room - 1;
    if (flushEveryLine_) Flush();
  }
  // The box comes after the line is on disk and the lock is free, so a box left open does
  // not stall the other writers.
  if (level == LOG_WARNING) {
    platform::MessageBox(owner_, text, "Warning", platform::MB_ICONEXCLAMATION);
  } else if (level != LOG_INFO) {
    platform::MessageBox(owner_, text, "Error", platform::MB_ICONHAND);
  }
}

// Call with the lock held, as it swaps the pointers Write works on.
void Logger::Flush() {
  std::uint32_t taken = g_flushCounter++;
  // Files change by number of flushes, not by size. With a limit of 3, flushes 0, 1 and 2 go to
  // the current file; the fourth opens the next file first, so its text lands there.
  if (taken >= flushLimit_) {
    OpenFile();
    g_flushCounter = 0;
  }
  char* text = start_;
  std::size_t size = static_cast<std::size_t>(write_ - start_);
  start_ = write_ = spare_;
  spare_ = text;

  if (file_ != nullptr) {
    WriteText(file_, text, size);
    std::fflush(file_);
  }
  if (consoleOn_ && consoleOpen_) {
    // The console gets the text unconverted, with LF CR endings. A failed write here ends the
    // process.
    if (std::fwrite(text, 1, size, stdout) != size || std::fflush(stdout) != 0) {
      FatalBox(owner_, "无法输出控制台信息！", "控制台");
    }
  }
}

// Clearing file_ lets the destructor call this again after an explicit Close without closing the
// file twice.
void Logger::Close() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  consoleOpen_ = false;
}
