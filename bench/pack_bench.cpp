// Reading packs, each figure a ratio against a reference timed in the same iterations:
// decoding an encrypted entry against zlib inflating the same bytes, a full load of a few
// thousand small entries through the pack index against the same files read from disk, and
// attaching the pack against one bare pass over its central directory.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/file_data.h"
#include "engine/resource_pack.h"
#include "engine/runtime.h"
#include "engine/zip_crypto.h"
#include "tools/pack_maker/pack_writer.h"

namespace {

constexpr char kPassword[] = "b3nch!";

struct Sample {
  std::vector<std::uint8_t> plain;
  std::vector<std::uint8_t> deflated;   // raw deflate
  std::vector<std::uint8_t> encrypted;  // 12-byte header, then the deflated bytes, encrypted
  ZipEntryInfo info;
};

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& in) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(in.size())));
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

const Sample& GetSample() {
  static const Sample sample = [] {
    Sample s;
    // Text-like data with some variety, as the description files and scripts of a skin are.
    std::uint32_t state = 12345;
    while (s.plain.size() < (1u << 20)) {
      state = state * 1103515245u + 12345u;
      std::string line = "<texture filename=\"skin\\image" + std::to_string(state % 5000) + ".png\" resname=\"r" +
                         std::to_string(state % 977) + "\"/>\n";
      s.plain.insert(s.plain.end(), line.begin(), line.end());
    }
    s.deflated = Deflate(s.plain);
    s.info.flags = kZipFlagEncrypted;
    s.info.method = kZipMethodDeflated;
    s.info.crc = static_cast<std::uint32_t>(crc32_z(0, s.plain.data(), s.plain.size()));
    s.info.uncompressedSize = s.plain.size();
    s.encrypted.assign(ZipCrypto::kHeaderSize, 0x5A);
    s.encrypted.back() = ZipCheckByte(s.info);
    s.encrypted.insert(s.encrypted.end(), s.deflated.begin(), s.deflated.end());
    ZipCrypto(kPassword).Encrypt(s.encrypted.data(), s.encrypted.size());
    s.info.compressedSize = s.encrypted.size();
    return s;
  }();
  return sample;
}

using Clock = std::chrono::steady_clock;

// Times work and reference alternately in the same iterations; reports ratio = work / reference.
template <typename Work, typename Reference>
void TimeAgainst(benchmark::State& state, Work work, Reference reference) {
  Clock::duration workTime{}, referenceTime{};
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    work();
    Clock::time_point t1 = Clock::now();
    reference();
    referenceTime += Clock::now() - t1;
    workTime += t1 - t0;
  }
  state.counters["ratio"] = static_cast<double>(workTime.count()) / static_cast<double>(referenceTime.count());
}

// Decryption, inflation and the CRC-32 check of one entry against zlib inflating the same
// deflated bytes. Both copy their input first, as decoding works in place on the bytes read.
void BM_PackEntryDecode(benchmark::State& state) {
  const Sample& s = GetSample();
  std::vector<std::uint8_t> in(s.encrypted.size());
  std::vector<std::uint8_t> out(s.plain.size());
  auto decode = [&] {
    std::memcpy(in.data(), s.encrypted.data(), s.encrypted.size());
    if (!DecodeZipEntry(s.info, in.data(), s.encrypted.size(), kPassword, out.data())) state.SkipWithError("decode");
    benchmark::DoNotOptimize(out.data());
  };
  auto inflateOnly = [&] {
    std::memcpy(in.data(), s.deflated.data(), s.deflated.size());
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(s.deflated.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate");
    inflateEnd(&z);
    benchmark::DoNotOptimize(out.data());
  };
  TimeAgainst(state, decode, inflateOnly);
}
BENCHMARK(BM_PackEntryDecode);

constexpr int kEntries = 3000;

std::string EntryName(const char* folder, int i) { return std::string(folder) + "/image" + std::to_string(i) + ".png"; }

// A work folder with the same small files twice: loose under "disk/" and in a pack under
// "pack/", so that pack names miss on disk first, as they do in the program.
class LoadFixture {
 public:
  LoadFixture() {
    folder_ = std::filesystem::temp_directory_path() / ("pack_bench_" + std::to_string(std::rand()));
    std::filesystem::create_directories(folder_ / "disk");
    pack_maker::PackWriter writer(kPassword);
    for (int i = 0; i < kEntries; ++i) {
      std::string content(200 + i % 300, static_cast<char>('a' + i % 26));
      std::ofstream(folder_ / EntryName("disk", i), std::ios::binary) << content;
      writer.Add(EntryName("pack", i), std::vector<std::uint8_t>(content.begin(), content.end()));
    }
    writer.WriteTo((folder_ / "resource.dat").string());
    SetWorkPath((folder_.string() + "/").c_str());
  }
  ~LoadFixture() {
    DetachAllPacks();
    SetWorkPath("");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  LoadFixture(const LoadFixture&) = delete;
  std::string File(const char* name) const { return (folder_ / name).string(); }
  LoadFixture& operator=(const LoadFixture&) = delete;

 private:
  std::filesystem::path folder_;
};

void LoadAll(benchmark::State& state, const char* folder) {
  for (int i = 0; i < kEntries; ++i) {
    void* data = LoadFileData(EntryName(folder, i).c_str(), nullptr);
    if (data == nullptr) state.SkipWithError("load failed");
    FreeFileData(data);
  }
}

// The whole central directory read in one pass and its names taken, as the least any attach
// must do.
std::size_t ReadDirectoryOnce(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(std::min<long>(size, 22 + 0xFFFF)));
  std::fseek(file, size - static_cast<long>(tail.size()), SEEK_SET);
  std::size_t names = 0;
  if (std::fread(tail.data(), 1, tail.size(), file) == tail.size()) {
    auto get16 = [](const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] | p[1] << 8); };
    auto get32 = [&](const std::uint8_t* p) { return get16(p) | get16(p + 2) << 16; };
    for (std::size_t i = tail.size() - 22 + 1; i-- > 0;) {
      if (get32(&tail[i]) != 0x06054b50) continue;
      std::vector<std::uint8_t> directory(get32(&tail[i + 12]));
      std::fseek(file, static_cast<long>(get32(&tail[i + 16])), SEEK_SET);
      if (std::fread(directory.data(), 1, directory.size(), file) != directory.size()) break;
      std::vector<std::string> taken;
      for (std::size_t at = 0; at + 46 <= directory.size();) {
        const std::uint8_t* h = &directory[at];
        std::size_t nameLength = get16(h + 28);
        taken.emplace_back(reinterpret_cast<const char*>(h + 46), nameLength);
        at += 46 + nameLength + get16(h + 30) + get16(h + 32);
      }
      names = taken.size();
      break;
    }
  }
  std::fclose(file);
  return names;
}

// A full load of every entry through the pack index against the same files read from disk.
void BM_LoadFilesFromPack(benchmark::State& state) {
  LoadFixture fixture;
  if (!AttachPack("resource.dat", kPassword)) state.SkipWithError("attach failed");
  TimeAgainst(state, [&] { LoadAll(state, "pack"); }, [&] { LoadAll(state, "disk"); });
}
BENCHMARK(BM_LoadFilesFromPack)->Unit(benchmark::kMillisecond);

// Attaching (and detaching) a pack of thousands of entries against one pass over its directory.
void BM_AttachPackOfThousands(benchmark::State& state) {
  LoadFixture fixture;
  const std::string path = fixture.File("resource.dat");
  auto attach = [&] {
    if (!AttachPack("resource.dat", kPassword)) state.SkipWithError("attach failed");
    DetachAllPacks();
  };
  auto bare = [&] {
    if (ReadDirectoryOnce(path) != kEntries) state.SkipWithError("bare read failed");
  };
  TimeAgainst(state, attach, bare);
}
BENCHMARK(BM_AttachPackOfThousands)->Unit(benchmark::kMillisecond);

}  // namespace
