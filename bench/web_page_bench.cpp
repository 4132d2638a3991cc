// Pages from the web on the desktop's web engine.
//
// First page: from the navigation to the page showing on the screen (its script's colour at a
// point of the page), the client's web view (bench/page/first_page, which loads and starts the
// engine then) against a bare web engine program loading the same page from the same server
// (bench/reference/bare_web_page), each a fresh process, taking turns on one virtual display.
// Reports ratio = page_ms / bare_ms (medians; target at most 1.2).
//
// Memory in the room: the client logged in, once with the local server's advertisement page
// shown and once with none ("about:blank"), its resident memory after the room settled.
// Reports over_mb (resident; target at most 40), pss_over_mb (the pages it shares, the engine's
// libraries with the web process among them, counted in shares), private_over_mb (the part no
// other process shares) and the page's web process apart (web_process_mb).
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/program_run.h"
#include "tests/engine/image_fixtures.h"
#include "tools/loopback_http/loopback_http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_display.h"

namespace {

using namespace std::chrono_literals;

constexpr int kRuns = 5;
// Where the page's script paints its colour, on the screen (both programs' windows lie at the
// screen's origin).
constexpr int kWatchX = 150;
constexpr int kWatchY = 50;
constexpr char kScriptColour[] = "1f8a4c";

std::string Picture() {
  image_fixtures::Bytes png = image_fixtures::MakePng(
      64, 64, {PNG_COLOR_TYPE_RGB}, [](int x, int y) { return static_cast<ARGB>(0xFF000000u | (x * 4 << 16) | (y * 4)); });
  return std::string(png.begin(), png.end());
}

void ServePage(loopback_http::LoopbackHttpServer& server) {
  server.Set("/page.png", {"image/png", Picture()});
  server.Set("/page.css", {"text/css", "body { margin: 0; background: #f4f0e6; font: 14px sans-serif; }"});
  server.Set("/page", {"text/html",
                       "<html><head><link rel=\"stylesheet\" href=\"/page.css\"></head><body>"
                       "<img src=\"/page.png\" style=\"position:absolute;left:8px;top:8px\">"
                       "<div id=\"s\" style=\"position:absolute;left:120px;top:20px;width:60px;height:60px\"></div>"
                       "<p style=\"margin-top:90px\">Advertisement</p>"
                       "<script>document.getElementById('s').style.background = '#" +
                           std::string(kScriptColour) + "';</script></body></html>"});
}

// The milliseconds a program printed after "shown "; a negative value when it did not.
double ShownMs(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log) {
  {
    bench::Process program(argv, env, log, "");
    const auto end = std::chrono::steady_clock::now() + 40s;
    while (bench::ReadAll(log).find("shown ") == std::string::npos && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(5ms);
    }
  }
  const std::string out = bench::ReadAll(log);
  const std::size_t at = out.find("shown ");
  return at == std::string::npos ? -1 : std::stod(out.substr(at + 6));
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_FirstPageVsBareEngine(benchmark::State& state) {
  test_support::VirtualDisplay display(800, 600);
  loopback_http::LoopbackHttpServer server;
  if (!display.ok() || !server.ok()) {
    state.SkipWithError("Xvfb or the page server did not start");
    return;
  }
  ServePage(server);
  const std::string url = server.Url("/page");
  const std::vector<std::string> where = {url, std::to_string(kWatchX), std::to_string(kWatchY), kScriptColour};
  std::vector<std::string> page = {SH_BENCH_FIRST_PAGE};
  page.insert(page.end(), where.begin(), where.end());
  page.push_back(SH_BENCH_PROGRAM_DIR);
  std::vector<std::string> bare = {SH_BENCH_BARE_WEB_PAGE};
  bare.insert(bare.end(), where.begin(), where.end());
  const std::vector<std::string> env = {display.Env(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "SH_HEADLESS=1"};
  test_support::TempDir logs;
  std::vector<double> pageMs, bareMs;
  for (auto _ : state) {
    for (int run = 0; run < kRuns; ++run) {
      bareMs.push_back(ShownMs(bare, env, logs.File("bare.log")));
      pageMs.push_back(ShownMs(page, env, logs.File("page.log")));
      if (bareMs.back() < 0 || pageMs.back() < 0) {
        state.SkipWithError("a program did not show the page");
        return;
      }
    }
  }
  state.counters["page_ms"] = Median(pageMs);
  state.counters["bare_ms"] = Median(bareMs);
  state.counters["ratio"] = Median(pageMs) / Median(bareMs);
}
BENCHMARK(BM_FirstPageVsBareEngine)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A field of /proc/<pid>/status or smaps_rollup in KiB; 0 when it is not there.
long long KiB(pid_t pid, const char* file, const std::string& field) {
  std::istringstream in(bench::ReadAll("/proc/" + std::to_string(pid) + "/" + file));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(field.size()));
  }
  return 0;
}

// The web processes that parent started.
std::vector<pid_t> WebProcessesOf(pid_t parent) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    if (entry.path().filename().string().find_first_not_of("0123456789") != std::string::npos) continue;
    std::istringstream stat(bench::ReadAll((entry.path() / "stat").string()));
    std::string pid, comm, state;
    pid_t up = 0;
    if (stat >> pid >> comm >> state >> up && up == parent && comm == "(WebKitWebProces)") {
      found.push_back(static_cast<pid_t>(std::stol(pid)));
    }
  }
  return found;
}

struct RoomMemory {
  long long residentKiB = 0;
  long long proportionalKiB = 0;
  long long privateKiB = 0;
  long long webKiB = 0;
};

// The client in the room of a local server started with serverArgs, after it settled.
bool MeasureRoom(const std::string& bin, const test_support::VirtualDisplay& display,
                 const std::vector<std::string>& serverArgs, RoomMemory* out) {
  test_support::TempDir logs;
  bench::RoomServer server(bin, logs.File("server.log"), serverArgs);
  if (!server.ok()) return false;
  bench::Process launcher(server.LauncherArgs(bin),
                          {display.Env(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "SH_HEADLESS=1"},
                          logs.File("client.log"), "local");
  if (bench::WaitForText(logs.File("server.log"), ": received 11100 ", 60s).empty()) return false;
  const pid_t client = bench::ChildOf(launcher.pid());
  // The room's first frames, and the advertisement page when there is one.
  std::this_thread::sleep_for(5s);
  out->residentKiB = KiB(client, "status", "VmRSS:");
  out->proportionalKiB = KiB(client, "smaps_rollup", "Pss:");
  out->privateKiB = KiB(client, "smaps_rollup", "Private_Clean:") + KiB(client, "smaps_rollup", "Private_Dirty:");
  for (pid_t web : WebProcessesOf(client)) out->webKiB += KiB(web, "status", "VmRSS:");
  return out->residentKiB > 0;
}

void BM_RoomMemoryWithTheAdvertisementPage(benchmark::State& state) {
  test_support::VirtualDisplay display(1280, 1024);
  if (!display.ok()) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  const std::string bin = SH_BENCH_PROGRAM_DIR;
  RoomMemory with, without;
  for (auto _ : state) {
    if (!MeasureRoom(bin, display, {"--web-url", "0=about:blank"}, &without) || !MeasureRoom(bin, display, {}, &with)) {
      state.SkipWithError("the client did not log in");
      return;
    }
  }
  state.counters["room_mb"] = static_cast<double>(without.residentKiB) / 1024;
  state.counters["room_page_mb"] = static_cast<double>(with.residentKiB) / 1024;
  state.counters["over_mb"] = static_cast<double>(with.residentKiB - without.residentKiB) / 1024;
  state.counters["pss_over_mb"] = static_cast<double>(with.proportionalKiB - without.proportionalKiB) / 1024;
  state.counters["private_over_mb"] = static_cast<double>(with.privateKiB - without.privateKiB) / 1024;
  state.counters["web_process_mb"] = static_cast<double>(with.webKiB) / 1024;
}
BENCHMARK(BM_RoomMemoryWithTheAdvertisementPage)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
