// The local room server's own wire code against the client's: the same cipher text both
// ways for every key length, and packets cut from a stream however it arrives.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "build_settings.h"
#include "room/aes_cfb_cipher.h"
#include "tools/room_server/room_protocol.h"
#include "tools/room_server/wire.h"
#include "tools/room_server/wire_cipher.h"

namespace {

using wire::Bytes;

// The bytes depend only on n and salt, so a test can call this again to get the expected data
// instead of keeping a copy. Values wrap at 256: with salt 1 they run 1, 8, 15 and so on.
Bytes Pattern(std::size_t n, int salt) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + salt);
  return b;
}

// Encrypts with one side and decrypts with the other, in both directions, so a mistake that one
// side makes both ways cannot cancel itself out.
TEST(RoomServerWire, CipherMatchesTheClientsForEveryKeyAndLength) {
  for (std::size_t keyLength : {0u, 16u, 24u, 32u}) {
    Bytes key = Pattern(keyLength, 3);
    wire::Cipher server;
    AesCfbCipher client;
    // Length 0 means that no key is set, which compares the default keys both sides start with.
    if (keyLength != 0) {
      ASSERT_TRUE(server.SetKey(key));
      ASSERT_TRUE(client.SetKey(key.data(), static_cast<std::uint16_t>(key.size())));
    }
    // The lengths lie around the 16-byte AES block, where a partial last block is easily
    // mishandled. The same cipher objects serve them all, so nothing may carry over from one
    // message to the next.
    for (std::size_t n : {1u, 15u, 16u, 17u, 44u, 331u, 2048u}) {
      Bytes plain = Pattern(n, 1);
      Bytes sealed = plain;
      ASSERT_TRUE(server.Encrypt(sealed));
      // Without this check, two ciphers that changed nothing would pass the test.
      EXPECT_NE(sealed, plain);
      Bytes opened(n);
      ASSERT_TRUE(client.Decrypt(sealed.data(), opened.data(), static_cast<std::uint32_t>(n), build_settings::kRoomIv, 0));
      EXPECT_EQ(opened, plain) << keyLength << " " << n;
      Bytes back(n);
      ASSERT_TRUE(client.Encrypt(plain.data(), back.data(), static_cast<std::uint32_t>(n), build_settings::kRoomIv, 0));
      ASSERT_TRUE(server.Decrypt(back));
      EXPECT_EQ(back, plain) << keyLength << " " << n;
    }
  }
}

// The key itself cannot be read back, so the test compares cipher text: equal input must give
// equal output before and after the refused keys.
TEST(RoomServerWire, CipherRefusesOtherKeyLengthsAndKeepsItsKey) {
  wire::Cipher cipher;
  ASSERT_TRUE(cipher.SetKey(Pattern(16, 9)));
  Bytes before = Pattern(40, 2);
  ASSERT_TRUE(cipher.Encrypt(before));
  for (std::size_t n : {0u, 15u, 20u, 33u}) EXPECT_FALSE(cipher.SetKey(Pattern(n, 1))) << n;
  EXPECT_EQ(cipher.KeyLength(), 16u);
  Bytes after = Pattern(40, 2);
  ASSERT_TRUE(cipher.Encrypt(after));
  EXPECT_EQ(after, before);
  cipher.UseDefaultKey();
  // The default key has 32 bytes, so the length shows that the 16-byte key is gone.
  EXPECT_EQ(cipher.KeyLength(), 32u);
}

// The stream holds a short packet, one without payload and one of 300 bytes. Chunks of one byte
// also cut through the headers, while the last size hands over everything in one go.
TEST(RoomServerWire, DeframerDeliversPacketsHoweverTheStreamIsCut) {
  Bytes stream;
  for (const Bytes& part : {wire::Frame(1, {1, 0, 0, 0}), wire::Frame(11, {}), wire::Frame(11201, Pattern(300, 4))}) {
    stream.insert(stream.end(), part.begin(), part.end());
  }
  for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{64}, stream.size()}) {
    wire::Deframer deframer;
    std::vector<wire::Packet> got;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
      // The last chunk may be shorter than the others. One Feed can complete several packets, so
      // Next is called until it has none left.
      deframer.Feed(stream.data() + at, std::min(chunk, stream.size() - at));
      while (auto p = deframer.Next()) got.push_back(*p);
    }
    ASSERT_EQ(got.size(), 3u) << chunk;
    EXPECT_EQ(got[0].type, 1);
    EXPECT_EQ(got[0].payload, (Bytes{1, 0, 0, 0}));
    EXPECT_EQ(got[1].type, 11);
    EXPECT_TRUE(got[1].payload.empty());
    EXPECT_EQ(got[2].type, 11201);
    EXPECT_EQ(got[2].payload, Pattern(300, 4));
    // No byte may stay behind once the last packet is out.
    EXPECT_EQ(deframer.pending(), 0u);
  }
}

// The first U16 takes 1 and 2 and gives 0x0201. The second needs two bytes but finds one, so it
// returns 0 and the reader stays failed: even U8 no longer gets the 3 that was left. A caller can
// therefore read several fields and check ok() once at the end.
TEST(RoomServerWire, ReaderFailsForGoodPastTheEnd) {
  Bytes bytes = {1, 2, 3};
  wire::Reader in(bytes);
  EXPECT_EQ(in.U16(), 0x0201);
  EXPECT_EQ(in.U16(), 0);
  EXPECT_FALSE(in.ok());
  EXPECT_EQ(in.U8(), 0) << "nothing more is read once it failed";
  EXPECT_EQ(in.remaining(), 0u);
}

// A payload is a 16-bit id, a 16-bit body length and the body, lowest byte first. The length must
// fit exactly: one byte too few or too many is refused, and so is a payload that ends before the
// length. 0x0B 0x04 is 0x040B, which is 1035.
TEST(RoomServerWire, GameDataLengthMustMatchItsBody) {
  struct Case {
    Bytes payload;
    bool ok;
  } cases[] = {
      {{0x0B, 0x04, 2, 0, 7, 8}, true},
      {{0x0B, 0x04, 2, 0, 7}, false},
      {{0x0B, 0x04, 2, 0, 7, 8, 9}, false},
      {{0x0B, 0x04, 0, 0}, true},
      {{0x0B, 0x04}, false},
  };
  for (const Case& c : cases) {
    room_protocol::GameMessage message;
    EXPECT_EQ(room_protocol::ReadGameData(c.payload, &message), c.ok) << c.payload.size();
    if (c.ok) {
      EXPECT_EQ(message.id, 1035);
    }
  }
}

// The client reads these bodies at fixed offsets, so a changed size or a moved field would give it
// wrong values without an error.
TEST(RoomServerWire, RoomBodiesHaveTheirSizesAndFieldsWhereTheClientReadsThem) {
  room_protocol::Player p;
  // Both halves of the id are in use and the low one has its top bit set, so swapped halves or a
  // sign carried into the high half would show.
  p.id = (std::uint64_t{7} << 32) | 0x80000001u;
  p.name = "abc";
  p.member = true;
  p.wealth = 12345;
  p.seat = 2;
  Bytes info = room_protocol::UserInfo(p);
  ASSERT_EQ(info.size(), 322u);
  EXPECT_EQ(room_protocol::IdOf(info), p.id);
  EXPECT_EQ(info[8], 'a');
  EXPECT_EQ(info[136], 1) << "male";
  EXPECT_EQ(info[137], 1) << "member";
  EXPECT_EQ(info[183] | (info[184] << 8), 12345);
  EXPECT_EQ(info[229], 2) << "seat";
  EXPECT_EQ(room_protocol::Chat(0xFF000000, "n", "hello").size(), 331u);
  // A text of 300 characters is cut to 255, while the body keeps its fixed size.
  EXPECT_EQ(room_protocol::ChatText(room_protocol::Chat(0, "n", std::string(300, 'x'))), std::string(255, 'x'));
  EXPECT_EQ(room_protocol::PlayerLeave(5).size(), 72u);
  EXPECT_EQ(room_protocol::PlayerReady(5).size(), 12u);
  EXPECT_EQ(room_protocol::TableInfo(3).size(), 16u);
  EXPECT_EQ(room_protocol::WebUrl(1, "http://x/").size(), 260u);
  EXPECT_EQ(room_protocol::StartCountdown(1, 30).size(), 9u);
  EXPECT_EQ(room_protocol::ShowStart().size(), 16u);
  EXPECT_EQ(room_protocol::FloodLimits(1, 3).size(), 8u);
  Bytes line = room_protocol::SystemMessage(std::string(300, 'y'));
  // From byte 13 on, the long form has a three-byte prefix that starts with 255, then the 300
  // bytes of text, which makes 316 in all.
  EXPECT_EQ(line[13], 255) << "the long form above 244 bytes";
  EXPECT_EQ(line.size(), 13u + 3u + 300u);
}

}  // namespace
