// Opening a web page in the user's own browser.
#pragma once

namespace platform {

// Starts xdg-open with the address (GBK, converted to UTF-8) as its one argument, never
// through a shell, and does not wait for it. Answers false when it cannot be started.
bool OpenInBrowser(const char* address);

}  // namespace platform
