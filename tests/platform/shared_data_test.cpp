#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/module.h"
#include "platform/shared_data/zds_interface.h"

namespace {

std::string ModulePath() {
  if (const char* dir = std::getenv("SH_PROGRAM_DIR")) return std::string(dir) + "/Shared.dll";
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string exe(self, n > 0 ? static_cast<std::size_t>(n) : 0);
  return exe.substr(0, exe.rfind('/')) + "/../bin/Shared.dll";
}

platform::SharedDataInterface* Store() {
  static platform::SharedDataInterface* store = [] {
    platform::HMODULE module = platform::LoadLibrary(ModulePath().c_str());
    auto getter = module ? reinterpret_cast<ZDSInterfaceProc>(platform::GetProcAddress(module, "ZDSInterface")) : nullptr;
    return getter ? getter() : nullptr;
  }();
  return store;
}

// A name no other run uses; the object is removed when the test ends.
class SharedDataTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Store(), nullptr) << ModulePath();
    name_ = "sh-test-" + std::to_string(std::random_device{}()) + "-" + std::to_string(getpid());
  }
  void TearDown() override { shm_unlink(("/" + name_).c_str()); }

  // An object made behind the module's back, with the given mode and size.
  void MakeObject(mode_t mode, off_t size) {
    int fd = shm_open(("/" + name_).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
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
  mode_t old = umask(0);
  std::int32_t h = Store()->Create(name_.c_str(), 660, 0);
  umask(old);
  ASSERT_GE(h, 0);
  struct stat st {};
  int fd = shm_open(("/" + name_).c_str(), O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  fstat(fd, &st);
  close(fd);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  EXPECT_EQ(Store()->Size(h), 660u);
  std::uint8_t* p = Store()->Data(h);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 0);
  std::memcpy(p, "launch", 6);

  std::int32_t other = Store()->Open(name_.c_str());
  ASSERT_GE(other, 0);
  EXPECT_NE(other, h);
  EXPECT_EQ(std::memcmp(Store()->Data(other), "launch", 6), 0);
  Store()->Close(h);
  EXPECT_EQ(Store()->Size(h), 0u);
  EXPECT_EQ(Store()->Data(h), nullptr);
  EXPECT_EQ(std::memcmp(Store()->Data(other), "launch", 6), 0);
  Store()->Close(other);
  Store()->Close(other);
}

TEST_F(SharedDataTest, CreateRefusesTakenNamesBadSizesAndFlags) {
  EXPECT_EQ(Store()->Create(name_.c_str(), 0, 0), -1);
  EXPECT_EQ(Store()->Create(name_.c_str(), platform::kMaxBlockSize + 1, 0), -1);
  EXPECT_EQ(Store()->Create(name_.c_str(), 16, 1), -1);
  EXPECT_EQ(Store()->Create(".bad", 16, 0), -1);
  std::int32_t h = Store()->Create(name_.c_str(), 16, 0);
  ASSERT_GE(h, 0);
  EXPECT_EQ(Store()->Create(name_.c_str(), 16, 0), -1);
  Store()->Close(h);
}

TEST_F(SharedDataTest, OpenRefusesObjectsOthersCouldHaveWritten) {
  struct Case {
    mode_t mode;
    off_t size;
    bool opens;
  };
  const Case cases[] = {
      {0600, 660, true}, {0644, 660, true},
      {0602, 660, false}, {0620, 660, false}, {0666, 660, false},
      {0600, 0, false},  {0600, static_cast<off_t>(platform::kMaxBlockSize) + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.mode << std::dec << " size " << c.size);
    MakeObject(c.mode, c.size);
    std::int32_t h = Store()->Open(name_.c_str());
    EXPECT_EQ(h >= 0, c.opens);
    if (h >= 0) Store()->Close(h);
    shm_unlink(("/" + name_).c_str());
  }
}

TEST_F(SharedDataTest, OpenRefusesAnotherUsersObject) {
  MakeObject(0600, 660);
  if (geteuid() != 0) GTEST_SKIP() << "changing the owner needs root";
  ASSERT_EQ(chown(("/dev/shm/" + name_).c_str(), 65534, 65534), 0);
  EXPECT_EQ(Store()->Open(name_.c_str()), -1);
}

TEST_F(SharedDataTest, MissingAndRemovedBlocksDoNotOpen) {
  EXPECT_EQ(Store()->Open(name_.c_str()), -1);
  EXPECT_FALSE(Store()->Remove(name_.c_str()));
  std::int32_t h = Store()->Create(name_.c_str(), 8, 0);
  ASSERT_GE(h, 0);
  EXPECT_TRUE(Store()->Remove(name_.c_str()));
  EXPECT_EQ(Store()->Open(name_.c_str()), -1);
  EXPECT_NE(Store()->Data(h), nullptr) << "an open handle outlives the name";
  Store()->Close(h);
  EXPECT_FALSE(Store()->Remove("../etc"));
}

TEST_F(SharedDataTest, HandleTableIsBoundedAndReusesClosedSlots) {
  std::int32_t first = Store()->Create(name_.c_str(), 8, 0);
  ASSERT_GE(first, 0);
  std::vector<std::int32_t> handles{first};
  for (;;) {
    std::int32_t h = Store()->Open(name_.c_str());
    if (h < 0) break;
    handles.push_back(h);
    ASSERT_LT(handles.size(), 1000u);
  }
  EXPECT_GE(handles.size(), 2u);
  Store()->Close(handles.back());
  std::int32_t again = Store()->Open(name_.c_str());
  EXPECT_EQ(again, handles.back());
  handles.back() = again;
  for (std::int32_t h : handles) Store()->Close(h);
  EXPECT_EQ(Store()->Size(-1), 0u);
  EXPECT_EQ(Store()->Data(1000), nullptr);
}

}  // namespace
