/*
 * Checks an address before opening it, so that a refused one reaches neither the browser nor the
 * log line.
 */
#include "room/web_address.h"

#include "engine/runtime.h"
#include "platform/web_browser.h"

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
