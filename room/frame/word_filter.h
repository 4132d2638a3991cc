// The sensitive-word list that refuses chat lines: its file format (GBK words separated by
// "," or the full-width "，", line breaks ignored) and the search of a line for any of them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The words of a list file, in file order. Empty pieces are skipped (an empty word would be
// found in every line) and the piece after the last comma is a word too.
std::vector<std::string> ParseWordList(std::string_view fileBytes);

// True when one of the words occurs in text starting at a character start: a word never
// matches across the two bytes of a double-byte character.
bool ContainsListedWord(const std::vector<std::string>& words, std::string_view text);
