#include "room/frame/game_frame.h"

#include <tinyxml.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/file_data.h"
#include "engine/xml_parser.h"
#include "platform/clock.h"
#include "platform/gbk.h"
#include "room/game_registration.h"

GameFrame* g_pGameFrame = nullptr;

namespace {

// The value within a field of size bytes, cut on a character boundary and terminated.
void CopyField(char* field, std::size_t size, const char* value) {
  std::string_view text = value != nullptr ? value : "";
  std::size_t length = platform::gbk::CutAtBoundary(text, size - 1);
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

// A signed 32-bit decimal attribute; absent, malformed or out of range: 0.
std::int64_t ReadBound(const TiXmlElement* e, const char* name) {
  const char* text = e->Attribute(name);
  if (text == nullptr) return 0;
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text, &end, 10);
  bool whole = end != text && *end == '\0';
  if (!whole || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
    EngineLog(LOG_INFO, "Level table: %s=\"%s\" is not a 32-bit number", name, text);
    return 0;
  }
  return value;
}

// The file parsed whole into doc; TinyXML gets the text followed by zeros, so a name that ends
// the text in a lead byte is read within it.
bool ParseXmlFile(const char* path, TiXmlDocument* doc) {
  std::uint32_t size = 0;
  void* data = path != nullptr ? ReadWholeFile(path, &size) : nullptr;
  if (data == nullptr) return false;
  std::string text(static_cast<const char*>(data), size);
  FreeFileData(data);
  if (XmlNestingDepth(text.data(), text.size()) > XmlParser::kMaxDepth) return false;
  text.append(XmlParser::kParsePadding, '\0');
  doc->Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  return !doc->Error();
}

// The rows of a table: the first child named first and every element after it.
std::int32_t ReadRows(const TiXmlElement* table, const char* first, const char* boundName, LevelRow* rows) {
  std::int32_t count = 0;
  if (table == nullptr) return 0;
  for (const TiXmlElement* e = table->FirstChildElement(first); e != nullptr && count < static_cast<std::int32_t>(kLevelRows);
       e = e->NextSiblingElement()) {
    rows[count].bound = ReadBound(e, boundName);
    CopyField(rows[count].name, sizeof rows[count].name, e->Attribute("dw"));
    ++count;
  }
  return count;
}

const char* VoiceSetElement(std::int32_t set) {
  static const char* const kNames[kVoiceSets] = {"fangyan_man", "fangyan_woman", "normal_man", "normal_woman"};
  return set >= 0 && set < static_cast<std::int32_t>(kVoiceSets) ? kNames[set] : "normal_man";
}

// The tick count extended to 64 bits; called often enough (every frame) never to miss a wrap.
std::uint64_t ExtendedTicks() {
  static std::uint32_t last = platform::GetTickCount();
  static std::uint64_t total = last;
  std::uint32_t now = platform::GetTickCount();
  // A clock that went back (a test's clock) adds nothing.
  std::int32_t step = platform::TickDiff(now, last);
  if (step > 0) total += static_cast<std::uint32_t>(step);
  last = now;
  return total;
}

}  // namespace

std::uint64_t FrameSecondCount() { return ExtendedTicks() / 1000; }

int GameFrame::GetRegisteredWidth() const { return static_cast<int>(g_GameRegistration.width); }

int GameFrame::GetRegisteredHeight() const { return static_cast<int>(g_GameRegistration.height); }

void GameFrame::LoadLevelTables(const char* path, LevelRow* levels, std::int32_t* levelCount, LevelRow* titles,
                                std::int32_t* titleCount) {
  *levelCount = 0;
  *titleCount = 0;
  TiXmlDocument doc;
  if (!ParseXmlFile(path, &doc)) return;
  *levelCount = ReadRows(doc.FirstChildElement("level"), "lv", "jf", levels);
  *titleCount = ReadRows(doc.FirstChildElement("zhiwei"), "lv", "yz", titles);
}

void GameFrame::LoadVoiceSet(const char* path, VoicePhrase* rows, std::int32_t* count, std::int32_t set) {
  *count = 0;
  TiXmlDocument doc;
  if (!ParseXmlFile(path, &doc)) return;
  const TiXmlElement* table = doc.FirstChildElement(VoiceSetElement(set));
  if (table == nullptr) return;
  for (const TiXmlElement* e = table->FirstChildElement("words"); e != nullptr && *count < static_cast<std::int32_t>(kVoicePhrases);
       e = e->NextSiblingElement()) {
    VoicePhrase& row = rows[*count];
    CopyField(row.say, sizeof row.say, e->Attribute("say"));
    CopyField(row.oggRes, sizeof row.oggRes, e->Attribute("ogg_res"));
    CopyField(row.aniRes, sizeof row.aniRes, e->Attribute("ani_res"));
    ++*count;
  }
}

void GameFrame::AddUser(const SeatRecord* record) {
  if (record != nullptr) m_dqUsers.push_back(*record);
}

void GameFrame::RemoveUser(std::uint32_t a, std::uint32_t b) {
  std::uint64_t id = MakeUserId(b, a);
  for (auto it = m_dqUsers.begin(); it != m_dqUsers.end(); ++it) {
    if (it->userId == id) {
      m_dqUsers.erase(it);
      return;
    }
  }
}

int GameFrame::FindSeatByUserId(std::uint32_t a, std::uint32_t b) const {
  std::uint64_t id = MakeUserId(b, a);
  // A free seat's id is 0: it is nobody's seat.
  if (id == 0) return -1;
  for (int i = 0; i < m_nSeatCount && m_pSeatRecords != nullptr; ++i) {
    if (m_pSeatRecords[i].userId == id) return i;
  }
  return -1;
}

void GameFrame::ClearSeatRecords() {
  for (int i = 0; i < m_nSeatCount && m_pSeatRecords != nullptr; ++i) {
    SeatRecord& r = m_pSeatRecords[i];
    std::uint8_t member = r.member;
    r = SeatRecord{};
    r.seat = static_cast<std::uint8_t>(i);
    r.member = member;
  }
}
