// A multi-column list of text rows under a row of column headers. It draws its rows itself,
// scrolls by an offset its owner sets, selects rows by mouse, resizes a column when the
// header to its right is dragged, and reports to its owner with GUIN_LIST notifications.
#pragma once
#include <cstdint>
#include <deque>
#include <list>
#include <mutex>
#include <vector>

#include "engine/surface.h"
#include "platform/glyph_font.h"
#include "ui/gui/gui.h"

// The sub-codes of GUIN_LIST (wParam), with what lParam carries.
enum ListNotify : std::uint32_t {
  LISTN_LCLICK = 1,    // the row pressed with the left button
  LISTN_RCLICK = 2,    // the row pressed with the right button
  LISTN_DBLCLK = 3,    // the selected row, or null
  LISTN_SELECT = 4,    // the row that became selected
  LISTN_UNSELECT = 5,  // the row the selection left
  LISTN_SORT = 6,      // const ListSortInfo*, valid during the call
  LISTN_LAYOUT = 7,    // 0: the column layout or the number of rows changed
};

// What LISTN_SORT points to.
struct ListSortInfo {
  std::int32_t column;
  std::int32_t state;  // 1 or 2
};

inline constexpr std::size_t kListCellTextSize = 260;

struct ListCell {
  ARGB colour = 0xFFFFFFFFu;
  char text[kListCellTextSize] = {};  // GBK, cut at a character boundary
};

// A row; its address is the row's handle.
struct ListRow {
  std::uint64_t data = 0;  // the owner's key
  std::deque<ListCell> cells;
};

class uiListCtrl : public GUI {
 public:
  uiListCtrl() = default;
  // Deletes the rows and the free rows; the headers go with the children.
  ~uiListCtrl() override;

  // A header for the next column, or null for a plain one; -1 once rows exist or when the
  // header cannot be added. The list takes the header as its child.
  int AddColumn(GUI* header);
  // The previous width; 0 (and no change) for a bad column.
  int SetColumnWidth(int column, int width);
  int GetColumnCount() const { return static_cast<int>(columns_.size()); }

  // Null without columns.
  ListRow* InsertRow(const char* firstCellText, bool atFront);
  // The number of rows left.
  std::uint32_t DeleteRow(ListRow* row);
  int DeleteAllRows();
  std::uint32_t GetRowCount() const;
  // The previous data; 0 for a bad row.
  std::uint64_t SetRowData(ListRow* row, std::uint32_t low, std::uint32_t high);
  std::uint64_t GetRowData(const ListRow* row) const;
  // Every cell of the row; answers the colour, 0 for a bad row.
  ARGB SetRowColor(ListRow* row, ARGB colour);
  // The previous colour; 0 for a bad row or column.
  ARGB SetCellColor(ListRow* row, int column, ARGB colour);
  // printf rules into 8192 bytes; the cell keeps at most 259. Answers the cell's length.
  std::uint32_t SetCellTextF(ListRow* row, int column, const char* format, ...) __attribute__((format(printf, 4, 5)));
  // Null for a bad row or column.
  const ListCell* GetCell(const ListRow* row, int column) const;
  ListRow* GetSelectedRow() const { return selected_; }

  // Offsets above 0 become 0. Answers 1.
  int ScrollTo(int x, int y);
  platform::POINT GetScroll() const { return {scrollX_, scrollY_}; }
  // How far the content reaches beyond the visible area (0 where it fits).
  platform::SIZE GetContentSize() const;
  ARGB SetSelectionColor(ARGB colour);
  ARGB SetSelectionTextColor(ARGB colour);
  void SetTextOffset(int x, int y);
  int GetHeaderHeight() const { return headerHeight_; }

  // ---- slots (slot 0 stays GUI's) ----
  // slot 4: the columns come from AddColumn.
  bool OnCreate(int width, int height) override;
  // slot 7: background image, rows, then the headers over them; answers false, as the
  // children are drawn already.
  bool OnDraw(int x, int y, int width, int height) override;
  // slot 10
  void OnMove(int x, int y) override;
  // slot 11: column layout and content height.
  void OnSize(int width, int height) override;
  // slot 17: a press selects the row under it; a double click reports the selection.
  void OnLButton(int x, int y, MouseState state) override;
  // slot 18
  void OnRButton(int x, int y, MouseState state) override;
  // slot 31: a dragged header resizes the column to its left.
  std::uint32_t OnChildDragging(GUI* child, platform::POINT* position) override;
  // slot 35: a header click turns its column's sort state.
  std::uint32_t OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam, platform::LPARAM lParam) override;

  // slot 40: one cell's text inside its rectangle.
  virtual void DrawCell(const platform::RECT* cell, const ListCell* record);

  static constexpr int kMinColumnWidth = 45;
  static constexpr int kCellTextBuffer = 8192;

 private:
  struct Column {
    GUI* header;
    std::uint32_t sort;  // 0 none, 1, 2
  };

  bool HasRow(const ListRow* row) const;
  ListCell* Cell(ListRow* row, int column);
  // The header of a column, null for a bad index or a header no longer attached.
  GUI* Header(std::size_t column) const;
  int ColumnOf(const GUI* header) const;
  // These three answer false when the owner destroyed the list in the notification.
  bool LayoutColumns();
  bool UpdateContentHeight();
  bool NotifyList(ListNotify code, const void* lParam);
  ListRow* RowAt(int absX, int absY);
  ListRow* Select(ListRow* row);
  void PressRow(int x, int y, ListNotify code);
  void DrawRows(int x, int y, int width, int height);
  void DrawRow(const ListRow* row, int top, int x, int width);

  int minColumnWidth_ = kMinColumnWidth;
  int headerHeight_ = 18;
  std::deque<Column> columns_;
  std::list<ListRow*> rows_;
  int scrollX_ = 0;
  int scrollY_ = 0;
  int rowHeight_ = 18;
  int textX_ = 0;
  int textY_ = 0;
  ListRow* selected_ = nullptr;
  ARGB selectionColour_ = 0xFFFF00FFu;
  ARGB selectionTextColour_ = 0xFF000000u;
  int contentWidth_ = kMinColumnWidth;
  int contentHeight_ = 18;
  // Serialises inserting and deleting rows with drawing them; re-entrant like the
  // critical section the owner's code expects.
  mutable std::recursive_mutex lock_;
  std::vector<ListRow*> freeRows_;
};
