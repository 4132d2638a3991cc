// The engine's log file: numbered files in the program folder, rotated after a fixed
// number of flushes; warnings and errors also open a message box.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>

#include "engine/runtime.h"

class Logger {
 public:
  static constexpr std::size_t kBufferSize = 1048576;

  Logger();
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  int Init(HINSTANCE module, const char* baseName, std::uint32_t timeStampedNames, std::uint32_t consoleOn,
           std::uint32_t flushEveryLine);
  void Write(int level, const char* text);
  int OpenFile();
  void Close();

  // The process-wide flush counter (tests reset it between loggers).
  static void ResetFlushCounter();

 private:
  void Flush();
  void MakeFileName(char* name, std::size_t size) const;
  bool OpenConsole();

  std::mutex lock_;
  bool consoleOpen_ = false;
  platform::HWND owner_ = nullptr;
  std::FILE* file_ = nullptr;
  std::uint32_t fileIndex_ = 0;
  std::uint32_t flushLimit_ = 3600;
  char folder_[MAX_PATH] = {};
  char baseName_[MAX_PATH] = {};
  char timeText_[32] = {};
  std::unique_ptr<char[]> buffers_[2];
  char* spare_ = nullptr;
  char* start_ = nullptr;
  char* write_ = nullptr;
  std::uint32_t timeStampedNames_ = 0;
  std::uint32_t consoleOn_ = 0;
  std::uint32_t flushEveryLine_ = 0;
};
