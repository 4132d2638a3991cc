/*
 * Checks path lookup and file creation against real files in temporary folders. One fixture builds
 * a small mixed-case tree and compares what OsPath returns with the exact name on disk, both on a
 * still tree and after the tree changes between two lookups. The other tests need no shared tree:
 * they make their own folder and place there whatever IsDirectory or CreateFreshFile has to cope
 * with. The tests are table-driven, except for the directory checks, and a failure names its row.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/temp_dir.h"

namespace {

class OsPathTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeTree(); }
  void MakeTree() const {
    dir_.Write("Skin/Images/Button.PNG", "b");
    dir_.Write("Data/Old.txt", "o");
  }
  // The temporary root goes through the lookup together with the name, so the root has to come
  // back unchanged for a comparison with Full to hold.
  std::string Os(const std::string& name) const { return platform::OsPath(dir_.File(name).c_str()); }
  std::string Full(const std::string& name) const { return dir_.File(name); }

  test_support::TempDir dir_;
};

// The expected column also fixes the form of the result: backslashes turn into slashes, "." and
// ".." stay in place, and "data/" loses its trailing separator. A miss is all or nothing:
// "skin/images/missing.png" keeps its lower-case folders although Skin/Images exists.
TEST_F(OsPathTest, FindsNamesWrittenInAnyCaseWithEitherSeparator) {
  struct Case {
    const char* written;
    const char* found;
  } cases[] = {
      {"Skin/Images/Button.PNG", "Skin/Images/Button.PNG"},
      {"skin/images/button.png", "Skin/Images/Button.PNG"},
      {"skin\\IMAGES\\button.png", "Skin/Images/Button.PNG"},
      {"Skin/images/BUTTON.png", "Skin/Images/Button.PNG"},
      {"skin/../data/old.TXT", "Skin/../Data/Old.txt"},
      {"data/", "Data"},
      // A name that is nowhere comes back as written, for the caller's open to fail on.
      {"skin/images/missing.png", "skin/images/missing.png"},
      {"nothing/images/button.png", "nothing/images/button.png"},
      {"skin/./images/button.png", "Skin/./Images/Button.PNG"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Os(c.written), Full(c.found)) << c.written;
  }
}

// A lookup that missed, or found an older name, is never answered from an old listing of the
// folder, whether the folder had just changed when it was listed or had long been at rest.
TEST_F(OsPathTest, SeesFilesThatChangeAfterALookup) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    const char* written;
    // The root is joined to names without a separator, so it must already end in one.
    std::function<void(const std::string& root)> change;
    const char* found;
  } cases[] = {
      {"appears", "data/new.txt", [](const std::string& t) { fs::copy_file((t + "Data/Old.txt"), (t + "Data/New.txt")); },
       "Data/New.txt"},
      {"renamed in another case", "data/old.txt",
       [](const std::string& t) { fs::rename((t + "Data/Old.txt"), (t + "Data/OLD.TXT")); }, "Data/OLD.TXT"},
      {"removed", "data/old.txt", [](const std::string& t) { fs::remove((t + "Data/Old.txt")); }, "data/old.txt"},
      {"folder appears", "data/sub/old.txt",
       [](const std::string& t) {
         fs::create_directory((t + "Data/Sub"));
         fs::copy_file((t + "Data/Old.txt"), (t + "Data/Sub/Old.txt"));
       },
       "Data/Sub/Old.txt"},
  };
  // With no rest, the tree's creation and the later change can fall within one tick of the file
  // system's clock, so a folder's modification time alone may not tell them apart.
  for (auto rest : {std::chrono::milliseconds(0), std::chrono::milliseconds(60)}) {
    for (const Case& c : cases) {
      MakeTree();
      std::this_thread::sleep_for(rest);
      // The result is dropped on purpose: this lookup gives OsPath the chance to remember the
      // folder before it changes.
      Os(c.written);
      c.change(dir_.path());
      EXPECT_EQ(Os(c.written), Full(c.found)) << c.what << " after " << rest.count() << " ms at rest";
      // Both folders go, so a name left by one change, such as Data/New.txt, cannot satisfy a
      // later row.
      fs::remove_all(Full("Data"));
      fs::remove_all(Full("Skin"));
    }
  }
}

TEST(IsDirectoryTest, FolderInAnyCase) {
  test_support::TempDir dir;
  dir.Write("Data/File.bin", "x");
  EXPECT_TRUE(platform::IsDirectory(dir.File("data").c_str()));
  EXPECT_FALSE(platform::IsDirectory(dir.File("data/file.bin").c_str()));
  EXPECT_FALSE(platform::IsDirectory(dir.File("none").c_str()));
}

// Whatever stands under the name of a file the program writes as its own, the program ends up
// writing a plain file of one name there, and nothing else is written, emptied or waited on.
TEST(CreateFreshFileTest, WritesAPlainFileOfItsOwnWhateverHasTheName) {
  struct Case {
    const char* name;
    std::function<void(const test_support::TempDir&)> place;  // puts something under "log"
    std::function<void(const test_support::TempDir&)> check;  // what must stay as it was
  };
  // Lives outside the table because one row's place opens it and the same row's check reads and
  // closes it.
  int reader = -1;
  const Case cases[] = {
      {"nothing", [](auto&) {}, [](auto&) {}},
      {"an older file", [](auto& d) { d.Write("log", std::string(5000, 'o')); }, [](auto&) {}},
      {"a link to a file",
       [](auto& d) {
         d.Write("other", "kept");
         ASSERT_EQ(symlink(d.File("other").c_str(), d.File("log").c_str()), 0);
       },
       [](auto& d) { EXPECT_EQ(d.Read("other"), "kept"); }},
      {"a link to nothing",
       [](auto& d) { ASSERT_EQ(symlink(d.File("other").c_str(), d.File("log").c_str()), 0); },
       [](auto& d) { EXPECT_FALSE(d.Exists("other")); }},
      {"a second hard link",
       [](auto& d) {
         d.Write("other", "kept");
         ASSERT_EQ(link(d.File("other").c_str(), d.File("log").c_str()), 0);
       },
       [](auto& d) { EXPECT_EQ(d.Read("other"), "kept"); }},
      {"a FIFO with a reader",
       [&reader](auto& d) {
         ASSERT_EQ(mkfifo(d.File("log").c_str(), 0600), 0);
         // Without O_NONBLOCK this open would block until a writer came.
         reader = open(d.File("log").c_str(), O_RDONLY | O_NONBLOCK);
         ASSERT_GE(reader, 0);
       },
       [&reader](auto&) {
         char byte = 0;
         // Zero means no writer has the FIFO open and -1 that nothing is waiting; 1 would mean
         // that text went into the pipe.
         EXPECT_LE(read(reader, &byte, 1), 0) << "nothing reached the reader";
         close(reader);
       }},
      {"a FIFO without a reader", [](auto& d) { ASSERT_EQ(mkfifo(d.File("log").c_str(), 0600), 0); }, [](auto&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    c.place(dir);
    // For the FIFO without a reader, a plain blocking open for writing would hang here.
    std::FILE* file = platform::CreateFreshFile(dir.File("log").c_str());
    ASSERT_NE(file, nullptr);
    std::fputs("new", file);
    std::fclose(file);

    struct stat st {};
    // lstat does not follow links, so a symlink still standing under the name fails the
    // regular-file check even if its target is a plain file.
    ASSERT_EQ(lstat(dir.File("log").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_nlink, 1u);
    // The whole content is compared, so a leftover tail of the 5000-byte older file would show.
    EXPECT_EQ(dir.Read("log"), "new");
    c.check(dir);
  }
}

TEST(CreateFreshFileTest, ADirectoryUnderTheNameIsLeftAndRefused) {
  test_support::TempDir dir;
  dir.Write("log/inside", "kept");
  EXPECT_EQ(platform::CreateFreshFile(dir.File("log").c_str()), nullptr);
  EXPECT_EQ(dir.Read("log/inside"), "kept");
}

}  // namespace
