// Reading an encrypted pack entry (decryption, inflation and the CRC-32 check) against the
// reference: zlib inflating the same deflated bytes, unencrypted and unchecked. The ratio of
// the two rates is what counts.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/zip_crypto.h"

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

}  // namespace
