// Web addresses that the room server hands out (advertisement, shop, pay, help pages).
#pragma once
#include <cstddef>

// The longest address accepted.
inline constexpr std::size_t kMaxWebAddress = 255;

// True for an absolute http or https address with a host, at most kMaxWebAddress bytes,
// without blanks or control characters. Anything else counts as no address.
bool IsAcceptedWebAddress(const char* address);

// Opens an accepted address in the user's browser; logs and answers false otherwise.
bool OpenWebAddress(const char* address);
