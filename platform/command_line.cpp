/*
 * Joins the arguments, quoted where needed, into one GBK string kept in a global.
 */
#include "platform/command_line.h"

#include <string>

#include "platform/gbk.h"

namespace platform {
namespace {
std::string g_commandLine;

std::string QuoteWord(const std::string& word) {
  if (!word.empty() && word.find_first_of(" \"~") == std::string::npos) return word;
  std::string out = "\"";
  for (char c : word) {
    // The tilde goes before the character it escapes: a"b becomes "a~"b".
    if (c == '"' || c == '~') out.push_back('~');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}
}  // namespace

void SetCommandLine(int argc, const char* const* argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) line.push_back(' ');
    line += QuoteWord(gbk::FromUtf8(argv[i] ? argv[i] : ""));
  }
  g_commandLine = line;
}

// Points into g_commandLine, so use it only until the next SetCommandLine.
const char* GetCommandLine() { return g_commandLine.c_str(); }

}  // namespace platform
