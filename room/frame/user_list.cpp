// uiUserList: the records, the rows and their cells, the name tables, the layout and the
// scrolling of the player list.
#include "room/frame/user_list.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <string_view>

#include "engine/runtime.h"
#include "platform/gbk.h"
#include "ui/list_ctrl.h"
#include "ui/list_head_item.h"
#include "ui/scroll_bar.h"

namespace {

constexpr ARGB kRed = 0xFFFF0000u;
constexpr ARGB kBlack = 0xFF000000u;
constexpr int kWheelStep = 10;
constexpr int kBarPage = 10;
constexpr int kBarStep = 1;
// Only the length a bar is created with; OnSize gives both bars their real lengths.
constexpr int kBarLength = 100;

struct Column {
  const char* title;
  int width;
};

// The order is fixed by WriteCells, which addresses the cells by index 0 to 11; moving a column
// here means moving its cell there too.
constexpr Column kColumns[kUserListColumns] = {
    {"会员", 60}, {"昵称", 80}, {"财富", 80}, {"职位", 80}, {"等级", 80}, {"积分", 80},
    {"胜利", 50}, {"失败", 50}, {"平局", 50}, {"逃跑", 50}, {"盘数", 50}, {"胜率", 50},
};

const char* HeaderSkin(int column) {
  if (column == 0) return "frame.ListHeaderL";
  return column == kUserListColumns - 1 ? "frame.ListHeaderR" : "frame.ListHeaderM";
}

// The cast comes before the shift, since shifting a 32-bit value by 32 is undefined. Key(5, 1) is
// 0x100000005. The low word is the first parameter, as in the public methods.
constexpr std::uint64_t Key(std::uint32_t low, std::uint32_t high) {
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

// A bar of the list, added to it; null (after the log line) when it cannot be made.
uiScrollBar* MakeBar(GUI* list, const char* name, std::uint32_t vertical, const char* skinName) {
  auto* bar = new uiScrollBar;
  const uiScrollBarSkin skin = {vertical, skinName};
  // Until AddChild succeeds the bar belongs to this function, so a failure of either step deletes
  // it here; afterwards it goes with the list's children.
  if (!bar->Create(name, &skin, kBarLength, nullptr) || !list->AddChild(bar, 0, 0)) {
    delete bar;
    EngineLog(LOG_INFO, "创建%s失败", skinName);
    return nullptr;
  }
  return bar;
}

}  // namespace

// Runs before GUI's own destructor, while the list and bars that RemoveAllUsers touches are still
// there.
uiUserList::~uiUserList() { RemoveAllUsers(); }

// ---- building and layout ----

bool uiUserList::OnCreate(int width, int height) {
  hScroll_ = MakeBar(this, "横向滚动", 0, "frame.horzscroll");
  if (hScroll_ == nullptr) return false;
  vScroll_ = MakeBar(this, "纵向滚动", 1, "frame.vertscroll");
  if (vScroll_ == nullptr) return false;

  auto* list = new uiListCtrl;
  if (!list->Create("uiListCtrl", 256, 256, nullptr, 0) || !AddChild(list, 0, 0)) {
    delete list;
    EngineLog(LOG_INFO, "创建uiListCtrl失败");
    return false;
  }
  // Set only once both bars and the list exist. The other methods rely on this: a non-null list_
  // means that hScroll_ and vScroll_ are non-null as well, so they test list_ alone.
  list_ = list;
  list->SetTextOffset(8, 4);
  list->SetSelectionColor(0xFFFE9400u);
  list->SetSelectionTextColor(kBlack);

  for (int column = 0; column < kUserListColumns; ++column) {
    auto* header = new uiListHeadItem;
    if (!header->CreateFromAnimation(kColumns[column].title, HeaderSkin(column), 50, 0, nullptr, 0) ||
        list->AddColumn(header) < 0) {
      delete header;
      EngineLog(LOG_INFO, "创建%s失败", HeaderSkin(column));
      return false;
    }
    list->SetColumnWidth(column, kColumns[column].width);
  }
  // The list was added after the bars, so they are raised above it again.
  vScroll_->BringToFront();
  hScroll_->BringToFront();
  return true;
}

// w and h are what remains beside the bars. With zero offsets, a size of 300 x 200 and bars 16
// thick, w is 284 and h is 184: the horizontal bar sits at (1, 182) and is 278 long, the vertical
// one at (288, 0) and is 177 long, and the list gets 284 x 179.
void uiUserList::OnSize(int width, int height) {
  GUI::OnSize(width, height);
  if (list_ == nullptr) return;
  const int w = width - vScroll_->GetWidth();
  const int h = height - hScroll_->GetHeight();
  hScroll_->MoveTo(hScrollOffset_.x + 1, h + hScrollOffset_.y - 2);
  hScroll_->SetSize(w + hScrollSizeAdjust_.x - 6, hScroll_->GetHeight());
  vScroll_->MoveTo(w + vScrollOffset_.x + 4, vScrollOffset_.y);
  vScroll_->SetSize(vScroll_->GetWidth(), h + vScrollSizeAdjust_.y - 7);
  list_->SetFixedSize(true);
  list_->MoveTo(listOffset_.x, listOffset_.y);
  list_->SetSize(w + listSizeAdjust_.x, h + listSizeAdjust_.y - 5);
}

// Before OnCreate has made the list, OnSize returns early, so the pair is just stored and takes
// effect at the first layout after that.
void uiUserList::SetPair(Pair* pair, int x, int y) {
  pair->x = x;
  pair->y = y;
  OnSize(GetWidth(), GetHeight());
}

void uiUserList::SetListOffset(int x, int y) { SetPair(&listOffset_, x, y); }
void uiUserList::SetListSizeAdjust(int dx, int dy) { SetPair(&listSizeAdjust_, dx, dy); }
void uiUserList::SetHScrollOffset(int x, int y) { SetPair(&hScrollOffset_, x, y); }
void uiUserList::SetHScrollSizeAdjust(int dx, int dy) { SetPair(&hScrollSizeAdjust_, dx, dy); }
void uiUserList::SetVScrollOffset(int x, int y) { SetPair(&vScrollOffset_, x, y); }
void uiUserList::SetVScrollSizeAdjust(int dx, int dy) { SetPair(&vScrollSizeAdjust_, dx, dy); }

// ---- scrolling ----

void uiUserList::ScrollList() {
  // The signs flip because a bar position counts forward through the content while ScrollTo takes
  // the content's offset: position 30 puts the content at -30.
  if (list_ != nullptr) list_->ScrollTo(-hScroll_->GetPos(), -vScroll_->GetPos());
}

void uiUserList::OnMouseWheel(int, int, bool up) {
  if (list_ == nullptr) return;
  // ScrollList reads the position back from the bar, so the list follows what the bar holds and
  // not the sum computed here.
  vScroll_->SetPos(vScroll_->GetPos() + (up ? -kWheelStep : kWheelStep));
  ScrollList();
}

std::uint32_t uiUserList::OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam, platform::LPARAM) {
  // Notifications that arrive while OnCreate is still building the children find list_ null and
  // are ignored.
  if (sender == nullptr || list_ == nullptr) return 0;
  if (sender == list_ && code == GUIN_LIST && wParam == LISTN_LAYOUT) {
    const platform::SIZE overflow = list_->GetContentSize();
    hScroll_->SetRange(overflow.cx, kBarPage, kBarStep);
    vScroll_->SetRange(overflow.cy, kBarPage, kBarStep);
  } else if ((sender == hScroll_ && code == GUIN_HSCROLL) || (sender == vScroll_ && code == GUIN_VSCROLL)) {
    ScrollList();
  }
  return 0;
}

// ---- records and rows ----

int uiUserList::SetSelf(std::uint32_t low, std::uint32_t high) {
  ownKey_ = Key(low, high);
  return 1;
}

// The caller holds lock_. The map owns records through pointers, so adding or removing other users
// does not move the one returned.
UserRecord* uiUserList::FindLocked(std::uint64_t key) const {
  auto found = users_.find(key);
  return found != users_.end() ? found->second.get() : nullptr;
}

// A new record is blank and its row has no texts until the caller fills in the user and calls
// UpdateUser. The pointer is good until that user is removed; the record may then be handed out
// again for another player.
UserRecord* uiUserList::GetUser(std::uint32_t low, std::uint32_t high, bool create) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const std::uint64_t key = Key(low, high);
  if (UserRecord* known = FindLocked(key)) return known;
  if (!create || list_ == nullptr) return nullptr;
  // The row is made first, so a failure leaves both the map and the free records as they were.
  ListRow* row = list_->InsertRow("", true);
  if (row == nullptr) return nullptr;
  std::unique_ptr<UserRecord> record;
  // A recycled record is reset, or the previous player's data would show under the new key.
  if (!freeRecords_.empty()) {
    record = std::move(freeRecords_.back());
    freeRecords_.pop_back();
    *record = UserRecord{};
  } else {
    record = std::make_unique<UserRecord>();
  }
  list_->SetRowColor(row, key == ownKey_ ? kRed : kBlack);
  // The membership cell is red in every row, also where the rest of the row is black.
  list_->SetCellColor(row, 0, kRed);
  list_->SetRowData(row, low, high);
  record->row = row;
  UserRecord* result = record.get();
  users_[key] = std::move(record);
  return result;
}

// Needs lock_ held and a record that is in users_, since only those have a row.
void uiUserList::WriteCells(const UserRecord& record) {
  const UserInfo& u = record.user;
  ListRow* row = record.row;
  // Summed in 64 bits so that three large 32-bit counts cannot wrap. Escapes are not counted as
  // games: 3 wins, 1 loss and 0 draws give 4 games and "75.0%", whatever the escapes. No games
  // gives "0.0%" without dividing by zero.
  const std::uint64_t games = std::uint64_t{u.wins} + u.losses + u.draws;
  const double winRate = games == 0 ? 0.0 : static_cast<double>(u.wins) / static_cast<double>(games) * 100.0;
  list_->SetCellTextF(row, 0, "%s", u.member == 1 ? "会员" : "");
  list_->SetCellTextF(row, 1, "%s", u.nickname);
  list_->SetCellTextF(row, 2, "%" PRId64, u.wealth);
  list_->SetCellTextF(row, 3, "%s", TitleName(u.wealth));
  list_->SetCellTextF(row, 4, "%s", LevelName(u.points));
  list_->SetCellTextF(row, 5, "%" PRId64, u.points);
  list_->SetCellTextF(row, 6, "%u", u.wins);
  list_->SetCellTextF(row, 7, "%u", u.losses);
  list_->SetCellTextF(row, 8, "%u", u.draws);
  list_->SetCellTextF(row, 9, "%u", u.escapes);
  list_->SetCellTextF(row, 10, "%" PRIu64, games);
  list_->SetCellTextF(row, 11, "%.1f%%", winRate);
}

bool uiUserList::UpdateUser(std::uint32_t low, std::uint32_t high) {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    UserRecord* record = FindLocked(Key(low, high));
    if (record == nullptr) return false;
    WriteCells(*record);
  }
  // Cells hold text only: the row rewritten for a record that came again (the wealth after a
  // game) shows once the list is drawn anew.
  Invalidate(nullptr, nullptr, true);
  return true;
}

bool uiUserList::SetUserStatus(std::uint32_t low, std::uint32_t high, std::int16_t status) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  UserRecord* record = FindLocked(Key(low, high));
  if (record == nullptr) return false;
  record->status = status;
  // UpdateUser takes lock_ again on the same thread, which works because the mutex is recursive.
  return UpdateUser(low, high);
}

bool uiUserList::RemoveUser(std::uint32_t low, std::uint32_t high) {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto found = users_.find(Key(low, high));
    if (found == users_.end()) return false;
    // list_ needs no test: a record exists only if GetUser found a list to put its row in.
    list_->DeleteRow(found->second->row);
    found->second->row = nullptr;
    // The record is moved out before the erase, which ends the iterator's life; the erase then
    // drops just an empty pointer.
    freeRecords_.push_back(std::move(found->second));
    users_.erase(found);
  }
  Invalidate(nullptr, nullptr, true);
  return true;
}

void uiUserList::RemoveAllUsers() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // The rows are only forgotten here and deleted together by DeleteAllRows below. The map holds
  // empty pointers until it is cleared, all under the one lock.
  for (auto& [key, record] : users_) {
    record->row = nullptr;
    freeRecords_.push_back(std::move(record));
  }
  users_.clear();
  if (list_ == nullptr) return;
  list_->DeleteAllRows();
  hScroll_->SetPos(0);
  vScroll_->SetPos(0);
  list_->ScrollTo(0, 0);
}

std::size_t uiUserList::GetUserCount() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return users_.size();
}

// ---- name tables ----

void uiUserList::CopyTable(NameTable* table, const LevelRow* rows, std::int32_t count) {
  // Null rows or a negative count empty the table. Older entries past the new count stay in the
  // array, but LookUp never reads beyond count.
  const std::int32_t kept = rows == nullptr ? 0 : std::clamp<std::int32_t>(count, 0, kLevelRows);
  std::copy(rows, rows + kept, table->rows);
  for (std::int32_t i = 0; i < kept; ++i) {
    char* name = table->rows[i].name;
    const std::size_t size = sizeof table->rows[i].name;
    // A name that fills its field is cut on a whole character.
    if (std::memchr(name, '\0', size) == nullptr) {
      // The limit of size - 1 keeps the field's last byte free for the terminator.
      name[platform::gbk::CutAtBoundary(std::string_view(name, size), size - 1)] = '\0';
    }
  }
  table->count = kept;
}

// Rows already shown keep their old level or title text until UpdateUser rewrites them.
void uiUserList::SetLevelTable(const LevelRow* rows, std::int32_t count) { CopyTable(&levels_, rows, count); }
void uiUserList::SetTitleTable(const LevelRow* rows, std::int32_t count) { CopyTable(&titles_, rows, count); }

// The bounds must ascend. With bounds 100, 500 and 1000, the value 99 gives the first row, 100 the
// second, 999 the third, and 1000 or more the third again. The name points into the table, so the
// next SetLevelTable or SetTitleTable may change it.
const char* uiUserList::LookUp(const NameTable& table, std::int64_t value) {
  if (table.count <= 0) return "";
  if (value <= 0) return table.rows[0].name;
  const LevelRow& last = table.rows[table.count - 1];
  if (value >= last.bound) return last.name;
  const LevelRow* end = table.rows + table.count;
  const LevelRow* row = std::find_if(table.rows, end, [value](const LevelRow& r) { return r.bound > value; });
  return row != end ? row->name : "";
}

const char* uiUserList::LevelName(std::int64_t points) const { return LookUp(levels_, points); }
const char* uiUserList::TitleName(std::int64_t wealth) const { return LookUp(titles_, wealth); }
