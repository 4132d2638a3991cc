// Fragments of GBK HTML (separated by zero bytes) appended one by one to an open page, which
// is laid out, drawn and clicked after each: whatever they hold, nothing may crash or overrun.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gbk.h"
#include "platform/html/html_page.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr std::size_t kMaxBytes = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::HtmlPage page;
  std::vector<std::uint32_t> pixels(kWidth * kHeight);
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    std::size_t end = rest.find('\0');
    std::string_view fragment = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    page.Append(platform::gbk::ToUtf8(fragment), kMaxBytes);
    page.Layout(kWidth, kHeight);
    page.Draw(pixels.data(), kWidth * 4, kWidth, kHeight, platform::POINT{0, page.GetHeight() / 2});
    std::string link;
    page.MouseOver(10, 10, 10, 10);
    page.LButtonDown(10, 10, 10, 10);
    page.LButtonUp(10, 10, 10, 10, &link);
  }
  return 0;
}
