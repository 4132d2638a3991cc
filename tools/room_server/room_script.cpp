#include "tools/room_server/room_script.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

constexpr std::size_t kMaxPayload = 65535;  // a packet's u16 length

bool ParseNumber(const std::string& word, std::uint32_t max, std::uint32_t* out) {
  if (word.empty() || word.size() > 10 || word.find_first_not_of("0123456789") != std::string::npos) return false;
  unsigned long long value = std::stoull(word);
  if (value > max) return false;
  *out = static_cast<std::uint32_t>(value);
  return true;
}

bool ParseHex(std::istringstream& rest, std::vector<std::uint8_t>* out) {
  std::string digits;
  for (std::string word; rest >> word;) digits += word;
  if (digits == "-") digits.clear();
  if (digits.size() % 2 != 0 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    out->push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  }
  return out->size() <= kMaxPayload;
}

// Empty when the line is fine.
std::string ParseLine(const std::string& line, ScriptStep* step) {
  std::istringstream in(line);
  std::string delay, what;
  in >> delay >> what;
  if (!ParseNumber(delay, 3600000, &step->delayMs)) return "bad delay";
  std::uint32_t code = 0;
  if (what == "close") {
    step->kind = ScriptStep::Kind::kClose;
    std::string extra;
    return in >> extra ? "text after close" : "";
  }
  if (what == "packet") {
    step->kind = ScriptStep::Kind::kPacket;
    in >> what;
  }
  if (!ParseNumber(what, 65535, &code)) return "bad id or type";
  step->code = static_cast<std::uint16_t>(code);
  if (!ParseHex(in, &step->body)) return "bad hex body";
  if (step->kind == ScriptStep::Kind::kGameData && step->body.size() > 3072) return "body above 3072 bytes";
  return "";
}

}  // namespace

bool ParseRoomScript(const std::string& text, std::vector<ScriptStep>* steps, std::string* error) {
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    ScriptStep step;
    std::string problem = ParseLine(line, &step);
    if (!problem.empty()) {
      *error = "line " + std::to_string(number) + ": " + problem;
      return false;
    }
    steps->push_back(std::move(step));
  }
  return true;
}

bool LoadRoomScript(const std::string& file, std::vector<ScriptStep>* steps, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *error = "cannot read " + file;
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseRoomScript(text, steps, error);
}
