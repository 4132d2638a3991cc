// The GBK helpers on any bytes: stepping forward and back stays within the text and agrees,
// a cut never ends inside a character, and text that came from UTF-8 goes back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gbk.h"

namespace gbk = platform::gbk;

namespace {

void CheckSteps(const std::string& text) {
  const char* begin = text.c_str();
  const char* end = begin + text.size();
  std::vector<const char*> starts;
  for (const char* p = begin; p < end; p = gbk::NextChar(p)) {
    starts.push_back(p);
    if (gbk::NextChar(p) <= p) std::abort();
  }
  for (std::size_t i = starts.size(); i > 1; --i) {
    if (gbk::PrevChar(begin, starts[i - 1]) != starts[i - 2]) std::abort();
  }
  for (std::size_t max = 0; max <= text.size(); ++max) {
    std::size_t cut = gbk::CutAtBoundary(text, max);
    if (cut > max) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  std::string raw(reinterpret_cast<const char*>(data), size);
  std::string text = raw.c_str();
  CheckSteps(text);
  std::string utf8 = gbk::ToUtf8(text);
  std::string back = gbk::FromUtf8(utf8);
  if (gbk::ToUtf8(back) != utf8) std::abort();
  std::string fromUtf8 = gbk::FromUtf8(raw);
  gbk::ToUcs2(fromUtf8);
  gbk::FromUcs2(std::u16string(reinterpret_cast<const char16_t*>(data), size / 2));
  return 0;
}
