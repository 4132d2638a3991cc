// The edit control: GBK editing by characters, the length limit, the character filter and
// text-changed slots, keys, input-method characters and the composition window, caret
// scrolling, focus and the blinking caret.
#include "ui/edit_ctrl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/handle_pool.h"
#include "engine/ime.h"
#include "engine/xfont_handle.h"
#include "platform/clock.h"
#include "platform/ime.h"
#include "platform/input.h"
#include "tests/ui/gui_test_support.h"

using namespace guitest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// "中" and "文" in GBK.
constexpr const char kZhong[] = "\xD6\xD0";
constexpr const char kWen[] = "\xCE\xC4";
constexpr UINT kZhongCode = 0xD6D0;

std::uint32_t g_now = 5000;
std::uint32_t FakeNow() { return g_now; }

// A painter with a real default font that records text, lines and font selections.
class TextPainter : public RecordingPainter {
 public:
  struct Text {
    RECT clip;
    int x, y;
    ARGB colour;
    std::string text;
    HXFONT font;
  };
  struct Line {
    bool clipped;
    int x1, y1, x2, y2;
    ARGB colour;
  };
  HXFONT defaultFont = 0;
  HXFONT current = 0;
  std::vector<Text> texts;
  std::vector<Line> lines;

  HXFONT GetDefaultFont() override { return defaultFont; }
  HXFONT SetFont(HXFONT font) override {
    HXFONT previous = current;
    current = font;
    return previous;
  }
  int DrawText(const RECT* clip, int x, int y, int, int, ARGB colour, const char* text) override {
    texts.push_back({clip != nullptr ? *clip : RECT{}, x, y, colour, text, current});
    return 1;
  }
  int DrawLine(const RECT* clip, int x1, int y1, int x2, int y2, ARGB colour) override {
    lines.push_back({clip != nullptr, x1, y1, x2, y2, colour});
    return 1;
  }
};

// What the owner was told.
struct Notice {
  std::uint32_t code;
  WPARAM wParam;
  LPARAM lParam;
};

class Owner : public GUI {
 public:
  std::uint32_t OnNotify(GUI*, std::uint32_t code, WPARAM wParam, LPARAM lParam) override {
    notices.push_back({code, wParam, lParam});
    return 0;
  }
  std::vector<std::uint32_t> Codes() const {
    std::vector<std::uint32_t> out;
    for (const Notice& n : notices) out.push_back(n.code);
    return out;
  }
  std::vector<Notice> notices;
};

// An edit control that refuses digits and counts its text changes.
class FilteredEdit : public uiEditCtrl {
 public:
  bool OnCharFilter(std::uint32_t code, bool doubleByte) override {
    filtered.push_back({code, doubleByte});
    return code < '0' || code > '9';
  }
  void OnTextChanged() override { ++changes; }
  std::vector<std::pair<std::uint32_t, bool>> filtered;
  int changes = 0;
};

class EditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitHandlePools();  // once per process; later calls refuse, which is fine
    font = CreateXFont("宋体", 12, 0, 0);
    ASSERT_NE(font, 0u);
    painter.defaultFont = font;
    root.painter = &painter;
    platform::SetFakeClock(FakeNow);
    edit = Attach(new FilteredEdit);
  }
  void TearDown() override {
    platform::SetFakeClock(nullptr);
    root.RemoveAllChildren(false);
    for (uiEditCtrl* e : made) delete e;
    DestroyXFont(font);
  }

  // A 100 x 20 control at (10, 20), owned by the recording owner.
  template <typename T>
  T* Attach(T* e, int width = 100, int height = 20) {
    made.push_back(e);
    EXPECT_TRUE(e->Create("edit", width, height, &owner, 0));
    EXPECT_TRUE(root.AddChild(e, 10, 20));
    return e;
  }

  int Width(const std::string& text) const { return MeasureXFontText(font, text.c_str()).cx; }

  void Type(uiEditCtrl* e, const std::string& text) {
    for (unsigned char c : text) e->OnChar(c, 0);
  }
  void Key(uiEditCtrl* e, UINT key, int times = 1) {
    for (int i = 0; i < times; ++i) e->OnKey(key, 0, true);
  }

  HXFONT font = 0;
  TextPainter painter;
  TestRoot root{400, 300};
  Owner owner;
  std::vector<uiEditCtrl*> made;
  FilteredEdit* edit = nullptr;
};

TEST(GetCharCode, ReadsOneOrTwoBytes) {
  struct Case {
    const char* text;
    std::uint16_t code;
    int doubleByte;
  } cases[] = {{nullptr, 0, 0}, {"", 0, 0}, {"A", 0x41, 0}, {"\xD6\xD0x", 0xD6D0, 1}, {"\x81", 0x8100, 1},
               {"\x80", 0x80, 0}, {"\xFF", 0xFF, 0}};
  for (const Case& c : cases) {
    int doubleByte = -1;
    EXPECT_EQ(GetCharCode(c.text, &doubleByte), c.code) << (c.text ? c.text : "null");
    EXPECT_EQ(doubleByte, c.doubleByte);
  }
}

TEST_F(EditTest, ADoubleByteCharacterIsOneCharacterForTheCaretAndBackspace) {
  EXPECT_STREQ(edit->GetClassInfo()->name, "uiEditCtrl");
  EXPECT_EQ(edit->GetClassInfo()->base, &GUI::kClassInfo);
  edit->OnChar('a', 0);
  edit->OnImeMessage(WM_IME_CHAR, kZhongCode, 0);
  EXPECT_EQ(std::string(edit->GetText()), std::string("a") + kZhong);
  EXPECT_EQ(edit->GetCaretIndex(), 3u);
  EXPECT_EQ(edit->GetCaretX(), Width(std::string("a") + kZhong));

  Key(edit, VK_LEFT);
  EXPECT_EQ(edit->GetCaretIndex(), 1u);
  EXPECT_EQ(edit->GetCaretX(), Width("a"));
  Key(edit, VK_UP);  // Up is Left
  EXPECT_EQ(edit->GetCaretIndex(), 0u);
  EXPECT_EQ(edit->GetCaretX(), 0);
  Key(edit, VK_LEFT);  // at the start: nothing
  EXPECT_EQ(edit->GetCaretIndex(), 0u);
  Key(edit, VK_DOWN, 2);  // Down is Right
  EXPECT_EQ(edit->GetCaretIndex(), 3u);
  edit->OnKey(VK_LEFT, 0, false);  // key-up does nothing
  EXPECT_EQ(edit->GetCaretIndex(), 3u);

  edit->OnChar('\b', 0);
  EXPECT_STREQ(edit->GetText(), "a");
  EXPECT_EQ(edit->GetCaretX(), Width("a"));
  EXPECT_EQ(edit->GetText()[2], '\0');  // the freed bytes are zero

  // Delete removes the character after the caret, both bytes of a double-byte one.
  edit->Insert(kZhong);
  edit->Insert("b");
  Key(edit, VK_HOME);
  Key(edit, VK_RIGHT);
  Key(edit, VK_DELETE);
  EXPECT_STREQ(edit->GetText(), "ab");
  EXPECT_EQ(edit->GetCaretIndex(), 1u);
  Key(edit, VK_END);
  Key(edit, VK_DELETE);  // at the end: nothing
  EXPECT_STREQ(edit->GetText(), "ab");
  edit->OnChar('\b', 0);
  edit->OnChar('\b', 0);
  edit->OnChar('\b', 0);  // at the start: nothing
  EXPECT_STREQ(edit->GetText(), "");
  EXPECT_EQ(edit->GetCaretX(), 0);
}

TEST_F(EditTest, EnterTabAndEscapeOnlyNotify) {
  Type(edit, "hi");
  owner.notices.clear();
  edit->changes = 0;
  edit->filtered.clear();
  for (UINT c : {0x0Du, 0x09u, 0x1Bu}) edit->OnChar(c, 0);
  ASSERT_EQ(owner.notices.size(), 3u);
  EXPECT_EQ(owner.notices[0].code, GUIN_EDITENTER);
  EXPECT_EQ(owner.notices[0].wParam, 2u);
  EXPECT_EQ(reinterpret_cast<const char*>(owner.notices[0].lParam), edit->GetText());
  EXPECT_EQ(owner.notices[1].code, GUIN_EDITTAB);
  EXPECT_EQ(owner.notices[2].code, GUIN_EDITESCAPE);
  for (int i : {1, 2}) {
    EXPECT_EQ(owner.notices[i].wParam, 0u);
    EXPECT_EQ(owner.notices[i].lParam, 0);
  }
  EXPECT_STREQ(edit->GetText(), "hi");  // the owner clears it when it wants
  EXPECT_EQ(edit->changes, 0);
  EXPECT_THAT(edit->filtered, IsEmpty());
  EXPECT_EQ(edit->Clear(), 1);
  EXPECT_STREQ(edit->GetText(), "");
  EXPECT_STREQ(edit->GetDisplay(), "");
  EXPECT_EQ(edit->GetCaretIndex(), 0u);
  EXPECT_EQ(edit->GetCaretX(), 0);
}

TEST_F(EditTest, TypedCharactersPassTheFilterSlotAndReportTheChange) {
  struct Case {
    UINT code;
    std::uint32_t filterCode;  // 0xFFFFFFFF: the filter is not asked
    bool doubleByte;
    const char* inserted;
  } cases[] = {
      {'a', 'a', false, "a"},
      {'7', '7', false, ""},                    // refused by the filter
      {kZhongCode, kZhongCode, true, kZhong},   // as WM_IME_CHAR delivers it
      {0x01, 0x01, false, ""},                  // control character
      {0xA1, 0, false, ""},                     // a lone high byte makes no text
      {0x8100, 0x8100, true, ""},               // a lead byte without trail never goes in
      {0x10041, 0xFFFFFFFF, false, ""},         // wider than a character
  };
  for (const Case& c : cases) {
    edit->Clear();
    edit->filtered.clear();
    edit->changes = 0;
    edit->OnChar(c.code, 0);
    if (c.filterCode == 0xFFFFFFFF) {
      EXPECT_THAT(edit->filtered, IsEmpty()) << std::hex << c.code;
    } else {
      EXPECT_THAT(edit->filtered, ElementsAre(std::make_pair(c.filterCode, c.doubleByte))) << std::hex << c.code;
    }
    EXPECT_STREQ(edit->GetText(), c.inserted) << std::hex << c.code;
    EXPECT_EQ(edit->changes, c.inserted[0] != '\0' ? 1 : 0) << std::hex << c.code;
  }
  // Deleting is no typed change.
  edit->OnChar('\b', 0);
  EXPECT_EQ(edit->changes, 0);
}

TEST_F(EditTest, InsertionKeepsPrintableBytesAndWholeCharactersOnly) {
  struct Case {
    std::string in;
    std::string text;
    int count;
  } cases[] = {
      {"a\nb\tc", "abc", 3},
      {std::string(kZhong) + kWen + "!", std::string(kZhong) + kWen + "!", 3},
      {"x\xD6", "x", 1},               // a lead byte at the end
      {"\xD6\x01y", "y", 1},           // a lead byte before a control character
      {"\x80\xFF", "\x80\xFF", 2},     // single high bytes that lead nothing
      {"\x01\x02", "", 0},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    edit->Clear();
    EXPECT_EQ(edit->Insert(c.in.c_str()), c.count) << c.in;
    EXPECT_EQ(std::string(edit->GetText()), c.text) << c.in;
    EXPECT_EQ(edit->GetCaretIndex(), c.text.size()) << c.in;
  }
  EXPECT_EQ(edit->Insert(nullptr), 0);

  // Inserted in the middle: the rest moves right.
  edit->Clear();
  edit->Insert("ad");
  Key(edit, VK_LEFT);
  EXPECT_EQ(edit->Insert("bc"), 2);
  EXPECT_STREQ(edit->GetText(), "abcd");
  EXPECT_EQ(edit->GetCaretIndex(), 3u);
}

TEST_F(EditTest, TheTextHoldsAtMost1023BytesAndRefusesAnInsertionWhole) {
  const std::string full(1023, 'x');
  EXPECT_EQ(edit->Insert(std::string(1024, 'y').c_str()), 0);
  EXPECT_STREQ(edit->GetText(), "");
  EXPECT_EQ(edit->Insert(full.c_str()), 1023);
  edit->changes = 0;
  edit->OnChar('y', 0);
  edit->OnImeMessage(WM_IME_CHAR, kZhongCode, 0);
  EXPECT_EQ(edit->Insert("z"), 0);
  EXPECT_EQ(edit->changes, 0);
  EXPECT_EQ(std::string(edit->GetText()), full);

  // One byte left: a double-byte character does not fit, a single one does.
  edit->OnChar('\b', 0);
  EXPECT_EQ(edit->Insert((std::string("a") + kZhong).c_str()), 0);
  EXPECT_EQ(edit->Insert(kZhong), 0);
  EXPECT_EQ(edit->Insert("a"), 1);
  EXPECT_EQ(std::strlen(edit->GetText()), 1023u);
}

TEST_F(EditTest, TypingPastTheRightEdgeScrollsTheTextAndHomeScrollsItBack) {
  const int wx = Width("x");
  ASSERT_GT(wx, 0);
  const int n = 99 / wx + 5;
  Type(edit, std::string(n, 'x'));
  EXPECT_EQ(edit->GetCaretX(), 99);
  EXPECT_EQ(edit->GetTextX(), 99 - n * wx);
  Key(edit, VK_HOME);
  EXPECT_EQ(edit->GetCaretX(), 0);
  EXPECT_EQ(edit->GetTextX(), 0);
  EXPECT_EQ(edit->GetCaretIndex(), 0u);
  Key(edit, VK_NEXT);  // Page Down is End
  EXPECT_EQ(edit->GetCaretX(), 99);
  EXPECT_EQ(edit->GetCaretIndex(), static_cast<std::size_t>(n));
  Key(edit, VK_PRIOR);
  EXPECT_EQ(edit->GetCaretIndex(), 0u);
}

TEST_F(EditTest, DeletingAtAnEdgeKeepsTwoCharactersOfContextInView) {
  const int wx = Width("x");
  ASSERT_GT(wx, 0);
  const int n = 2 * (99 / wx) + 6;  // well over two widths of the control
  Type(edit, std::string(n, 'x'));

  // Backspace at the left edge of a scrolled text brings two characters back into view.
  Key(edit, VK_LEFT, 99 / wx + 1);
  ASSERT_EQ(edit->GetCaretX(), 0);
  const std::size_t at = edit->GetCaretIndex();
  edit->OnChar('\b', 0);
  EXPECT_EQ(edit->GetCaretIndex(), at - 1);
  EXPECT_EQ(edit->GetCaretX(), 2 * wx);

  // Delete at the right edge shows two more characters after the caret; the caret stays.
  Key(edit, VK_HOME);
  Key(edit, VK_RIGHT, 99 / wx + 1);
  ASSERT_EQ(edit->GetCaretX(), 99);
  const std::size_t right = edit->GetCaretIndex();
  Key(edit, VK_DELETE);
  EXPECT_EQ(edit->GetCaretIndex(), right);
  EXPECT_EQ(edit->GetCaretX(), 99 - 2 * wx);

  // Near the end of the text the caret goes back exactly as far as it went.
  for (std::size_t after : {2u, 1u}) {
    Key(edit, VK_HOME);
    edit->MoveCaretRight(static_cast<int>(std::strlen(edit->GetText()) - after));
    ASSERT_EQ(edit->GetCaretX(), 99) << after;
    const std::size_t at = edit->GetCaretIndex();
    Key(edit, VK_DELETE);
    EXPECT_EQ(edit->GetCaretIndex(), at) << after;
    EXPECT_EQ(std::strlen(edit->GetText()) - at, after - 1) << after;
  }
}

TEST_F(EditTest, TheFirstInsertionTakesThePaintersFontAndItsCaretHeight) {
  EXPECT_EQ(edit->GetFont(), 0u);
  EXPECT_EQ(edit->GetCaretHeight(), 11);
  edit->Insert("");
  EXPECT_EQ(edit->GetFont(), font);
  EXPECT_EQ(edit->GetCaretHeight(), std::min(GetXFontHeight(font) - 1, 19));

  auto* low = Attach(new uiEditCtrl, 100, 5);
  low->Insert("a");
  EXPECT_EQ(low->GetCaretHeight(), 4);

  uiEditCtrl alone;  // no window, no painter: no font
  ASSERT_TRUE(alone.Create("alone", 50, 20, nullptr, 0));
  EXPECT_EQ(alone.Insert("ab"), 2);
  EXPECT_EQ(alone.GetFont(), 0u);
  EXPECT_EQ(alone.GetCaretHeight(), 11);
  EXPECT_EQ(alone.GetCaretX(), 0);
}

TEST_F(EditTest, AMaskShowsOneMaskCharacterPerCharacterAndTakesPrintableAsciiOnly) {
  auto* masked = Attach(new uiEditCtrl('*'));
  EXPECT_EQ(masked->Insert((std::string("ab") + kZhong + "c\x01").c_str()), 3);
  EXPECT_STREQ(masked->GetText(), "abc");
  EXPECT_STREQ(masked->GetDisplay(), "***");
  EXPECT_EQ(masked->GetCaretX(), Width("***"));
  masked->OnChar('\b', 0);
  EXPECT_STREQ(masked->GetDisplay(), "**");

  auto* odd = Attach(new uiEditCtrl(0x81));  // a lead byte would pair up: masked with '*'
  odd->Insert("xy");
  EXPECT_STREQ(odd->GetDisplay(), "**");
  EXPECT_STREQ(edit->GetDisplay(), "");
  edit->Insert(kZhong);
  EXPECT_STREQ(edit->GetDisplay(), kZhong);  // without a mask the text itself
}

TEST_F(EditTest, AClickIntoTheControlGivesItTheKeysAndTheOwnerIsTold) {
  root.Mouse(WM_LBUTTONDOWN, 15, 25);
  EXPECT_EQ(root.roles[ROLE_KEYFOCUS], edit);
  EXPECT_EQ(root.roles[ROLE_FOCUS], edit);
  EXPECT_THAT(owner.Codes(), ElementsAre(GUIN_LBUTTON, GUIN_EDITFOCUS));
  EXPECT_EQ(owner.notices[1].wParam, 1u);
  root.Mouse(WM_LBUTTONUP, 15, 25);
  owner.notices.clear();
  root.Mouse(WM_LBUTTONDOWN, 300, 200);  // elsewhere
  EXPECT_EQ(root.roles[ROLE_KEYFOCUS], nullptr);
  // The press first takes the focus back to the root, then the hover moves.
  EXPECT_THAT(owner.Codes(), ElementsAre(GUIN_EDITFOCUS, GUIN_MOUSELEAVE));
  EXPECT_EQ(owner.notices[0].wParam, 0u);

  owner.notices.clear();
  edit->SetRole(ROLE_KEYFOCUS);
  ASSERT_EQ(owner.notices.size(), 1u);
  EXPECT_EQ(owner.notices[0].wParam, 1u);
}

TEST_F(EditTest, TheCaretBlinksEvery500MsOnlyWithTheKeyboardFocus) {
  edit->SetTextColor(0xFF102030);
  edit->SetCaretColor(0xFFA0B0C0);
  Type(edit, "ab");
  const int caretX = edit->GetCaretX();

  edit->Render();  // no keyboard focus: text only
  ASSERT_EQ(painter.texts.size(), 1u);
  const TextPainter::Text& text = painter.texts[0];
  EXPECT_EQ(text.text, "ab");
  EXPECT_EQ(text.x, 10);
  EXPECT_EQ(text.y, 20);
  EXPECT_EQ(text.colour, 0xFF102030u);
  EXPECT_EQ(text.font, font);
  EXPECT_EQ(text.clip.left, 10);
  EXPECT_EQ(text.clip.top, 20);
  EXPECT_EQ(text.clip.right, 110);
  EXPECT_EQ(text.clip.bottom, 40);
  EXPECT_EQ(painter.current, 0u);  // the previous font is back
  EXPECT_THAT(painter.lines, IsEmpty());

  g_now = 5000;
  edit->SetRole(ROLE_KEYFOCUS);
  struct Step {
    std::uint32_t now;
    bool caret;
  } steps[] = {{5000, true}, {5499, true}, {5500, false}, {5999, false}, {6000, true}};
  for (const Step& s : steps) {
    g_now = s.now;
    painter.lines.clear();
    edit->Render();
    EXPECT_EQ(edit->IsCaretOn(), s.caret) << s.now;
    EXPECT_EQ(painter.lines.size(), s.caret ? 1u : 0u) << s.now;
  }
  ASSERT_EQ(painter.lines.size(), 1u);
  const TextPainter::Line& line = painter.lines[0];
  EXPECT_FALSE(line.clipped);
  EXPECT_EQ(line.x1, 10 + caretX);
  EXPECT_EQ(line.x2, 10 + caretX);
  EXPECT_EQ(line.y1, 20);
  EXPECT_EQ(line.y2, 20 + edit->GetCaretHeight());
  EXPECT_EQ(line.colour, 0xFFA0B0C0u);

  edit->ClearRole(ROLE_KEYFOCUS);
  painter.lines.clear();
  edit->Render();
  EXPECT_FALSE(edit->IsCaretOn());
  EXPECT_THAT(painter.lines, IsEmpty());
}

TEST_F(EditTest, TheTextIsDrawnScrolled) {
  const int wx = Width("x");
  ASSERT_GT(wx, 0);
  const int n = 99 / wx + 3;
  Type(edit, std::string(n, 'x'));
  edit->Render();
  ASSERT_FALSE(painter.texts.empty());
  EXPECT_EQ(painter.texts.back().x, 10 + edit->GetTextX());
  EXPECT_LT(edit->GetTextX(), 0);
}

// ---- the input method's composition window ----

POINT g_composition{};
int g_fontHeight = 0;
int g_windowCalls = 0;

HIMC FakeGetContext(HWND) { return reinterpret_cast<HIMC>(&g_composition); }
BOOL FakeRelease(HWND, HIMC) { return 1; }
BOOL FakeFont(HIMC, const LOGFONTA* font) {
  g_fontHeight = font->lfHeight;
  return 1;
}
BOOL FakeWindow(HIMC, const COMPOSITIONFORM* form) {
  ++g_windowCalls;
  g_composition = form->ptCurrentPos;
  return 1;
}
void* FakeLookup(const char* name) {
  if (std::strcmp(name, "ImmGetContext") == 0) return reinterpret_cast<void*>(FakeGetContext);
  if (std::strcmp(name, "ImmReleaseContext") == 0) return reinterpret_cast<void*>(FakeRelease);
  if (std::strcmp(name, "ImmSetCompositionFontA") == 0) return reinterpret_cast<void*>(FakeFont);
  if (std::strcmp(name, "ImmSetCompositionWindow") == 0) return reinterpret_cast<void*>(FakeWindow);
  return nullptr;
}

TEST_F(EditTest, TheCompositionWindowFollowsTheCaretInTheControlsFont) {
  SetImeProcLookup(FakeLookup);
  ASSERT_EQ(ImeLoad(), 1);
  g_fontHeight = 0;
  g_windowCalls = 0;

  EXPECT_EQ(edit->OnImeMessage(WM_IME_COMPOSITION, 0, 0), 0);  // no font yet: none handed on
  EXPECT_EQ(g_composition.x, 10);
  EXPECT_EQ(g_composition.y, 20);
  EXPECT_EQ(g_fontHeight, 0);

  Type(edit, "ab");
  EXPECT_EQ(edit->OnImeMessage(WM_IME_COMPOSITION, 0, 0), 0);
  EXPECT_EQ(g_composition.x, 10 + Width("ab"));
  EXPECT_EQ(g_composition.y, 20);
  EXPECT_EQ(g_fontHeight, 12);

  EXPECT_EQ(edit->OnImeMessage(WM_IME_STARTCOMPOSITION, 0, 0), 0);
  EXPECT_EQ(edit->OnImeMessage(WM_IME_NOTIFY, 0, 0), 0);
  EXPECT_EQ(g_windowCalls, 2);
  EXPECT_STREQ(edit->GetText(), "ab");

  ImeUnload();
  SetImeProcLookup(nullptr);
}

}  // namespace
