// The message box as drawn: its GBK text in the program's glyphs, line breaks and wrapping,
// and the icon the type asks for.
#include "platform/message_box_window.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/message_box.h"
#include "tests/support/text_in_picture.h"

namespace {

using platform::MessageBoxPicture;
using test_support::PictureHasText;

MessageBoxPicture Draw(const std::string& text, platform::UINT type = platform::MB_OK) {
  MessageBoxPicture picture;
  EXPECT_TRUE(platform::DrawMessageBox(text.c_str(), type, &picture));
  EXPECT_EQ(picture.pixels.size(), static_cast<std::size_t>(picture.width) * picture.height);
  return picture;
}

bool Has(const MessageBoxPicture& picture, const std::string& text) {
  return PictureHasText(picture.pixels, picture.width, picture.height, text.c_str());
}

TEST(DrawMessageBox, ShowsTheGbkTextAndTheButton) {
  const MessageBoxPicture picture = Draw("错误 : 命令行数据不完整!", platform::MB_ICONEXCLAMATION);
  EXPECT_TRUE(Has(picture, "错误 : 命令行数据不完整!"));
  EXPECT_TRUE(Has(picture, "确定"));
  // The same bytes with their top bit cleared, as a dialog drawn with the display's own fonts
  // showed them, are not there.
  EXPECT_FALSE(Has(picture, "4mNs : C|AnPPJ}>]2;MjU{!"));
}

TEST(DrawMessageBox, LineBreaksAndWrapping) {
  const MessageBoxPicture one = Draw("第一行");
  const MessageBoxPicture two = Draw("第一行\r\n第二行");
  EXPECT_TRUE(Has(two, "第一行"));
  EXPECT_TRUE(Has(two, "第二行"));
  EXPECT_FALSE(Has(two, "第一行第二行"));
  EXPECT_GT(two.height, one.height);

  // Wide text wraps within the box's text column, between characters...
  std::string characters;
  for (int i = 0; i < 100; ++i) characters += "测";
  const MessageBoxPicture wide = Draw(characters);
  EXPECT_LE(wide.width, 16 + 420 + 16);
  EXPECT_TRUE(Has(wide, characters.substr(0, 2 * 35)));
  EXPECT_FALSE(Has(wide, characters.substr(0, 2 * 36))) << "a line holds 420 pixels of 12-pixel characters";

  // ...and after a blank, so no word is cut.
  std::string words;
  for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i) + " ";
  const MessageBoxPicture sentence = Draw(words);
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(Has(sentence, "word" + std::to_string(i))) << i;
}

// The icon of the type stands left of the text: red for an error, amber for a warning.
TEST(DrawMessageBox, TheIconFollowsTheType) {
  auto colourful = [](const MessageBoxPicture& picture, auto test) {
    for (std::uint32_t p : picture.pixels) {
      if (test(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF))) {
        return true;
      }
    }
    return false;
  };
  auto red = [](int r, int g, int b) { return r > 200 && g < 60 && b < 60; };
  auto amber = [](int r, int g, int b) { return r > 200 && g > 150 && b < 60; };
  const MessageBoxPicture error = Draw("x", platform::MB_ICONHAND);
  const MessageBoxPicture warning = Draw("x", platform::MB_ICONEXCLAMATION);
  const MessageBoxPicture plain = Draw("x", platform::MB_OK);
  EXPECT_TRUE(colourful(error, red));
  EXPECT_FALSE(colourful(error, amber));
  EXPECT_TRUE(colourful(warning, amber));
  EXPECT_FALSE(colourful(plain, red) || colourful(plain, amber));
}

}  // namespace
