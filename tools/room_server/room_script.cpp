/*
 * Turns script text into a list of steps whose bodies are ready to send. LoadRoomScript reads the
 * file and ParseRoomScript goes through it line by line; ParseLine takes the delay, then tries the
 * text commands, and after them close, packet and a plain message id. Text commands are encoded
 * here through room_protocol, so a step no longer shows which command made it. Problems come back
 * as strings, empty for a good line, and the first one ends the parse.
 */
#include "tools/room_server/room_script.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/gbk.h"
#include "tools/room_server/room_protocol.h"

namespace {

constexpr std::size_t kMaxPayload = 65535;  // a packet's u16 length

// Digits only, so signs and blanks are refused. Ten digits are enough for any 32-bit value and can
// never overflow stoull, which therefore does not throw.
bool ParseNumber(const std::string& word, std::uint32_t max, std::uint32_t* out) {
  if (word.empty() || word.size() > 10 || word.find_first_not_of("0123456789") != std::string::npos) return false;
  unsigned long long value = std::stoull(word);
  if (value > max) return false;
  *out = static_cast<std::uint32_t>(value);
  return true;
}

// Joins the words before pairing the digits, so blanks may fall anywhere: "0A 1 B" becomes "0A1B"
// and gives 0x0A, 0x1B. A trailing CR is white space to the stream and vanishes. Bytes are
// appended, so out must come in empty for the size check to measure this body alone.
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

bool ParsePlayerId(const std::string& word, std::uint64_t* out) {
  // Any 19-digit number fits in 64 bits, so stoull cannot overflow. Zero is refused as an id.
  if (word.empty() || word.size() > 19 || word.find_first_not_of("0123456789") != std::string::npos) return false;
  *out = std::stoull(word);
  return *out != 0;
}

// What follows the next blank, without a trailing CR, as GBK.
std::string RestAsText(std::istringstream& in) {
  std::string rest;
  std::getline(in, rest);
  // Reading the word before stopped in front of the blank, so exactly one is removed; further
  // blanks belong to the text.
  if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  if (!rest.empty() && rest.back() == '\r') rest.pop_back();
  return platform::gbk::FromUtf8(rest);
}

// "A|B" into its two halves; false without the bar.
bool SplitPair(const std::string& text, std::string* a, std::string* b) {
  std::size_t bar = text.find('|');
  if (bar == std::string::npos) return false;
  *a = text.substr(0, bar);
  *b = text.substr(bar + 1);
  return true;
}

void SetGameData(ScriptStep* step, std::uint16_t id, std::vector<std::uint8_t> body) {
  step->kind = ScriptStep::Kind::kGameData;
  step->code = id;
  step->body = std::move(body);
}

void SetPacket(ScriptStep* step, std::uint16_t type, std::vector<std::uint8_t> payload) {
  step->kind = ScriptStep::Kind::kPacket;
  step->code = type;
  step->body = std::move(payload);
}

// Id and seat are read as words, and the rest of the line is the name, which may therefore contain
// blanks. A watcher keeps seat 0 and differs by its state.
std::string ParseEnter(std::istringstream& in, ScriptStep* step) {
  namespace rp = room_protocol;
  std::string id, seat;
  in >> id >> seat;
  rp::Player player;
  std::uint32_t number = 0;
  if (!ParsePlayerId(id, &player.id)) return "bad player id";
  if (seat == "watch") {
    player.state = rp::kStateWatch;
  } else if (ParseNumber(seat, 3, &number)) {
    player.seat = static_cast<std::int16_t>(number);
  } else {
    return "bad seat";
  }
  player.name = RestAsText(in);
  // Counted in GBK bytes; UserInfo's name field has 64, one of them for the terminator.
  if (player.name.empty() || player.name.size() > 63) return "name empty or above 63 bytes";
  SetGameData(step, rp::kPlayerEnter, rp::UserInfo(player));
  return "";
}

// Text commands; "" when the line is not one of them (*known false) or is fine.
std::string ParseCommand(const std::string& what, std::istringstream& in, ScriptStep* step, bool* known) {
  namespace rp = room_protocol;
  *known = true;
  std::string a, b;
  if (what == "system") {
    SetPacket(step, rp::kSystemMessage, rp::SystemMessage(RestAsText(in)));
  } else if (what == "notice") {
    if (!SplitPair(RestAsText(in), &a, &b)) return "notice needs CAPTION|TEXT";
    SetPacket(step, rp::kNotice, rp::Notice(a, b));
  } else if (what == "chat") {
    if (!SplitPair(RestAsText(in), &a, &b)) return "chat needs NAME|TEXT";
    SetGameData(step, rp::kChat, rp::Chat(rp::kPlainColour, a, b));
  } else if (what == "enter") {
    return ParseEnter(in, step);
  } else if (what == "leave") {
    std::string id;
    in >> id;
    std::uint64_t number = 0;
    if (!ParsePlayerId(id, &number)) return "bad player id";
    SetGameData(step, rp::kPlayerLeave, rp::PlayerLeave(number));
  } else {
    *known = false;
  }
  return "";
}

// Empty when the line is fine.
std::string ParseLine(const std::string& line, ScriptStep* step) {
  std::istringstream in(line);
  std::string delay, what;
  in >> delay >> what;
  // At most one hour. A line without a first word gives an empty string, which fails here as well.
  if (!ParseNumber(delay, 3600000, &step->delayMs)) return "bad delay";
  bool known = false;
  std::string problem = ParseCommand(what, in, step, &known);
  // An empty problem alone could mean a good command or no command at all; known tells them apart,
  // and only an unknown word goes on.
  if (known) return problem;
  std::uint32_t code = 0;
  if (what == "close") {
    step->kind = ScriptStep::Kind::kClose;
    std::string extra;
    return in >> extra ? "text after close" : "";
  }
  // The word after "packet" takes the place of what, so both forms share the code below: "100
  // packet 107 00" gives packet type 107 with one byte, "100 22 -" gives message 22 with an empty
  // body, its kind left at the default kGameData.
  if (what == "packet") {
    step->kind = ScriptStep::Kind::kPacket;
    in >> what;
  }
  if (!ParseNumber(what, 65535, &code)) return "bad id or type";
  step->code = static_cast<std::uint16_t>(code);
  if (!ParseHex(in, &step->body)) return "bad hex body";
  // The limit of a game-data body, kMaxGameData; a raw packet is bound only by kMaxPayload in
  // ParseHex.
  if (step->kind == ScriptStep::Kind::kGameData && step->body.size() > 3072) return "body above 3072 bytes";
  return "";
}

}  // namespace

// Appends to steps; on failure the steps before the bad line stay there.
bool ParseRoomScript(const std::string& text, std::vector<ScriptStep>* steps, std::string* error) {
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Comments and blank lines count too, so the number in the error is the one an editor shows.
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
  // The parentheses around the first iterator keep the compiler from reading this line as a
  // function declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseRoomScript(text, steps, error);
}
