// The process's command line as one text, the way the program reads it.
#pragma once

namespace platform {

// Builds the command line from argv (UTF-8): words joined by blanks; a word that is empty or
// holds a blank, a double quote or a tilde is put in double quotes, with '"' and '~' inside
// escaped by a tilde, so the program's splitter gives back argv (less any empty word, which
// it drops). Text becomes GBK.
void SetCommandLine(int argc, const char* const* argv);

// The command line (GBK); empty before SetCommandLine.
const char* GetCommandLine();

}  // namespace platform
