// The local room server's script reader on any text: it either refuses the text with a
// line number or gives steps whose bodies fit a packet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/room_server/room_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptStep> steps;
  std::string error;
  if (!ParseRoomScript(text, &steps, &error)) {
    if (error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  for (const ScriptStep& step : steps) {
    if (step.body.size() > 65535 || step.delayMs > 3600000) std::abort();
  }
  return 0;
}
