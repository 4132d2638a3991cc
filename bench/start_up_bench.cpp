// Start-up: from exec of the launcher (which leaves the launch data and starts the client) to
// the client's login reaching the local room server, against a bare SDL program that opens a
// 1024 x 768 window and presents one frame plus the decoding of every image of the skin from
// memory, timed in the same iterations on the same virtual X server. The login is the first
// sign of the room outside the process: the client sends it from its frame loop after the
// handshake, once the room is built and the loop runs. Reports ratio (target at most 1.5) with
// its parts in milliseconds, and the client's peak resident memory beside the size of the
// decoded images (peak_mb, surfaces_mb; target: peak at most surfaces + 40 MB).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/program_run.h"
#include "build_settings.h"
#include "engine/image/image_formats.h"
#include "engine/resource_pack.h"
#include "engine/surface.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_display.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using Reader = Surface* (*)(const void*, std::uint32_t);

struct Image {
  std::vector<std::uint8_t> bytes;
  Reader read = nullptr;
};

Reader ReaderFor(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  auto endsWith = [&](const char* ext) {
    const std::string e(ext);
    return name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
  };
  if (endsWith(".png")) return ReadPNG;
  if (endsWith(".jpg") || endsWith(".jpeg")) return ReadJPEG;
  if (endsWith(".bmp")) return ReadBMP;
  if (endsWith(".tga")) return ReadTGA;
  if (endsWith(".zgf")) return ReadZGF;
  return nullptr;
}

// Every image of the program's pack, its bytes read beforehand.
std::vector<Image> SkinImages(const std::string& bin) {
  std::vector<Image> images;
  std::unique_ptr<ResourcePack> pack = ResourcePack::Open((bin + "/resource.dat").c_str(), build_settings::kPackPassword);
  if (!pack) return images;
  for (const std::string& name : pack->EntryNames()) {
    Reader read = ReaderFor(name);
    void* data = nullptr;
    std::uint32_t size = 0;
    if (read == nullptr || pack->Read(name, &data, &size) != PackReadResult::kOk) continue;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    images.push_back({std::vector<std::uint8_t>(bytes, bytes + size), read});
    std::free(data);
  }
  return images;
}

// Decodes every image; answers the bytes of the decoded pixels.
std::uint64_t DecodeAll(const std::vector<Image>& images) {
  std::uint64_t pixels = 0;
  for (const Image& image : images) {
    std::unique_ptr<Surface> surface(image.read(image.bytes.data(), static_cast<std::uint32_t>(image.bytes.size())));
    if (surface) pixels += static_cast<std::uint64_t>(surface->GetWidth()) * surface->GetHeight() * 4;
  }
  return pixels;
}

void BM_StartUpVsMinimalWindow(benchmark::State& state) {
  test_support::VirtualDisplay display(1280, 1024);
  if (!display.ok()) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  const std::string bin = SH_BENCH_PROGRAM_DIR;
  const std::vector<Image> images = SkinImages(bin);
  if (images.empty()) {
    state.SkipWithError("no skin images");
    return;
  }
  test_support::TempDir logs;
  const std::string serverLog = logs.File("server.log");
  // Start-up without a web page: the room names none.
  bench::RoomServer server(bin, serverLog, {"--web-url", "0=about:blank"});
  if (!server.ok()) {
    state.SkipWithError("the room server did not start");
    return;
  }
  const std::vector<std::string> env = {display.Env(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "SH_HEADLESS=1"};
  const std::string login = ": received 11100 ";
  Clock::duration clientTime{}, windowTime{}, decodeTime{};
  std::uint64_t surfaceBytes = 0;
  long long peak = 0;
  int logins = 0;
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    {
      bench::Process reference({SH_BENCH_MINIMAL_WINDOW}, env, logs.File("reference.log"), "");
      if (bench::WaitForText(logs.File("reference.log"), "presented", 20000ms).empty()) {
        state.SkipWithError("the reference program did not present");
        return;
      }
      windowTime += Clock::now() - t0;
    }
    t0 = Clock::now();
    surfaceBytes = DecodeAll(images);
    decodeTime += Clock::now() - t0;

    t0 = Clock::now();
    bench::Process launcher(server.LauncherArgs(bin), env, logs.File("client.log"), "local");
    if (bench::WaitForText(serverLog, login, 60000ms, ++logins).empty()) {
      state.SkipWithError("the client did not log in");
      return;
    }
    clientTime += Clock::now() - t0;
    peak = std::max(peak, bench::PeakResidentBytes(bench::ChildOf(launcher.pid())));
  }
  auto ms = [&](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count() / static_cast<double>(state.iterations());
  };
  state.counters["ratio"] = ms(clientTime) / (ms(windowTime) + ms(decodeTime));
  state.counters["client_ms"] = ms(clientTime);
  state.counters["window_ms"] = ms(windowTime);
  state.counters["decode_ms"] = ms(decodeTime);
  state.counters["peak_mb"] = static_cast<double>(peak) / (1 << 20);
  state.counters["surfaces_mb"] = static_cast<double>(surfaceBytes) / (1 << 20);
}
BENCHMARK(BM_StartUpVsMinimalWindow)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
