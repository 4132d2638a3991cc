/*
 * Formats into a local buffer first, so an argument may point into the text being replaced, and
 * leaves the cut at 1023 bytes to CutAtBoundary, which never splits a character.
 */
#include "room/frame/frame_types.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/gbk.h"

void TextBuffer::Format(const char* format, ...) {
  char formatted[kSize * 4];
  int written = -1;
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    written = std::vsnprintf(formatted, sizeof formatted, format, args);
    va_end(args);
  }
  std::size_t length = 0;
  if (written > 0) {
    std::size_t available = std::strlen(formatted);
    length = platform::gbk::CutAtBoundary(std::string_view(formatted, available), kSize - 1);
  }
  std::memcpy(text_, formatted, length);
  text_[length] = '\0';
}
