// uiListCtrl: columns and their headers, rows and cells, drawing, selection, column resizing
// and sorting clicks.
#include "ui/list_ctrl.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include "engine/painter.h"
#include "platform/gbk.h"

namespace {

constexpr int kDefaultHeaderHeight = 18;

// Sums of positions and sizes are made in 64 bits and brought back here, so 3000000000 becomes
// 2147483647 instead of wrapping to a negative number.
int ClampToInt(std::int64_t v) {
  return static_cast<int>(
      std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// At most 259 bytes, never half a double-byte character.
void CopyCellText(ListCell& cell, const char* text) {
  const std::string_view source = text != nullptr ? text : "";
  const std::size_t length = platform::gbk::CutAtBoundary(source, kListCellTextSize - 1);
  std::memcpy(cell.text, source.data(), length);
  cell.text[length] = '\0';
}

}  // namespace

// Each record is in exactly one of the two lists: deleting a row only moves it to freeRows_, and
// InsertRow moves it back. Both must be emptied here.
uiListCtrl::~uiListCtrl() {
  for (ListRow* row : rows_) delete row;
  for (ListRow* row : freeRows_) delete row;
}

bool uiListCtrl::OnCreate(int, int) { return true; }

// ---- columns ----

GUI* uiListCtrl::Header(std::size_t column) const {
  if (column >= columns_.size()) return nullptr;
  GUI* header = columns_[column].header;
  // The column entry stays when its header is no longer a child of the list. Asking HasChild first
  // keeps such a pointer from being used, and the other columns keep their numbers.
  return HasChild(header, false) ? header : nullptr;
}

int uiListCtrl::ColumnOf(const GUI* header) const {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].header == header && Header(i) != nullptr) return static_cast<int>(i);
  }
  return -1;
}

int uiListCtrl::AddColumn(GUI* header) {
  // Rows get their cells from the number of columns at the time they are inserted, so columns can
  // be added only while there are no rows.
  if (!rows_.empty()) return -1;
  GUI* made = nullptr;
  if (header == nullptr) {
    made = new GUI;
    if (!made->Create("LISTHEADITEM", kMinColumnWidth, kDefaultHeaderHeight, nullptr, 0)) {
      delete made;
      return -1;
    }
    header = made;
  }
  if (!AddChild(header, 0, 0)) {
    // Only a header made here is deleted on failure. For one passed in, made is still null and the
    // header stays with the caller.
    delete made;
    return -1;
  }
  headerHeight_ = std::max(headerHeight_, header->GetHeight());
  // Dragging a header is how the user resizes columns; the moves arrive in OnChildDragging.
  header->EnableDrag(true);
  columns_.push_back({header, 0});
  // Worked out before LayoutColumns, which notifies the owner; after that call only this local is
  // used.
  const int index = static_cast<int>(columns_.size()) - 1;
  LayoutColumns();
  return index;
}

int uiListCtrl::SetColumnWidth(int column, int width) {
  GUI* header = column >= 0 ? Header(static_cast<std::size_t>(column)) : nullptr;
  const int old = header != nullptr ? header->GetWidth() : 0;
  // Answers the old width, or 0 for a column without a header. A header with no width is left as
  // it is.
  if (old < 1) return old;
  header->SetSize(width, header->GetHeight());
  LayoutColumns();
  return old;
}

// Places the headers side by side from the scroll offset: with scrollX_ at -30 and widths 100 and
// 50 they land at -30 and 70, and the content width is 150. False means the list was destroyed
// while its owner was notified, and the caller must not touch it again.
bool uiListCtrl::LayoutColumns() {
  std::int64_t x = scrollX_;
  std::int64_t total = 0;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    GUI* header = Header(i);
    if (header == nullptr) continue;
    header->MoveTo(ClampToInt(x), 0);
    x += header->GetWidth();
    total += header->GetWidth();
  }
  contentWidth_ = ClampToInt(total);
  platform::RECT drawn;
  Invalidate(&drawn, nullptr, false);
  return NotifyList(LISTN_LAYOUT, nullptr);
}

bool uiListCtrl::UpdateContentHeight() {
  std::int64_t rows;
  {
    // Held only for the count, so the owner's handler below runs without this lock.
    std::lock_guard<std::recursive_mutex> hold(lock_);
    rows = static_cast<std::int64_t>(rows_.size());
  }
  contentHeight_ = ClampToInt(rows * rowHeight_);
  platform::RECT drawn;
  Invalidate(&drawn, nullptr, false);
  return NotifyList(LISTN_LAYOUT, nullptr);
}

bool uiListCtrl::NotifyList(ListNotify code, const void* lParam) {
  // Codes from 8 up are not sent; the answer is true because the list is still there.
  if (code >= 8) return true;
  GUIWatch self(this);
  Notify(GUIN_LIST, code, reinterpret_cast<platform::LPARAM>(lParam));
  return static_cast<bool>(self);
}

// ---- rows and cells ----

bool uiListCtrl::HasRow(const ListRow* row) const {
  // Compares pointers without reading the record, so an unknown pointer is simply not found. A
  // deleted row's record may be reused by InsertRow, and the old pointer then stands for the new
  // row.
  if (row == nullptr) return false;
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return std::find(rows_.begin(), rows_.end(), row) != rows_.end();
}

ListCell* uiListCtrl::Cell(ListRow* row, int column) {
  if (!HasRow(row) || column < 0 || static_cast<std::size_t>(column) >= row->cells.size()) return nullptr;
  return &row->cells[static_cast<std::size_t>(column)];
}

const ListCell* uiListCtrl::GetCell(const ListRow* row, int column) const {
  if (!HasRow(row) || column < 0 || static_cast<std::size_t>(column) >= row->cells.size()) return nullptr;
  return &row->cells[static_cast<std::size_t>(column)];
}

ListRow* uiListCtrl::InsertRow(const char* firstCellText, bool atFront) {
  ListRow* row = nullptr;
  {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // The first cell is written below, so at least one column must exist.
    if (columns_.empty()) return nullptr;
    if (!freeRows_.empty()) {
      row = freeRows_.back();
      freeRows_.pop_back();
    } else {
      row = new ListRow;
    }
    row->data = 0;
    // A reused record keeps its earlier cells until they are set again.
    row->cells.resize(columns_.size());
    CopyCellText(row->cells[0], firstCellText);
    if (atFront) {
      rows_.push_front(row);
    } else {
      rows_.push_back(row);
    }
  }
  // Outside the lock, as it notifies the owner. Afterwards only the local pointer is read, and the
  // owner may already have deleted that row.
  UpdateContentHeight();
  return row;
}

// The record is kept for reuse, not freed. A row that is not in the list changes nothing, but the
// layout notification is still sent.
std::uint32_t uiListCtrl::DeleteRow(ListRow* row) {
  std::uint32_t left;
  {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    auto it = std::find(rows_.begin(), rows_.end(), row);
    if (it != rows_.end()) {
      rows_.erase(it);
      freeRows_.push_back(row);
      // A recycled record must not come back selected.
      if (selected_ == row) selected_ = nullptr;
    }
    // Counted under the lock and before the owner is notified, so rows the owner adds or deletes
    // in its handler are not included.
    left = static_cast<std::uint32_t>(rows_.size());
  }
  UpdateContentHeight();
  return left;
}

int uiListCtrl::DeleteAllRows() {
  {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    freeRows_.insert(freeRows_.end(), rows_.begin(), rows_.end());
    rows_.clear();
    selected_ = nullptr;
  }
  UpdateContentHeight();
  return 0;
}

std::uint32_t uiListCtrl::GetRowCount() const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return static_cast<std::uint32_t>(rows_.size());
}

std::uint64_t uiListCtrl::SetRowData(ListRow* row, std::uint32_t low, std::uint32_t high) {
  if (!HasRow(row)) return 0;
  const std::uint64_t previous = row->data;
  // Low 2 and high 1 are stored as 0x100000002. The answer is the previous value, or 0 for an
  // unknown row.
  row->data = (static_cast<std::uint64_t>(high) << 32) | low;
  return previous;
}

std::uint64_t uiListCtrl::GetRowData(const ListRow* row) const { return HasRow(row) ? row->data : 0; }

// Colours every cell of the row and answers the new colour, while SetCellColor answers the
// previous one.
ARGB uiListCtrl::SetRowColor(ListRow* row, ARGB colour) {
  if (!HasRow(row)) return 0;
  for (ListCell& cell : row->cells) cell.colour = colour;
  return colour;
}

ARGB uiListCtrl::SetCellColor(ListRow* row, int column, ARGB colour) {
  ListCell* cell = Cell(row, column);
  if (cell == nullptr) return 0;
  const ARGB previous = cell->colour;
  cell->colour = colour;
  return previous;
}

std::uint32_t uiListCtrl::SetCellTextF(ListRow* row, int column, const char* format, ...) {
  ListCell* cell = Cell(row, column);
  if (cell == nullptr) return 0;
  char buffer[kCellTextBuffer];
  buffer[0] = '\0';
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    // A negative result means the formatting failed, and the cell then becomes empty, as it does
    // with a null format.
    if (std::vsnprintf(buffer, sizeof buffer, format, args) < 0) buffer[0] = '\0';
    va_end(args);
  }
  CopyCellText(*cell, buffer);
  // The length of what the cell holds after cutting, which may be less than the formatted text.
  return static_cast<std::uint32_t>(std::strlen(cell->text));
}

// ---- scrolling and appearance ----

int uiListCtrl::ScrollTo(int x, int y) {
  // Offsets are zero or negative, since scrolling moves the content up and to the left; a positive
  // value becomes 0.
  scrollX_ = x < 1 ? x : 0;
  scrollY_ = y < 1 ? y : 0;
  // The second step is skipped when the first one reports that the owner destroyed the list.
  if (LayoutColumns()) UpdateContentHeight();
  return 1;
}

platform::SIZE uiListCtrl::GetContentSize() const {
  // The answer is how far the list can scroll, not the full size: rows 500 high in a list of
  // height 218 with an 18-high header leave 200 visible and 300 to scroll. Content that fits gives
  // 0.
  const std::int64_t visibleHeight = std::int64_t{GetHeight()} - headerHeight_;
  return {ClampToInt(std::max<std::int64_t>(0, std::int64_t{contentWidth_} - GetWidth())),
          ClampToInt(std::max<std::int64_t>(0, contentHeight_ - visibleHeight))};
}

ARGB uiListCtrl::SetSelectionColor(ARGB colour) { return std::exchange(selectionColour_, colour); }

ARGB uiListCtrl::SetSelectionTextColor(ARGB colour) { return std::exchange(selectionTextColour_, colour); }

void uiListCtrl::SetTextOffset(int x, int y) {
  textX_ = x;
  textY_ = y;
}

void uiListCtrl::OnMove(int, int) {
  platform::RECT drawn;
  Invalidate(&drawn, nullptr, false);
}

void uiListCtrl::OnSize(int, int) {
  if (LayoutColumns()) UpdateContentHeight();
}

// ---- drawing ----

bool uiListCtrl::OnDraw(int x, int y, int width, int height) {
  platform::RECT clip;
  SetClip(&clip, x, y, width, height);
  GUI::OnDraw(x, y, width, height);
  // Rows come before the children, so the headers cover the rows that have scrolled up beneath
  // them.
  DrawRows(x, y, width, height);
  RenderChildren();
  SetClip(&clip, 0, 0, 0, 0);
  return false;
}

void uiListCtrl::DrawRows(int x, int y, int width, int height) {
  // Held for the whole pass, so the rows cannot be inserted or deleted while they are being drawn.
  std::lock_guard<std::recursive_mutex> hold(lock_);
  const std::int64_t bottom = std::int64_t{y} + height;
  // With y 100, scrollY_ -40, a header of 18 and rows of 20, the rows start at 78, 98 and 118. The
  // first ends at 98 and is skipped; the second is partly visible and drawn.
  std::int64_t top = std::int64_t{y} + scrollY_ + headerHeight_;
  for (const ListRow* row : rows_) {
    if (top > bottom) break;
    if (top + rowHeight_ >= y) DrawRow(row, static_cast<int>(top), x, width);
    top += rowHeight_;
  }
}

void uiListCtrl::DrawRow(const ListRow* row, int top, int x, int width) {
  const bool selected = row == selected_;
  Painter* painter = GetPainter();
  if (selected && painter != nullptr) painter->FillRect(nullptr, x, top, width, rowHeight_, selectionColour_);
  const std::int64_t right = std::int64_t{x} + width;
  for (std::size_t i = 0; i < columns_.size() && i < row->cells.size(); ++i) {
    const GUI* header = Header(i);
    if (header == nullptr) continue;
    // The horizontal place comes from the header itself, so cells follow their headers when
    // columns are resized or scrolled.
    const platform::RECT cell = {header->GetAbsX(), top,
                                 ClampToInt(std::int64_t{header->GetAbsX()} + header->GetWidth()), top + rowHeight_};
    // Ending the loop here relies on LayoutColumns having placed the headers from left to right in
    // column order.
    if (cell.left > right) break;
    if (cell.right < x) continue;
    if (selected) {
      // A copy, so that the selection's text colour does not replace the cell's own, which is
      // needed again after unselecting.
      ListCell shown = row->cells[i];
      shown.colour = selectionTextColour_;
      DrawCell(&cell, &shown);
    } else {
      DrawCell(&cell, &row->cells[i]);
    }
  }
}

void uiListCtrl::DrawCell(const platform::RECT* cell, const ListCell* record) {
  Painter* painter = GetPainter();
  if (painter == nullptr || cell == nullptr || record == nullptr) return;
  painter->DrawText(cell, cell->left + textX_, cell->top + textY_, 0, 0, record->colour, record->text);
}

// ---- mouse ----

ListRow* uiListCtrl::RowAt(int absX, int absY) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  const std::int64_t left = GetAbsX();
  const std::int64_t right = left + GetWidth();
  const std::int64_t topEdge = GetAbsY();
  const std::int64_t bottom = topEdge + GetHeight();
  // The same walk as in DrawRows, so a hit matches what is drawn. The lower edge is excluded: a
  // point on the border of two rows belongs to the lower one.
  std::int64_t top = topEdge + scrollY_ + headerHeight_;
  for (ListRow* row : rows_) {
    if (top > bottom) break;
    const std::int64_t rowBottom = top + rowHeight_;
    if (rowBottom > topEdge && absX >= left && absX < right && absY >= top && absY < rowBottom) return row;
    top = rowBottom;
  }
  return nullptr;
}

ListRow* uiListCtrl::Select(ListRow* row) {
  // The old selection is reported while it is still in place. A null answer from here means the
  // list is gone, so callers need their own watch to tell that from an empty selection.
  if (selected_ != nullptr && !NotifyList(LISTN_UNSELECT, selected_)) return nullptr;
  bool found;
  {
    // The owner may have deleted the row meanwhile.
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // HasRow takes the same lock again, which works because the mutex is recursive.
    found = HasRow(row);
    selected_ = found ? row : nullptr;
  }
  if (found && !NotifyList(LISTN_SELECT, row)) return nullptr;
  platform::RECT drawn;
  Invalidate(&drawn, nullptr, false);
  // Read again instead of answering row, since the owner may have changed the selection or deleted
  // the row while handling LISTN_SELECT.
  return selected_;
}

void uiListCtrl::PressRow(int x, int y, ListNotify code) {
  // The button slots give positions relative to the list, while RowAt expects absolute ones.
  ListRow* hit = RowAt(GetAbsX() + x, GetAbsY() + y);
  GUIWatch self(this);
  Select(hit);
  // The watch is tested before selected_ is read. A press on no row clears the selection and sends
  // no click code.
  if (self && selected_ != nullptr) NotifyList(code, selected_);
}

void uiListCtrl::OnLButton(int x, int y, MouseState state) {
  if (state == MSTATE_DOWN) {
    PressRow(x, y, LISTN_LCLICK);
  } else if (state == MSTATE_DBLCLK) {
    // The row was already selected by the first press of the pair. With nothing selected, the
    // owner gets a null row.
    NotifyList(LISTN_DBLCLK, selected_);
  }
}

void uiListCtrl::OnRButton(int x, int y, MouseState state) {
  if (state == MSTATE_DOWN) PressRow(x, y, LISTN_RCLICK);
}

std::uint32_t uiListCtrl::OnChildDragging(GUI* child, platform::POINT* position) {
  if (columns_.empty() || child == nullptr || position == nullptr) return 0;
  // Keeps the header at its height, so it can only be dragged sideways.
  position->y = child->GetAbsY();
  const int column = ColumnOf(child);
  // The first column has no left neighbour to resize, so its header is held where it is.
  if (column == 0) {
    position->x = child->GetAbsX();
    return 0;
  }
  if (column > 0) {
    GUI* left = Header(static_cast<std::size_t>(column) - 1);
    if (left != nullptr) {
      const std::int64_t leftX = left->GetAbsX();
      // A header's left edge is the border with the column before it, so dragging it resizes that
      // column. With the neighbour at 100, a minimum of 20 and a target of 110, the header goes to
      // 120 and the neighbour becomes 20 wide.
      position->x = ClampToInt(std::max<std::int64_t>(position->x, leftX + minColumnWidth_));
      left->SetSize(ClampToInt(position->x - leftX), left->GetHeight());
    }
  }
  // Moves the headers after the resized column along; without it they would overlap or leave gaps.
  LayoutColumns();
  return 0;
}

std::uint32_t uiListCtrl::OnNotify(GUI* sender, std::uint32_t code, platform::WPARAM wParam, platform::LPARAM) {
  // Sorting waits for the click, which DispatchMouseMessage does not send after a drag, so
  // resizing a column does not sort it.
  if (code != GUIN_LBUTTON || wParam != MSTATE_CLICK) return 0;
  const int column = ColumnOf(sender);
  if (column < 0) return 0;
  std::uint32_t& sort = columns_[static_cast<std::size_t>(column)].sort;
  // Starts at 0 from AddColumn, then goes 1, 2, 1 with each click. Other columns keep their
  // values.
  sort = sort == 1 ? 2 : 1;
  // The values are copied before the owner is told, and info lives only until this call returns,
  // so the owner must not keep the pointer.
  const ListSortInfo info = {column, static_cast<std::int32_t>(sort)};
  NotifyList(LISTN_SORT, &info);
  return 0;
}
