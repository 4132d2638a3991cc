/*
 * Tests the shared memory module through the store that SharedDataStore() answers, and checks its
 * results against the POSIX calls underneath. The fixture gives each test an object name of its
 * own and unlinks it afterwards. Some tests let the module create the block; others make the
 * object directly with shm_open, to give it modes, sizes or owners to be refused on opening, or to
 * cut it while a handle is open. Handles and names live apart: closing a handle leaves the name in
 * place, and removing the name leaves open handles usable.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/shared_data/zds_interface.h"
#include "tests/support/program_modules.h"

namespace {

using test_support::SharedDataModulePath;
using test_support::SharedDataStore;

// A name no other run uses; the object is removed when the test ends.
class SharedDataTest : public testing::Test {
 protected:
  // The random number and the process id together keep test programs that run at the same time
  // from meeting under one name.
  void SetUp() override {
    ASSERT_NE(SharedDataStore(), nullptr) << SharedDataModulePath();
    name_ = "sh-test-" + std::to_string(std::random_device{}()) + "-" + std::to_string(getpid());
  }
  // Runs after a failed test too. When the test has already removed the object, the unlink just
  // fails and the result is ignored.
  void TearDown() override { shm_unlink(("/" + name_).c_str()); }

  // An object made behind the module's back, with the given mode and size.
  void MakeObject(mode_t mode, off_t size) {
    // O_EXCL makes a leftover object of the same name an error instead of silently reusing it, so
    // a test that calls this in a loop has to unlink in between.
    int fd = shm_open(("/" + name_).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    // The mode given to shm_open is cut by the umask: with 022, 0666 would become 0644. fchmod
    // sets it exactly.
    ASSERT_EQ(fchmod(fd, mode), 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
  }

  std::string name_;
};

TEST(SharedDataNameTest, AcceptsOnlyPlainNames) {
  struct Case {
    std::string name;
    bool valid;
  };
  // The limit lies between 200 and 201 characters. A dot is refused at the start but allowed
  // inside and at the end, and bytes outside ASCII are refused.
  const Case cases[] = {
      {"a", true},          {"Tok_1.2-x", true},  {std::string(200, 'z'), true}, {"", false},
      {".hidden", false},   {"a/b", false},       {"../up", false},             {"a b", false},
      {"a\\b", false},      {"caf\xC3\xA9", false}, {std::string(201, 'z'), false}, {"x~y", false},
      {"a.", true},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::IsValidBlockName(c.name.c_str()), c.valid) << c.name;
  EXPECT_FALSE(platform::IsValidBlockName(nullptr));
}

TEST_F(SharedDataTest, CreatedBlockIsOwnerOnlyAndSharedBetweenHandles) {
  // With an empty umask the mode checked below is the one the module asked for, not one the umask
  // happened to narrow. The umask belongs to the whole process, so it is put back right after the
  // call.
  mode_t old = umask(0);
  std::int32_t h = SharedDataStore()->Create(name_.c_str(), 660, 0);
  umask(old);
  ASSERT_GE(h, 0);
  struct stat st {};
  int fd = shm_open(("/" + name_).c_str(), O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  fstat(fd, &st);
  close(fd);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  EXPECT_EQ(SharedDataStore()->Size(h), 660u);
  std::uint8_t* p = SharedDataStore()->Data(h);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 0);
  std::memcpy(p, "launch", 6);

  std::int32_t other = SharedDataStore()->Open(name_.c_str());
  ASSERT_GE(other, 0);
  EXPECT_NE(other, h);
  EXPECT_EQ(std::memcmp(SharedDataStore()->Data(other), "launch", 6), 0);
  // Each handle stands on its own: closing the first makes it answer 0 and null, while the second
  // still sees the bytes written through the first.
  SharedDataStore()->Close(h);
  EXPECT_EQ(SharedDataStore()->Size(h), 0u);
  EXPECT_EQ(SharedDataStore()->Data(h), nullptr);
  EXPECT_EQ(std::memcmp(SharedDataStore()->Data(other), "launch", 6), 0);
  SharedDataStore()->Close(other);
  // Closing a closed handle again must do no harm.
  SharedDataStore()->Close(other);
}

// The owner may cut the block after this side checked its size: reading its mapping would
// then end the process with SIGBUS, reading through the descriptor only comes up short.
TEST_F(SharedDataTest, ABlockCutShortAfterOpeningReadsAndWritesShort) {
  MakeObject(0600, 660);
  std::int32_t h = SharedDataStore()->Open(name_.c_str());
  ASSERT_GE(h, 0);
  std::uint8_t bytes[660] = {1, 2, 3};
  EXPECT_EQ(SharedDataStore()->Write(h, 0, bytes, sizeof bytes), 660u);
  std::uint8_t back[660] = {};
  EXPECT_EQ(SharedDataStore()->Read(h, 0, back, sizeof back), 660u);
  EXPECT_EQ(std::memcmp(back, bytes, sizeof back), 0);

  int fd = shm_open(("/" + name_).c_str(), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 10), 0);
  close(fd);
  struct Case {
    std::uint32_t offset, size, read;
  } cases[] = {{0, 660, 10}, {4, 20, 6}, {10, 5, 0}, {600, 60, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(SharedDataStore()->Read(h, c.offset, back, c.size), c.read) << c.offset;
  }
  EXPECT_EQ(SharedDataStore()->Size(h), 660u);  // as it was when opened
  SharedDataStore()->Close(h);
  EXPECT_EQ(SharedDataStore()->Read(h, 0, back, 1), 0u);
  EXPECT_EQ(SharedDataStore()->Write(h, 0, bytes, 1), 0u);
}

TEST_F(SharedDataTest, CreateRefusesTakenNamesBadSizesAndFlags) {
  // These refusals must leave nothing behind under the name, or the good Create below would find
  // it taken.
  EXPECT_EQ(SharedDataStore()->Create(name_.c_str(), 0, 0), -1);
  EXPECT_EQ(SharedDataStore()->Create(name_.c_str(), platform::kMaxBlockSize + 1, 0), -1);
  EXPECT_EQ(SharedDataStore()->Create(name_.c_str(), 16, 1), -1);
  EXPECT_EQ(SharedDataStore()->Create(".bad", 16, 0), -1);
  std::int32_t h = SharedDataStore()->Create(name_.c_str(), 16, 0);
  ASSERT_GE(h, 0);
  EXPECT_EQ(SharedDataStore()->Create(name_.c_str(), 16, 0), -1);
  SharedDataStore()->Close(h);
}

TEST_F(SharedDataTest, OpenRefusesObjectsOthersCouldHaveWritten) {
  struct Case {
    mode_t mode;
    off_t size;
    bool opens;
  };
  // Being readable by others is fine, as 0644 shows; a write bit for group or others is what gets
  // an object refused. The sizes tried are zero and one byte over the limit.
  const Case cases[] = {
      {0600, 660, true}, {0644, 660, true},
      {0602, 660, false}, {0620, 660, false}, {0666, 660, false},
      {0600, 0, false},  {0600, static_cast<off_t>(platform::kMaxBlockSize) + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.mode << std::dec << " size " << c.size);
    MakeObject(c.mode, c.size);
    std::int32_t h = SharedDataStore()->Open(name_.c_str());
    EXPECT_EQ(h >= 0, c.opens);
    if (h >= 0) SharedDataStore()->Close(h);
    // MakeObject refuses a name that exists, so the object has to go before the next case.
    shm_unlink(("/" + name_).c_str());
  }
}

TEST_F(SharedDataTest, OpenRefusesAnotherUsersObject) {
  MakeObject(0600, 660);
  if (geteuid() != 0) GTEST_SKIP() << "changing the owner needs root";
  // Linux shows the object as a file under /dev/shm, which lets chown reach it by path. The mode
  // stays 0600, so only the owner can be the reason for the refusal.
  ASSERT_EQ(chown(("/dev/shm/" + name_).c_str(), 65534, 65534), 0);
  EXPECT_EQ(SharedDataStore()->Open(name_.c_str()), -1);
}

TEST_F(SharedDataTest, MissingAndRemovedBlocksDoNotOpen) {
  EXPECT_EQ(SharedDataStore()->Open(name_.c_str()), -1);
  EXPECT_FALSE(SharedDataStore()->Remove(name_.c_str()));
  std::int32_t h = SharedDataStore()->Create(name_.c_str(), 8, 0);
  ASSERT_GE(h, 0);
  // Remove takes away the name alone: opening it fails from here on, while the mapping behind h
  // stays until Close.
  EXPECT_TRUE(SharedDataStore()->Remove(name_.c_str()));
  EXPECT_EQ(SharedDataStore()->Open(name_.c_str()), -1);
  EXPECT_NE(SharedDataStore()->Data(h), nullptr) << "an open handle outlives the name";
  SharedDataStore()->Close(h);
  EXPECT_FALSE(SharedDataStore()->Remove("../etc"));
}

TEST_F(SharedDataTest, HandleTableIsBoundedAndReusesClosedSlots) {
  std::int32_t first = SharedDataStore()->Create(name_.c_str(), 8, 0);
  ASSERT_GE(first, 0);
  std::vector<std::int32_t> handles{first};
  // The table's size is not assumed: the loop opens the same block until the module refuses. The
  // limit of 1000 ends the test if it never does.
  for (;;) {
    std::int32_t h = SharedDataStore()->Open(name_.c_str());
    if (h < 0) break;
    handles.push_back(h);
    ASSERT_LT(handles.size(), 1000u);
  }
  EXPECT_GE(handles.size(), 2u);
  SharedDataStore()->Close(handles.back());
  // The table is full but for the slot just closed, so the new handle must get that same number.
  std::int32_t again = SharedDataStore()->Open(name_.c_str());
  EXPECT_EQ(again, handles.back());
  handles.back() = again;
  for (std::int32_t h : handles) SharedDataStore()->Close(h);
  EXPECT_EQ(SharedDataStore()->Size(-1), 0u);
  EXPECT_EQ(SharedDataStore()->Data(1000), nullptr);
}

}  // namespace
