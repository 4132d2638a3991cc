// Web addresses from outside (the room server, pages) and opening them in the user's own
// browser. The one check here decides what any part of the program navigates to or opens.
#pragma once
#include <cstddef>

namespace platform {

// The longest address accepted.
inline constexpr std::size_t kMaxWebAddress = 255;

// True for an absolute http or https address with a host, at most kMaxWebAddress bytes,
// without blanks or control characters. Anything else counts as no address.
bool IsAcceptedWebAddress(const char* address);

// Starts xdg-open with the address (GBK, converted to UTF-8) as its one argument, never
// through a shell, and does not wait for it. Answers false when it cannot be started.
bool OpenInBrowser(const char* address);

}  // namespace platform
