// The program idle in its room: the real client started the way the run script starts it (the
// local room server, the launch data left by the launcher) in a real window on a virtual X
// server, logged in and left alone for ten seconds, against a sleep run beside it for the same
// time. Both report the CPU time per second of wall time as a percentage of one core
// (core_percent, sleep_core_percent); the target for the client is below 1.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "bench/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_display.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
constexpr auto kIdleTime = 10s;

void BM_IdleInTheRoom(benchmark::State& state) {
  test_support::VirtualDisplay display(1280, 1024);
  if (!display.ok()) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  const std::string bin = SH_BENCH_PROGRAM_DIR;
  test_support::TempDir logs;
  bench::RoomServer server(bin, logs.File("server.log"));
  if (!server.ok()) {
    state.SkipWithError("the room server did not start");
    return;
  }
  bench::Process launcher(server.LauncherArgs(bin),
                          {display.Env(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "SH_HEADLESS=1"},
                          logs.File("client.log"), "local");
  // Logged in: the client's login request reached the server.
  if (bench::WaitForText(logs.File("server.log"), ": received 11100 ", 60s).empty()) {
    state.SkipWithError("the client did not log in");
    return;
  }
  const pid_t client = bench::ChildOf(launcher.pid());
  // The room's first frames draw the whole window and the views settle; idle is what follows.
  std::this_thread::sleep_for(2s);
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  for (auto _ : state) {
    const Clock::time_point wall0 = Clock::now();
    bench::Process sleeper({"/bin/sleep", std::to_string(std::chrono::seconds(kIdleTime).count())}, {}, "/dev/null", "");
    const long client0 = bench::CpuTicks(client), sleep0 = bench::CpuTicks(sleeper.pid());
    std::this_thread::sleep_for(kIdleTime - 50ms);
    const long client1 = bench::CpuTicks(client), sleep1 = bench::CpuTicks(sleeper.pid());
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    if (client <= 0 || client0 < 0 || client1 < 0) {
      state.SkipWithError("the client ended");
      return;
    }
    state.counters["core_percent"] = 100.0 * static_cast<double>(client1 - client0) / ticksPerSecond / wall;
    state.counters["sleep_core_percent"] = 100.0 * static_cast<double>(sleep1 - sleep0) / ticksPerSecond / wall;
  }
}
BENCHMARK(BM_IdleInTheRoom)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
