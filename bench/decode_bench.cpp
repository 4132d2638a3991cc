// PNG, JPEG and ZGF reading of a 1024 x 768 picture against libpng, libjpeg and zlib called
// directly into a buffer with the same output (8-bit B, G, R, A rows), with the heap
// allocations each decode makes.
#include <benchmark/benchmark.h>

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "bench/allocation_count.h"
#include "engine/image/image_formats.h"
#include "tests/engine/image_fixtures.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

using Clock = std::chrono::steady_clock;
using image_fixtures::Bytes;

// A picture with smooth areas, edges and some noise, as skins and photos have, as 0xAARRGGBB.
std::vector<ARGB> Picture() {
  std::vector<ARGB> argb(static_cast<std::size_t>(kWidth) * kHeight);
  std::mt19937 rng(3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int noise = static_cast<int>(rng() % 9);
      const ARGB r = (x / 4 + noise) & 0xFF;
      const ARGB g = ((x ^ y) / 8 * 16) & 0xFF;
      const ARGB b = (y / 3 + noise) & 0xFF;
      const ARGB a = ((x / 128 + y / 96) % 3 == 0) ? 255 : (x + y) & 0xFF;
      argb[static_cast<std::size_t>(y) * kWidth + x] = a << 24 | r << 16 | g << 8 | b;
    }
  }
  return argb;
}

// Pixel (x, y) of the picture, for the fixture writers.
ARGB PicturePixel(int x, int y) {
  static const std::vector<ARGB> picture = Picture();
  return picture[static_cast<std::size_t>(y) * kWidth + x];
}

struct Reader {
  const Bytes* data;
  std::size_t position;
};

void ReadMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  if (length > reader->data->size() - reader->position) png_error(png, "short");
  std::copy_n(reader->data->data() + reader->position, length, out);
  reader->position += length;
}

// libpng straight into a buffer, with the reader's transformations.
void DirectPng(const Bytes& file, std::uint8_t* out) {
  Reader reader{&file, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) std::abort();
  png_set_read_fn(png, &reader, ReadMemory);
  png_read_info(png, info);
  png_set_strip_16(png);
  png_set_packing(png);
  png_set_bgr(png);
  png_read_update_info(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const png_size_t rowBytes = png_get_rowbytes(png, info);
  for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, out + y * rowBytes, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
}

// libjpeg straight into a buffer of B, G, R, A rows.
void DirectJpeg(const Bytes& file, std::uint8_t* out) {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&cinfo);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out + static_cast<std::size_t>(cinfo.output_scanline) * cinfo.output_width * 4;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
}

// zlib's one-shot uncompress straight into a buffer.
void DirectZgf(const Bytes& file, std::uint8_t* out) {
  uLongf length = static_cast<uLongf>(SurfaceStride(kWidth)) * kHeight * 4;
  if (uncompress(out, &length, file.data() + kZgfHeaderSize, static_cast<uLong>(file.size() - kZgfHeaderSize)) != Z_OK) {
    std::abort();
  }
}

// Times the reader and the direct decoder in the same iterations. The reader must hand out a
// new surface each time, so "ratio" compares it with the decoder writing into a buffer that is
// also newly allocated each time; "ratio_reused_buffer" compares it with one buffer kept for all
// iterations. "allocations" is the reader's heap allocations per decode, its surface (object
// and pixels) included; "allocations_direct" the direct decoder's into the kept buffer.
template <class Direct>
void Compare(benchmark::State& state, const Bytes& file, Surface* (*reader)(const void*, std::uint32_t),
             Direct direct) {
  const std::size_t bytes = static_cast<std::size_t>(SurfaceStride(kWidth)) * kHeight * 4;
  Bytes kept(bytes);
  Clock::duration readerTime{}, freshTime{}, keptTime{};
  std::uint64_t readerAllocations = 0, directAllocations = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    {
      std::unique_ptr<std::uint8_t[]> fresh(new std::uint8_t[bytes]);
      direct(file, fresh.get());
      benchmark::DoNotOptimize(fresh.get());
    }
    const auto t1 = Clock::now();
    const std::uint64_t a0 = bench::AllocationCount();
    direct(file, kept.data());
    benchmark::DoNotOptimize(kept.data());
    const std::uint64_t a1 = bench::AllocationCount();
    const auto t2 = Clock::now();
    {
      std::unique_ptr<Surface> surface(reader(file.data(), static_cast<std::uint32_t>(file.size())));
      if (!surface) state.SkipWithError("the reader refused the file");
      benchmark::DoNotOptimize(surface.get());
    }
    const std::uint64_t a2 = bench::AllocationCount();
    const auto t3 = Clock::now();
    freshTime += t1 - t0;
    keptTime += t2 - t1;
    readerTime += t3 - t2;
    directAllocations += a1 - a0;
    readerAllocations += a2 - a1;
  }
  const double readerTotal = static_cast<double>(readerTime.count());
  const double decodes = static_cast<double>(state.iterations());
  state.counters["ratio"] = readerTotal / static_cast<double>(freshTime.count());
  state.counters["ratio_reused_buffer"] = readerTotal / static_cast<double>(keptTime.count());
  state.counters["file_bytes"] = static_cast<double>(file.size());
  state.counters["allocations"] = static_cast<double>(readerAllocations) / decodes;
  state.counters["allocations_direct"] = static_cast<double>(directAllocations) / decodes;
}

void BM_ReadPngVsLibpng(benchmark::State& state) {
  static const Bytes file = image_fixtures::MakePng(kWidth, kHeight, {PNG_COLOR_TYPE_RGB_ALPHA}, PicturePixel);
  Compare(state, file, ReadPNG, DirectPng);
}
BENCHMARK(BM_ReadPngVsLibpng)->Unit(benchmark::kMillisecond);

void BM_ReadJpegVsLibjpeg(benchmark::State& state) {
  static const Bytes file = image_fixtures::MakeJpeg(kWidth, kHeight, false, PicturePixel);
  Compare(state, file, ReadJPEG, DirectJpeg);
}
BENCHMARK(BM_ReadJpegVsLibjpeg)->Unit(benchmark::kMillisecond);

void BM_ReadZgfVsZlib(benchmark::State& state) {
  static const Bytes file = [] {
    Surface picture(kWidth, kHeight, 0);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) picture.GetPixels()[y * picture.GetStride() + x] = PicturePixel(x, y);
    }
    return image_fixtures::MakeZgf(picture, ZGF_ZLIB);
  }();
  Compare(state, file, ReadZGF, DirectZgf);
}
BENCHMARK(BM_ReadZgfVsZlib)->Unit(benchmark::kMillisecond);

}  // namespace
