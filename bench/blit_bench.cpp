// Blit kernels on a 1024 x 768 frame against memcpy and pixman's OVER on the same data, the
// blends in both their AVX2 and SSE2 forms and on two pictures. Each benchmark reports
// ratio = kernel time / reference time, timed in the same iterations.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "engine/blend.h"
#include "engine/surface.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

using Clock = std::chrono::steady_clock;

// Source alphas: every value, with runs of transparent and opaque pixels as images have.
void FillTranslucent(Surface& s) {
  std::mt19937 rng(42);
  for (int y = 0; y < kHeight; ++y) {
    ARGB* row = s.GetPixels() + y * s.GetStride();
    for (int x = 0; x < kWidth; ++x) {
      const ARGB colour = rng() & 0x00FFFFFF;
      const int region = (x / 64 + y / 48) % 4;
      const ARGB alpha = region == 0 ? 0 : region == 1 ? 255 : rng() & 0xFF;
      row[x] = alpha << 24 | colour;
    }
  }
}

void FillOpaque(Surface& s) {
  std::mt19937 rng(7);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) s.GetPixels()[y * s.GetStride() + x] = 0xFF000000u | (rng() & 0xFFFFFF);
  }
}

// Both sides run on the same frames, one after the other, in alternating order. The kernels'
// speed depends on the source alone, so the destination is not reset between runs.
template <class Kernel, class Reference>
void Compare(benchmark::State& state, Kernel kernel, Reference reference) {
  Clock::duration kernelTime{}, referenceTime{};
  auto timed = [](auto&& run) {
    const auto begin = Clock::now();
    run();
    benchmark::ClobberMemory();
    return Clock::now() - begin;
  };
  bool referenceFirst = true;
  for (auto _ : state) {
    if (referenceFirst) {
      referenceTime += timed(reference);
      kernelTime += timed(kernel);
    } else {
      kernelTime += timed(kernel);
      referenceTime += timed(reference);
    }
    referenceFirst = !referenceFirst;
  }
  state.counters["ratio"] = static_cast<double>(kernelTime.count()) / static_cast<double>(referenceTime.count());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 4);
}

void BM_OpaqueBlitVsMemcpy(benchmark::State& state) {
  Surface src(kWidth, kHeight, 0);
  FillOpaque(src);
  Surface dst(kWidth, kHeight, 0xFF336699);
  // One memcpy of the frame's whole buffer (the 4 padding pixels of each row included). A
  // memcpy per row of 4096 bytes is no fair reference here: between two buffers whose rows lie
  // at the same offset in their pages, the C library's string-instruction copy of that size
  // runs several times slower than its large-copy path.
  const std::size_t frameBytes = static_cast<std::size_t>(dst.GetPitch()) * kHeight;
  auto frameCopy = [&] { std::memcpy(dst.GetPixels(), src.GetPixels(), frameBytes); };
  Compare(state, [&] { dst.Blit(0, 0, &src, 0, 0, kWidth, kHeight); }, frameCopy);
}
BENCHMARK(BM_OpaqueBlitVsMemcpy)->Unit(benchmark::kMicrosecond);

pixman_image_t* Wrap(Surface& s) {
  return pixman_image_create_bits(PIXMAN_a8r8g8b8, s.GetWidth(), s.GetHeight(),
                                  reinterpret_cast<std::uint32_t*>(s.GetPixels()), s.GetPitch());
}

// Every pixel its own alpha, as antialiased edges, shadows and glows have.
void FillPerPixelAlpha(Surface& s) {
  std::mt19937 rng(99);
  for (int y = 0; y < kHeight; ++y) {
    ARGB* row = s.GetPixels() + y * s.GetStride();
    for (int x = 0; x < kWidth; ++x) row[x] = static_cast<ARGB>(rng());
  }
}

enum class Picture { kBlocks, kPerPixelAlpha };
enum class Form { kAvx2, kSse2 };

// The form's kernel over the frame (1024 pixels a row, so no pixel is left to the formula).
void BlendForm(Form form, const BlendArgs& args, Surface& dst, const Surface& src) {
  const ARGB* from = src.GetPixels();
  ARGB* to = dst.GetPixels();
  if (form == Form::kAvx2) {
    BlendRowsAvx2(args, from, src.GetStride(), to, dst.GetStride(), kWidth, kHeight);
  } else {
    BlendRowsSse2(args, from, src.GetStride(), to, dst.GetStride(), kWidth, kHeight, 0);
  }
}

// Blends a translucent frame onto an opaque one with the form's kernel, against pixman's OVER
// of the same frames. First the kernel's frame is checked against the formula's bytes.
void CompareWithPixmanOver(benchmark::State& state, Picture picture, Form form, const BlendArgs& args) {
  if (form == Form::kAvx2 && !__builtin_cpu_supports("avx2")) {
    state.SkipWithError("no AVX2");
    return;
  }
  Surface src(kWidth, kHeight, 0);
  if (picture == Picture::kBlocks) {
    FillTranslucent(src);
  } else {
    FillPerPixelAlpha(src);
  }
  Surface dst(kWidth, kHeight, 0);
  FillOpaque(dst);
  Surface expected(kWidth, kHeight, 0);
  FillOpaque(expected);
  BlendForm(form, args, dst, src);
  for (int y = 0; y < kHeight; ++y) {
    BlendRowPlain(args, src.GetPixels() + y * src.GetStride(), expected.GetPixels() + y * expected.GetStride(), kWidth);
    if (std::memcmp(dst.GetPixels() + y * dst.GetStride(), expected.GetPixels() + y * expected.GetStride(),
                    kWidth * 4) != 0) {
      state.SkipWithError("the kernel's bytes differ from the formula's");
      return;
    }
  }
  pixman_image_t* from = Wrap(src);
  pixman_image_t* to = Wrap(dst);
  auto over = [&] {
    pixman_image_composite32(PIXMAN_OP_OVER, from, nullptr, to, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
  };
  Compare(state, [&] { BlendForm(form, args, dst, src); }, over);
  pixman_image_unref(from);
  pixman_image_unref(to);
}

void BM_AlphaBlitVsPixmanOver(benchmark::State& state) {
  CompareWithPixmanOver(state, static_cast<Picture>(state.range(0)), static_cast<Form>(state.range(1)), BlendArgs{});
}
// Pictures: 0 blocks (clear, solid and translucent regions), 1 per-pixel alpha; forms: 0 AVX2, 1 SSE2.
BENCHMARK(BM_AlphaBlitVsPixmanOver)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"picture", "sse2"})->Unit(benchmark::kMicrosecond);

// The constant-alpha kernel, for the record, against the same OVER.
void BM_ConstantAlphaBlitVsPixmanOver(benchmark::State& state) {
  CompareWithPixmanOver(state, Picture::kPerPixelAlpha, static_cast<Form>(state.range(0)),
                        BlendArgs{BlendOp::kOverAlpha, 160, 0});
}
BENCHMARK(BM_ConstantAlphaBlitVsPixmanOver)->Arg(0)->Arg(1)->ArgName("sse2")->Unit(benchmark::kMicrosecond);

}  // namespace
