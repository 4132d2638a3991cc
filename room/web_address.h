// Web addresses that the room server hands out (advertisement, shop, pay, help pages). The
// check itself is the platform's, shared with the web view.
#pragma once
#include "platform/web_browser.h"

using platform::IsAcceptedWebAddress;
using platform::kMaxWebAddress;

// Opens an accepted address in the user's browser; logs and answers false otherwise.
bool OpenWebAddress(const char* address);
