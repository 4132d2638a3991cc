/*
 * Runs Logger against real files in a temporary folder and compares the bytes read back, with
 * message boxes caught by a hook instead of shown. The fixture sets the program's file name, from
 * which the logger takes its folder and default file name, and restores it afterwards. The hook is
 * a plain function, so it shares state with the tests through the globals below. A logger needs a
 * successful Init before Write; the last Init argument decides whether a line reaches the file at
 * once (1) or waits in the buffer (0). EngineLog and LogStartupNotice reach the logger through
 * engine_state::g_logger, which the tests set themselves.
 */
#include "engine/logger.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "build_settings.h"
#include "engine/runtime.h"
#include "engine/runtime_state.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "tests/support/temp_dir.h"

namespace {

struct Box {
  std::string text;
  std::string caption;
  platform::UINT type;
  std::string fileAtBox;  // the log file as it was when the box came up
  // Stays false unless the test armed g_writerDuringBox and the second thread got its line written
  // in time.
  bool otherWriterFinished;
};

std::vector<Box> g_boxes;
std::string g_logFile;
// Set by a test to make the next box start a second writer; RecordBox clears it when it takes it.
Logger* g_writerDuringBox = nullptr;
std::thread g_writer;
// Atomic because the writer thread sets it while the thread inside the box polls it.
std::atomic<bool> g_writerDone{false};

// Reads in binary, so the CR and LF bytes come back as stored. A file that cannot be opened gives
// an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return {};
  std::string bytes;
  char chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
  std::fclose(f);
  return bytes;
}

// While the box is up another thread logs; it can finish only if no lock is held meanwhile.
// The test joins it after the box has returned, so a failing run does not hang.
bool OtherWriterFinishesDuringTheBox(Logger* logger) {
  g_writerDone = false;
  // Assigning to a std::thread that is still joinable ends the program, so an earlier writer must
  // have been joined before this runs again.
  g_writer = std::thread([logger] {
    logger->Write(LOG_INFO, "written while the box is open");
    g_writerDone = true;
  });
  // Waits at most 200 x 10 ms, about two seconds, and then reports failure rather than waiting on
  // a lock that is never released.
  for (int i = 0; i < 200 && !g_writerDone; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return g_writerDone;
}

int RecordBox(const char* text, const char* caption, platform::UINT type) {
  // The file is read before the second writer starts, so the snapshot shows what was on disk when
  // the box came up.
  Box box{text, caption, type, ReadFile(g_logFile), false};
  // Taking the pointer and clearing it in one step means a later box starts no second thread.
  if (Logger* logger = std::exchange(g_writerDuringBox, nullptr)) {
    box.otherWriterFinished = OtherWriterFinishesDuringTheBox(logger);
  }
  g_boxes.push_back(box);
  return platform::IDOK;
}

std::string TimeNow() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

// Splits a log into its lines, each ending CR LF CR as a text-mode file stores "\n\r" (a last
// unterminated piece is kept as is).
std::vector<std::string> Lines(const std::string& log) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find("\r\n\r", start);
    // The mark is three bytes long and stays with its line: "a\r\n\rb" gives "a\r\n\r" and "b". An
    // empty log gives no lines.
    if (end == std::string::npos) {
      lines.push_back(log.substr(start));
      break;
    }
    lines.push_back(log.substr(start, end + 3 - start));
    start = end + 3;
  }
  return lines;
}

// True when text matches pattern, where '9' in the pattern stands for any digit.
bool Matches(const std::string& text, const std::string& pattern) {
  // Equal length is required, so the loop can index both strings and a longer text does not pass
  // on its beginning alone.
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool ok = pattern[i] == '9' ? (text[i] >= '0' && text[i] <= '9') : text[i] == pattern[i];
    if (!ok) return false;
  }
  return true;
}

// The line without its "[HH:MM:SS] " prefix; a line without a proper prefix comes back marked.
std::string Text(const std::string& line) {
  // The prefix is 11 characters: "[12:34:56] hi" gives "hi". A line shorter than that fails the
  // match before substr(11) could throw, and the marker makes the caller's comparison fail with a
  // readable text.
  if (!Matches(line.substr(0, 11), "[99:99:99] ")) return "<no time prefix> " + line;
  return line.substr(11);
}

class LogFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char program[4096] = {};
    // Stays empty when the name cannot be had; TearDown then sets an empty name.
    if (platform::GetModuleFileName(nullptr, program, sizeof program) > 0) savedProgram_ = program;
    platform::SetProgramFile(dir_.File("Room.exe").c_str());
    g_logFile = dir_.File("Room~0.log");
    // The counter is reset without a logger at hand, so it outlives single loggers; clearing it
    // here and in TearDown keeps one test's writes from shifting the flushes of the next.
    Logger::ResetFlushCounter();
    g_boxes.clear();
    platform::SetMessageBoxHook(&RecordBox);
  }
  void TearDown() override {
    // Tests point this at a Logger on their own stack, which is gone by now.
    engine_state::g_logger = nullptr;
    platform::SetMessageBoxHook(nullptr);
    platform::SetProgramFile(savedProgram_.c_str());
    Logger::ResetFlushCounter();
  }
  std::string Log(int index = 0) const { return dir_.Read("Room~" + std::to_string(index) + ".log"); }

  test_support::TempDir dir_;
  std::string savedProgram_;
};

// A link or a FIFO under the log's name is replaced by the log itself: nothing is written
// through it, emptied or waited on (a FIFO without a reader used to block the start for ever).
TEST_F(LogFolder, WhatStandsUnderTheLogsNameIsReplacedNotWrittenThrough) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    void (*place)(const std::string& target, const std::string& log);
    // False only for the dangling link, whose target the case removes itself; the target coming
    // back would mean the log was written through the link.
    bool targetKept;
  } cases[] = {
      {"a link to a file", [](const std::string& t, const std::string& l) { fs::create_symlink(t, l); }, true},
      {"a dangling link",
       [](const std::string& t, const std::string& l) {
         fs::create_symlink(t, l);
         fs::remove(t);
       },
       false},
      {"a second hard link", [](const std::string& t, const std::string& l) { fs::create_hard_link(t, l); }, true},
      {"a FIFO", [](const std::string&, const std::string& l) { ASSERT_EQ(mkfifo(l.c_str(), 0600), 0); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir elsewhere;
    elsewhere.Write("target", "kept");
    // Clears the previous case's log, since creating a link or FIFO fails when the name is taken.
    fs::remove(dir_.File("Room~0.log"));
    c.place(elsewhere.File("target"), dir_.File("Room~0.log"));

    Logger logger;
    ASSERT_EQ(logger.Init(nullptr, nullptr, 0, 0, 1), 1);
    logger.Write(LOG_INFO, "line");
    logger.Close();

    // symlink_status does not follow links, so a link left in place would be seen as a link and
    // not as the regular file behind it.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_.File("Room~0.log"))));
    EXPECT_EQ(Text(Log()), "line\r\n\r");
    EXPECT_EQ(elsewhere.Exists("target"), c.targetKept);
    if (c.targetKept) {
      EXPECT_EQ(elsewhere.Read("target"), "kept");
    }
  }
}

TEST_F(LogFolder, LinesAreTimeTextAndTextEndingInCrLfCr) {
  Logger logger;
  ASSERT_EQ(logger.Init(nullptr, nullptr, 0, 0, 1), 1);
  EXPECT_EQ(Log(), "");  // opening writes nothing: "Initializing" never reaches the file

  // The clock is read on both sides of the write, so a second that ticks over in between does not
  // fail the test.
  std::string before = TimeNow();
  logger.Write(LOG_INFO, "DARU'D ORAV ORAZUZ.");
  std::string after = TimeNow();
  // The bytes expected below are GBK, so this source has to be compiled with GBK string literals.
  logger.Write(LOG_INFO, "正在加载资源...");

  std::string log = Log();
  // Two lines, each with 14 bytes around its text: 11 of time prefix and 3 of line end.
  ASSERT_EQ(log.size(), 2 * 14 + std::strlen("DARU'D ORAV ORAZUZ.") + std::strlen("正在加载资源..."));
  std::string time = log.substr(1, 8);
  EXPECT_TRUE(time == before || time == after) << time;
  EXPECT_EQ(log.substr(0, 33), "[" + time + "] DARU'D ORAV ORAZUZ.\r\n\r");
  // GBK bytes of the text as they were given, no conversion on the way.
  EXPECT_EQ(Text(Lines(log)[1]), "\xD5\xFD\xD4\xDA\xBC\xD3\xD4\xD8\xD7\xCA\xD4\xB4...\r\n\r");
  EXPECT_EQ(log.find("Initializing"), std::string::npos);
}

TEST_F(LogFolder, FileNames) {
  // A null or empty base name falls back to the program's name without its last extension, so
  // "Room.v2.exe" keeps ".v2". Several cases give the same file name, hence a folder of their own.
  struct Case {
    const char* program;
    const char* baseName;
    const char* file;
  } cases[] = {
      {"Room.exe", nullptr, "Room~0.log"},
      {"Room.exe", "", "Room~0.log"},
      {"Room.exe", "Custom", "Custom~0.log"},
      {"Room.v2.exe", nullptr, "Room.v2~0.log"},
      {"Room", nullptr, "Room~0.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " / " + (c.baseName ? c.baseName : "null"));
    test_support::TempDir dir;
    platform::SetProgramFile(dir.File(c.program).c_str());
    Logger logger;
    ASSERT_EQ(logger.Init(nullptr, c.baseName, 0, 0, 1), 1);
    EXPECT_TRUE(dir.Exists(c.file));
  }
}

TEST_F(LogFolder, TimeStampedFileName) {
  Logger logger;
  ASSERT_EQ(logger.Init(nullptr, nullptr, 1, 0, 1), 1);
  std::vector<std::string> names;
  // The name holds the time of opening, so the folder is listed instead of guessing it; a single
  // entry also shows that no plain Room~0.log was made beside it.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    names.push_back(entry.path().filename().string());
  }
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(Matches(names[0], "[99-99-99 99.99.99]Room~0.log")) << names[0];
}

TEST_F(LogFolder, FirstFileThatCannotBeOpenedFailsWithItsBox) {
  // The folder "missing" is never created, so the file cannot be opened.
  platform::SetProgramFile(dir_.File("missing/Room.exe").c_str());
  Logger logger;
  EXPECT_EQ(logger.Init(nullptr, nullptr, 0, 0, 1), 0);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].text, "无法创建日志文件！程序结束！");
  EXPECT_EQ(g_boxes[0].caption, "日志系统");

  platform::SetProgramFile("");
  EXPECT_EQ(Logger().Init(nullptr, nullptr, 0, 0, 1), 0);
}

TEST_F(LogFolder, Line3601GoesToTheNextFileWithTheHandOverTexts) {
  Logger logger;
  ASSERT_EQ(logger.Init(nullptr, nullptr, 0, 0, 1), 1);
  for (int i = 1; i <= 3601; ++i) logger.Write(LOG_INFO, ("line " + std::to_string(i)).c_str());

  std::vector<std::string> first = Lines(Log(0));
  // 3600 written lines and the hand-over line. That one is compared without Text() because it
  // carries no time prefix.
  ASSERT_EQ(first.size(), 3601u);
  for (int i = 1; i <= 3600; ++i) ASSERT_EQ(Text(first[i - 1]), "line " + std::to_string(i) + "\r\n\r");
  // "日志文件已满,创建新文件 Room~1.log!\r\n\r" in GBK
  EXPECT_EQ(first[3600],
            "\xC8\xD5\xD6\xBE\xCE\xC4\xBC\xFE\xD2\xD1\xC2\xFA,\xB4\xB4\xBD\xA8\xD0\xC2\xCE\xC4\xBC\xFE Room~1.log!\r\n\r");

  std::vector<std::string> second = Lines(Log(1));
  // The new file opens with its own hand-over line, also without a time, and the line that did not
  // fit the old file follows it.
  ASSERT_EQ(second.size(), 2u);
  // "创建新文件 Room~1.log,上一日志文件已满！\r\n\r" in GBK
  EXPECT_EQ(second[0],
            "\xB4\xB4\xBD\xA8\xD0\xC2\xCE\xC4\xBC\xFE Room~1.log,"
            "\xC9\xCF\xD2\xBB\xC8\xD5\xD6\xBE\xCE\xC4\xBC\xFE\xD2\xD1\xC2\xFA\xA3\xA1\r\n\r");
  EXPECT_EQ(Text(second[1]), "line 3601\r\n\r");
}

TEST_F(LogFolder, WarningsAndErrorsShowTheirBoxAfterTheLineIsInTheFile) {
  // The levels 7 and -1 stand for numbers without a meaning of their own: they are shown as
  // errors.
  struct Case {
    int level;
    const char* caption;
    platform::UINT type;
  } cases[] = {
      {LOG_WARNING, "Warning", platform::MB_ICONEXCLAMATION},
      {LOG_ERROR, "Error", platform::MB_ICONHAND},
      {7, "Error", platform::MB_ICONHAND},
      {-1, "Error", platform::MB_ICONHAND},
  };
  Logger logger;
  ASSERT_EQ(logger.Init(nullptr, nullptr, 0, 0, 1), 1);
  logger.Write(LOG_INFO, "no box for information");
  EXPECT_TRUE(g_boxes.empty());

  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    g_boxes.clear();
    std::string text = "level " + std::to_string(c.level);
    logger.Write(c.level, text.c_str());
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, text);  // the bare text, without the time
    EXPECT_EQ(g_boxes[0].caption, c.caption);
    EXPECT_EQ(g_boxes[0].type, c.type);
    // Looks in the snapshot taken inside the box, not in the file as it is now, which is what
    // proves the order.
    EXPECT_NE(g_boxes[0].fileAtBox.find("] " + text + "\r\n\r"), std::string::npos);
  }
}

TEST_F(LogFolder, AnOpenBoxDoesNotBlockOtherWriters) {
  Logger logger;
  ASSERT_EQ(logger.Init(nullptr, nullptr, 0, 0, 1), 1);
  g_writerDuringBox = &logger;
  logger.Write(LOG_ERROR, "an error");
  // Joined before the log is read and before logger goes out of scope, as the thread may still be
  // using it. If no box came up there is no thread to join.
  if (g_writer.joinable()) g_writer.join();
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_TRUE(g_boxes[0].otherWriterFinished);
  EXPECT_NE(Log().find("] written while the box is open\r\n\r"), std::string::npos);
}

TEST_F(LogFolder, ATextOfTheRemainingSpaceMinus20FlushesFirst) {
  const std::string firstText = "first";
  // In the buffer a line ends in two bytes, not the three that reach the file: 11 + 2 + 5 = 18
  // used. A text of kBufferSize - 38 therefore flushes first, and one byte less does not.
  const std::size_t used = 13 + firstText.size();  // "[HH:MM:SS] first\n\r"
  struct Case {
    std::size_t length;
    bool flushesFirst;
  } cases[] = {
      {Logger::kBufferSize - used - 20, true},
      {Logger::kBufferSize - used - 21, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    test_support::TempDir dir;
    platform::SetProgramFile(dir.File("Room.exe").c_str());
    Logger logger;
    ASSERT_EQ(logger.Init(nullptr, nullptr, 0, 0, 0), 1);
    logger.Write(LOG_INFO, firstText.c_str());
    EXPECT_EQ(dir.Read("Room~0.log"), "");  // held in the buffer

    const std::string big(c.length, 'b');
    logger.Write(LOG_INFO, big.c_str());
    std::vector<std::string> lines = Lines(dir.Read("Room~0.log"));
    if (!c.flushesFirst) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    // Only the earlier line went out; the long one is now alone in the buffer.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Text(lines[0]), "first\r\n\r");

    // The long line was kept whole and goes out with the flush that the next line forces.
    logger.Write(LOG_INFO, std::string(100, 'n').c_str());
    lines = Lines(dir.Read("Room~0.log"));
    // The long line takes kBufferSize - 38 + 13 bytes and leaves 25, so a text of 100 is well past
    // the limit of 25 - 20.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Text(lines[1]), big + "\r\n\r");
  }
}

TEST_F(LogFolder, EngineLogFormatsIntoABoundedBuffer) {
  Logger logger;
  ASSERT_EQ(logger.Init(nullptr, nullptr, 0, 0, 1), 1);
  engine_state::g_logger = &logger;

  EngineLog(LOG_INFO, "Version: %d.%d.%d", 2, 6, 1016);
  const std::string huge(10000, 'h');
  EngineLog(LOG_INFO, "%s", huge.c_str());
  // 8190 bytes and a double-byte character: the character does not fit and is left out whole.
  EngineLog(LOG_INFO, "%s中", std::string(8190, 'g').c_str());
  engine_state::g_logger = nullptr;
  EngineLog(LOG_INFO, "dropped: no log");

  std::vector<std::string> lines = Lines(Log());
  // Three lines for four calls: the one made without a logger is dropped quietly.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(Text(lines[0]), "Version: 2.6.1016\r\n\r");
  // 8191 of the 10000 characters remain, which with a terminating zero makes 8192.
  EXPECT_EQ(Text(lines[1]), std::string(8191, 'h') + "\r\n\r");
  EXPECT_EQ(Text(lines[2]), std::string(8190, 'g') + "\r\n\r");
}

// The notice's text, as the build enciphers it.
constexpr char kNoticeText[] =
    "Engine runtime 2.6.1016. This build is licensed for use with its card table client only; the packs and "
    "skins it reads may not be redistributed.";

// Exchanges the two bits of each neighbouring pair: 0xB4 (10110100) becomes 0x78 (01111000).
// Applying it twice gives the byte back, so the same function serves both directions.
std::uint8_t SwapPairs(std::uint8_t b) { return static_cast<std::uint8_t>(((b & 0xAA) >> 1) | ((b & 0x55) << 1)); }

// The inverse of the notice's deciphering: swap the bit pairs of every byte, encipher, swap
// again. This is how the built-in block is made; a test failure prints the block to build in.
std::string MakeNoticeBlock() {
  // Zero-filled, so the bytes after the notice and its terminating zero are defined. 144 is a
  // multiple of the cipher's 8-byte block.
  std::uint8_t text[144] = {};
  std::memcpy(text, kNoticeText, sizeof kNoticeText);
  for (std::uint8_t& b : text) b = SwapPairs(b);
  std::uint8_t block[144];
  const auto* key = reinterpret_cast<const std::uint8_t*>(build_settings::kNoticeKey);
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns a string.
  EXPECT_TRUE(TripleDesCrypt(block, text, sizeof text, key, 16, 0));
  std::string listing;
  for (std::size_t i = 0; i < sizeof block; ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X,%c", SwapPairs(block[i]), i % 12 == 11 ? '\n' : ' ');
    listing += hex;
  }
  return listing;
}

TEST_F(LogFolder, StartupNoticeIsLoggedOnlyWithATitle) {
  static_assert(sizeof kNoticeText <= 144, "the notice and its terminating zero fit the block");
  Logger logger;
  ASSERT_EQ(logger.Init(nullptr, nullptr, 0, 0, 1), 1);
  engine_state::g_logger = &logger;

  LogStartupNotice(nullptr);
  LogStartupNotice("");
  EXPECT_EQ(Log(), "");

  LogStartupNotice("Notice");
  // The whole log goes to Text() without Lines(), which would split at the blank lines around the
  // title, as they contain CR LF CR too. The streamed block is computed only when the comparison
  // fails.
  EXPECT_EQ(Text(Log()), std::string("\r\n\r\nNotice\r\n\r\n") + kNoticeText + "\r\n\r")
      << "The notice block for this key:\n"
      << MakeNoticeBlock();
}

}  // namespace
