/*
 * Starts an Xvfb server and works on its screen through command-line tools. The constructor spawns
 * the server and waits for the display number it reports over a pipe; name_ is set only after
 * that, and ok() goes by it. TakeScreenshot and Xdotool get the display by name and run their tool
 * through RunChild with DISPLAY set. The VirtualDisplay must outlive such calls, because its
 * destructor ends the server.
 */
#include "tests/support/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "tests/support/child_process.h"

extern char** environ;

namespace test_support {

VirtualDisplay::VirtualDisplay(int width, int height) {
  int fds[2];
  // The pipe has no close-on-exec flag, because the server inherits the write end and is told its
  // number as text in -displayfd.
  if (pipe(fds) != 0) return;
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::string fd = std::to_string(fds[1]);
  const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With this copy closed, a server that dies early shows as end of file at once instead of using
  // up the wait below.
  close(fds[1]);
  if (rc != 0) {
    pid_ = 0;
    close(fds[0]);
    return;
  }
  // Xvfb writes its display number once it accepts clients.
  std::string number;
  // The ten seconds apply to each byte anew. "99" and a newline give ":99"; on a time-out or end
  // of file c is no newline, so name_ stays empty, while pid_ still lets the destructor stop the
  // server.
  pollfd wait{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  close(fds[0]);
  if (!number.empty() && c == '\n') name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  // A pid of 0 would make kill signal the caller's whole process group.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // Reaps the server, which would otherwise stay a zombie until the test program ends.
  waitpid(pid_, &status, 0);
}

std::string Xdotool(const std::string& display, const std::vector<std::string>& args, bool* ok) {
  std::vector<std::string> argv = {"/usr/bin/xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildOptions options;
  options.env = {"DISPLAY=" + display};
  options.timeoutMs = 20000;
  ChildResult result = RunChild(argv, options);
  if (ok != nullptr) *ok = result.exited && result.exitCode == 0;
  return result.output;
}

namespace {

std::uint32_t Big32(const std::string& b, std::size_t at) {
  // Going through uint8_t keeps bytes from 0x80 up from being sign-extended. The bytes 00 00 04 00
  // give 1024.
  return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint8_t(b[at + 3]);
}

}  // namespace

// xwd writes its header as big-endian 32-bit words, then the colour map (12 bytes an entry),
// then the pixels in the byte order it names.
bool TakeScreenshot(const std::string& display, Screenshot* out) {
  ChildOptions options;
  options.env = {"DISPLAY=" + display};
  options.timeoutMs = 20000;
  // Only the picture: whatever xwd says on standard error stays out of it.
  ChildResult result = RunChild({"/bin/sh", "-c", "exec /usr/bin/xwd -root -silent 2>/dev/null"}, options);
  const std::string& b = result.output;

  // The fields read below end at byte 80, so 100 bytes are enough for them.
  if (!result.exited || result.exitCode != 0 || b.size() < 100) return false;
  std::uint32_t headerSize = Big32(b, 0);
  std::uint32_t format = Big32(b, 8);
  int width = static_cast<int>(Big32(b, 16));
  int height = static_cast<int>(Big32(b, 20));
  std::uint32_t byteOrder = Big32(b, 28);
  std::uint32_t bytesPerPixel = Big32(b, 44) / 8;
  std::uint32_t bytesPerLine = Big32(b, 48);
  std::uint32_t colours = Big32(b, 76);
  // With a header of 100 bytes and 256 colours the pixels start at 100 + 3072 = 3172.
  std::size_t start = headerSize + std::size_t{colours} * 12;
  // A 24-bit screen comes as three or four bytes a pixel, as xwd says.
  if (format != 2 || width <= 0 || (bytesPerPixel != 3 && bytesPerPixel != 4) ||
      bytesPerLine < bytesPerPixel * static_cast<std::uint32_t>(width) ||
      b.size() < start + std::size_t{bytesPerLine} * height) {
    return false;
  }
  // out is written only after the checks, so a refused picture leaves it as it was.
  out->width = width;
  out->height = height;
  out->pixels.assign(static_cast<std::size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows are bytesPerLine apart, which may be more than the pixels need. With the most
      // significant byte first, a four-byte pixel has its red at p[1] and a three-byte one at
      // p[0].
      const auto* p = reinterpret_cast<const std::uint8_t*>(b.data()) + start + std::size_t{bytesPerLine} * y +
                      std::size_t{bytesPerPixel} * x;
      // Least significant byte first: blue, green, red; else the other way round.
      std::uint32_t v = byteOrder == 0 ? (p[2] << 16) | (p[1] << 8) | p[0]
                                       : (p[bytesPerPixel - 3] << 16) | (p[bytesPerPixel - 2] << 8) | p[bytesPerPixel - 1];
      out->pixels[static_cast<std::size_t>(y) * width + x] = v;
    }
  }
  return true;
}

}  // namespace test_support
