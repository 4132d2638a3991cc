/*
 * Reads a tool's command line against its option table and lays out the help from the same table.
 * Parse looks for a help request first, then applies the options from left to right, collects the
 * other words and checks their count last. Errors go through Fail, whose exit status Parse hands
 * back to the caller.
 */
#include "tools/tool_options/tool_options.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace tool_options {
namespace {

constexpr std::size_t kNameColumn = 26;
constexpr std::size_t kWidth = 100;

// The words of text after a first column of `column`, wrapped onto lines indented by indent.
std::string Wrap(const std::string& text, std::size_t column, std::size_t indent) {
  std::string out;
  bool lineStart = true;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::size_t length = end - start;
    // The 1 is the space before the word. At column 90 a word of 9 letters ends exactly at 100 and
    // stays; one of 10 moves to the next line. A word longer than a whole line is not split.
    if (!lineStart && column + 1 + length > kWidth) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
      lineStart = true;
    }
    if (!lineStart) {
      out += ' ';
      ++column;
    }
    out.append(text, start, length);
    column += length;
    lineStart = false;
    start = end + 1;
  }
  return out;
}

std::string Heading(const Option& option) {
  std::string heading = std::string("  ") + option.name;
  if (option.value != nullptr) heading += std::string(" ") + option.value;
  return heading;
}

int Fail(const Tool& tool, const std::string& reason) {
  std::fprintf(stderr, "%s: %s\n(%s --help lists the options and their meanings)\n", tool.name, reason.c_str(),
               tool.name);
  return 2;
}

const Option* Find(const Tool& tool, std::string_view name) {
  for (const Option& option : tool.options) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

}  // namespace

std::string Help(const Tool& tool) {
  std::string text =
      std::string("usage: ") + tool.name + " " + tool.usage + "\n\n" + Wrap(tool.about, 0, 0) + "\n\noptions:\n";
  std::vector<Option> all = tool.options;
  // Added to a copy for display only; its empty function is not called, since Parse answers --help
  // itself.
  all.push_back({"--help", nullptr, "print this help and end", nullptr});
  for (const Option& option : all) {
    std::string heading = Heading(option);
    // A heading of up to 24 characters shares the line with its meaning, at least two spaces
    // apart; from 25 on the meaning starts on the next line.
    if (heading.size() + 1 >= kNameColumn) {
      text += heading + "\n" + std::string(kNameColumn, ' ');
    } else {
      text += heading + std::string(kNameColumn - heading.size(), ' ');
    }
    text += Wrap(option.meaning, kNameColumn, kNameColumn) + "\n";
  }
  return text;
}

std::optional<int> Parse(const Tool& tool, int argc, char** argv, std::vector<std::string>* operands) {
  // This pass runs before any option is applied, so help wins over errors elsewhere on the line,
  // even when the word stands where an option's value would.
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--help" || word == "-h") {
      std::fputs(Help(tool).c_str(), stdout);
      return 0;
    }
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    // An empty word and a lone "-" count as operands.
    if (word.size() < 2 || word[0] != '-') {
      operands->emplace_back(word);
      continue;
    }
    const Option* option = Find(tool, word);
    if (option == nullptr) return Fail(tool, "unknown option " + std::string(word));
    const char* value = nullptr;
    if (option->value != nullptr) {
      if (i + 1 >= argc) {
        return Fail(tool, std::string(word) + " needs its value (" + option->value + ")");
      }
      // The next word is taken as the value even if it begins with '-'.
      value = argv[++i];
    }
    std::string why;
    if (!option->apply(value, &why)) {
      const std::string shown = value != nullptr ? std::string(" \"") + value + "\"" : std::string();
      return Fail(tool, std::string(word) + shown + ": " + why);
    }
  }
  // The options have already been applied when a wrong count is reported.
  if (operands->size() < tool.minOperands || operands->size() > tool.maxOperands) {
    std::string reason =
        tool.maxOperands == 0 ? "takes no arguments besides its options" : std::string("takes ") + tool.operands;
    if (operands->size() > tool.maxOperands) reason += "; unexpected \"" + operands->back() + "\"";
    return Fail(tool, reason);
  }
  return std::nullopt;
}

bool ParseNumber(const char* text, unsigned long long min, unsigned long long max, unsigned long long* out,
                 std::string* why) {
  char* end = nullptr;
  errno = 0;
  // strtoull itself would accept leading blanks and signs, turning "-1" into a huge number, so the
  // first character must be a digit. Otherwise end stays null and the check below refuses the
  // text, as it does "12x" and, through errno, an overflow.
  const unsigned long long value = text != nullptr && *text >= '0' && *text <= '9' ? std::strtoull(text, &end, 10) : 0;
  if (end == nullptr || *end != '\0' || errno != 0 || value < min || value > max) {
    *why = "not a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    return false;
  }
  *out = value;
  return true;
}

// The pointer is captured, not the flag's value, so the flag must outlive the returned function.
Apply Set(bool* flag, bool to) {
  return [=](const char*, std::string*) {
    *flag = to;
    return true;
  };
}

}  // namespace tool_options
