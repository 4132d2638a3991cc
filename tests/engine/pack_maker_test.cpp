// The pack_maker program: a folder becomes a pack under the build's password, with names in
// GBK as the engine asks for them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "build_settings.h"
#include "engine/file_data.h"
#include "engine/resource_pack.h"
#include "engine/runtime.h"
#include "tests/support/temp_dir.h"

namespace {

// The result is worked out from the running test binary: /b/tests/t gives /b after two parent
// steps, then /b/bin/pack_maker. If the link can't be read the path becomes the relative
// bin/pack_maker, and the tests' exists check decides whether to skip.
std::filesystem::path PackMaker() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return self.parent_path().parent_path() / "bin" / "pack_maker";
}

// A u8 literal consists of char8_t in C++20 and does not convert to std::string, so the bytes are
// reinterpreted unchanged.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A failed load becomes the text <null>, which keeps it apart from an empty file's empty string.
std::string Load(const char* name) {
  std::uint32_t size = 0;
  void* data = LoadFileData(name, &size);
  if (data == nullptr) return "<null>";
  std::string bytes(static_cast<const char*>(data), size);
  FreeFileData(data);
  return bytes;
}

TEST(PackMaker, PacksAFolderUnderTheBuildPasswordWithGbkNames) {
  std::filesystem::path tool = PackMaker();
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "pack_maker not built";
  test_support::TempDir src;
  test_support::TempDir work;
  src.Write(Utf8(u8"Skin/按钮.png"), "button");
  src.Write("resource.xml", "<resources/>");
  src.Write("empty.bin", "");
  std::string command = "'" + tool.string() + "' '" + work.File("resource.dat") + "' '" + src.path() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  ASSERT_EQ(SetWorkPath(work.path().c_str()), 1);
  ASSERT_EQ(AttachPack("resource.dat", build_settings::kPackPassword), 1);
  EXPECT_EQ(Load("skin\\按钮.PNG"), "button");
  EXPECT_EQ(Load("Resource.xml"), "<resources/>");
  EXPECT_EQ(Load("empty.bin"), "");
  DetachAllPacks();
  // Attaching succeeds under a wrong password too, because the password first matters when an
  // entry is read. The earlier detach is needed, since a pack that is still attached is refused.
  ASSERT_EQ(AttachPack("resource.dat", "other!"), 1);
  EXPECT_EQ(Load("resource.xml"), "<null>");
  DetachAllPacks();
  SetWorkPath("");
}

TEST(PackMaker, RefusesMissingInputsAndBadArguments) {
  std::filesystem::path tool = PackMaker();
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "pack_maker not built";
  test_support::TempDir work;
  std::string prefix = "'" + tool.string() + "' ";
  EXPECT_NE(std::system((prefix + "'" + work.File("p.zip") + "' '" + work.File("missing") + "' 2>/dev/null").c_str()), 0);
  EXPECT_NE(std::system((prefix + "-x 2>/dev/null").c_str()), 0);
  // Neither refused run may leave an output file behind.
  EXPECT_FALSE(work.Exists("p.zip"));
}

}  // namespace
