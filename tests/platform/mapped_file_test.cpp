/*
 * Checks that holders of an unchanged file share one mapping, that a replaced file gets a new one,
 * and that paths without mappable bytes give null. The mapping count belongs to the whole process,
 * so tests compare it with a value taken beforehand.
 */
#include "platform/mapped_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tests/support/temp_dir.h"

namespace platform {
namespace {

// Takes the length from size(), since mapped bytes need not end in a zero.
std::string Bytes(const MappedFile& file) { return std::string(reinterpret_cast<const char*>(file.data()), file.size()); }

TEST(MappedFile, HoldersOfOneFileShareOneMappingThatGoesWithTheLast) {
  test_support::TempDir dir;
  dir.Write("a.ttf", "font bytes");
  std::size_t before = SharedMappingCount();
  auto first = MapFileShared(dir.File("a.ttf"));
  auto second = MapFileShared(dir.File("a.ttf"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(Bytes(*first), "font bytes");
  EXPECT_EQ(SharedMappingCount(), before + 1);

  first.reset();
  EXPECT_EQ(SharedMappingCount(), before + 1);
  second.reset();
  EXPECT_EQ(SharedMappingCount(), before);

  auto again = MapFileShared(dir.File("a.ttf"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Bytes(*again), "font bytes");
}

TEST(MappedFile, AFileReplacedSinceItWasMappedIsMappedAnew) {
  test_support::TempDir dir;
  dir.Write("a.ttf", "old");
  auto old = MapFileShared(dir.File("a.ttf"));
  ASSERT_NE(old, nullptr);
  dir.Write("b.ttf", "the new one");
  // A rename puts another file under the same name and leaves the old one's bytes alone; writing
  // in place could change what the old holder sees.
  ASSERT_EQ(std::rename(dir.File("b.ttf").c_str(), dir.File("a.ttf").c_str()), 0);

  auto replaced = MapFileShared(dir.File("a.ttf"));
  ASSERT_NE(replaced, nullptr);
  EXPECT_NE(replaced, old);
  EXPECT_EQ(Bytes(*replaced), "the new one");
  EXPECT_EQ(Bytes(*old), "old");  // its holder keeps what it mapped
  EXPECT_EQ(MapFileShared(dir.File("a.ttf")), replaced);
}

TEST(MappedFile, WhatIsNoFileWithBytesIsNotMapped) {
  test_support::TempDir dir;
  dir.Write("empty.ttf", "");
  // A plain blocking open of a FIFO for reading waits for a writer, and none comes here, so this
  // row also shows that the call returns.
  ASSERT_EQ(mkfifo(dir.File("fifo.ttf").c_str(), 0600), 0);
  std::size_t before = SharedMappingCount();
  struct Case {
    const char* what;
    std::string path;
  } cases[] = {{"missing", dir.File("missing.ttf")}, {"empty", dir.File("empty.ttf")},
               {"FIFO", dir.File("fifo.ttf")},       {"directory", dir.path()},
               {"no path", ""}};
  for (const Case& c : cases) EXPECT_EQ(MapFileShared(c.path), nullptr) << c.what;
  EXPECT_EQ(SharedMappingCount(), before);
}

}  // namespace
}  // namespace platform
