/*
 * Checks how a file name is turned into a path and then into bytes, from disk or from an attached
 * pack, and how folders are listed. The fixture makes a temporary folder the work path before a
 * test body runs, because relative names, those of packs included, are looked up there. Tests put
 * files or packs in it, call the loaders, and read the outcome from the returned bytes and from
 * the messages a LogCapture collects in a folder of its own. Packs and work path outlive a test
 * object, so TearDown resets both.
 */
#include "engine/file_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/resource_pack.h"
#include "engine/runtime.h"
#include "tests/engine/file_test_log.h"
#include "tests/support/temp_dir.h"
#include "tools/pack_maker/pack_writer.h"

namespace {

std::string Backslashed(std::string s) {
  for (char& c : s) {
    if (c == '/') c = '\\';
  }
  return s;
}

class FileDataTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SetWorkPath(work_.path().c_str()), 1); }
  void TearDown() override {
    DetachAllPacks();
    SetWorkPath("");
  }

  // Copies the bytes into a string and releases the buffer at once. A failed load gives "<null>",
  // so it can't be mistaken for an empty file, and the odd start value of size would show up if a
  // successful load left it unset.
  std::string Load(const char* name, int localOnly = 0, bool* found = nullptr) {
    std::uint32_t size = 12345;
    void* data = LoadFileData(name, &size, localOnly);
    if (found != nullptr) *found = data != nullptr;
    if (data == nullptr) return "<null>";
    std::string bytes(static_cast<const char*>(data), size);
    FreeFileData(data);
    return bytes;
  }

  // A plain pack holding name with the given content, attached.
  void AttachPackWith(const std::string& pack, const std::string& name, const std::string& content) {
    pack_maker::PackWriter writer("");
    ASSERT_TRUE(writer.Add(name, std::vector<std::uint8_t>(content.begin(), content.end())));
    ASSERT_TRUE(writer.WriteTo(work_.File(pack)));
    ASSERT_EQ(AttachPack(pack.c_str(), nullptr), 1);
  }

  test_support::TempDir work_;
  file_test::LogCapture log_;
};

TEST_F(FileDataTest, ResolveFileNameKeepsAbsoluteNamesAndTurnsSlashesIntoBackslashes) {
  struct Case {
    const char* name;
    std::string expected;
  } cases[] = {
      {"a/b.txt", Backslashed(work_.path()) + "a\\b.txt"},
      {"a\\..\\b.txt", Backslashed(work_.path()) + "a\\..\\b.txt"},
      {"Data\\Mixed.TXT", Backslashed(work_.path()) + "Data\\Mixed.TXT"},
      {"/abs/x.txt", "\\abs\\x.txt"},
      {"\\abs\\x.txt", "\\abs\\x.txt"},
      {"C:/dir/x.txt", "C:\\dir\\x.txt"},
  };
  for (const Case& c : cases) {
    const char* resolved = ResolveFileName(c.name);
    ASSERT_NE(resolved, nullptr) << c.name;
    EXPECT_EQ(resolved, c.expected) << c.name;
  }
  // The longest name that passes has 259 characters, 260 with the terminating zero: a slash plus
  // 258 is accepted, a slash plus 259 is not.
  EXPECT_EQ(ResolveFileName(std::string(300, 'x').c_str()), nullptr);
  EXPECT_EQ(ResolveFileName(("/" + std::string(259, 'x')).c_str()), nullptr);
  EXPECT_NE(ResolveFileName(("/" + std::string(258, 'x')).c_str()), nullptr);
}

TEST_F(FileDataTest, ReadsTheWholeFileFromDiskWithoutATerminatingZero) {
  // The explicit length keeps the zero byte inside the text: 3 + 1 + 3 + 2 = 9.
  std::string content("one\0two\r\n", 9);
  work_.Write("Data/file.bin", content);
  EXPECT_EQ(Load("Data/file.bin"), content);
  EXPECT_EQ(Load("data\\FILE.BIN"), content);  // the case-insensitive retry of the OS path
  work_.Write("empty.txt", "");
  bool found = false;
  EXPECT_EQ(Load("empty.txt", 0, &found), "");
  EXPECT_TRUE(found);
  void* data = LoadFileData("Data/file.bin", nullptr);
  ASSERT_NE(data, nullptr);
  FreeFileData(data);
  FreeFileData(nullptr);
}

TEST_F(FileDataTest, EmptyOrNullNamesFailWithoutAMessage) {
  EXPECT_EQ(LoadFileData(nullptr, nullptr), nullptr);
  EXPECT_EQ(LoadFileData("", nullptr), nullptr);
  EXPECT_EQ(log_.Text(), "");
}

TEST_F(FileDataTest, DiskComesBeforeThePacks) {
  work_.Write("both.txt", "disk");
  AttachPackWith("p.zip", "both.txt", "pack");
  EXPECT_EQ(Load("both.txt"), "disk");
  // The retry with another case also happens before the packs are asked.
  EXPECT_EQ(Load("BOTH.TXT"), "disk");
}

TEST_F(FileDataTest, ADirectoryOrFifoOfThatNameDoesNotOpenSoThePacksAreSearched) {
  std::filesystem::create_directory(work_.File("dir.txt"));
  std::string fifo = work_.File("fifo.txt");
  // Opening a FIFO for reading normally blocks until a writer appears, so a loader that ignored
  // the file type could hang here instead of going on to the pack.
  ASSERT_EQ(std::system(("mkfifo '" + fifo + "'").c_str()), 0);
  pack_maker::PackWriter writer("");
  ASSERT_TRUE(writer.Add("dir.txt", {'d'}));
  ASSERT_TRUE(writer.Add("fifo.txt", {'f'}));
  ASSERT_TRUE(writer.WriteTo(work_.File("p.zip")));
  ASSERT_EQ(AttachPack("p.zip", nullptr), 1);
  EXPECT_EQ(Load("dir.txt"), "d");
  EXPECT_EQ(Load("fifo.txt"), "f");
}

TEST_F(FileDataTest, AbsoluteNamesAreNeverLookedUpInPacks) {
  AttachPackWith("p.zip", "x.txt", "pack");
  // The last part equals the name of the pack's entry, so a lookup that dropped the folders would
  // return "pack".
  std::string missing = "/no/such/folder/x.txt";
  EXPECT_EQ(Load(missing.c_str()), "<null>");
  EXPECT_TRUE(log_.Has("Can't load '/no/such/folder/x.txt' from local disk."));
  EXPECT_FALSE(log_.Has("packs"));

  work_.Write("abs.txt", "absolute");
  EXPECT_EQ(Load(work_.File("abs.txt").c_str()), "absolute");
}

TEST_F(FileDataTest, LocalOnlyStopsBeforeThePacks) {
  AttachPackWith("p.zip", "x.txt", "pack");
  EXPECT_EQ(Load("x.txt", 1), "<null>");
  EXPECT_TRUE(log_.Has("Can't find 'x.txt' from local disk."));
  // The same name loads once packs are allowed, so the failure above came from the flag and not
  // from the pack.
  EXPECT_EQ(Load("x.txt", 0), "pack");
}

TEST_F(FileDataTest, ReadWholeFileTakesThePathAsGivenAndLogsNothing) {
  work_.Write("w.txt", "whole");
  std::uint32_t size = 0;
  void* data = ReadWholeFile(work_.File("w.txt").c_str(), &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(static_cast<char*>(data), size), "whole");
  FreeFileData(data);
  EXPECT_EQ(ReadWholeFile("w.txt", &size), nullptr);  // not resolved against the work folder
  EXPECT_EQ(ReadWholeFile(work_.File("missing").c_str(), &size), nullptr);
  EXPECT_EQ(ReadWholeFile(work_.path().c_str(), &size), nullptr);
  EXPECT_EQ(log_.Text(), "");
}

TEST_F(FileDataTest, FindFileListsMatchingFilesButNoDirectories) {
  work_.Write("Shot000.bmp", "");
  work_.Write("shot001.BMP", "");
  work_.Write("Shot12.bmp", "");
  work_.Write("Shot0001.bmp", "");
  work_.Write("Shot002.png", "");
  std::filesystem::create_directory(work_.File("Shot003.bmp"));
  std::vector<std::string> names;
  // A pattern starts a search and null continues it. Each '?' stands for exactly one character, so
  // Shot12 is too short and Shot0001 too long, while case is ignored. Names are copied into
  // strings before the next call.
  for (const char* name = FindFile("Shot???.bmp"); name != nullptr; name = FindFile(nullptr)) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"Shot000.bmp", "shot001.BMP"}));
  EXPECT_EQ(FindFile(nullptr), nullptr);  // the search closed at its end
}

TEST_F(FileDataTest, FindFileWithOnlyDirectoriesOrNoFolderGivesNull) {
  std::filesystem::create_directory(work_.File("sub1"));
  std::filesystem::create_directory(work_.File("sub2"));
  // Directories are skipped, so a pattern that matches nothing else ends like one without a match
  // and leaves no search to continue.
  EXPECT_EQ(FindFile("sub*"), nullptr);
  EXPECT_EQ(FindFile(nullptr), nullptr);
  EXPECT_EQ(FindFile("missing/*.bmp"), nullptr);
  work_.Write("sub1/a.txt", "");
  // The result is the bare file name, without the folder part of the pattern.
  EXPECT_STREQ(FindFile("sub1/*.*"), "a.txt");
  EXPECT_EQ(FindFile(nullptr), nullptr);
}

}  // namespace
