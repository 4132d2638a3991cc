/*
 * Builds zip archives with the zip program and with PackWriter, attaches them and reads their
 * entries back through the engine's file loading. Attached packs and the work path are state
 * shared by the whole process, so the fixture points the work path at a fresh folder and detaches
 * the packs after each test. Attaching judges the archive, while passwords, sizes and checksums
 * show their effect when an entry is loaded. Within a test, a pack has to be detached before it is
 * attached again with another password or rewritten content. The last tests also drive the zip
 * cipher directly, without a pack.
 */
#include "engine/resource_pack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/file_data.h"
#include "engine/runtime.h"
#include "engine/zip_crypto.h"
#include "tests/engine/file_test_log.h"
#include "tests/support/temp_dir.h"
#include "tools/pack_maker/pack_writer.h"

namespace {

// A password of the tests' own, never the build's, so that no secret reaches a test name or log.
constexpr char kTestPassword[] = "t7!mQz";
// Differs from kTestPassword in the last character alone, so a reader that ignored the end of a
// password would be caught.
constexpr char kNearPassword[] = "t7!mQy";

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Numbers repeat every 17 lines, which gives deflate long matches to find. The text is 9761 bytes:
// 400 lines of 24, plus one more for each of the 161 two-digit numbers.
std::string Compressible() {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i % 17) + " of the test file\n";
  return text;
}

// Offsets of a single-entry archive as PackWriter lays it out.
constexpr std::size_t kLocalHeaderSize = 30;

class PackTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SetWorkPath(work_.path().c_str()), 1); }
  // Runs before the fixture's members are destroyed, so the packs are let go while the temporary
  // folder still exists.
  void TearDown() override {
    DetachAllPacks();
    SetWorkPath("");
  }

  // Runs the zip program in the work folder, moving the files into the pack, so that only
  // the pack holds them: zip -q -m [options] -P password pack files...
  void RunZip(const std::string& pack, const std::string& options, const std::string& password,
              const std::string& files) {
    // The cd makes the entry names relative to the work folder. The files argument stays unquoted,
    // so it can hold several names or even a shell redirection.
    std::string command = "cd '" + work_.path() + "' && zip -q -m " + options + " -P '" + password + "' '" + pack +
                          "' " + files;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  // A failed ASSERT leaves this helper only, and the calling test goes on. The pack is written to
  // the work folder, where AttachPack finds it by its bare name.
  void WritePack(const std::string& pack, const std::string& password,
                 const std::vector<std::pair<std::string, std::string>>& entries,
                 pack_maker::Compression compression = pack_maker::Compression::kBest) {
    pack_maker::PackWriter writer(password, compression);
    for (const auto& [name, content] : entries) ASSERT_TRUE(writer.Add(name, Bytes(content)));
    ASSERT_TRUE(writer.WriteTo(work_.File(pack)));
  }

  std::string Load(const char* name) {
    // Starts at a size that no entry here has, so a load that succeeded without setting it could
    // not pass for a correct one.
    std::uint32_t size = 12345;
    void* data = LoadFileData(name, &size);
    if (data == nullptr) return "<null>";
    std::string bytes(static_cast<const char*>(data), size);
    FreeFileData(data);
    return bytes;
  }

  // The log messages and FindInPacks name a pack by its resolved path, so expected texts have to
  // be built from the same form.
  std::string PackPath(const std::string& pack) { return ResolveFileName(pack.c_str()); }

  test_support::TempDir work_;
  file_test::LogCapture log_;
};

TEST_F(PackTest, ReadsStoredDeflatedAndEmptyEntriesOfAZipProgramPack) {
  std::string big = Compressible();
  work_.Write("src/big.txt", big);
  work_.Write("src/small.txt", "hi\n");
  work_.Write("src/empty.txt", "");
  RunZip("deflated.zip", "", kTestPassword, "src/big.txt src/small.txt src/empty.txt");
  // The first zip run moved big.txt into its pack, so it must be written again for the second.
  work_.Write("src/big.txt", big);
  RunZip("stored.zip", "-0", kTestPassword, "src/big.txt");

  ASSERT_EQ(AttachPack("stored.zip", kTestPassword), 1);
  // Read before deflated.zip is attached, because that pack also holds the name and would then
  // answer instead.
  EXPECT_EQ(Load("src/big.txt"), big);
  ASSERT_EQ(AttachPack("deflated.zip", kTestPassword), 1);
  EXPECT_EQ(Load("src/big.txt"), big);
  EXPECT_EQ(Load("src\\small.txt"), "hi\n");
  std::uint32_t size = 99;
  // An empty entry is a success: the pointer is not null, the size is 0, and the buffer still has
  // to be freed.
  void* empty = LoadFileData("SRC/EMPTY.TXT", &size);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(size, 0u);
  FreeFileData(empty);
}

TEST_F(PackTest, AWrongOrMissingPasswordFailsAndIsNeverLogged) {
  work_.Write("src/a.txt", Compressible());
  RunZip("p.zip", "", "right1", "src/a.txt");
  // The attach reports success although the password is wrong; the failure comes with the load.
  ASSERT_EQ(AttachPack("p.zip", "wrong1"), 1);
  EXPECT_EQ(Load("src/a.txt"), "<null>");
  // The log shows the name in its folded form, in lower case with backslashes, not as the caller
  // wrote it.
  EXPECT_TRUE(log_.Has("Can't load 'src\\a.txt' from packs '" + PackPath("p.zip") + "'."));
  DetachAllPacks();
  ASSERT_EQ(AttachPack("p.zip", nullptr), 1);
  EXPECT_EQ(Load("src/a.txt"), "<null>");
  // Neither the password that was tried nor the one that would have worked may appear in the log.
  EXPECT_FALSE(log_.Has("wrong1"));
  EXPECT_FALSE(log_.Has("right1"));
}

TEST_F(PackTest, OurOwnPacksReadWithTheRightPasswordOnly) {
  for (auto compression : {pack_maker::Compression::kBest, pack_maker::Compression::kStore}) {
    WritePack("own.zip", kTestPassword, {{"Skin/Big.txt", Compressible()}, {"e", ""}}, compression);
    ASSERT_EQ(AttachPack("own.zip", kTestPassword), 1);
    EXPECT_EQ(Load("skin/big.TXT"), Compressible());
    EXPECT_EQ(Load("e"), "");
    // Without this the second attach of the same file would be refused as a duplicate, and the
    // near password would not be tried.
    DetachAllPacks();
    ASSERT_EQ(AttachPack("own.zip", kNearPassword), 1);
    EXPECT_EQ(Load("skin/big.txt"), "<null>");
    DetachAllPacks();
  }
}

TEST_F(PackTest, PlainEntriesReadWithOrWithoutAPackPassword) {
  WritePack("plain.zip", "", {{"a.txt", "plain"}});
  ASSERT_EQ(AttachPack("plain.zip", kTestPassword), 1);
  // The entry itself says whether it is encrypted, so the password given for the pack does not get
  // in the way.
  EXPECT_EQ(Load("a.txt"), "plain");
}

TEST_F(PackTest, TheLastAttachedPackThatHoldsTheNameDecides) {
  WritePack("first.zip", "pw1", {{"both.txt", "first"}, {"only1.txt", "one"}});
  WritePack("second.zip", "pw2", {{"both.txt", "second"}});
  ASSERT_EQ(AttachPack("first.zip", "pw1"), 1);
  ASSERT_EQ(AttachPack("second.zip", "pw2"), 1);
  EXPECT_EQ(Load("both.txt"), "second");
  // second.zip is asked first but lacks this name, so the search moves on to first.zip.
  EXPECT_EQ(Load("only1.txt"), "one");

  // A pack that holds the name but cannot read it does not fall back to the next one.
  DetachAllPacks();
  ASSERT_EQ(AttachPack("first.zip", "pw1"), 1);
  ASSERT_EQ(AttachPack("second.zip", "bad"), 1);
  EXPECT_EQ(Load("both.txt"), "<null>");
  EXPECT_TRUE(log_.Has("Can't load 'both.txt' from packs '" + PackPath("second.zip") + "'."));
  // The bad password of second.zip harms just the names which that pack holds.
  EXPECT_EQ(Load("only1.txt"), "one");
}

TEST_F(PackTest, NamesMatchWithoutRegardToAsciiCaseOrSeparators) {
  // The first and third names fold to the same skin\button.png, which sets up the duplicate
  // checked below.
  WritePack("p.zip", "", {{"Skin/Button.PNG", "button"}, {"皮肤\\Ab.txt", "gbk"}, {"skin/button.png", "second"}});
  ASSERT_EQ(AttachPack("p.zip", nullptr), 1);
  EXPECT_EQ(Load("SKIN\\BUTTON.png"), "button");  // the first entry of a name wins
  EXPECT_EQ(Load("皮肤/aB.TXT"), "gbk");
  EXPECT_EQ(Load("Skin/Missing.PNG"), "<null>");
  EXPECT_TRUE(log_.Has("Can't find 'skin\\missing.png' from all packs."));
}

TEST_F(PackTest, CaseFoldingLeavesTrailBytesOfDoubleByteCharactersAlone) {
  // "譈" is 0xD7 0x47 in GBK and "譮" 0xD7 0x67: byte-wise folding would make them one name.
  WritePack("p.zip", "", {{"\xD7\x47.txt", "upper"}, {"\xD7\x67.txt", "lower"}});
  ASSERT_EQ(AttachPack("p.zip", nullptr), 1);
  EXPECT_EQ(Load("\xD7\x47.txt"), "upper");
  // The extension still folds, so the .TXT asked for finds the .txt entry while the trail byte
  // keeps its value.
  EXPECT_EQ(Load("\xD7\x67.TXT"), "lower");
}

TEST_F(PackTest, NoPackOrANamedPackThatLacksTheName) {
  std::uint32_t size = 0;
  // A null pack name means a search through all attached packs, and with none attached it fails
  // with the same message.
  EXPECT_EQ(FindInPacks("A.txt", &size, nullptr), nullptr);
  EXPECT_TRUE(log_.Has("Can't find 'a.txt' from all packs."));
  WritePack("one.zip", "", {{"a.txt", "1"}});
  WritePack("two.zip", "", {{"b.txt", "2"}});
  ASSERT_EQ(AttachPack("one.zip", nullptr), 1);
  ASSERT_EQ(AttachPack("two.zip", nullptr), 1);
  std::string two = PackPath("two.zip");
  // Naming a pack limits the search to it: one.zip holds a.txt, yet it is not consulted.
  EXPECT_EQ(FindInPacks("a.txt", &size, two.c_str()), nullptr);
  EXPECT_TRUE(log_.Has("Can't find 'a.txt' from packs '" + two + "'."));
  // The pack's own path is compared without regard to case as well.
  std::string oneUpper = PackPath("ONE.ZIP");
  void* data = FindInPacks("a.txt", &size, oneUpper.c_str());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(static_cast<char*>(data), size), "1");
  FreeFileData(data);
}

TEST_F(PackTest, AttachingTheSamePackTwiceOrAMissingOneFails) {
  WritePack("p.zip", "", {{"a.txt", "1"}});
  EXPECT_EQ(AttachPack("p.zip", nullptr), 1);
  // Duplicates are recognised by the resolved path without regard to case, so neither other
  // capitals nor the full path attach the pack a second time.
  EXPECT_EQ(AttachPack("P.ZIP", nullptr), 0);
  EXPECT_EQ(AttachPack(work_.File("p.zip").c_str(), nullptr), 0);
  EXPECT_EQ(AttachPack("missing.zip", nullptr), 0);
  work_.Write("junk.zip", "this is not a zip archive");
  EXPECT_EQ(AttachPack("junk.zip", nullptr), 0);
  std::filesystem::create_directory(work_.File("dir.zip"));
  EXPECT_EQ(AttachPack("dir.zip", nullptr), 0);
  // Opening a fifo for reading normally blocks until a writer appears, so the reader must turn it
  // away without waiting on it.
  ASSERT_EQ(std::system(("mkfifo '" + work_.File("fifo.zip") + "'").c_str()), 0);
  EXPECT_EQ(AttachPack("fifo.zip", nullptr), 0);
  EXPECT_EQ(AttachPack("q.zip", std::string(64, 'p').c_str()), 0);  // password too long
  EXPECT_EQ(AttachPack(std::string(300, 'x').c_str(), nullptr), 0);
  // A refused attach speaks through its return value and writes nothing to the log.
  EXPECT_EQ(log_.Text(), "");
}

// Flips one byte at offset of a single-entry pack and tries to read its entry.
class CorruptPackTest : public PackTest,
                        public ::testing::WithParamInterface<std::tuple<bool, pack_maker::Compression>> {};

TEST_P(CorruptPackTest, ACorruptEntryFailsWhole) {
  auto [encrypted, compression] = GetParam();
  const char* password = encrypted ? kTestPassword : "";
  std::string content = Compressible();
  pack_maker::PackWriter writer(password, compression);
  ASSERT_TRUE(writer.Add("c.txt", Bytes(content)));
  std::vector<std::uint8_t> archive = writer.Finish();
  // The data follows the 30-byte local header, the 5 characters of c.txt and, when encrypted, the
  // cipher's header. A plain entry therefore starts at 35 and has byte 135 changed. This holds as
  // long as PackWriter puts no extra field into the local header.
  std::size_t dataStart = kLocalHeaderSize + 5 + (*password ? ZipCrypto::kHeaderSize : 0);
  // An exclusive or with 0x20 changes exactly one bit whatever the byte was. In a stored entry the
  // length stays right, so the checksum has to reveal it.
  archive[dataStart + 100] ^= 0x20;
  work_.Write("c.zip", std::string(archive.begin(), archive.end()));
  ASSERT_EQ(AttachPack("c.zip", password), 1);
  // The good bytes before the damage are not handed out; the load fails as a whole.
  EXPECT_EQ(Load("c.txt"), "<null>");
  EXPECT_TRUE(log_.Has("Can't load 'c.txt' from packs"));
}

// Two flags by two compressions give four tests. The generated names have to be unique and
// alphanumeric, as GoogleTest demands, for example EncryptedStored.
INSTANTIATE_TEST_SUITE_P(StoredAndDeflated, CorruptPackTest,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(pack_maker::Compression::kBest,
                                                              pack_maker::Compression::kStore)),
                         [](const auto& info) {
                           bool encrypted = std::get<0>(info.param);
                           bool stored = std::get<1>(info.param) == pack_maker::Compression::kStore;
                           return std::string(encrypted ? "Encrypted" : "Plain") + (stored ? "Stored" : "Deflated");
                         });

// Zip numbers are little-endian: 0x12345678 is stored as 78 56 34 12. The caller must leave four
// bytes from at onwards, since nothing is checked here.
void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST_F(PackTest, DeclaredSizesAreCheckedBeforeAnythingIsAllocated) {
  struct Case {
    std::size_t field;  // offset in the central directory record
    std::uint32_t value;
  } cases[] = {
      {24, 0xFFFFFFF0u},  // uncompressed size past the cap
      {24, 100},          // smaller than the content
      {24, 5000},         // larger than the content
      {20, 0xFFFFFFF0u},  // compressed size past the cap
      {16, 0x12345678},   // CRC
  };
  std::string content = Compressible();
  for (const Case& c : cases) {
    pack_maker::PackWriter writer("");
    ASSERT_TRUE(writer.Add("s.txt", Bytes(content)));
    std::vector<std::uint8_t> archive = writer.Finish();
    // Counts back from the end: 22 bytes of end record without a comment, then the single
    // directory record with its 46 fixed bytes and the 5 characters of s.txt. An archive comment
    // or an extra field would shift this.
    std::size_t central = archive.size() - 22 - (46 + 5);
    // Changes the central directory and leaves the local header with its true values, so the load
    // has to fail on what the directory claims.
    Put32(archive, central + c.field, c.value);
    work_.Write("s.zip", std::string(archive.begin(), archive.end()));
    ASSERT_EQ(AttachPack("s.zip", nullptr), 1);
    EXPECT_EQ(Load("s.txt"), "<null>") << c.field << " " << c.value;
    DetachAllPacks();
  }
}

TEST(ZipCrypto, DecryptUndoesEncryptAndDependsOnThePassword) {
  std::vector<std::uint8_t> plain = Bytes("The traditional cipher of zip archives.");
  std::vector<std::uint8_t> data = plain;
  // A new object for each pass, because the cipher's keys advance with the bytes they process;
  // decryption must start from the same state as encryption did.
  ZipCrypto("secret").Encrypt(data.data(), data.size());
  EXPECT_NE(data, plain);
  std::vector<std::uint8_t> wrong = data;
  ZipCrypto("secreT").Decrypt(wrong.data(), wrong.size());
  EXPECT_NE(wrong, plain);
  ZipCrypto("secret").Decrypt(data.data(), data.size());
  EXPECT_EQ(data, plain);
}

TEST(ZipCrypto, TheCheckByteFollowsTheDataDescriptorFlag) {
  ZipEntryInfo info;
  info.crc = 0xAB123456;
  info.dosDateTime = 0x5021CD34;
  // Without a data descriptor the check byte is the top byte of the CRC, 0xAB of 0xAB123456.
  EXPECT_EQ(ZipCheckByte(info), 0xAB);
  info.flags = kZipFlagEncrypted | kZipFlagDataDescriptor;
  // With a descriptor the CRC is written after the data, so the high byte of the DOS time stands
  // in: the low half of 0x5021CD34 is 0xCD34, which gives 0xCD.
  EXPECT_EQ(ZipCheckByte(info), 0xCD);
}

}  // namespace

namespace {

// The directory is read in one piece and indexed by our own walk; it must find what minizip
// finds: entries behind data that precedes the archive, after an archive comment, the first
// of two entries of one name, and ZIP64 archives through minizip's own walk.
TEST_F(PackTest, EntriesAreFoundBehindLeadingDataAfterACommentAndInZip64Archives) {
  pack_maker::PackWriter writer("");
  ASSERT_TRUE(writer.Add("a.txt", Bytes("first")));
  // Folds to the same name as the entry before it, so loading a.txt must give "first".
  ASSERT_TRUE(writer.Add("A.TXT", Bytes("second")));
  ASSERT_TRUE(writer.Add("dir/b.txt", Bytes(Compressible())));
  std::vector<std::uint8_t> archive = writer.Finish();
  work_.Write("plain.zip", std::string(archive.begin(), archive.end()));
  // The 5000 leading bytes make the offsets stored in the archive too small by 5000; the reader
  // has to work out that shift by itself.
  work_.Write("lead.zip", std::string(5000, 'x') + std::string(archive.begin(), archive.end()));
  for (const char* pack : {"plain.zip", "lead.zip"}) {
    ASSERT_EQ(AttachPack(pack, nullptr), 1) << pack;
    EXPECT_EQ(Load("a.txt"), "first") << pack;
    EXPECT_EQ(Load("DIR\\B.txt"), Compressible()) << pack;
    DetachAllPacks();
  }
  work_.Write("src/c.txt", "comment");
  // The -z option makes zip read an archive comment from standard input. The redirection, passed
  // along in the files argument, keeps it from waiting at a terminal.
  RunZip("commented.zip", "-z", kTestPassword, "src/c.txt < /dev/null");
  ASSERT_EQ(AttachPack("commented.zip", kTestPassword), 1);
  EXPECT_EQ(Load("src/c.txt"), "comment");
  DetachAllPacks();
  work_.Write("src/d.txt", "zip64");
  // The -fz option forces ZIP64 records on an archive far too small to need them.
  std::string command = "cd '" + work_.path() + "' && zip -q -fz big.zip src/d.txt";
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_EQ(AttachPack("big.zip", nullptr), 1);
  EXPECT_EQ(Load("src/d.txt"), "zip64") << log_.Text();
}

}  // namespace
