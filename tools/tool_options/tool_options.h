// The command line of a development tool: a table of options, each with its meaning, read in
// order. --help prints the usage, what the tool does and every option's meaning; a bad option
// or value is named with the reason. Texts here are ASCII, so they read the same whatever
// the terminal's encoding.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace tool_options {

// Takes an option's value; false with *why (e.g. "not a whole number from 0 to 65535").
using Apply = std::function<bool(const char* value, std::string* why)>;

struct Option {
  const char* name;     // "--port" or "-p"
  const char* value;    // what the value is ("N", "FILE"); null for a switch
  std::string meaning;  // what it does, its range and its default
  Apply apply;          // for a switch it is called with a null value
};

struct Tool {
  const char* name;   // "room_server"
  const char* usage;  // what follows the name on the usage line
  const char* about;  // what the tool does, one paragraph
  std::vector<Option> options;
  // How many operands (words that are not options) the tool takes.
  std::size_t minOperands = 0;
  std::size_t maxOperands = 0;
  const char* operands = "";  // what they are, for the reason of a wrong count
};

enum class Outcome { kRun, kHelp, kBad };

// Reads argv: options apply in order, other words become operands. --help (or -h) prints the
// help on standard output and answers kHelp; a bad command line is reported on standard
// error as "name: reason" with a pointer to --help, and answers kBad.
Outcome Parse(const Tool& tool, int argc, char** argv, std::vector<std::string>* operands);

// The help text of the tool.
std::string Help(const Tool& tool);

// A whole decimal number from min to max, into *out.
bool ParseNumber(const char* text, unsigned long long min, unsigned long long max, unsigned long long* out,
                 std::string* why);

// An Apply that stores a whole number from min to max into *field.
template <typename T>
Apply Number(unsigned long long min, unsigned long long max, T* field) {
  return [=](const char* value, std::string* why) {
    unsigned long long n = 0;
    if (!ParseNumber(value, min, max, &n, why)) return false;
    *field = static_cast<T>(n);
    return true;
  };
}

// An Apply for a switch that sets *flag.
Apply Set(bool* flag, bool to = true);

}  // namespace tool_options
