/*
 * Splits a command line into words in one pass with a three-state machine. Quotes switch states
 * but do not end a word, so a"b c"d comes out as the single word ab cd.
 */
#include "room/command_line.h"

namespace {

enum class SplitState { kOutside, kInside, kEscape };

}  // namespace

std::vector<std::string> SplitCommandLine(const char* text) {
  std::vector<std::string> words;
  if (text == nullptr) return words;
  std::string word;
  SplitState state = SplitState::kOutside;
  for (const char* p = text; *p != '\0'; ++p) {
    char c = *p;
    switch (state) {
      case SplitState::kOutside:
        if (c == '"') {
          state = SplitState::kInside;
        } else if (c == ' ') {
          // Runs of blanks find word empty and add nothing.
          if (!word.empty()) words.push_back(std::move(word));
          word.clear();
        } else {
          word.push_back(c);
        }
        break;
      case SplitState::kInside:
        if (c == '"') {
          state = SplitState::kOutside;
        } else if (c == '~') {
          state = SplitState::kEscape;
        } else {
          word.push_back(c);
        }
        break;
      case SplitState::kEscape:
        // A tilde before an ordinary character is dropped and the quoted part goes on.
        word.push_back(c);
        state = SplitState::kInside;
        break;
    }
  }
  // The last word has no blank after it, so it is stored here, even when its quote was never
  // closed.
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}
