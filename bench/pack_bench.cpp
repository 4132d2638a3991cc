// Reading pack entries. Decoding an encrypted entry (decryption, inflation and the CRC-32
// check) against the reference of zlib inflating the same deflated bytes; and a full load
// of a few thousand small entries through the pack index against the same files read from
// disk. The ratios of the rates are what count.
#include <benchmark/benchmark.h>
#include <zlib.h>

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

constexpr char kPassword[] = "Zp7#kQ";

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

// Both runs copy their input first, as decoding works in place on the bytes read.
void BM_PackEntryInflateReference(benchmark::State& state) {
  const Sample& s = GetSample();
  std::vector<std::uint8_t> in(s.deflated.size());
  std::vector<std::uint8_t> out(s.plain.size());
  for (auto _ : state) {
    std::memcpy(in.data(), s.deflated.data(), in.size());
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
    inflateEnd(&z);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.plain.size()));
}
BENCHMARK(BM_PackEntryInflateReference);

void BM_PackEntryDecryptInflateCheck(benchmark::State& state) {
  const Sample& s = GetSample();
  std::vector<std::uint8_t> in(s.encrypted.size());
  std::vector<std::uint8_t> out(s.plain.size());
  for (auto _ : state) {
    std::memcpy(in.data(), s.encrypted.data(), in.size());
    if (!DecodeZipEntry(s.info, in.data(), in.size(), kPassword, out.data())) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.plain.size()));
}
BENCHMARK(BM_PackEntryDecryptInflateCheck);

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
  LoadFixture& operator=(const LoadFixture&) = delete;

 private:
  std::filesystem::path folder_;
};

void LoadAll(benchmark::State& state, const char* folder) {
  std::vector<std::string> names;
  for (int i = 0; i < kEntries; ++i) names.push_back(EntryName(folder, i));
  for (auto _ : state) {
    for (const std::string& name : names) {
      void* data = LoadFileData(name.c_str(), nullptr);
      if (data == nullptr) state.SkipWithError("load failed");
      FreeFileData(data);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEntries);
}

void BM_LoadFilesFromDiskReference(benchmark::State& state) {
  LoadFixture fixture;
  LoadAll(state, "disk");
}
BENCHMARK(BM_LoadFilesFromDiskReference)->Unit(benchmark::kMillisecond);

void BM_LoadFilesFromPack(benchmark::State& state) {
  LoadFixture fixture;
  if (!AttachPack("resource.dat", kPassword)) state.SkipWithError("attach failed");
  LoadAll(state, "pack");
}
BENCHMARK(BM_LoadFilesFromPack)->Unit(benchmark::kMillisecond);

void BM_AttachPackOfThousands(benchmark::State& state) {
  LoadFixture fixture;
  for (auto _ : state) {
    if (!AttachPack("resource.dat", kPassword)) state.SkipWithError("attach failed");
    DetachAllPacks();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEntries);
}
BENCHMARK(BM_AttachPackOfThousands)->Unit(benchmark::kMillisecond);

}  // namespace
