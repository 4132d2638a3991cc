#include "room/frame/word_filter.h"

#include "platform/gbk.h"

namespace {

constexpr std::string_view kFullWidthComma = "，";

std::string WithoutLineBreaks(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    if (c != '\r' && c != '\n') text += c;
  }
  return text;
}

void KeepWord(std::vector<std::string>& words, std::string& word) {
  if (!word.empty()) words.push_back(std::move(word));
  // A moved-from string has unspecified content, so it is emptied before the next word.
  word.clear();
}

}  // namespace

std::vector<std::string> ParseWordList(std::string_view fileBytes) {
  std::string text = WithoutLineBreaks(fileBytes);
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t step = platform::gbk::CharSize(text, i);
    std::string_view c(text.data() + i, step);
    if (c == "," || c == kFullWidthComma) {
      KeepWord(words, word);
    } else {
      word += c;
    }
    i += step;
  }
  KeepWord(words, word);
  return words;
}

bool ContainsListedWord(const std::vector<std::string>& words, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); i += platform::gbk::CharSize(text, i)) {
    std::string_view rest = text.substr(i);
    for (const std::string& word : words) {
      if (!word.empty() && rest.starts_with(word)) return true;
    }
  }
  return false;
}
