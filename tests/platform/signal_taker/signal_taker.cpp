// A library that sets its own handler for a signal after the program has started, as
// libraries loaded late do (the web engine, a sound driver). Its handler says so and ends
// the process with status 3.
#include <signal.h>
#include <unistd.h>

namespace {

void Taken(int) {
  static const char kLine[] = "the library's handler ran\n";
  (void)!write(STDERR_FILENO, kLine, sizeof kLine - 1);
  _exit(3);
}

}  // namespace

// 0 when the call answered success, as it always should.
extern "C" __attribute__((visibility("default"))) int TakeSignal(int number, int throughSigaction) {
  if (throughSigaction == 0) return signal(number, Taken) == SIG_ERR ? -1 : 0;
  struct sigaction action {};
  action.sa_handler = Taken;
  sigemptyset(&action.sa_mask);
  return sigaction(number, &action, nullptr);
}
