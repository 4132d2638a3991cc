// Sound files made by tests: a 16-bit PCM WAV built byte by byte, and any format libsndfile
// writes, through a temporary file.
#pragma once
#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace audio_test {

inline void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline void PutU16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

// samples are interleaved when channels is 2.
inline std::string MakeWav(int rate, int channels, const std::vector<std::int16_t>& samples) {
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::string out = "RIFF";
  PutU32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  PutU32(out, 16);
  PutU16(out, 1);
  PutU16(out, static_cast<std::uint16_t>(channels));
  PutU32(out, static_cast<std::uint32_t>(rate));
  PutU32(out, static_cast<std::uint32_t>(rate * channels * 2));
  PutU16(out, static_cast<std::uint16_t>(channels * 2));
  PutU16(out, 16);
  out += "data";
  PutU32(out, dataBytes);
  for (std::int16_t s : samples) PutU16(out, static_cast<std::uint16_t>(s));
  return out;
}

// frames of a constant value (all channels alike).
inline std::vector<std::int16_t> Constant(std::size_t frames, int channels, std::int16_t value) {
  return std::vector<std::int16_t>(frames * static_cast<std::size_t>(channels), value);
}

// Mono frames rising by step from 0, wrapping within 16 bits.
inline std::vector<std::int16_t> Ramp(std::size_t frames, int step) {
  std::vector<std::int16_t> out(frames);
  for (std::size_t i = 0; i < frames; ++i) out[i] = static_cast<std::int16_t>((static_cast<int>(i) * step) % 30000);
  return out;
}

// The file libsndfile writes in format; empty when it cannot write that format.
inline std::string EncodeWithSndfile(int format, int rate, int channels, const std::vector<std::int16_t>& samples) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  if (!sf_format_check(&info)) return {};
  test_support::TempDir dir;
  std::string path = dir.File("sound");
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return {};
  sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
  sf_count_t written = sf_writef_short(file, samples.data(), frames);
  sf_close(file);
  return written == frames ? dir.Read("sound") : std::string();
}

}  // namespace audio_test
