/*
 * Checks which strings pass as web addresses and that opening a refused one reports failure. A
 * table runs the acceptance check over good and bad addresses, and the opening test uses refused
 * input alone.
 */
#include "room/web_address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WebAddressTest, OnlyAbsoluteHttpAddressesWithoutBlanksAreAccepted) {
  const struct {
    std::string address;
    bool accepted;
  } cases[] = {
      {"http://example.test/ad.html", true},
      {"https://example.test", true},
      {"HTTPS://Example.test/a?b=c&d=e", true},
      {"http://" + std::string(kMaxWebAddress - 7, 'a'), true},
      {"http://" + std::string(kMaxWebAddress - 6, 'a'), false},
      {"", false},
      {"http://", false},
      {"http:///path", false},
      {"ftp://example.test", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"example.test", false},
      {"-h http://example.test", false},
      {"http://example.test/a b", false},
      {"http://example.test/\ta", false},
      {"http://example.test/\x7F", false},
      {"http://example.test/\n", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsAcceptedWebAddress(c.address.c_str()), c.accepted) << c.address;
  }
  EXPECT_FALSE(IsAcceptedWebAddress(nullptr));
}

TEST(WebAddressTest, RefusedAddressesAreNeverOpened) {
  EXPECT_FALSE(OpenWebAddress("file:///etc/passwd"));
  EXPECT_FALSE(OpenWebAddress(nullptr));
}

}  // namespace
