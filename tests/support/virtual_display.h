// A virtual X server (Xvfb) for tests that drive the real window with synthetic input, and
// the screen read back as pixels (through xwd).
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

class VirtualDisplay {
 public:
  // Starts Xvfb on a free display number with one screen of width x height x 24.
  VirtualDisplay(int width, int height);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool ok() const { return !name_.empty(); }
  // ":N"; empty when the server did not start.
  const std::string& name() const { return name_; }
  // "DISPLAY=:N", for a child's environment.
  std::string Env() const { return "DISPLAY=" + name_; }

 private:
  pid_t pid_ = 0;
  std::string name_;
};

// The screen's pixels as 0xRRGGBB, row by row.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The whole screen of display (xwd -root); false when it cannot be read.
bool TakeScreenshot(const std::string& display, Screenshot* out);

// Runs xdotool with args on display and answers its output; *ok tells whether it succeeded.
std::string Xdotool(const std::string& display, const std::vector<std::string>& args, bool* ok = nullptr);

}  // namespace test_support
