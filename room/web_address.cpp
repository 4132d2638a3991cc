/*
 * Lets a web address reach the user's browser only after a check of its text: OpenWebAddress asks
 * IsAcceptedWebAddress first and logs why nothing was opened.
 */
#include "room/web_address.h"

#include <strings.h>

#include <cstring>
#include <initializer_list>

#include "engine/runtime.h"
#include "platform/web_browser.h"

namespace {

// The length of the scheme prefix ("http://" or "https://"), 0 for any other.
std::size_t SchemeLength(const char* address) {
  for (const char* scheme : {"http://", "https://"}) {
    std::size_t length = std::strlen(scheme);
    if (strncasecmp(address, scheme, length) == 0) return length;
  }
  return 0;
}

}  // namespace

bool IsAcceptedWebAddress(const char* address) {
  if (address == nullptr) return false;
  // Looks at 256 bytes at most, so an overlong string is not walked to its end; 255 pass.
  std::size_t length = strnlen(address, kMaxWebAddress + 1);
  if (length > kMaxWebAddress) return false;
  std::size_t scheme = SchemeLength(address);
  if (scheme == 0 || length == scheme || address[scheme] == '/') return false;
  for (std::size_t i = 0; i < length; ++i) {
    // Unsigned, because a negative char from a UTF-8 byte would count as below the blank.
    unsigned char c = static_cast<unsigned char>(address[i]);
    if (c <= ' ' || c == 0x7F) return false;
  }
  return true;
}

bool OpenWebAddress(const char* address) {
  if (!IsAcceptedWebAddress(address)) {
    EngineLog(LOG_INFO, "Web address refused");
    return false;
  }
  if (!platform::OpenInBrowser(address)) {
    EngineLog(LOG_INFO, "Can't open web address %s", address);
    return false;
  }
  return true;
}
