/*
 * Builds the room's main frame and its controls, reads the launch data, starts the connection and
 * runs the frame's buttons. OnCreate drives the build as a chain of steps that ends at the first
 * failure, and the order matters: the voice phrases need the emote panel, the phrase animation
 * needs the game view, and the window state needs the title bar and the buttons. Small helper
 * templates create each control, add it to its parent and delete it again if either part fails.
 * Later, OnNotify gives presses to the frame buttons first and leaves the rest to the chat code.
 */
#include "room/frame/game_frame.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "engine/c_number.h"
#include "engine/file_data.h"
#include "engine/ini_file.h"
#include "engine/xfont_handle.h"
#include "engine/xml_parser.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/gbk.h"
#include "platform/window/window.h"
#include "room/command_line.h"
#include "room/frame/emote_ui.h"
#include "room/frame/screen_metrics.h"
#include "room/frame/title_bar.h"
#include "room/frame/user_list.h"
#include "room/game_registration.h"
#include "room/game_view_base.h"
#include "room/web_address.h"
#include "ui/button.h"
#include "ui/edit_ctrl.h"
#include "ui/flash_ctrl.h"
#include "ui/rich_view.h"
#include "ui/style_ctrl.h"
#include "ui/text_ctrl.h"

GameFrame* g_pGameFrame = nullptr;

namespace {

// The value within a field of size bytes, cut on a character boundary and terminated.
void CopyField(char* field, std::size_t size, const char* value) {
  // A null value is copied as an empty string, so a missing XML attribute leaves an empty field.
  // One byte is kept for the terminator, which is why size must be at least 1. With size 4 and
  // three two-byte characters the limit is 3 bytes, which falls inside the second character, so 2
  // bytes are copied and the terminator goes to index 2.
  std::string_view text = value != nullptr ? value : "";
  std::size_t length = platform::gbk::CutAtBoundary(text, size - 1);
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

// A signed 32-bit decimal attribute read as atoi reads it, so that the files written for the
// system keep their levels ("12x" is 12); absent: 0.
std::int64_t ReadBound(const TiXmlElement* e, const char* name) {
  const char* text = e->Attribute(name);
  return text != nullptr ? CAtoi(text) : 0;
}

// The file parsed whole into doc; TinyXML gets the text followed by zeros, so a name that ends
// the text in a lead byte is read within it.
bool ParseXmlFile(const char* path, TiXmlDocument* doc) {
  std::uint32_t size = 0;
  void* data = path != nullptr ? ReadWholeFile(path, &size) : nullptr;
  // An unreadable file and a null path end alike: false, with doc left unparsed.
  if (data == nullptr) return false;
  std::string text(static_cast<const char*>(data), size);
  FreeFileData(data);
  // TinyXML parses nested elements by recursion, so the depth is checked before the parse; a
  // deeply nested file could otherwise exhaust the stack.
  if (XmlNestingDepth(text.data(), text.size()) > XmlParser::kMaxDepth) return false;
  text.append(XmlParser::kParsePadding, '\0');
  // The legacy encoding makes TinyXML take the bytes as they are instead of decoding them as
  // UTF-8.
  doc->Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  return !doc->Error();
}

// The rows of a table: the first child named first and every element after it.
std::int32_t ReadRows(const TiXmlElement* table, const char* first, const char* boundName, LevelRow* rows) {
  std::int32_t count = 0;
  if (table == nullptr) return 0;
  const auto most = static_cast<std::int32_t>(kLevelRows);
  // Only the first child has to carry the given name; later siblings count whatever they are
  // called. A table holding x, lv, y yields two rows, lv and y. Elements past kLevelRows are
  // ignored, which keeps the writes inside the caller's array.
  for (const TiXmlElement* e = table->FirstChildElement(first); e != nullptr && count < most;
       e = e->NextSiblingElement()) {
    rows[count].bound = ReadBound(e, boundName);
    // An element without "dw" still takes a row, with an empty name.
    CopyField(rows[count].name, sizeof rows[count].name, e->Attribute("dw"));
    ++count;
  }
  return count;
}

const char* VoiceSetElement(std::int32_t set) {
  // The order must match the voice set numbers, because the set is used directly as the index.
  static const char* const kNames[kVoiceSets] = {"fangyan_man", "fangyan_woman", "normal_man", "normal_woman"};
  return set >= 0 && set < static_cast<std::int32_t>(kVoiceSets) ? kNames[set] : "normal_man";
}

// The tick count extended to 64 bits; called often enough (every frame) never to miss a wrap.
std::uint64_t ExtendedTicks() {
  // Both statics start from the first reading, so the total begins at the current tick count and
  // not at 0.
  static std::uint32_t last = platform::GetTickCount();
  static std::uint64_t total = last;
  std::uint32_t now = platform::GetTickCount();
  // A clock that went back (a test's clock) adds nothing.
  std::int32_t step = platform::TickDiff(now, last);
  // The step is a signed difference, so a wrap of the 32-bit counter still gives a small positive
  // number: from 0xFFFFFFF0 to 0x10 the total grows by 32.
  if (step > 0) total += static_cast<std::uint32_t>(step);
  // Stored even when the clock went back, so counting resumes from the new reading and does not
  // wait for the old one to be reached again.
  last = now;
  return total;
}

}  // namespace

// Whole seconds, rounded down: 61999 ms gives 61.
std::uint64_t FrameSecondCount() { return ExtendedTicks() / 1000; }

int GameFrame::GetRegisteredWidth() const { return static_cast<int>(g_GameRegistration.width); }

int GameFrame::GetRegisteredHeight() const { return static_cast<int>(g_GameRegistration.height); }

// Both counts are zeroed first, so an early return leaves two empty tables. Each array must hold
// kLevelRows rows, and rows past the returned count are not touched. The two tables are separate
// top-level elements of one file; if one is missing, only its own count stays 0.
void GameFrame::LoadLevelTables(const char* path, LevelRow* levels, std::int32_t* levelCount, LevelRow* titles,
                                std::int32_t* titleCount) {
  *levelCount = 0;
  *titleCount = 0;
  TiXmlDocument doc;
  if (!ParseXmlFile(path, &doc)) return;
  *levelCount = ReadRows(doc.FirstChildElement("level"), "lv", "jf", levels);
  *titleCount = ReadRows(doc.FirstChildElement("zhiwei"), "lv", "yz", titles);
}

// Fills rows from the "words" elements of the chosen set and counts them through the pointer as it
// goes. The array must hold kVoicePhrases rows. An unreadable file or an absent set leaves the
// count at 0.
void GameFrame::LoadVoiceSet(const char* path, VoicePhrase* rows, std::int32_t* count, std::int32_t set) {
  *count = 0;
  TiXmlDocument doc;
  if (!ParseXmlFile(path, &doc)) return;
  const TiXmlElement* table = doc.FirstChildElement(VoiceSetElement(set));
  if (table == nullptr) return;
  const auto most = static_cast<std::int32_t>(kVoicePhrases);
  for (const TiXmlElement* e = table->FirstChildElement("words"); e != nullptr && *count < most;
       e = e->NextSiblingElement()) {
    VoicePhrase& row = rows[*count];
    CopyField(row.say, sizeof row.say, e->Attribute("say"));
    CopyField(row.oggRes, sizeof row.oggRes, e->Attribute("ogg_res"));
    CopyField(row.aniRes, sizeof row.aniRes, e->Attribute("ani_res"));
    ++*count;
  }
}

// Stores a copy, so the caller keeps its record. Duplicates are not looked for, and RemoveUser
// takes out only the first match.
void GameFrame::AddUser(const SeatRecord* record) {
  if (record != nullptr) m_dqUsers.push_back(*record);
}

void GameFrame::RemoveUser(std::uint32_t a, std::uint32_t b) {
  // MakeUserId takes the high half first, while callers pass the low half first; hence the swapped
  // arguments here and in FindSeatByUserId.
  std::uint64_t id = MakeUserId(b, a);
  for (auto it = m_dqUsers.begin(); it != m_dqUsers.end(); ++it) {
    if (it->userId == id) {
      m_dqUsers.erase(it);
      // Erasing invalidates the iterator, so the loop must not go on after it.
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
    // The member value outlives the reset: it is saved, the record is replaced by an empty one,
    // and then the seat number and the saved value are put back. Every other field returns to its
    // default, including the user id, which marks the seat as free.
    std::uint8_t member = r.member;
    r = SeatRecord{};
    r.seat = static_cast<std::uint8_t>(i);
    r.member = member;
  }
  CountPlayers();
}

void GameFrame::CountPlayers() {
  // Counted afresh from the records and not adjusted, so the result is right whatever the count
  // was before. A seat is occupied when its user id is not 0.
  m_nPlayerCount = 0;
  for (int i = 0; i < m_nSeatCount && m_pSeatRecords != nullptr; ++i) {
    if (m_pSeatRecords[i].userId != 0) ++m_nPlayerCount;
  }
}

// ---- construction ----

const ClassInfo GameFrame::kClassInfo = {"GameFrame", sizeof(GameFrame), &GUI::kClassInfo};

const ClassInfo* GameFrame::GetClassInfo() const { return &kClassInfo; }

// The record array and the seat count both come from RegisteredSeats, so at construction the loops
// over m_nSeatCount match the length of the array.
GameFrame::GameFrame()
    : m_pSeatRecords(new SeatRecord[RegisteredSeats()]),
      m_hRoomFont(CreateXFont("宋体", 13, 4, 0)),
      m_nSeatCount(RegisteredSeats()) {
  // The global and the services are registered before any control exists, because the game view
  // may use them while it is being built.
  g_pGameFrame = this;
  RegisterFrameServices(this);
  // Starting both ready times at the current second means that neither chat nor emotes have to
  // wait at first.
  m_nEmoteReadyTime = m_nChatReadyTime = FrameSecondCount();
}

GameFrame::~GameFrame() {
  if (m_hRoomFont != 0) DestroyXFont(m_hRoomFont);
  m_dqUsers.clear();
  delete[] m_pSeatRecords;
  m_pSeatRecords = nullptr;
  if (m_pConfig != nullptr) m_pConfig->Release();
  m_pConfig = nullptr;
  // Only the frame that is still registered clears the global and the services; if another frame
  // has taken over the pointer, its registration stays.
  if (g_pGameFrame == this) {
    g_pGameFrame = nullptr;
    RegisterFrameServices(nullptr);
  }
}

std::uint8_t GameFrame::RegisteredSeats() {
  // At least one record, so that seat 0 always has one.
  std::uint8_t seats = static_cast<std::uint8_t>(g_GameRegistration.maxSeats);
  return seats != 0 ? seats : 1;
}

bool GameFrame::Create(const char*, int width, int height) {
  return GUI::Create("主游戏框架", width, height, nullptr, 0);
}

// The tree detaches a control before it deletes it: the socket's thread is stopped here, while
// the frame is still whole.
void GameFrame::OnDetach(bool) { Disconnect(); }

void GameFrame::OnLButton(int, int, MouseState) {}

void GameFrame::OnRButton(int, int, MouseState) {}

void GameFrame::OnMButton(int, int, MouseState) {}

void GameFrame::ClampToGameArea(GUI* child, std::int32_t* x, std::int32_t* y) {
  // Without a child or a game view the position is left as it was.
  if (child == nullptr || m_pGameView == nullptr) return;
  // The left and top limits are applied first and the right and bottom ones after them, so for a
  // child too big for the view the latter win. In a view from (0, 0) to (800, 600), a 200 by 100
  // child is kept to x 10 to 600 and y 0 to 490, so (700, 550) becomes (600, 490).
  platform::RECT r{};
  m_pGameView->GetAbsRect(&r);
  *x = std::max(*x, static_cast<std::int32_t>(r.left + 10));
  *y = std::max(*y, static_cast<std::int32_t>(r.top));
  *x = std::min(*x, static_cast<std::int32_t>(r.right - child->GetWidth()));
  *y = std::min(*y, static_cast<std::int32_t>(r.bottom - child->GetHeight() - 10));
}

void GameFrame::Reserved41(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}

// ---- the build ----

namespace {

template <typename T>
T* NewControl(const char* member, const char* className) {
  // The nothrow form turns a failed allocation into a null that the callers test, which lets the
  // build stop with a log line. The caller owns the control until a parent has accepted it.
  T* c = new (std::nothrow) T();
  if (c == nullptr) EngineLog(LOG_WARNING, "error: %s = new %s 时", member, className);
  return c;
}

struct ImageSpec {
  // The member and class names serve only the log line for a failed allocation; the control itself
  // is created with name and skin.
  const char* member;
  const char* className;
  const char* name;
  const char* skin;
  bool inputOff;
  const char* failure;  // null: fails without a line
};

constexpr ImageSpec kBackFill = {"m_lpFrameBackFill", "GUI", "BackFill", "frame.backfill", true,
                                 "创建m_lpFrameBackFill失败!"};
constexpr ImageSpec kAlphaFill = {"m_lpFrameAlphaFill", "GUI", "AlphaFill", "frame.alphafill", true,
                                  "创建m_lpFrameAlphaFill失败!"};
constexpr ImageSpec kCenterLogo = {"m_lpFrameCenterLogo", "GUI", "CenterLogo", "frame.centerlogo", true,
                                   "创建m_lpFrameCenterLogo失败!"};
constexpr ImageSpec kChatInput = {"m_lpFrameChatInput", "GUI", "ChatInput", "frame.chatinput", true,
                                  "创建m_lpFrameChatInput失败!"};
constexpr ImageSpec kTitleLeft = {"m_lpFrameTitleLeft", "GUI", "TitleLeft", "frame.titleleft", true,
                                  "创建m_lpFrameTitleLeft失败!"};
constexpr ImageSpec kTitleCenter = {"m_lpFrameTitleCenter", "GUI", "TitleCenter", "frame.titlecenter", true,
                                    "创建m_lpFrameTitleCenter失败!"};
constexpr ImageSpec kTitleRight = {"m_lpFrameTitleRight", "GUI", "TitleRight", "frame.titleright", true,
                                   "创建m_lpFrameTitleRight失败!"};
constexpr ImageSpec kBack9G = {"m_lpFrameBack9G", "uiStyleCtrl", "Frame9宫", "frame.frame9gong", true,
                               "创建frame边框失败!"};
// The three player list images are the only specs here that keep their input on.
constexpr ImageSpec kListTop = {"m_lpUserListTop", "GUI", "playerlisttop", "frame.playerlisttop", false,
                                "创建playerlisttop失败!"};
constexpr ImageSpec kListCenter = {"m_lpUserListCenter", "GUI", "playerlistcenter", "frame.playerlistcenter", false,
                                   "创建playerlistcenter失败!"};
constexpr ImageSpec kListBottom = {"m_lpUserListBottom", "GUI", "playerlistbottom", "frame.playerlistbottom", false,
                                   "创建playerlistbottom失败!"};
constexpr ImageSpec kAdFrame = {"m_lpAD", "uiStyleCtrl", "广告边框", "frame.ad", true, "创建广告边框失败!"};
constexpr ImageSpec kChatViewFrame = {"m_lpChatViewFrame", "uiStyleCtrl", "聊天框边框9宫", "frame.chatview", true,
                                      nullptr};

struct ButtonSpec {
  // The index into m_pFrameButton. The table may therefore list the buttons in any order, and the
  // lookup in OnFrameButtonNotify finds them by slot.
  FrameButtonId id;
  const char* member;
  const char* name;
  const char* skin;
  // Set for the pay, shop and help buttons: they are created disabled, and a press on them runs
  // nothing until they are enabled.
  bool disabled;
  const char* failure;
};

// Steps t to ac, in the order they are made.
constexpr ButtonSpec kFrameButtons[] = {
    {CloseButton, "m_pFrameButton[CloseButton]", "关闭按钮", "frame.buttonclose", false, "创建buttonclose失败!"},
    {RestoreButton, "m_pFrameButton[RestoreButton]", "最大化按钮", "frame.buttonrestore", false,
     "创建buttonrestore失败!"},
    {MaxButton, "m_pFrameButton[MaxButton]", "最大化按钮", "frame.buttonmax", false, "创建buttonmax失败!"},
    {MinButton, "m_pFrameButton[MinButton]", "最小化按钮", "frame.buttonmin", false, "创建buttonmin失败!"},
    {PayButton, "m_pFrameButton[PayButton]", "充值按钮", "frame.buttonpay", true, "创建buttonpay失败!"},
    {ShopButton, "m_pFrameButton[ShopButton]", "商城按钮", "frame.buttonshop", true, "创建buttonshop失败!"},
    {HelpButton, "m_pFrameButton[HelpButton]", "帮助按钮", "frame.buttonhelp", true, "创建buttonhelp失败!"},
    {SetUpButton, "m_pFrameButton[SetUpButton]", "设置按钮", "frame.buttonsetup", false, "创建buttonsetup失败!"},
    {ChatButton, "m_pFrameButton[ChatButton]", "发送聊天按钮", "frame.buttonsendchat", false,
     "创建buttonsendchat失败!"},
    {EmoteButton, "m_pFrameButton[EmoteButton]", "表情按钮", "frame.buttonemote", false, "创建buttonemote失败!"},
};

constexpr char kEmoteBackFailure[] = "创建表情背景失败!";

template <typename T>
bool BuildImage(GUI* frame, T** slot, const ImageSpec& item) {
  T* c = NewControl<T>(item.member, item.className);
  if (c == nullptr) return false;
  // AddChild is tried only after a successful creation. If either fails, no tree owns the control
  // and it has to be deleted here. The slot is written only on success, so it never points to a
  // deleted control.
  if (!c->CreateFromAnimation(item.name, item.skin, 0, 0, frame, 0) || !frame->AddChild(c, 0, 0)) {
    delete c;
    if (item.failure != nullptr) EngineLog(LOG_INFO, "%s", item.failure);
    return false;
  }
  if (item.inputOff) c->EnableInput(false);
  *slot = c;
  return true;
}

// A plain control owned by the frame, added to parent at (0, 0).
template <typename T>
bool BuildPlain(GUI* frame, T** slot, const char* member, const char* className, const char* name, int width,
                int height, GUI* parent) {
  T* c = NewControl<T>(member, className);
  if (c == nullptr) return false;
  // The call is qualified because a control class may have a Create of its own, as uiButton does,
  // which hides GUI's. The owner is the frame even when the control is added to another parent.
  if (!c->GUI::Create(name, width, height, frame, 0) || !parent->AddChild(c, 0, 0)) {
    delete c;
    EngineLog(LOG_WARNING, "error: %s->Create(),uiname=%s,w=%d,h=%d", member, name, width, height);
    return false;
  }
  *slot = c;
  return true;
}

// Returns the button instead of filling a slot, so the caller decides where it is kept; null means
// failure. A null failure text leaves out the log line for a failed creation, though a failed
// allocation is still logged.
uiButton* BuildButton(GUI* frame, const char* member, const char* name, const char* skin, GUI* parent, int x,
                      int y, const char* failure) {
  uiButton* b = NewControl<uiButton>(member, "uiButton");
  if (b == nullptr) return nullptr;
  if (!b->Create(name, skin, frame) || !parent->AddChild(b, x, y)) {
    delete b;
    if (failure != nullptr) EngineLog(LOG_INFO, "%s", failure);
    return nullptr;
  }
  return b;
}

}  // namespace

bool GameFrame::BuildSkinImages() {
  // The && chain adds the images in the order written and stops at the first that fails; those
  // already added stay with the tree.
  return BuildImage(this, &m_lpFrameBackFill, kBackFill) && BuildImage(this, &m_lpFrameAlphaFill, kAlphaFill) &&
         BuildImage(this, &m_lpFrameCenterLogo, kCenterLogo) && BuildImage(this, &m_lpFrameChatInput, kChatInput) &&
         BuildImage(this, &m_lpFrameTitleLeft, kTitleLeft) && BuildImage(this, &m_lpFrameTitleCenter, kTitleCenter) &&
         BuildImage(this, &m_lpFrameTitleRight, kTitleRight) && BuildImage(this, &m_lpFrameBack9G, kBack9G);
}

bool GameFrame::BuildConfigAndAdView() {
  m_pConfig = IniFile::Create();
  if (m_pConfig == nullptr) return false;
  // The result of the load is not examined: only a failed IniFile::Create ends this step. A null
  // or empty address becomes "about:blank", so the page always gets something to show.
  m_pConfig->LoadFile(MakePath("Config.ini"), 0);
  const char* value = m_pConfig->GetValue("WEB", "ADURL", "");
  std::string address = value != nullptr && *value != '\0' ? value : "about:blank";
  platform::RECT empty{};
  m_AdView.Create(nullptr, 0x50000000, &empty, GetWindowHandle(), 0);
  m_AdView.Navigate(address.c_str());
  return true;
}

bool GameFrame::BuildSideControls() {
  const int side = static_cast<int>(g_GameRegistration.sideWidth);
  const int title = static_cast<int>(g_GameRegistration.titleHeight);
  if (!BuildImage(this, &m_lpUserListTop, kListTop) || !BuildImage(this, &m_lpUserListCenter, kListCenter) ||
      !BuildImage(this, &m_lpUserListBottom, kListBottom) || !BuildImage(this, &m_lpAD, kAdFrame) ||
      !BuildImage(this, &m_lpChatViewFrame, kChatViewFrame)) {
    return false;
  }
  if (!BuildPlain(this, &m_lpTextView, "m_lpTextView", "uiRichView", "文本视图", side, 100, this) ||
      !BuildPlain(this, &m_lpChatName, "m_lpChatName", "uiTextCtrl", "聊天对象", 75, 12, this)) {
    return false;
  }
  m_lpChatName->SetColor(0xFFE7DFCB);
  if (!BuildPlain(this, &m_lpEditCtrl, "m_lpEditCtrl", "uiEditCtrl", "编辑输入框", 144, 12, this)) return false;
  m_lpEditCtrl->SetTextColor(0xFF000000);
  m_lpEditCtrl->SetCaretColor(0xFF000000);
  if (!BuildPlain(this, &m_pTitleBar, "m_pTitleBar", "uiTitleBar", "窗口标题栏", 1, title, this) ||
      !BuildPlain(this, &m_pRoomName, "m_pRoomName", "uiText", "房间名", 1, 1, this)) {
    return false;
  }
  m_pRoomName->EnableInput(false);
  return true;
}

bool GameFrame::BuildFrameButtons() {
  // The buttons are all added at (0, 0). One failure ends the build, and the slots not yet reached
  // stay null.
  for (const ButtonSpec& item : kFrameButtons) {
    uiButton* b = BuildButton(this, item.member, item.name, item.skin, this, 0, 0, item.failure);
    if (b == nullptr) return false;
    if (item.disabled) b->Enable(false);
    m_pFrameButton[item.id] = b;
  }
  return BuildSayButton();
}

bool GameFrame::BuildSayButton() {
  CaptionButton* b = NewControl<CaptionButton>("m_lpSayButton", "txtButton");
  if (b == nullptr) return false;
  // This failure writes no log line, because it is not final: the button built below can still
  // make the step succeed.
  if (b->Create("俏皮话按钮", "frame.buttonjoke", this) && AddChild(b, 0, 0)) {
    m_lpSayButton = b;
    return true;
  }
  // Without its skin the quick-phrase button is a plain one with a caption, hidden.
  delete b;
  if (!BuildPlain(this, &m_lpSayButton, "m_lpSayButton", "txtButton", "俏皮话", 150, 18, this)) return false;
  m_lpSayButton->Show(false);
  m_lpSayButton->SetCaption("点击发送俏皮话            ");
  m_lpSayButton->SetCaptionColor(0xFF000000);
  return true;
}

bool GameFrame::BuildPlayerList() {
  m_nLevelCount = 0;
  m_nTitleCount = 0;
  char path[MAX_PATH] = {};
  // A missing or broken file does not fail the build; the counts stay 0 and the list is created
  // with empty tables. The load comes before the two setters so that they receive the final
  // counts.
  LoadLevelTables(MakePath("GameLevel.xml", path), m_LevelTable, &m_nLevelCount, m_TitleTable, &m_nTitleCount);
  const int side = static_cast<int>(g_GameRegistration.sideWidth);
  if (!BuildPlain(this, &m_pPlayerList, "m_pPlayerList", "uiUserList", "玩家列表", side, 150, this)) return false;
  m_pPlayerList->SetLevelTable(m_LevelTable, m_nLevelCount);
  m_pPlayerList->SetTitleTable(m_TitleTable, m_nTitleCount);
  return true;
}

bool GameFrame::BuildGameView() {
  GameViewFactory* factory = GetGameViewFactory();
  GameViewBase* view = factory != nullptr && factory->create != nullptr ? factory->create() : nullptr;
  if (view == nullptr || !view->Create("游戏UI", 1, 1)) {
    // Also reached when there is no factory or it made no view; deleting a null pointer does
    // nothing.
    delete view;
    EngineLog(LOG_INFO, "创建游戏UI失败!");
    return false;
  }
  // The view's own build runs here and may already use the frame's services.
  m_pGameView = view;
  if (!AddChild(view, 0, 0)) {
    // Cleared before the delete, so that code running during the view's destruction does not find
    // a half-destroyed view through the frame.
    m_pGameView = nullptr;
    delete view;
    EngineLog(LOG_INFO, "创建游戏UI失败!");
    return false;
  }
  return true;
}

bool GameFrame::BuildEmotePopup() {
  GUI* back = NewControl<GUI>("m_pEmoteBack", "GUI");
  if (back == nullptr) return false;
  if (!back->Create("表情背景框架", 180, 225, this, 0) || !AddChild(back, 0, 0)) {
    delete back;
    EngineLog(LOG_INFO, "%s", kEmoteBackFailure);
    return false;
  }
  m_pEmoteBack = back;
  // The popup starts hidden. It holds the two voice buttons side by side and the phrase panel
  // below them, so the panel's y is the height of a button: with buttons 25 high, the 200-high
  // panel exactly fills the 225-high background.
  back->Show(false);
  back->SetRole(ROLE_POPUP);
  m_pDialectButton = BuildButton(this, "m_pDialectButton", "方言按钮", "frame.emotefybutton", back, 0, 0, nullptr);
  if (m_pDialectButton == nullptr) return false;
  m_pNormalButton = BuildButton(this, "m_pNormalButton", "普通话按钮", "frame.emotenormalbutton", back,
                                m_pDialectButton->GetWidth(), 0, nullptr);
  if (m_pNormalButton == nullptr) return false;
  // Both buttons stay hidden and disabled until LoadVoicePhrases finds phrases for them.
  for (uiButton* b : {m_pDialectButton, m_pNormalButton}) {
    b->Enable(false);
    b->Show(false);
  }
  EmoteUI* panel = NewControl<EmoteUI>("m_lpEmoteUI", "EmoteUI");
  if (panel == nullptr) return false;
  if (!panel->CreateFromAnimation("表情背景", "frame.emoteback", 180, 200, this, 0) ||
      !back->AddChild(panel, 0, m_pNormalButton->GetHeight())) {
    delete panel;
    EngineLog(LOG_INFO, "%s", kEmoteBackFailure);
    return false;
  }
  m_lpEmoteUI = panel;
  return true;
}

void GameFrame::LoadVoicePhrases() {
  char path[MAX_PATH] = {};
  MakePath("Emote.xml", path);
  // Each set is read straight into the panel's own table and count, so m_lpEmoteUI must exist by
  // now. The file is parsed once for each set.
  for (std::int32_t set = 0; set < static_cast<std::int32_t>(kVoiceSets); ++set) {
    LoadVoiceSet(path, m_lpEmoteUI->PhraseTable(set), m_lpEmoteUI->PhraseCount(set), set);
  }
  // Called once, after all the sets have been read, so the panel sees complete tables.
  m_lpEmoteUI->OnVoiceSetsLoaded();
  auto has = [this](std::int32_t set) { return *m_lpEmoteUI->PhraseCount(set) > 0; };
  // One button covers the man's and the woman's set of its kind, and phrases in either are enough
  // to show it.
  if (has(VOICE_DIALECT_MAN) || has(VOICE_DIALECT_WOMAN)) {
    m_pDialectButton->Show(true);
    m_pDialectButton->Enable(true);
  }
  if (has(VOICE_NORMAL_MAN) || has(VOICE_NORMAL_WOMAN)) {
    m_pNormalButton->Show(true);
    m_pNormalButton->Enable(true);
  }
  // If the dialect button is not both visible and enabled, the normal button moves from its right
  // to its place at the left edge.
  if (!(m_pDialectButton->IsVisible() && m_pDialectButton->IsEnabled())) m_pNormalButton->MoveTo(0, 0);
}

bool GameFrame::BuildSayFlash() {
  uiFlashCtrl* flash = new (std::nothrow) uiFlashCtrl();
  if (flash == nullptr) return false;
  // The animation is owned by the frame but is a child of the game view, so BuildGameView must
  // have succeeded before; the view pointer is not tested here.
  if (!flash->Create("俏皮话动画flash", 200, 200, this, 0) || !m_pGameView->AddChild(flash, 0, 0)) {
    delete flash;
    return false;
  }
  flash->EnableInput(false);
  flash->Show(false);
  m_pSayFlash = flash;
  return true;
}

void GameFrame::SetInitialWindowState() {
  platform::SIZE screen = GetScreenSize();
  // One dimension that is too small is enough: a game registered at 1024 by 768 takes this branch
  // on a 1280 by 720 screen.
  if (screen.cx < GetRegisteredWidth() || screen.cy < GetRegisteredHeight()) {
    // A small screen always shows the work area, and the window size cannot be toggled.
    m_bForceMaximized = 1;
    // The flag is set before the toggle because ToggleMaximize flips the state: from restored it
    // goes to the work area.
    m_pTitleBar->SetRestoredFlag(1);
    ToggleMaximize();
    for (FrameButtonId id : {MinButton, MaxButton, RestoreButton}) m_pFrameButton[id]->Enable(false);
    m_pTitleBar->EnableDoubleClick(0);
    return;
  }
  // m_bForceMaximized can already be set here, since the game view was built earlier with the
  // frame's services at hand. Flag 1 makes the toggle end at the work area, 0 at the registered
  // size.
  m_pTitleBar->SetRestoredFlag(m_bForceMaximized != 0 ? 1 : 0);
  ToggleMaximize();
}

void GameFrame::LogCommandLine() {
  std::vector<std::string> words = SplitCommandLine(platform::GetCommandLine());
  if (words.empty()) return;
  // The launch token names the block that holds the login: it stays out of the log.
  std::string line = words[0];
  // Only the second word is masked; the later ones are logged as they are. The words "room.exe",
  // "abc" and "x" give "room.exe *** x".
  for (std::size_t i = 1; i < words.size(); ++i) line += i == 1 ? std::string(" ***") : " " + words[i];
  EngineLog(LOG_INFO, "CommandLine:%s", line.c_str());
}

bool GameFrame::OnCreate(int, int) {
  SetRole(ROLE_MAIN);
  LogCommandLine();
  if (!BuildSkinImages() || !BuildConfigAndAdView() || !BuildSideControls() || !BuildFrameButtons() ||
      !BuildPlayerList() || !BuildGameView() || !BuildEmotePopup()) {
    return false;
  }
  LoadVoicePhrases();
  // The launch data comes after the controls, because ApplyLaunchData talks to the game view. A 0
  // from it fails the whole build.
  if (!BuildSayFlash() || !InitLaunchData()) return false;
  SetInitialWindowState();
  // The word list comes last and its result is not tested, so loading it cannot fail the build.
  LoadWordFilter("Data\\minganci.txt", &m_vecBadWords);
  return true;
}

// ---- the launch data ----

int GameFrame::InitLaunchData() {
  if (!ReadLaunchData(platform::GetCommandLine(), &m_SharedBlock, &m_LaunchData)) return 0;
  // The frame keeps its own copy; the reader's goes at once.
  m_SharedBlock.Clear();
  if (ApplyLaunchData() == 0) {
    EngineLog(LOG_WARNING, "错误 : 初始化游戏框架失败!");
    return 0;
  }
  // The timer is started only when Connect answers nonzero. A zero does not fail the build: the
  // function still returns 1 and the frame opens without a handshake timer.
  if (Connect(GetWindowHandle(), m_LaunchData.host, m_LaunchData.port) != 0) {
    platform::SetTimer(GetWindowHandle(), TIMER_HANDSHAKE, kHandshakeTimeoutMs);
  }
  return 1;
}

// Resets the table information, the seats and the playing flag, then hands the view its state and
// the player's own name, seat and id. All this precedes OnFrameInit, so the view can rely on these
// values there. That call's answer is returned, and 0 ends the build through InitLaunchData.
std::int32_t GameFrame::ApplyLaunchData() {
  std::memset(m_TableInfo, 0, sizeof m_TableInfo);
  ClearSeatRecords();
  m_bPlaying = 0;
  if (m_pGameView == nullptr) return 0;
  m_pGameView->SetTableState(static_cast<std::uint8_t>(m_nTableState));
  m_pGameView->SetOwnName(m_szOwnName);
  m_pGameView->SetOwnSeat(m_nOwnSeat);
  m_pGameView->SetOwnUserId(MakeUserId(m_LaunchData.userIdHigh, m_LaunchData.userIdLow));
  platform::HWND hwnd = GetWindowHandle();
  // Without a window only the foreground and title steps are skipped.
  if (hwnd != nullptr) {
    platform::SetForegroundWindow(hwnd);
    platform::SetWindowText(hwnd, m_LaunchData.windowTitle);
  }
  return m_pGameView->OnFrameInit();
}

// ---- notifications ----

std::uint32_t GameFrame::OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam,
                                  platform::LPARAM lParam) {
  if (OnFrameButtonNotify(sender, code, wParam)) return 0;
  // The sender may be gone after this call: nothing below looks at it.
  OnChatNotify(sender, code, wParam, lParam);
  return 0;
}

bool GameFrame::OnFrameButtonNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam) {
  // Just the left button going down counts as a press. The null test also keeps an empty slot from
  // matching, since unused slots hold null.
  if (code != GUIN_LBUTTON || wParam != MSTATE_DOWN || sender == nullptr) return false;
  // The search starts at slot 1, so slot 0 is never compared. An id equal to kFrameButtonSlots
  // after the loop means that the sender is not a frame button.
  int id = 1;
  while (id < static_cast<int>(kFrameButtonSlots) && m_pFrameButton[id] != sender) ++id;
  if (id == static_cast<int>(kFrameButtonSlots)) return false;
  // A press on a disabled button still returns true, so it is used up here and does not go on to
  // OnChatNotify.
  if (m_pFrameButton[id]->IsEnabled()) RunFrameButton(static_cast<FrameButtonId>(id));
  return true;
}

void GameFrame::RunFrameButton(FrameButtonId id) {
  switch (id) {
    case SetUpButton:
      if (m_pGameView != nullptr) m_pGameView->OnSetup();
      break;
    case HelpButton:
      // The help address goes through the game view, even when it is empty, while the shop and pay
      // addresses are opened directly and an empty one does nothing.
      if (m_pGameView != nullptr) m_pGameView->OpenUrl(m_strHelpUrl.c_str());
      break;
    case ShopButton:
      if (!m_strShopUrl.empty()) OpenWebAddress(m_strShopUrl.c_str());
      break;
    case PayButton:
      if (!m_strPayUrl.empty()) OpenWebAddress(m_strPayUrl.c_str());
      break;
    case ChatButton:
      SendChat();
      break;
    case CloseButton:
      CloseWindow();
      break;
    case RestoreButton:
    // Both buttons run the same toggle, which picks the direction from the current state.
    case MaxButton:
      ToggleMaximize();
      break;
    case MinButton:
      // The lock is tested here because MinimizeWindow is called directly; the toggle above does
      // its own check.
      if (m_bMaximizeLock == 0) MinimizeWindow();
      break;
    case EmoteButton:
      break;
  }
}
