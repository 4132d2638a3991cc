// The splitter of the program's command line.
#pragma once
#include <string>
#include <vector>

// Words separated by blanks (only ' '); a double-quoted part keeps its blanks and loses its
// quotes; inside quotes "~\"" gives '"' and "~~" gives '~'. Empty words are dropped. Null or
// empty text gives no words.
std::vector<std::string> SplitCommandLine(const char* text);
