// The list control: columns, rows and cells, content size and scrolling, drawing against a
// recording painter, selection by mouse, header clicks and column resizing by drag.
#include "ui/list_ctrl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ui/gui_test_support.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace guitest;

namespace {

// Records the fills and texts, with the clip in force when each text was drawn.
class ListPainter : public RecordingPainter {
 public:
  // Two clips are kept apart: clip is the rectangle passed with the text, painterClip the one set
  // on the painter itself at that moment.
  struct Text {
    RECT clip;
    int x, y;
    ARGB colour;
    std::string text;
    RECT painterClip;
  };
  struct Fill {
    int x, y, w, h;
    ARGB colour;
  };
  // A null rectangle is stored as four times -1, so a text drawn without a clip can be told from
  // one drawn with a real cell. The last value stored is the inherited clip of the painter.
  int DrawText(const RECT* c, int x, int y, int, int, ARGB colour, const char* text) override {
    texts.push_back({c != nullptr ? *c : RECT{-1, -1, -1, -1}, x, y, colour, text, clip});
    return 1;
  }
  int FillRect(const RECT*, int x, int y, int w, int h, ARGB colour) override {
    fills.push_back({x, y, w, h, colour});
    return 1;
  }
  std::vector<Text> texts;
  std::vector<Fill> fills;
};

// Logs the list's GUIN_LIST notifications, rows by their first cell's text.
class ListOwner : public GUI {
 public:
  // Turns each notification into one short line, so a test can compare a whole sequence at once.
  // What lParam points to depends on wParam, so the code is looked at before the cast.
  std::uint32_t OnNotify(GUI* sender, std::uint32_t code, WPARAM wParam, LPARAM lParam) override {
    if (code != GUIN_LIST) {
      heard.push_back("code " + std::to_string(code));
      return 0;
    }
    // Indexed directly by the notification code, so the order must match the LISTN values. The
    // bound of 8 is the size of the table; a larger code is logged as "?".
    const char* names[] = {"", "lclick", "rclick", "dblclk", "select", "unselect", "sort", "layout"};
    std::string line = wParam < 8 ? names[wParam] : "?";
    if (wParam == LISTN_SORT) {
      const auto* info = reinterpret_cast<const ListSortInfo*>(lParam);
      line += "(" + std::to_string(info->column) + "," + std::to_string(info->state) + ")";
    } else if (wParam != LISTN_LAYOUT) {
      const auto* row = reinterpret_cast<const ListRow*>(lParam);
      // The row may be null, as for a double click below the last row. The text is copied here, so
      // the line stays valid if the row is deleted later.
      line += "(" + std::string(row != nullptr ? row->cells[0].text : "null") + ")";
    }
    // Layout notifications would clutter the sequences of most tests, so they are dropped unless
    // asked for. A dropped one does not reach onNotify either.
    if (wParam == LISTN_LAYOUT && !countLayouts) return 0;
    heard.push_back(line);
    // Runs after the line is stored, so a callback may delete the row without changing what was
    // logged.
    if (onNotify) onNotify(wParam);
    return 0;
  }
  std::vector<std::string> heard;
  bool countLayouts = false;
  std::function<void(WPARAM)> onNotify;
};

// A 200 x 100 list at (10, 20) with three 45-pixel columns and the rows "r0", "r1", "r2".
class ListCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root.painter = &painter;
    ASSERT_TRUE(owner.Create("owner", 1, 1, nullptr, 0));
    list = new uiListCtrl;
    ASSERT_TRUE(list->Create("uiListCtrl", 200, 100, &owner, 0));
    ASSERT_TRUE(root.AddChild(list, 10, 20));
    // A null header makes the list supply a plain one, 45 wide and 18 high. With the list at x 10
    // the columns start at 10, 55 and 100 on the root.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(list->AddColumn(nullptr), i);
  }
  // Numbering starts at 0 on each call, so calls with 3 and then 7 give r0 to r2 followed by r0 to
  // r6. Column 2 is left empty. What the owner heard so far is forgotten at the end, so tests
  // begin with an empty record.
  void AddRows(int n) {
    for (int i = 0; i < n; ++i) {
      rows.push_back(list->InsertRow(("r" + std::to_string(i)).c_str(), false));
      list->SetCellTextF(rows.back(), 1, "c%d", i);
    }
    owner.heard.clear();
  }
  // Relies on the headers being the list's first children, in column order.
  GUI* HeaderOf(int column) const { return list->GetChild(static_cast<std::uint32_t>(column)); }
  std::vector<int> HeaderXs() const {
    std::vector<int> xs;
    for (int i = 0; i < list->GetColumnCount(); ++i) xs.push_back(HeaderOf(i)->GetX());
    return xs;
  }

  ListPainter painter;
  TestRoot root{400, 300};
  ListOwner owner;
  uiListCtrl* list = nullptr;
  std::vector<ListRow*> rows;
};

TEST_F(ListCtrlTest, PlainHeadersAreLaidOutSideBySideAndDraggable) {
  GUI* header = HeaderOf(0);
  EXPECT_STREQ(header->GetName(), "LISTHEADITEM");
  EXPECT_EQ(header->GetWidth(), 45);
  EXPECT_EQ(header->GetHeight(), 18);
  EXPECT_THAT(HeaderXs(), ElementsAre(0, 45, 90));
  EXPECT_EQ(list->GetClassInfo(), &GUI::kClassInfo);

  // One header of 24 among others of 18 sets the height of the whole header row. Its own width of
  // 30 does not matter for its x, which is 3 * 45 = 135.
  auto* tall = new GUI;
  ASSERT_TRUE(tall->Create("tall", 30, 24, nullptr, 0));
  EXPECT_EQ(list->AddColumn(tall), 3);
  EXPECT_EQ(list->GetHeaderHeight(), 24);
  EXPECT_THAT(HeaderXs(), ElementsAre(0, 45, 90, 135));

  owner.countLayouts = true;
  // The former width is returned, and the columns to the right move by the difference: 60 - 45 =
  // 15 takes 90 to 105 and 135 to 150.
  EXPECT_EQ(list->SetColumnWidth(1, 60), 45);
  EXPECT_THAT(HeaderXs(), ElementsAre(0, 45, 105, 150));
  EXPECT_EQ(list->SetColumnWidth(7, 60), 0);
  EXPECT_EQ(list->SetColumnWidth(-1, 60), 0);
  // Three calls but one layout: a column index outside the list changes nothing and is not
  // announced.
  EXPECT_THAT(owner.heard, ElementsAre("layout"));
}

TEST_F(ListCtrlTest, ColumnsOnlyBeforeTheFirstRowAndRowsOnlyWithColumns) {
  uiListCtrl bare;
  ASSERT_TRUE(bare.Create("bare", 100, 100, nullptr, 0));
  EXPECT_EQ(bare.InsertRow("x", false), nullptr);
  EXPECT_EQ(bare.GetRowCount(), 0u);
  EXPECT_EQ(bare.AddColumn(nullptr), 0);
  EXPECT_NE(bare.InsertRow("x", false), nullptr);

  AddRows(1);
  EXPECT_EQ(list->AddColumn(nullptr), -1);
  EXPECT_EQ(list->GetColumnCount(), 3);
  GUI* attached = HeaderOf(0);
  // With the rows gone, columns may be added again, so the -1 that follows can only come from the
  // header already being a child.
  list->DeleteAllRows();
  EXPECT_EQ(list->AddColumn(attached), -1);  // already a child
}

TEST_F(ListCtrlTest, RowsAndCells) {
  ListRow* back = list->InsertRow("back", false);
  ListRow* front = list->InsertRow(nullptr, true);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(list->GetRowCount(), 2u);
  EXPECT_STREQ(list->GetCell(front, 0)->text, "");
  EXPECT_EQ(list->GetCell(front, 0)->colour, 0xFFFFFFFFu);
  EXPECT_EQ(list->GetCell(back, 3), nullptr);

  // The call returns the previous pair packed into 64 bits, the first value in the low half and
  // the second in the high half. A new row starts with 0, and the next call hands back 7 and 9.
  EXPECT_EQ(list->SetRowData(back, 7, 9), 0u);
  EXPECT_EQ(list->SetRowData(back, 1, 2), (std::uint64_t{9} << 32) | 7);
  // The row call returns the colour just set and applies it to the cells, while the cell call
  // below returns the colour it replaces.
  EXPECT_EQ(list->SetRowColor(back, 0xFF00FF00u), 0xFF00FF00u);
  EXPECT_EQ(list->SetCellColor(back, 2, 0xFF0000FFu), 0xFF00FF00u);
  EXPECT_EQ(list->GetCell(back, 1)->colour, 0xFF00FF00u);
  EXPECT_EQ(list->SetCellTextF(back, 1, "%s %d", "lv", 12), 5u);
  EXPECT_STREQ(list->GetCell(back, 1)->text, "lv 12");
  EXPECT_EQ(list->SetCellTextF(back, 1, "%s", ""), 0u);
  EXPECT_STREQ(list->GetCell(back, 1)->text, "");

  // Handles that are not rows of the list do nothing.
  ListRow stranger;
  // Given as many cells as a real row, so it is refused for not belonging to the list and not for
  // a missing cell.
  stranger.cells.resize(3);
  EXPECT_EQ(list->SetRowData(&stranger, 1, 1), 0u);
  EXPECT_EQ(list->SetRowColor(&stranger, 1), 0u);
  EXPECT_EQ(list->SetCellColor(&stranger, 0, 1), 0u);
  EXPECT_EQ(list->SetCellTextF(&stranger, 0, "x"), 0u);
  EXPECT_EQ(list->SetCellTextF(nullptr, 0, "x"), 0u);
  EXPECT_EQ(list->SetCellColor(back, 3, 1), 0u);
  EXPECT_EQ(list->SetCellColor(back, -1, 1), 0u);
  EXPECT_EQ(list->DeleteRow(&stranger), 2u);

  EXPECT_EQ(list->DeleteRow(front), 1u);
  // The result is the number of rows left, so deleting the same handle twice gives 1 both times.
  EXPECT_EQ(list->DeleteRow(front), 1u);
  EXPECT_EQ(list->SetRowData(front, 1, 1), 0u);  // deleted: no longer a row
  EXPECT_EQ(list->DeleteAllRows(), 0);
  EXPECT_EQ(list->GetRowCount(), 0u);
}

TEST_F(ListCtrlTest, LongCellTextsAreCutAtACharacterBoundary) {
  ListRow* row = list->InsertRow("", false);
  const std::string ascii(300, 'a');
  EXPECT_EQ(list->SetCellTextF(row, 0, "%s", ascii.c_str()), 259u);
  // 258 ASCII bytes and a double-byte character would end one byte past the cell.
  const std::string mixed = std::string(258, 'a') + "中";
  EXPECT_EQ(list->SetCellTextF(row, 0, "%s", mixed.c_str()), 258u);
  // Beyond the format buffer the text is cut as well.
  const std::string huge(20000, 'b');
  EXPECT_EQ(list->SetCellTextF(row, 1, "%s", huge.c_str()), 259u);
  EXPECT_EQ(std::strlen(list->GetCell(row, 1)->text), 259u);
}

TEST_F(ListCtrlTest, AReusedRowKeepsTheCellsTheOwnerDoesNotSetAgain) {
  AddRows(1);
  list->SetRowData(rows[0], 5, 6);
  list->SetCellColor(rows[0], 2, 0xFF123456u);
  list->DeleteRow(rows[0]);
  ListRow* again = list->InsertRow("new", false);
  // The same address comes back: a deleted row is kept and handed out again. Its row data is reset
  // to 0, but of its cells only the first text is set anew, so an owner has to fill in the others
  // itself.
  EXPECT_EQ(again, rows[0]);
  EXPECT_STREQ(list->GetCell(again, 0)->text, "new");
  EXPECT_STREQ(list->GetCell(again, 1)->text, "c0");
  EXPECT_EQ(list->GetCell(again, 2)->colour, 0xFF123456u);
  EXPECT_EQ(list->GetRowData(again), 0u);
}

TEST_F(ListCtrlTest, ContentSizeIsWhatReachesBeyondTheVisibleArea) {
  AddRows(3);
  // Three rows take 54 of the 82 pixels below the headers. The result is held at 0 and does not go
  // negative.
  EXPECT_EQ(list->GetContentSize().cx, 0);
  EXPECT_EQ(list->GetContentSize().cy, 0);
  AddRows(7);  // 10 rows of 18 under an 18-pixel header in 100
  EXPECT_EQ(list->GetContentSize().cy, 180 - 82);
  list->SetColumnWidth(2, 210);
  EXPECT_EQ(list->GetContentSize().cx, 45 + 45 + 210 - 200);
}

TEST_F(ListCtrlTest, ScrollingStoresOnlyOffsetsUpToZeroAndLaysOutTwice) {
  owner.countLayouts = true;
  // Each axis is limited on its own: a positive offset becomes 0 while a negative one is stored.
  // The first case turns (5, -40) into (0, -40). The headers follow only the x offset.
  struct Case {
    int x, y, wantX, wantY;
  } cases[] = {{5, -40, 0, -40}, {-30, 1, -30, 0}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    owner.heard.clear();
    EXPECT_EQ(list->ScrollTo(c.x, c.y), 1);
    EXPECT_EQ(list->GetScroll().x, c.wantX);
    EXPECT_EQ(list->GetScroll().y, c.wantY);
    EXPECT_THAT(HeaderXs(), ElementsAre(c.wantX, c.wantX + 45, c.wantX + 90));
    EXPECT_THAT(owner.heard, ElementsAre("layout", "layout"));
  }
  owner.heard.clear();
  list->InsertRow("x", false);
  list->DeleteAllRows();
  EXPECT_THAT(owner.heard, ElementsAre("layout", "layout"));
}

TEST_F(ListCtrlTest, DrawsTheVisibleRowsCellByCellInsideItsClip) {
  AddRows(3);
  list->SetTextOffset(8, 4);
  root.Render();
  // Three rows of three cells, with the empty ones in column 2 drawn too. The order is row by row,
  // so index 4 is row 1, column 1.
  ASSERT_EQ(painter.texts.size(), 9u);
  // Row 1, column 1: header at absolute x 55, rows from y 20 + 18.
  const ListPainter::Text& cell = painter.texts[4];
  EXPECT_EQ(cell.text, "c1");
  EXPECT_EQ(cell.x, 55 + 8);
  EXPECT_EQ(cell.y, 38 + 18 + 4);
  EXPECT_EQ(cell.clip.left, 55);
  EXPECT_EQ(cell.clip.top, 56);
  EXPECT_EQ(cell.clip.right, 100);
  EXPECT_EQ(cell.clip.bottom, 74);
  EXPECT_EQ(cell.colour, 0xFFFFFFFFu);
  // While the rows are drawn the painter is clipped to the list's own rectangle, from (10, 20) to
  // (210, 120), in addition to the clip each cell passes.
  EXPECT_EQ(cell.painterClip.left, 10);
  EXPECT_EQ(cell.painterClip.bottom, 120);
  EXPECT_THAT(painter.fills, IsEmpty());
  EXPECT_EQ(painter.clip.right, 0);  // cleared after drawing
}

TEST_F(ListCtrlTest, ScrolledRowsStartHigherAndHiddenOnesAreSkipped) {
  AddRows(8);
  list->ScrollTo(-50, -40);
  root.Render();
  // The first row's top is 20 - 40 + 18 = -2: it ends above the list and is skipped; the
  // second starts at 16, under the headers. Rows stop past the bottom (120): the last drawn
  // starts at 106. Column 0 lies left of the list (-40 .. 5 < 10) and is skipped.
  std::vector<std::string> drawn;
  for (const auto& t : painter.texts) {
    // The empty cells of column 2 are left out, and column 0 is not drawn at all, so one entry per
    // drawn row remains. Column 1 still shows because it runs from 10 - 50 + 45 = 5 to 50.
    if (!t.text.empty()) drawn.push_back(t.text + "@" + std::to_string(t.clip.top));
  }
  EXPECT_THAT(drawn, ElementsAre("c1@16", "c2@34", "c3@52", "c4@70", "c5@88", "c6@106"));
}

TEST_F(ListCtrlTest, ColumnsStopAtTheRightEdge) {
  list->SetSize(60, 100);
  AddRows(1);
  root.Render();
  // Column 1 starts at 55, inside 10 .. 70; column 2 at 100 lies beyond.
  ASSERT_EQ(painter.texts.size(), 2u);
  EXPECT_EQ(painter.texts[1].text, "c0");
}

TEST_F(ListCtrlTest, TheSelectedRowIsFilledAndDrawnInTheSelectionTextColour) {
  AddRows(2);
  // The setters return the colours they replace, which here are the defaults.
  EXPECT_EQ(list->SetSelectionColor(0xFF112233u), 0xFFFF00FFu);
  EXPECT_EQ(list->SetSelectionTextColor(0xFF445566u), 0xFF000000u);
  // A colour of its own on this cell shows that the selection colour wins over it when drawing.
  list->SetCellColor(rows[1], 0, 0xFF999999u);
  root.Mouse(WM_LBUTTONDOWN, 20, 60);  // row 1: 56 .. 74
  root.Render();
  ASSERT_EQ(painter.fills.size(), 1u);
  EXPECT_EQ(painter.fills[0].x, 10);
  EXPECT_EQ(painter.fills[0].y, 56);
  // The fill spans the full list width of 200, not just the 135 pixels that the columns cover.
  EXPECT_EQ(painter.fills[0].w, 200);
  EXPECT_EQ(painter.fills[0].h, 18);
  EXPECT_EQ(painter.fills[0].colour, 0xFF112233u);
  ASSERT_EQ(painter.texts.size(), 6u);
  EXPECT_EQ(painter.texts[0].colour, 0xFFFFFFFFu);
  for (int i = 3; i < 6; ++i) EXPECT_EQ(painter.texts[i].colour, 0xFF445566u);
  EXPECT_EQ(list->GetCell(rows[1], 0)->colour, 0xFF999999u);  // the cell keeps its own
}

TEST_F(ListCtrlTest, PressesSelectRowsAndAPressBelowTheLastClearsTheSelection) {
  AddRows(3);
  root.Mouse(WM_LBUTTONDOWN, 20, 40);  // row 0: 38 .. 56
  root.Mouse(WM_LBUTTONUP, 20, 40);
  root.Mouse(WM_LBUTTONDOWN, 209, 73);  // row 1's last pixel
  root.Mouse(WM_RBUTTONDOWN, 20, 74);   // row 2
  root.Mouse(WM_LBUTTONDBLCLK, 20, 74);
  root.Mouse(WM_LBUTTONDOWN, 20, 100);  // below the rows
  root.Mouse(WM_LBUTTONDBLCLK, 20, 100);
  // A right press selects as a left one does. A double click on the selected row brings no new
  // selection, and a press below the rows sends only the unselect, while a double click there is
  // still reported, with a null row.
  EXPECT_THAT(owner.heard,
              ElementsAre("select(r0)", "lclick(r0)", "unselect(r0)", "select(r1)", "lclick(r1)", "unselect(r1)",
                          "select(r2)", "rclick(r2)", "dblclk(r2)", "unselect(r2)", "dblclk(null)"));
  EXPECT_EQ(list->GetSelectedRow(), nullptr);
}

TEST_F(ListCtrlTest, RowsBeginBelowTheHeadersAndIncludeOnlyTheirTopEdge) {
  AddRows(2);
  list->OnLButton(5, 17, MSTATE_DOWN);    // inside the header row
  list->OnLButton(5, 18, MSTATE_DOWN);    // row 0's top edge
  list->OnLButton(5, 36, MSTATE_DOWN);    // row 1's top edge, not row 0's bottom
  list->OnLButton(200, 40, MSTATE_DOWN);  // the list's right edge belongs to no row
  // The press in the header row leaves no trace, as nothing was selected yet. The last press hits
  // no row and so clears the selection, which gives the final unselect.
  EXPECT_THAT(owner.heard,
              ElementsAre("select(r0)", "lclick(r0)", "unselect(r0)", "select(r1)", "lclick(r1)", "unselect(r1)"));
}

TEST_F(ListCtrlTest, DeletingTheSelectedRowClearsTheSelection) {
  AddRows(2);
  root.Mouse(WM_LBUTTONDOWN, 20, 40);
  ASSERT_EQ(list->GetSelectedRow(), rows[0]);
  list->DeleteRow(rows[0]);
  EXPECT_EQ(list->GetSelectedRow(), nullptr);
  owner.heard.clear();
  ListRow* reused = list->InsertRow("again", false);
  EXPECT_EQ(reused, rows[0]);
  root.Mouse(WM_LBUTTONDOWN, 20, 40);  // now r1; no unselect of the old handle
  EXPECT_THAT(owner.heard, ElementsAre("select(r1)", "lclick(r1)"));
}

TEST_F(ListCtrlTest, AnOwnerThatDeletesTheRowWhileItIsSelectedGetsNoClick) {
  AddRows(1);
  owner.onNotify = [&](WPARAM code) {
    // Deletes the row from inside the list's own select notification. The list has to notice that
    // the row is gone before it reports the click.
    if (code == LISTN_SELECT) list->DeleteRow(rows[0]);
  };
  root.Mouse(WM_LBUTTONDOWN, 20, 40);
  EXPECT_THAT(owner.heard, ElementsAre("select(r0)"));
  EXPECT_EQ(list->GetSelectedRow(), nullptr);
}

TEST_F(ListCtrlTest, HeaderClicksTurnTheSortStateAndReachNoFurther) {
  for (int i = 0; i < 3; ++i) {
    root.Mouse(WM_LBUTTONDOWN, 60, 25);  // column 1's header
    root.Mouse(WM_LBUTTONUP, 60, 25);
  }
  root.Mouse(WM_LBUTTONDOWN, 15, 25);
  root.Mouse(WM_LBUTTONUP, 15, 25);
  // Clicks on the same header switch between 1 and 2, and a click on another header starts at 1
  // again. The owner hears nothing else from the headers.
  EXPECT_THAT(owner.heard, ElementsAre("sort(1,1)", "sort(1,2)", "sort(1,1)", "sort(0,1)"));
}

TEST_F(ListCtrlTest, DraggingAHeaderResizesTheColumnToItsLeftDownToTheMinimum) {
  list->SetColumnWidth(0, 80);
  ASSERT_THAT(HeaderXs(), ElementsAre(0, 80, 125));
  // Grab column 1's header 5 pixels in and drag it far left and down.
  root.Mouse(WM_LBUTTONDOWN, 95, 25);
  root.lastMouse = {0, 80};
  root.UpdateTree(0.016f);
  // The header was grabbed 5 pixels in, so a mouse at 0 asks for a left edge of -5, which would
  // make column 0 narrower than nothing. The width stops at 45.
  EXPECT_EQ(HeaderOf(0)->GetWidth(), 45);
  EXPECT_THAT(HeaderXs(), ElementsAre(0, 45, 90));
  // The mouse also went down to 80, but a header moves only sideways.
  EXPECT_EQ(HeaderOf(1)->GetY(), 0);
  // And to the right: the left column grows with it.
  root.lastMouse = {155, 25};
  root.UpdateTree(0.016f);
  // A mouse at 155 less the grab offset of 5 puts the header at 150 on the root, 140 inside the
  // list, and that is the new width of column 0.
  EXPECT_EQ(HeaderOf(0)->GetWidth(), 140);
  EXPECT_THAT(HeaderXs(), ElementsAre(0, 140, 185));
  owner.heard.clear();
  root.Mouse(WM_LBUTTONUP, 155, 25);
  EXPECT_THAT(owner.heard, IsEmpty());  // a drag is no sort click
}

TEST_F(ListCtrlTest, TheFirstHeaderCannotBeDragged) {
  root.Mouse(WM_LBUTTONDOWN, 15, 25);
  // The pointer moves 85 pixels right and 35 down, yet nothing changes: the first header has no
  // column to its left that could be resized.
  root.lastMouse = {100, 60};
  root.UpdateTree(0.016f);
  EXPECT_THAT(HeaderXs(), ElementsAre(0, 45, 90));
  EXPECT_EQ(HeaderOf(0)->GetWidth(), 45);
}

// A list whose cells are drawn by its own slot 40.
class CellLoggingList : public uiListCtrl {
 public:
  // The base is not called, so a cell shows up here only if the list draws it through this virtual
  // method.
  void DrawCell(const RECT* cell, const ListCell* record) override {
    cells.push_back(std::string(record->text) + "@" + std::to_string(cell->left));
  }
  std::vector<std::string> cells;
};

TEST(ListCtrlSlots, CellsAreDrawnThroughSlot40AndHeadersOnceOverTheRows) {
  Log log;
  RecordingPainter painter;
  TestRoot root(400, 300);
  root.painter = &painter;
  auto* list = new CellLoggingList;
  ASSERT_TRUE(list->Create("list", 200, 100, nullptr, 0));
  ASSERT_TRUE(root.AddChild(list, 0, 0));
  auto* header = new RecordingControl(&log, "head", 50, 18);
  ASSERT_EQ(list->AddColumn(header), 0);
  ListRow* row = list->InsertRow("only", false);
  ASSERT_NE(row, nullptr);
  // Drops what the header logged while it was created and added, so the single draw line comes
  // from the render.
  log.clear();
  root.Render();
  EXPECT_THAT(list->cells, ElementsAre("only@0"));
  EXPECT_THAT(log, ElementsAre("head:draw(0,0)(50,18)"));
}

}  // namespace
