// Sound decoding from memory on any bytes: a file the decoder accepts is mono or stereo at a
// rate it takes, and reads to its end in steps of at most what was asked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/audio/audio_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1u << 20) return 0;
  std::unique_ptr<platform::SoundDecoder> decoder = platform::SoundDecoder::Open(data, size);
  if (!decoder) return 0;
  if (decoder->Rate() < platform::SoundDecoder::kMinRate || decoder->Rate() > platform::SoundDecoder::kMaxRate ||
      decoder->Channels() < 1 || decoder->Channels() > 2) {
    std::abort();
  }
  constexpr std::size_t kFrames = 1024;
  auto block = std::make_unique<std::int16_t[]>(kFrames * static_cast<std::size_t>(decoder->Channels()));
  for (int steps = 0; steps < 4096; ++steps) {
    std::size_t read = decoder->Read(block.get(), kFrames);
    if (read > kFrames) std::abort();
    if (read == 0) break;
  }
  return 0;
}
