/*
 * Exercises the INI document from loading through queries and changes to saving. The fixture gives
 * each of its tests a fresh document parsed from one sample text, so changes do not carry over.
 * The remaining tests start from an empty document and use a temporary folder, because they depend
 * on which load or save comes first.
 */
#include "engine/ini_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/engine/file_test_locale.h"
#include "tests/support/temp_dir.h"

namespace {

// A document from Create is given back through Release instead of being deleted, so the smart
// pointer needs this deleter.
struct Releaser {
  void operator()(IniFile* p) const { p->Release(); }
};
using IniPtr = std::unique_ptr<IniFile, Releaser>;

// The counts in the tests rest on this text: three sections, and five distinct keys in "Numbers",
// because "multi" appears twice but is one key with two values.
constexpr char kConfig[] =
    "[WEB]\n"
    "ADURL=http://127.0.0.1/ad.html\n"
    "[Numbers]\n"
    "count = 42\n"
    "negative=-7 apples\n"
    "word=apples\n"
    "scale=2.75\n"
    "multi=one\n"
    "multi=two\n"
    "[中文]\n"
    "名字=值\n";

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ini_.reset(IniFile::Create());
    ASSERT_NE(ini_, nullptr);
    // One is subtracted so that the literal's terminating zero is not parsed as part of the
    // document.
    ASSERT_EQ(ini_->LoadData(kConfig, sizeof kConfig - 1, 0), 1);
  }
  IniPtr ini_;
};

// Section and key names match regardless of case. The default serves missing keys only: "word"
// exists without being a number and reads as 0, not 5, while "-7 apples" gives its leading number.
// For a key with several values the first one is returned.
TEST_F(IniFileTest, ReadsValuesNumbersAndCounts) {
  IniFile& ini = *ini_;
  EXPECT_STREQ(ini.GetValue("WEB", "ADURL", nullptr), "http://127.0.0.1/ad.html");
  EXPECT_STREQ(ini.GetValue("web", "adurl", nullptr), "http://127.0.0.1/ad.html");
  EXPECT_STREQ(ini.GetValue("WEB", "missing", "fallback"), "fallback");
  EXPECT_STREQ(ini.GetValue("missing", "ADURL", "fallback"), "fallback");
  EXPECT_STREQ(ini.GetValue("中文", "名字", nullptr), "值");
  EXPECT_EQ(ini.GetInt("Numbers", "count", 0), 42);
  EXPECT_EQ(ini.GetInt("Numbers", "negative", 0), -7);
  EXPECT_EQ(ini.GetInt("Numbers", "word", 5), 0);
  EXPECT_EQ(ini.GetInt("Numbers", "missing", 5), 5);
  EXPECT_FLOAT_EQ(ini.GetFloat("Numbers", "scale", 0.0f), 2.75f);
  EXPECT_FLOAT_EQ(ini.GetFloat("Numbers", "missing", 1.5f), 1.5f);
  EXPECT_STREQ(ini.GetValue("Numbers", "multi", nullptr), "one");
  EXPECT_EQ(ini.GetSectionCount(), 3);
  EXPECT_EQ(ini.GetKeyCount("Numbers"), 5);
  EXPECT_EQ(ini.GetKeyCount("missing"), 0);
  EXPECT_EQ(ini.GetValueCount("Numbers", "multi"), 2);
  EXPECT_EQ(ini.GetValueCount("Numbers", "missing"), 0);
  EXPECT_EQ(ini.GetValueCount("missing", "multi"), 0);
}

TEST_F(IniFileTest, SetsDeletesAndResets) {
  IniFile& ini = *ini_;
  EXPECT_EQ(ini.SetInt("New", "n", -123456789L), 1);
  EXPECT_STREQ(ini.GetValue("New", "n", nullptr), "-123456789");
  EXPECT_EQ(ini.SetFloat("New", "f", 0.5f), 1);
  EXPECT_STREQ(ini.GetValue("New", "f", nullptr), "0.500000");
  EXPECT_EQ(ini.SetValue("Numbers", "multi", "three"), 1);  // adds a value, replaces nothing
  EXPECT_EQ(ini.GetValueCount("Numbers", "multi"), 3);
  // With six decimals, 1e30 needs 31 digits, a point and 6 more digits, 38 characters in all. The
  // call reports 0 instead of storing a shortened number.
  EXPECT_EQ(ini.SetFloat("New", "huge", 1e30f), 0);  // does not fit its buffer
  EXPECT_EQ(ini.Delete("Numbers", "multi", 0), 1);
  EXPECT_EQ(ini.GetValueCount("Numbers", "multi"), 0);
  EXPECT_EQ(ini.Delete("Numbers", "missing", 0), 0);
  // The last argument 1 also removes the section once its final key is gone; 0 leaves that out.
  // The section count therefore goes from 3 to 4 with "New" and back to 3.
  EXPECT_EQ(ini.Delete("WEB", "ADURL", 1), 1);
  EXPECT_EQ(ini.GetKeyCount("WEB"), 0);
  EXPECT_EQ(ini.GetSectionCount(), 3);  // "New" added, "WEB" removed once empty
  ini.Reset();
  EXPECT_EQ(ini.GetSectionCount(), 0);
  EXPECT_STREQ(ini.GetValue("Numbers", "count", "gone"), "gone");
}

// A conversion that followed the locale would stop at the point in "2.75" and yield 2, and would
// write "0,250000".
TEST_F(IniFileTest, NumbersReadAndWriteTheSameInACommaLocale) {
  file_test::CommaLocale locale;
  if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma";
  EXPECT_FLOAT_EQ(ini_->GetFloat("Numbers", "scale", 0.0f), 2.75f);
  EXPECT_EQ(ini_->SetFloat("New", "f", 0.25f), 1);
  EXPECT_STREQ(ini_->GetValue("New", "f", nullptr), "0.250000");
}

TEST(IniFile, LoadFileKeepsThePathAndSaveFileWritesBack) {
  test_support::TempDir dir;
  dir.Write("Config.ini", "[WEB]\nADURL=x\n");
  IniPtr ini(IniFile::Create());
  EXPECT_EQ(ini->SaveFile(nullptr), 0);  // no path yet
  EXPECT_EQ(ini->LoadFile(dir.File("missing.ini").c_str(), 0), 0);
  ASSERT_EQ(ini->LoadFile(dir.File("Config.ini").c_str(), 0), 1);
  ASSERT_EQ(ini->SetValue("WEB", "Other", "y"), 1);
  // A null path means the file of the last successful load; before one there is nowhere to save,
  // hence the 0 above.
  EXPECT_EQ(ini->SaveFile(nullptr), 1);
  EXPECT_NE(dir.Read("Config.ini").find("Other"), std::string::npos);
  EXPECT_EQ(ini->SaveFile(dir.File("copy.ini").c_str()), 1);
  EXPECT_NE(dir.Read("copy.ini").find("ADURL"), std::string::npos);
  EXPECT_EQ(ini->SaveFile(dir.File("no/such/folder.ini").c_str()), 0);
  EXPECT_EQ(ini->SetPath(""), 0);
  EXPECT_EQ(ini->SetPath(nullptr), 0);

  // A second load adds to the document.
  dir.Write("more.ini", "[More]\nk=v\n");
  ASSERT_EQ(ini->LoadFile(dir.File("more.ini").c_str(), 0), 1);
  EXPECT_STREQ(ini->GetValue("WEB", "ADURL", nullptr), "x");
  EXPECT_STREQ(ini->GetValue("More", "k", nullptr), "v");
}

// The last argument of LoadData asks for UTF-8 storage, and later loads cannot switch it off.
// Searching backwards from position 0 can match just at the start, so the saved file must begin
// with the signature. Null data of length 0 counts as a successful load.
TEST(IniFile, Utf8StorageIsChosenByTheFirstLoad) {
  test_support::TempDir dir;
  IniPtr ini(IniFile::Create());
  ASSERT_EQ(ini->LoadData("[a]\nk=v\n", 8, 1), 1);
  ASSERT_EQ(ini->LoadData("[b]\nk=v\n", 8, 0), 1);  // too late to change the storage
  ASSERT_EQ(ini->SaveFile(dir.File("u.ini").c_str()), 1);
  EXPECT_EQ(dir.Read("u.ini").rfind("\xEF\xBB\xBF", 0), 0u);  // the signature of UTF-8 storage
  EXPECT_EQ(ini->LoadData(nullptr, 0, 0), 1);
}

}  // namespace
