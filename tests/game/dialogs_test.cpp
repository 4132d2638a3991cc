// The table's notice, confirmation and sound-setting dialogs: their layout, what each button
// reports to the owner (before the dialog hides), what is never reported, and dragging.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "game/table/prompt_dialog.h"
#include "game/table/sound_dialog.h"
#include "tests/game/table_dialog_fixture.h"
#include "ui/button.h"
#include "ui/push_button.h"
#include "ui/text_ctrl.h"

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using namespace table_dialogs;

namespace {

// Builds dialogs on the table of the base fixture and records what the table hears. Make is public
// because the case lambdas below reach it through a DialogTest reference, which protected access
// would not allow.
class DialogTest : public TableDialogTest {
 public:
  // As the table makes its dialogs: the picture from "game_frame", the table as owner, hidden.
  template <typename T>
  T* Make(const char* name) {
    auto* dialog = new T;
    // A non-fatal check, since the ASSERT macros return without a value and cannot be used in a
    // function that returns a pointer.
    EXPECT_TRUE(dialog->CreateFromTexture(name, "game_frame", 0, 407, 294, 139, table_, 0));
    // A refused dialog has no owner, so it is deleted here and the caller gets null. Callers check
    // for that before using it.
    if (!table_->AddChild(dialog, 249, 300)) {
      delete dialog;
      return nullptr;
    }
    dialog->Show(false);
    // Cleared last, so nothing logged while creating, adding or hiding the dialog reaches a test's
    // expectations.
    log.clear();
    return dialog;
  }

 protected:
  // Notes whether the dialog was still visible when the table heard from it.
  void WatchVisibility(const GUI* dialog) {
    // The callback runs inside the notification and so catches the state at that very moment. It
    // keeps the dialog's pointer, so it must be removed before the dialog is deleted.
    table_->onNotify = [this, dialog] { visibleWhenTold.push_back(dialog->IsVisible()); };
  }

  std::vector<bool> visibleWhenTold;
};

// One expected child: its position relative to the dialog, its size, and whether a point inside it
// is answered by the child itself.
struct Child {
  const char* name;
  int x, y, w, h;
  bool input;
};

// Children are matched by index, so the order of the list is part of what is checked. A wrong
// count ends the helper before any index could run past the end.
void ExpectChildren(const GUI* dialog, std::initializer_list<Child> children) {
  ASSERT_EQ(dialog->GetChildCount(), children.size());
  std::uint32_t i = 0;
  for (const Child& c : children) {
    const GUI* child = dialog->GetChild(i++);
    EXPECT_STREQ(child->GetName(), c.name) << i;
    EXPECT_EQ(child->GetX(), c.x) << c.name;
    EXPECT_EQ(child->GetY(), c.y) << c.name;
    EXPECT_EQ(child->GetWidth(), c.w) << c.name;
    EXPECT_EQ(child->GetHeight(), c.h) << c.name;
    // One pixel in from the child's top left corner, in absolute coordinates. A label must let the
    // point through to something else, while a button must claim it. The dialogs are still hidden
    // here, and the hit test is put to the dialog directly.
    platform::POINT inside = {child->GetAbsX() + 1, child->GetAbsY() + 1};
    EXPECT_EQ(const_cast<GUI*>(dialog)->HitTest(&inside) == child, c.input) << c.name;
  }
}

TEST_F(DialogTest, PromptsLayOutTwoBlackLabelsAndTheirButtons) {
  NoticeDialog* notice = Make<NoticeDialog>("提示对话框");
  ConfirmDialog* confirm = Make<ConfirmDialog>("确认对话框");
  // Both classes share one layout, so a notice has a cancel button too, although either of its
  // buttons gives the same answer.
  for (PromptDialog* dialog : {static_cast<PromptDialog*>(notice), static_cast<PromptDialog*>(confirm)}) {
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetWidth(), 294);
    EXPECT_EQ(dialog->GetHeight(), 139);
    ExpectChildren(dialog, {{"提示", 95, 5, 180, 12, false},
                            {"提示", 25, 50, 210, 30, false},
                            {"确认", 40, 90, 50, 20, true},
                            {"取消", 150, 90, 52, 22, true}});
    EXPECT_EQ(dialog->GetTitleLabel()->GetColor(), 0xFF000000u);
    EXPECT_EQ(dialog->GetMessageLabel()->GetColor(), 0xFF000000u);
    EXPECT_STREQ(dialog->GetTitleLabel()->GetText(), "");
    EXPECT_EQ(dialog->GetOkButton()->GetFrameCount(), 4u);
  }
}

TEST_F(DialogTest, TheSoundDialogLaysOutItsCheckButtonsAndLabel) {
  SoundDialog* sound = Make<SoundDialog>("设置对话框");
  ASSERT_NE(sound, nullptr);
  const uiTextCtrl* label = sound->GetLabel();
  // The label's expected width and height are read from the label itself, so for that child only
  // the name, position and input behaviour are really tested.
  ExpectChildren(sound, {{"声音", 30, 52, 16, 16, true},
                         {"确认", 40, 100, 50, 20, true},
                         {"取消", 150, 100, 52, 22, true},
                         {"文本", 60, 53, label->GetWidth(), label->GetHeight(), false}});
  EXPECT_STREQ(label->GetText(), "是否打开声音");
  EXPECT_EQ(label->GetColor(), 0xFF000000u);
  EXPECT_EQ(sound->GetSoundCheck()->GetFrameCount(), 2u);
}

TEST_F(DialogTest, ShowTextRaisesShowsAndSetsTheMessage) {
  ConfirmDialog* confirm = Make<ConfirmDialog>("确认对话框");
  ASSERT_NE(confirm, nullptr);
  // Added after the dialog, this control becomes the last child. ShowText has to move the dialog
  // behind it in the list, to the last place, for the check below to hold.
  auto* later = new GUI;
  ASSERT_TRUE(later->Create("后来的", 50, 50, nullptr, 0));
  ASSERT_TRUE(table_->AddChild(later, 0, 0));
  ASSERT_EQ(table_->GetChild(table_->GetChildCount() - 1), later);

  confirm->ShowText("游戏正在进行中，确定要退出吗？");
  EXPECT_TRUE(confirm->IsVisible());
  EXPECT_EQ(table_->GetChild(table_->GetChildCount() - 1), confirm);
  EXPECT_STREQ(confirm->GetMessageLabel()->GetText(), "游戏正在进行中，确定要退出吗？");
  EXPECT_STREQ(confirm->GetTitleLabel()->GetText(), "");
  // A null text must clear the earlier message instead of leaving it in place.
  confirm->ShowText(nullptr);
  EXPECT_STREQ(confirm->GetMessageLabel()->GetText(), "");
}

TEST_F(DialogTest, EachButtonReportsItsAnswerBeforeTheDialogHides) {
  struct Case {
    const char* what;
    // Called only when its case runs, so each dialog is made after the one before it has been
    // deleted.
    std::function<GUI*(DialogTest&)> show;  // shows the dialog, answers the button to click
    // The third value in the entry is the answer. A notice gives 0 for both buttons, a
    // confirmation gives 1 for ok and 0 for cancel, and the sound dialog's ok passes on the check
    // state. Its cancel tells the table nothing, hence the empty list.
    Log heard;
  } cases[] = {
      {"notice ok",
       [](DialogTest& t) {
         auto* d = t.Make<NoticeDialog>("提示对话框");
         d->ShowText("公告");
         return static_cast<GUI*>(d->GetOkButton());
       },
       {"table:notify(提示对话框,0x10,0,0x0)"}},
      {"notice cancel",
       [](DialogTest& t) {
         auto* d = t.Make<NoticeDialog>("提示对话框");
         d->ShowText("公告");
         return static_cast<GUI*>(d->GetCancelButton());
       },
       {"table:notify(提示对话框,0x10,0,0x0)"}},
      {"confirm ok",
       [](DialogTest& t) {
         auto* d = t.Make<ConfirmDialog>("确认对话框");
         d->ShowText("退出吗？");
         return static_cast<GUI*>(d->GetOkButton());
       },
       {"table:notify(确认对话框,0x10,1,0x0)"}},
      {"confirm cancel",
       [](DialogTest& t) {
         auto* d = t.Make<ConfirmDialog>("确认对话框");
         d->ShowText("退出吗？");
         return static_cast<GUI*>(d->GetCancelButton());
       },
       {"table:notify(确认对话框,0x10,0,0x0)"}},
      {"sound ok, on",
       [](DialogTest& t) {
         auto* d = t.Make<SoundDialog>("设置对话框");
         d->ShowWithCheck(true);
         return static_cast<GUI*>(d->GetOkButton());
       },
       {"table:notify(设置对话框,0x10,1,0x0)"}},
      {"sound ok, off",
       [](DialogTest& t) {
         auto* d = t.Make<SoundDialog>("设置对话框");
         d->ShowWithCheck(false);
         return static_cast<GUI*>(d->GetOkButton());
       },
       {"table:notify(设置对话框,0x10,0,0x0)"}},
      {"sound cancel",
       [](DialogTest& t) {
         auto* d = t.Make<SoundDialog>("设置对话框");
         d->ShowWithCheck(true);
         return static_cast<GUI*>(d->GetCancelButton());
       },
       {}},
  };
  for (const Case& c : cases) {
    GUI* button = c.show(*this);
    ASSERT_NE(button, nullptr) << c.what;
    GUI* dialog = button->GetParent();
    ASSERT_TRUE(dialog->IsVisible()) << c.what;
    WatchVisibility(dialog);
    visibleWhenTold.clear();
    // Showing the dialog may have logged something, so only what the click causes is compared.
    log.clear();
    ClickOn(button);
    EXPECT_EQ(Notifications(), c.heard) << c.what;
    // Each also accepts an empty list, which lets the silent sound cancel pass the same check as
    // the others.
    EXPECT_THAT(visibleWhenTold, ::testing::Each(true)) << c.what;
    EXPECT_FALSE(dialog->IsVisible()) << c.what;
    // The callback still holds this dialog's pointer, so it goes before the dialog does.
    table_->onNotify = nullptr;
    delete dialog;
  }
}

// An owner may delete a dialog from inside its answer: the dialog then no longer touches itself
// (the sanitizer build catches any use of the freed dialog).
TEST_F(DialogTest, AnOwnerMayDeleteTheDialogFromItsAnswer) {
  auto prompt = [](PromptDialog* d) {
    d->ShowText("退出吗？");
    return d;
  };
  auto sound = [](SoundDialog* d) {
    d->ShowWithCheck(true);
    return d;
  };
  struct Case {
    const char* what;
    std::function<GUI*(DialogTest&)> button;  // shows a dialog, answers the button to click
  } cases[] = {
      {"notice ok", [&](DialogTest& t) { return prompt(t.Make<NoticeDialog>("提示对话框"))->GetOkButton(); }},
      {"notice cancel", [&](DialogTest& t) { return prompt(t.Make<NoticeDialog>("提示对话框"))->GetCancelButton(); }},
      {"confirm ok", [&](DialogTest& t) { return prompt(t.Make<ConfirmDialog>("确认对话框"))->GetOkButton(); }},
      {"confirm cancel",
       [&](DialogTest& t) { return prompt(t.Make<ConfirmDialog>("确认对话框"))->GetCancelButton(); }},
      {"sound ok", [&](DialogTest& t) { return sound(t.Make<SoundDialog>("设置对话框"))->GetOkButton(); }},
  };
  for (const Case& c : cases) {
    GUI* button = c.button(*this);
    ASSERT_NE(button, nullptr) << c.what;
    GUI* dialog = button->GetParent();
    const std::uint32_t children = table_->GetChildCount();
    table_->onNotify = [&dialog] {
      delete dialog;
      dialog = nullptr;
    };
    ClickOn(button);
    EXPECT_EQ(dialog, nullptr) << c.what << ": the owner heard of it";
    EXPECT_EQ(table_->GetChildCount(), children - 1) << c.what;
    table_->onNotify = nullptr;
    delete dialog;
  }
}

TEST_F(DialogTest, TheCheckButtonIsReportedOnlyThroughOk) {
  SoundDialog* sound = Make<SoundDialog>("设置对话框");
  ASSERT_NE(sound, nullptr);
  sound->ShowWithCheck(false);
  log.clear();
  // Starting from off, three clicks give on, off, on, so the ok below must report 1.
  ClickOn(sound->GetSoundCheck());
  EXPECT_TRUE(sound->GetSoundCheck()->IsChecked());
  ClickOn(sound->GetSoundCheck());
  ClickOn(sound->GetSoundCheck());
  EXPECT_TRUE(sound->IsVisible());
  // Only the dialog's own code 0x10 is ruled out while the check button is being clicked.
  EXPECT_THAT(Notifications(), Each(Not(HasSubstr(",0x10,"))));
  ClickOn(sound->GetOkButton());
  // The log was not cleared after the three clicks, so this single entry also shows that they sent
  // the table nothing.
  EXPECT_THAT(Notifications(), ElementsAre("table:notify(设置对话框,0x10,1,0x0)"));

  // Hidden, it keeps its state; showing it sets the state again without a report.
  EXPECT_TRUE(sound->GetSoundCheck()->IsChecked());
  log.clear();
  sound->ShowWithCheck(false);
  EXPECT_FALSE(sound->GetSoundCheck()->IsChecked());
  // Frame 0 is the unchecked picture and frame 1 the checked one, so the picture must follow the
  // state that ShowWithCheck sets.
  EXPECT_EQ(sound->GetSoundCheck()->GetFrame(), 0);
  sound->ShowWithCheck(true);
  EXPECT_EQ(sound->GetSoundCheck()->GetFrame(), 1);
  EXPECT_THAT(Notifications(), IsEmpty());
}

TEST_F(DialogTest, OnlyClicksOfTheDialogsOwnButtonsAreAnswered) {
  ConfirmDialog* confirm = Make<ConfirmDialog>("确认对话框");
  SoundDialog* sound = Make<SoundDialog>("设置对话框");
  ASSERT_NE(confirm, nullptr);
  ASSERT_NE(sound, nullptr);
  // Both dialogs must be visible first, or the check that they stay visible would prove nothing.
  confirm->ShowText("退出吗？");
  sound->ShowWithCheck(true);
  log.clear();
  // An answer needs the dialog's own ok or cancel button together with GUIN_CLICK. Each case
  // breaks one of the two: a wrong code from the right button, or a click from a label, the check
  // button, the other dialog's button or no sender at all.
  struct Case {
    GUI* dialog;
    GUI* sender;
    std::uint32_t code;
  } cases[] = {
      {confirm, confirm->GetOkButton(), GUIN_LBUTTON},
      {confirm, confirm->GetCancelButton(), GUIN_CHECK},
      {confirm, confirm->GetMessageLabel(), GUIN_CLICK},
      {confirm, sound->GetOkButton(), GUIN_CLICK},
      {confirm, nullptr, GUIN_CLICK},
      {sound, sound->GetOkButton(), GUIN_LBUTTON},
      {sound, sound->GetSoundCheck(), GUIN_CLICK},
      {sound, sound->GetSoundCheck(), GUIN_CHECK},
      {sound, confirm->GetOkButton(), GUIN_CLICK},
      {sound, nullptr, GUIN_CLICK},
  };
  for (const Case& c : cases) {
    // OnNotify is called directly, because real clicks could not produce most of these pairs, such
    // as a null sender.
    EXPECT_EQ(c.dialog->OnNotify(c.sender, c.code, 1, 0), 0u);
    EXPECT_TRUE(c.dialog->IsVisible()) << c.code;
  }
  EXPECT_THAT(Notifications(), IsEmpty());
}

TEST_F(DialogTest, DialogsCanBeDraggedByTheirPicture) {
  GUI* dialogs[] = {Make<NoticeDialog>("提示对话框"), Make<ConfirmDialog>("确认对话框"),
                    Make<SoundDialog>("设置对话框")};
  for (GUI* dialog : dialogs) {
    ASSERT_NE(dialog, nullptr);
    dialog->Show(true);
    // All three dialogs are made at the same place, so the one under test must be on top to
    // receive the drag.
    dialog->BringToFront();
    const int x = dialog->GetAbsX();
    const int y = dialog->GetAbsY();
    // The point 5, 30 inside the dialog is bare picture in all three: the title label starts at x
    // = 95 and the other children at y = 50 or lower.
    Drag(x + 5, y + 30, 40, 25);
    EXPECT_EQ(dialog->GetAbsX(), x + 40) << dialog->GetName();
    EXPECT_EQ(dialog->GetAbsY(), y + 25) << dialog->GetName();
    EXPECT_TRUE(dialog->IsVisible());
    // Hidden again, so that it does not lie in the way of the next dialog's drag.
    dialog->Show(false);
  }
}

// A skin without one of the dialogs' button images: the dialogs are refused and stay harmless.
class DialogsWithout : public DialogTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    // Must be set before the base SetUp runs, which prepares the skin for the test.
    omit_ = GetParam();
    DialogTest::SetUp();
  }
};

TEST_P(DialogsWithout, AreRefusedWhereTheyNeedIt) {
  // The prompts use only the ok and cancel images, while the sound dialog also needs the check
  // button's. Without "dlgpushbutton" the confirmation is therefore accepted, but the sound dialog
  // is refused in all three runs.
  const bool promptsNeedIt = omit_ != "dlgpushbutton";
  auto* confirm = new ConfirmDialog;
  auto* sound = new SoundDialog;
  ASSERT_TRUE(confirm->CreateFromTexture("确认对话框", "game_frame", 0, 407, 294, 139, table_, 0));
  ASSERT_TRUE(sound->CreateFromTexture("设置对话框", "game_frame", 0, 407, 294, 139, table_, 0));
  EXPECT_EQ(table_->AddChild(confirm, 0, 0), !promptsNeedIt);
  EXPECT_FALSE(table_->AddChild(sound, 0, 0));
  // Half-built, their operations are harmless.
  confirm->ShowText("退出吗？");
  sound->ShowWithCheck(true);
  EXPECT_THAT(Notifications(), IsEmpty());
  // An accepted dialog has the table as parent and is left to it. A refused one has no parent and
  // must be deleted here.
  if (confirm->GetParent() == nullptr) delete confirm;
  delete sound;
}

INSTANTIATE_TEST_SUITE_P(ButtonImages, DialogsWithout, ::testing::Values("buttonok", "buttoncancel", "dlgpushbutton"));

}  // namespace
