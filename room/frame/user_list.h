// The room's player list: one row of twelve columns per player over a list control with a
// horizontal and a vertical scroll bar. It keeps a record per player, keyed by the player's
// 64-bit user key, shows the record as formatted cells, and turns points into a level name
// and wealth into a title name through the two tables of "GameLevel.xml". The own player's
// row is red.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "room/frame/frame_types.h"
#include "room/seat_record.h"
#include "ui/gui/gui.h"

class uiListCtrl;
class uiScrollBar;
struct ListRow;

// One player's record; the frame copies the player's UserInfo into it.
struct UserRecord {
  UserInfo user;
  ListRow* row = nullptr;  // null while the record is free
  std::int32_t status = 0;  // the last status the frame reported; not shown
};

// The columns of a row.
inline constexpr int kUserListColumns = 12;

class uiUserList : public GUI {
 public:
  uiUserList() = default;
  // Removes every user; the list and the bars go with the children.
  ~uiUserList() override;

  // The own key; it decides the colour of the rows created afterwards. 1.
  int SetSelf(std::uint32_t low, std::uint32_t high);
  // The record of the key; with create a new one, in a new row at the top, when the key is
  // unknown. Null without create, or when the row cannot be made.
  UserRecord* GetUser(std::uint32_t low, std::uint32_t high, bool create);
  // Rewrites the twelve cells of the user's row from the record.
  bool UpdateUser(std::uint32_t low, std::uint32_t high);
  // Stores the status, then rewrites the row.
  bool SetUserStatus(std::uint32_t low, std::uint32_t high, std::int16_t status);
  bool RemoveUser(std::uint32_t low, std::uint32_t high);
  // Every row and record; the bars and the list go back to the start.
  void RemoveAllUsers();
  std::size_t GetUserCount() const;

  // The rows are copied in order, at most kLevelRows.
  void SetLevelTable(const LevelRow* rows, std::int32_t count);
  void SetTitleTable(const LevelRow* rows, std::int32_t count);
  // A row's bound is the first value that no longer belongs to it; the last row covers
  // everything from its bound up, and a value of 0 or less the first row. "" without rows.
  const char* LevelName(std::int64_t points) const;
  const char* TitleName(std::int64_t wealth) const;

  // Layout values the game may change; each lays the list out again at its current size.
  void SetListOffset(int x, int y);
  void SetListSizeAdjust(int dx, int dy);
  void SetHScrollOffset(int x, int y);
  void SetHScrollSizeAdjust(int dx, int dy);
  void SetVScrollOffset(int x, int y);
  void SetVScrollSizeAdjust(int dx, int dy);

  // Null until slot 4 made them.
  uiListCtrl* GetList() const { return list_; }
  uiScrollBar* GetHScroll() const { return hScroll_; }
  uiScrollBar* GetVScroll() const { return vScroll_; }

  // ---- slots (slot 0 stays GUI's) ----
  // slot 4: the bars, the list and its twelve column headers; each failure is logged.
  bool OnCreate(int width, int height) override;
  // slot 11: the bars along the bottom and right edges, the list inside them.
  void OnSize(int width, int height) override;
  // slot 20: ten pixels of content per notch.
  void OnMouseWheel(int x, int y, bool up) override;
  // slot 35: the list's layout sets the bars' ranges; the bars scroll the list. 0.
  std::uint32_t OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam,
                         platform::LPARAM lParam) override;

 private:
  struct Pair {
    int x = 0;
    int y = 0;
  };
  struct NameTable {
    LevelRow rows[kLevelRows] = {};
    std::int32_t count = 0;
  };

  static void CopyTable(NameTable* table, const LevelRow* rows, std::int32_t count);
  static const char* LookUp(const NameTable& table, std::int64_t value);
  UserRecord* FindLocked(std::uint64_t key) const;
  void WriteCells(const UserRecord& record);
  void SetPair(Pair* pair, int x, int y);
  void ScrollList();
  void Relayout();

  std::vector<std::unique_ptr<UserRecord>> freeRecords_;
  std::map<std::uint64_t, std::unique_ptr<UserRecord>> users_;
  // Guards the users, the free records and the rows; taken before the list's own lock.
  mutable std::recursive_mutex lock_;
  NameTable levels_;
  NameTable titles_;
  Pair listOffset_;
  Pair listSizeAdjust_;
  Pair hScrollOffset_;
  Pair hScrollSizeAdjust_;
  Pair vScrollOffset_;
  Pair vScrollSizeAdjust_;
  uiListCtrl* list_ = nullptr;
  uiScrollBar* hScroll_ = nullptr;
  uiScrollBar* vScroll_ = nullptr;
  std::uint64_t ownKey_ = 0;
};
