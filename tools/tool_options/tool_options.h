// The command line of a development tool: a table of options, each with its meaning, read in
// order. --help prints the usage, what the tool does and every option's meaning; a bad option
// or value is named with the reason. Texts here are ASCII, so they read the same whatever
// the terminal's encoding.
#pragma once
#include <functional>
#include <optional>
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

// Reads argv: options apply in order, other words become operands. Answers nothing when the
// tool is to run, else the exit status it ends with: 0 after --help (or -h) printed the help on
// standard output, 2 after a bad command line was reported on standard error as
// "name: reason" with a pointer to --help.
std::optional<int> Parse(const Tool& tool, int argc, char** argv, std::vector<std::string>* operands);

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

// A whole-number option from min to max into *field; its meaning is followed by the range and,
// as the default, the value the field holds now.
template <typename T>
Option NumberOption(const char* name, const char* value, const std::string& meaning, unsigned long long min,
                    unsigned long long max, T* field) {
  return {
      name, value,
      meaning + " (" + std::to_string(min) + " to " + std::to_string(max) + "; default " + std::to_string(*field) + ")",
      Number(min, max, field)};
}

// An Apply for a switch that sets *flag to `to`.
Apply Set(bool* flag, bool to = true);

}  // namespace tool_options
