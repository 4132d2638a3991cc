// The command line splitter on any text: no word is empty, none holds a blank unless quoted,
// and the words never hold more bytes than the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "room/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();  // the splitter reads a zero-terminated text
  bool quoted = text.find('"') != std::string::npos;
  std::size_t total = 0;
  for (const std::string& word : SplitCommandLine(text.c_str())) {
    if (word.empty() || (!quoted && word.find(' ') != std::string::npos)) std::abort();
    total += word.size();
  }
  if (total > text.size()) std::abort();
  return 0;
}
